/*
 * Lays out a list screen's title bar in one row: title, count, stretch, actions, so the actions
 * stay at the right edge. setCount() changes the number without rebuilding the bar, and
 * paintEvent() draws the hairline along its last pixel row.
 */
#include "pages/ListHeader.h"

#include "pages/ListText.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavorn {

ListHeader::ListHeader(int count, QWidget *title, QWidget *actions, QWidget *parent)
    : QWidget(parent),
      m_count(count),
      m_countText(new ListText(QString::number(count), {.size = 13, .color = Theme::textFaint}, this))
{
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = Box::row(this, 10, {44, 0, 16, 0});
    if (title) {
        title->setParent(this);
        row->addWidget(title, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_countText, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (actions) {
        actions->setParent(this);
        row->addWidget(actions, 0, Qt::AlignVCenter);
    }
}

void ListHeader::setCount(int count)
{
    m_count = count;
    // ListText asks for a new size when its text changes, so going from 9 to 10 gets room for the
    // second digit.
    m_countText->setText(QString::number(count));
}

ListText *ListHeader::titleText(const QString &text, QWidget *parent)
{
    return new ListText(text, {.size = 14, .weight = QFont::DemiBold, .color = Theme::textStrong}, parent);
}

void ListHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(Theme::border));
}

} // namespace tavorn
