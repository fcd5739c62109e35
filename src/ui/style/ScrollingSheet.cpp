/*
 * Builds a fixed-size column of a scroll area over a hairline, to which setFooter() appends.
 */
#include "ui/style/ScrollingSheet.h"

#include "ui/style/BoxLayouts.h"
#include "ui/style/Hairline.h"
#include "ui/style/PlainScrollArea.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

ScrollingSheet::ScrollingSheet(QSize size, int margin, int spacing, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size);
    auto *column = Box::column(this, 0);
    auto *content = new QWidget;
    m_body = Box::column(content, spacing, {margin, margin, margin, margin});
    m_scroll = plainScrollArea(content, this);
    // The only stretch factor here goes to the scroll area, so it absorbs the height that the
    // hairline and footer leave.
    column->addWidget(m_scroll, 1);
    column->addWidget(new Hairline(this));
}

QWidget *ScrollingSheet::bodyWidget() const
{
    return m_scroll->widget();
}

void ScrollingSheet::setFooter(QWidget *footer)
{
    // The widget is appended after the hairline; a second call adds another below instead of
    // replacing it.
    layout()->addWidget(footer);
}

void ScrollingSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::panel));
}

} // namespace tavorn
