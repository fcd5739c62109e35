/*
 * Paints a fixed-size badge in layers: selection fill, then either a symbol or a service icon,
 * then the optional dot. Both public constructors delegate to the private one, and whether
 * m_service holds a value decides which face is painted.
 */
#include "ui/style/RailBadge.h"

#include "ui/style/ServiceIcon.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace tavorn {

RailBadge::RailBadge(Service service, std::optional<ColorPair> dot, bool selected, QWidget *parent)
    : RailBadge(std::optional<Service>(service), QString(), dot, selected, parent)
{ }

RailBadge::RailBadge(QString symbol, bool selected, QWidget *parent)
    : RailBadge(std::nullopt, std::move(symbol), std::nullopt, selected, parent)
{ }

RailBadge::RailBadge(std::optional<Service> service, QString symbol, std::optional<ColorPair> dot, bool selected,
                     QWidget *parent)
    : QWidget(parent), m_service(service), m_symbol(std::move(symbol)), m_dot(dot), m_selected(selected)
{
    setFixedSize(36, 32);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RailBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(fill, Theme::color(Theme::selected));
    }
    // Without a service the symbol is the whole face, so painting ends before the icon and dot.
    if (!m_service) {
        const double side = Theme::s(13);
        Symbols::paint(painter, QRectF(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side), m_symbol,
                       Theme::color(Theme::textMuted));
        return;
    }
    // The margins centre the icon in the fixed size: 7 + 22 + 7 = 36 and 5 + 22 + 5 = 32.
    const QRectF icon(7, 5, 22, 22);
    ServiceIcon::paint(painter, icon, *m_service);
    if (!m_dot)
        return;
    // 8 pt across, its centre on the icon's corner moved 3 pt out.
    const QRectF dot(icon.right() - 4 + 3, icon.bottom() - 4 + 3, 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(*m_dot));
    painter.drawEllipse(dot);
    painter.setPen(QPen(Theme::color(Theme::window), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the 1.5 pen, so the ring stays within the dot and leaves 8 - 2 × 1.5 = 5
    // of its colour visible.
    painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
}

} // namespace tavorn
