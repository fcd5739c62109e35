/*
 * Builds a fixed-height row that ends in a stretch, so whatever addButton() appends later stands
 * at the far end.
 */
#include "ui/style/SheetFooter.h"

#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace tavorn {

SheetFooter::SheetFooter(const QString &note, QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setFixedHeight(56);
    m_row->setContentsMargins(28, 0, 28, 0);
    m_row->addWidget(new SymbolView(u"lock"_s, 11, Theme::textFaint, this));
    m_row->addWidget(themedLabel(note, 11, QFont::Normal, Theme::textFaint, this));
    m_row->addStretch(1);
}

// The layout makes the footer the button's parent; buttons stand in the order of the calls.
void SheetFooter::addButton(QWidget *button)
{
    m_row->addWidget(button);
}

} // namespace tavorn
