/*
 * Builds the header once, in its constructor, as a row of a fixed tile and a column of texts that
 * takes the remaining width.
 */
#include "ui/style/SheetHeader.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavorn {

SheetHeader::SheetHeader(const QString &symbol, const QString &title, const QString &subtitle, QWidget *badge,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *row = Box::row(this, 14);
    // The line opacity of 0 leaves the tile without an outline.
    auto *tile = new RoundedBox(Theme::accent, 0.14, Theme::accent, 0, 10, this);
    tile->setFixedSize(40, 40);
    auto *tileLayout = Box::row(tile);
    tileLayout->addWidget(new SymbolView(symbol, 18, Theme::accent, tile), 0, Qt::AlignCenter);
    // Keeps the tile level with the title when the subtitle wraps onto more lines.
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = themedLabel(title, 18, QFont::DemiBold, Theme::textStrong, this);
    if (badge) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(m_title);
        titleRow->addWidget(badge);
        // Takes the spare width, so the badge stays right beside the title.
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
    } else {
        texts->addWidget(m_title);
    }
    texts->addWidget(wrappedLabel(subtitle, 13, QFont::Normal, Theme::textMuted, this));
    row->addLayout(texts, 1);
}

} // namespace tavorn
