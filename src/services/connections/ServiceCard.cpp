/*
 * Paints a clickable card offering one service, in a small or a large form, and computes the
 * height its texts need. The layout asks heightForWidth, which measures the same fonts and gaps
 * that paintEvent then draws with, so the two have to change together. Colours come from
 * ServiceCardLook according to the hover state at the time of painting. A click only records the
 * service in the sheet requests; the card itself opens nothing.
 */
#include "services/connections/ServiceCard.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "services/connections/ServiceCardLook.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int horizontalPadding = 16;
const QString connectText = u"Conectar"_s;

QColor paint(const ServiceCardLook::Paint &paint)
{
    // The opacity replaces the alpha of the theme colour; it is not multiplied with it.
    QColor color = Theme::color(paint.color);
    color.setAlphaF(paint.opacity);
    return color;
}

QFont nameFont(bool large)
{
    // A fixed size: the card's title does not follow the text size.
    QFont font = Theme::font(13, QFont::DemiBold);
    font.setPixelSize(large ? 15 : 13);
    return font;
}

} // namespace

ServiceCard::ServiceCard(AppState &state, Service service, bool large, QWidget *parent)
    : HoverCardButton(parent), m_service(service), m_large(large)
{
    setObjectName(u"card."_s + service.id());
    setToolTip(u"Conectar "_s + service.name());
    setAccessibleName(u"Conectar "_s + service.name());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The state is captured by reference and must outlive the card, while the service is copied.
    connect(this, &QAbstractButton::clicked, this, [&state, service] { state.sheets().setConnecting(service); });
}

// Adds up the header, the wrapped purpose in the large form, the status line and the padding. In
// the small form, text heights of 16 and 13 make a header of 31, taller than the icon's 26; with a
// gap of 8, a status line of 15 and padding of 28 the card needs 82.
int ServiceCard::contentHeight(int width) const
{
    const int verticalPadding = m_large ? 16 : 14;
    const int spacing = m_large ? 12 : 8;
    const int icon = m_large ? 40 : 26;
    const QFontMetricsF name(nameFont(m_large)), shows(Theme::font(11)), status(Theme::font(12, QFont::DemiBold));
    double height = std::max<double>(icon, name.height() + 2 + shows.height());
    if (m_large) {
        const QFontMetricsF purpose(Theme::font(12));
        // The purpose wraps within the inner width, so a narrower card is taller. The height of
        // 10000 is only room enough for the measurement not to be limited.
        height += spacing
            + purpose
                  .boundingRect(QRectF(0, 0, width - 2 * horizontalPadding, 10000), Qt::TextWordWrap,
                                m_service.purpose())
                  .height();
    }
    height += spacing + status.height();
    // Font heights can be fractions; rounding up keeps the last line from being cut.
    return int(std::ceil(height)) + 2 * verticalPadding;
}

int ServiceCard::heightForWidth(int width) const
{
    // The minimum keeps cards with little text at an even height: a small card that needs 82 still
    // gets 92.
    return std::max(m_large ? 170 : 92, contentHeight(width));
}

QSize ServiceCard::sizeHint() const
{
    return {320, heightForWidth(320)};
}

QSize ServiceCard::minimumSizeHint() const
{
    return {160, m_large ? 170 : 92};
}

void ServiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const ServiceCardLook look = ServiceCardLook::offer(isHovering());
    const double radius = m_large ? 12 : 10;
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (look.fill)
        painter.fillPath(shape, paint(*look.fill));
    QPen border(paint(look.border), 1);
    // Dash lengths are in units of the pen width, here 1, so this means 4 on and 3 off.
    if (!m_large)
        border.setDashPattern({4, 3});
    painter.setPen(border);
    painter.drawPath(shape);

    // These three values repeat those in contentHeight and must stay equal to them, or the drawing
    // will not fit the height the layout gave.
    const int verticalPadding = m_large ? 16 : 14;
    const int spacing = m_large ? 12 : 8;
    const int icon = m_large ? 40 : 26;
    const double inner = width() - 2 * horizontalPadding;
    const QFont name = nameFont(m_large), shows = Theme::font(11), status = Theme::font(12, QFont::DemiBold);
    const QFontMetricsF nameMetrics(name), showsMetrics(shows), statusMetrics(status);

    double y = verticalPadding;
    const double headerHeight = std::max<double>(icon, nameMetrics.height() + 2 + showsMetrics.height());
    ServiceIcon::paint(painter, QRectF(horizontalPadding, y + (headerHeight - icon) / 2, icon, icon), m_service);
    const double textX = horizontalPadding + icon + 12;
    // Clamped at zero for very narrow cards. A small card 160 wide has its text at 54 and leaves
    // 86 for it; longer names are elided.
    const double textWidth = std::max(0.0, width() - horizontalPadding - 4 - textX);
    // The header is as tall as the icon or the two text lines, whichever is more, and the shorter
    // of them is centred in it.
    double textY = y + (headerHeight - nameMetrics.height() - 2 - showsMetrics.height()) / 2;
    painter.setFont(name);
    painter.setPen(Theme::color(Theme::textStrong));
    painter.drawText(QRectF(textX, textY, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_service.name(), Qt::ElideRight, textWidth));
    textY += nameMetrics.height() + 2;
    painter.setFont(shows);
    painter.setPen(Theme::color(Theme::textFaint));
    painter.drawText(QRectF(textX, textY, textWidth, showsMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     showsMetrics.elidedText(m_service.shows(), Qt::ElideRight, textWidth));
    y += headerHeight + spacing;

    if (m_large) {
        const QFont purpose = Theme::font(12);
        const QFontMetricsF purposeMetrics(purpose);
        const QRectF box = purposeMetrics.boundingRect(QRectF(horizontalPadding, y, inner, 10000), Qt::TextWordWrap,
                                                       m_service.purpose());
        painter.setFont(purpose);
        painter.setPen(Theme::color(Theme::textMuted));
        painter.drawText(QRectF(horizontalPadding, y, inner, box.height()), Qt::AlignLeft | Qt::TextWordWrap,
                         m_service.purpose());
        // Only the large form moves y past the purpose; in the small one the status line follows
        // the header directly.
        y += box.height() + spacing;
    }

    const QColor statusColor = paint(look.status);
    const double symbol = Theme::s(12);
    Symbols::paint(painter, QRectF(horizontalPadding, y + (statusMetrics.height() - symbol) / 2, symbol, symbol),
                   u"plus.circle.fill"_s, statusColor);
    painter.setFont(status);
    painter.setPen(statusColor);
    painter.drawText(QRectF(horizontalPadding + symbol + 6, y, inner, statusMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, connectText);
}

} // namespace tavorn
