/*
 * Builds the shared shell of an inbox: a fixed header row above a scroll area whose inner layout
 * is left empty for subclasses. They add their widgets to entries() and then call setCount(), as
 * the frame does not count them itself. The number lives only in the header's label.
 */
#include "tasks/InboxFrame.h"

#include "pages/ListText.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

InboxFrame::InboxFrame(const QString &headerToolTip, QWidget *parent) : QWidget(parent)
{
    auto *column = Box::column(this, 8, {8, 8, 8, 8});

    auto *header = new QWidget(this);
    header->setObjectName(u"inboxHeader"_s);
    header->setFixedHeight(26);
    header->setToolTip(headerToolTip);
    auto *row = Box::row(header, 8, {6, 0, 0, 0});
    row->addWidget(new SymbolView(u"tray"_s, 12, Theme::accent, header));
    row->addWidget(new ListText(u"Bandeja"_s, {.size = 13, .weight = QFont::DemiBold, .color = Theme::text}, header));
    m_count = new ListText(u"0"_s, {.size = 12, .color = Theme::textFaint}, header);
    m_count->setObjectName(u"inboxCount"_s);
    row->addWidget(m_count);
    row->addStretch(1);
    column->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, so cards wrap their text to the column instead of
    // keeping a width of their own.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *list = Box::column(content, 8);
    // The entries have a layout of their own inside the content's, ahead of the stretch. A
    // subclass can append at the end of entries() and the cards still stack from the top.
    m_entries = new QVBoxLayout;
    m_entries->setSpacing(8);
    list->addLayout(m_entries);
    list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

int InboxFrame::count() const
{
    // Reads the number back from the label, so the label must hold nothing but what setCount()
    // wrote.
    return m_count->text().toInt();
}

void InboxFrame::setCount(qsizetype count)
{
    m_count->setText(QString::number(count));
}

void InboxFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::accent);
    fill.setAlphaF(0.06);
    QColor outline = Theme::color(Theme::accent);
    outline.setAlphaF(0.35);
    QPen pen(outline, 1);
    // Dashes are measured in pen widths; at width 1 that is 4 drawn and 3 left open.
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace tavorn
