/*
 * Builds one row for a stored version: an optional date line above an elided title, and a restore
 * button at the right whose visibility follows the pointer. The constructor lays out the parts and
 * wires the click to the caller's callback; after that, the hover hook shows and hides the button.
 */
#include "pages/VersionRow.h"

#include "editor/EditorWidgets.h"
#include "platform/LongDate.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

std::optional<QString> VersionRow::dateText(const PageVersion &version)
{
    const auto date = version.date();
    if (!date)
        return std::nullopt;
    return LongDate::dayAndTime(*date);
}

VersionRow::VersionRow(const PageVersion &version, std::function<void()> onRestore, QWidget *parent)
    : DetailsHoverRow(0, parent), m_restore(new StyledButton(LinkButtonStyle(), u"Restaurar"_s, this))
{
    auto *row = Box::row(this, Box::styleSpacing, {0, 5, 0, 5});
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Without a readable time no label is made at all, so the title stands alone with no empty
    // line above it.
    if (const auto date = dateText(version)) {
        auto *dateLabel = makeLabel(*date, {13, Theme::text}, this);
        dateLabel->setObjectName(u"date"_s);
        texts->addWidget(dateLabel);
    }
    auto *title = EditorWidgets::elidedLabel(Theme::textFaint, 12, this);
    title->setObjectName(u"title"_s);
    title->setFullText(version.title);
    texts->addWidget(title);
    // Stretch factor 1 against the spacer's 0 gives the texts the spare width and pushes the
    // button to the right edge.
    row->addLayout(texts, 1);
    row->addStretch(0);

    m_restore->setToolTip(u"Volver a esta versión (la actual se guarda antes)"_s);
    followTheme(m_restore, [button = m_restore] { button->setFont(Theme::font(12)); });
    EditorWidgets::tint(m_restore, Theme::accent);
    keepRoomWhenHidden(m_restore);
    // Starts hidden, since hoveringChanged() is what shows it.
    m_restore->hide();
    row->addWidget(m_restore, 0, Qt::AlignTop);
    // The callback is called unchecked, so onRestore must hold a function.
    connect(m_restore, &StyledButton::clicked, this, [onRestore = std::move(onRestore)] { onRestore(); });
}

void VersionRow::hoveringChanged()
{
    m_restore->setVisible(isHovering());
}

} // namespace tavorn
