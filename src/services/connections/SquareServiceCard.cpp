/*
 * Paints one service as a square card and decides where a click on it leads. The connected flag is
 * pushed in through setConnected() and affects only the painting, while open() looks at the
 * selected product again, so a card with an old flag still leads to the right place. Everything
 * visible is drawn by hand in paintEvent(): the heights are measured first, then a running `y`
 * goes down from icon to name, description and status line.
 */
#include "services/connections/SquareServiceCard.h"

#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "services/connections/ServiceCardLook.h"
#include "services/connections/ServiceLinks.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int padding = 16;
constexpr int cardIconSize = 60;
constexpr int spacing = 12;

QColor paint(const ServiceCardLook::Paint &paint)
{
    QColor color = Theme::color(paint.color);
    color.setAlphaF(paint.opacity);
    return color;
}

} // namespace

SquareServiceCard::SquareServiceCard(AppState &state, Service service, QWidget *parent)
    : HoverCardButton(parent), m_state(state), m_service(service)
{
    setObjectName(service.id());
    setFixedSize(side, side);
    setToolTip(service.purpose());
    setAccessibleName(service.name());
    // Posted: the service's screen replaces the one holding this card.
    connect(
        this, &QAbstractButton::clicked, this, [this] { open(m_state, m_service); }, Qt::QueuedConnection);
}

void SquareServiceCard::setConnected(bool connected)
{
    // An unchanged value returns early, so callers can set it on each refresh without causing a
    // repaint.
    if (connected == m_connected)
        return;
    m_connected = connected;
    update();
}

void SquareServiceCard::open(AppState &state, Service service)
{
    // With no product selected there is nothing to be linked, so the click goes to the connection
    // sheet.
    const std::optional<Product> product = state.selectedProduct();
    if (product && isServiceConnected(service, *product, state.defaults()))
        state.show(AppScreen::service(service));
    else
        state.sheets().setConnecting(service);
}

void SquareServiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    // The look depends on the flag and the hover state, so a change in either needs a repaint to
    // show.
    const ServiceCardLook look = ServiceCardLook::square(m_connected, isHovering());

    QPainterPath shape;
    // The half-pixel inset puts the middle of the 1-wide border on pixel centres, which keeps the
    // line sharp and inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // A square look has to come with a fill, since it is dereferenced here.
    painter.fillPath(shape, paint(*look.fill));
    painter.setPen(QPen(paint(look.border), 1));
    painter.drawPath(shape);

    const QFont nameFont = Theme::font(15, QFont::DemiBold);
    const QFont showsFont = Theme::font(11);
    const QFont statusFont = Theme::font(12, QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont), showsMetrics(showsFont), statusMetrics(statusFont);
    const double inner = width() - 2 * padding;
    const QRectF showsBox = showsMetrics.boundingRect(QRectF(0, 0, inner, 2 * showsMetrics.lineSpacing()),
                                                      Qt::AlignHCenter | Qt::TextWordWrap, m_service.shows());
    // The description gets room for two lines at most: with a line spacing of 14, text that wraps
    // to three lines measures 42 but reserves 28.
    const double showsHeight = std::min(showsBox.height(), 2 * showsMetrics.lineSpacing());
    const double textsHeight = nameMetrics.height() + 4 + showsHeight;
    const double used = cardIconSize + textsHeight + statusMetrics.height() + 4 * spacing;
    // The room left over is split in two equal parts, one above the icon and one above the status.
    // With heights of 18 for the name, 13 for the description and 15 for the status, `used` is 60
    // + 35 + 15 + 48 = 158; of the 168 inside the padding 10 are left, so `space` is 5. The icon
    // then starts at 33 and the status ends at 184, right on the bottom padding. Taller texts give
    // 0, never a negative gap.
    const double space = std::max(0.0, (height() - 2 * padding - used) / 2);

    double y = padding + space + spacing;
    ServiceIcon::paint(painter, QRectF((width() - cardIconSize) / 2.0, y, cardIconSize, cardIconSize), m_service);
    y += cardIconSize + spacing;
    painter.setFont(nameFont);
    painter.setPen(Theme::color(Theme::textStrong));
    painter.drawText(QRectF(padding, y, inner, nameMetrics.height()), Qt::AlignCenter,
                     nameMetrics.elidedText(m_service.name(), Qt::ElideRight, inner));
    y += nameMetrics.height() + 4;
    painter.setFont(showsFont);
    painter.setPen(Theme::color(Theme::textFaint));
    painter.drawText(QRectF(padding, y, inner, showsHeight + 2),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, m_service.shows());
    y += showsHeight + spacing + space + spacing;

    const QString status = m_connected ? u"Conectado"_s : u"Conectar"_s;
    const double statusWidth = statusMetrics.horizontalAdvance(status);
    const double symbol = m_connected ? statusMetrics.height() * 0.9 : 0;
    // Symbol, gap and word are centred as one line: a symbol of 13.5, a gap of 5 and a word of 60
    // make 78.5, so `x` starts at 60.75. Unconnected, the word is centred alone.
    const double lineWidth = statusWidth + (m_connected ? symbol + 5 : 0);
    double x = (width() - lineWidth) / 2;
    const QColor statusColor = paint(look.status);
    if (m_connected) {
        Symbols::paint(painter, QRectF(x, y + (statusMetrics.height() - symbol) / 2, symbol, symbol),
                       u"checkmark.circle.fill"_s, statusColor);
        x += symbol + 5;
    }
    painter.setFont(statusFont);
    painter.setPen(statusColor);
    painter.drawText(QRectF(x, y, statusWidth + 1, statusMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, status);
}

} // namespace tavorn
