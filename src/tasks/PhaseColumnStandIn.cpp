/*
 * Draws a plain rounded column with a heading and one muted label per spec, filled once in the
 * constructor and not updated afterwards.
 */
#include "tasks/PhaseColumnStandIn.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemedLabel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavorn {

PhaseColumnStandIn::PhaseColumnStandIn(PageStatus status, const QList<PageSummary> &pages, int width, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"phaseColumn-"_s + status.rawValue());
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    // With three pages the heading is the phase's label followed by "3".
    column->addWidget(
        themedLabel(u"%1 %2"_s.arg(status.label()).arg(pages.size()), 13, QFont::DemiBold, Theme::text, this));
    for (const PageSummary &page : pages)
        column->addWidget(themedLabel(page.title, 12, QFont::Normal, Theme::textMuted, this));
    // The stretch takes the spare height, so the titles stay together at the top.
    column->addStretch(1);
}

void PhaseColumnStandIn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.setBrush(Theme::color(Theme::window));
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace tavorn
