/*
 * Draws one event of the production history as a clickable row and opens its link through the
 * AppState. The constructor fixes the tooltip, cursor and click handler from the event, which the
 * row keeps as its own copy. Painting works from left to right, moving one x position past the
 * age, the symbol and the two text lines. The size hints use the same column widths as the
 * painting, so the two must change together.
 */
#include "services/production/EventRow.h"

#include "app/AppState.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/PointingHand.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The age and the symbol have fixed columns, so the titles of stacked rows start at the same x.
constexpr int padY = 6;
constexpr int ageWidth = 52;
constexpr int iconWidth = 14;
constexpr int spacing = 10;

QFont titleFont()
{
    return Theme::font(13);
}

} // namespace

EventRow::EventRow(AppState &state, ProductionEvent event, QWidget *parent)
    : HoverCardButton(parent), m_state(state), m_event(std::move(event))
{
    setObjectName(u"event"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_event.title);
    setToolTip(plainToolTip(help(m_event)));
    // The hand cursor appears only when a click has something to open; without a link the handler
    // below does nothing.
    pointingHand(this, m_event.link.has_value());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_event.link)
            m_state.openURL(*m_event.link);
    });
}

QString EventRow::short_(const QDateTime &date, const QDateTime &now)
{
    // An invalid date gives an age of 0, which then reads as "1 min".
    qint64 seconds = date.isValid() && now.isValid() ? date.msecsTo(now) / 1000 : 0;
    seconds = std::max<qint64>(seconds, 0);
    // Divisions round down: 119 seconds give "1 min", 3,599 give "59 min", 3,600 give "1 h" and
    // 172,799 give "1 d".
    if (seconds < 3600)
        return QString::number(std::max<qint64>(1, seconds / 60)) + u" min"_s;
    if (seconds < 86400)
        return QString::number(seconds / 3600) + u" h"_s;
    return QString::number(seconds / 86400) + u" d"_s;
}

QString EventRow::help(const ProductionEvent &event)
{
    if (!event.link)
        return event.title;
    const QString host = event.link->host();
    return u"Abrir en "_s + (host.isEmpty() ? u"el navegador"_s : host);
}

QSize EventRow::sizeHint() const
{
    // Two lines of text with a gap of 2, the same gap that `paintEvent` leaves between title and
    // effect.
    const int lines = QFontMetrics(titleFont()).height() + 2 + QFontMetrics(Theme::font(12)).height();
    // The 120 is room for some text, so the hint is 52 + 14 + 20 + 120 + 16 = 222 wide.
    return {ageWidth + iconWidth + 2 * spacing + 120 + 2 * overhang, lines + 2 * padY};
}

QSize EventRow::minimumSizeHint() const
{
    // Without room for text the row can shrink to 102; the height stays that of the hint.
    return {ageWidth + iconWidth + 2 * spacing + 2 * overhang, sizeHint().height()};
}

void EventRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is painted before the opacity is set, so `opacity()` affects the content but not
    // the background.
    if (isHovering()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, Theme::color(Theme::hover));
    }
    painter.setOpacity(opacity());

    // The clock is read on each paint, so the age shown is as fresh as the last repaint.
    const QDateTime now = m_state.clock().now();
    int x = overhang;
    const QFont ageFont = Theme::font(11);
    painter.setFont(ageFont);
    painter.setPen(Theme::color(Theme::textFaint));
    painter.drawText(QRect(x, padY + 1, ageWidth, QFontMetrics(ageFont).height()), Qt::AlignLeft | Qt::AlignTop,
                     short_(m_event.date, now));
    x += ageWidth + spacing;

    // The symbol size goes through Theme::s while its column does not, so it is centred in the
    // column from its actual size.
    const int symbol = Theme::s(11);
    Symbols::paint(painter, QRectF(x + (iconWidth - symbol) / 2.0, padY + 2, symbol, symbol), m_event.icon,
                   Theme::color(m_event.color));
    x += iconWidth + spacing;

    // A row narrower than its columns would give a negative width; 0 keeps the rectangles and the
    // eliding valid.
    const int textWidth = std::max(0, width() - overhang - x);
    const QFont title = titleFont();
    const QFont effect = Theme::font(12);
    const int titleHeight = QFontMetrics(title).height();
    painter.setFont(title);
    painter.setPen(Theme::color(Theme::text));
    painter.drawText(QRect(x, padY, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetrics(title).elidedText(m_event.title, Qt::ElideRight, textWidth));
    painter.setFont(effect);
    painter.setPen(Theme::color(Theme::textMuted));
    painter.drawText(QRect(x, padY + titleHeight + 2, textWidth, QFontMetrics(effect).height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetrics(effect).elidedText(m_event.effect, Qt::ElideRight, textWidth));
}

} // namespace tavorn
