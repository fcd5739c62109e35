/*
 * Draws one production tile by hand and opens its link on a click. The constructor decides between
 * two forms: with data the tile is connected as a button, while the loading form returns early
 * with only a name for assistive tools. paintEvent() stacks the header, the value and the detail
 * from the same constants that sizeHint() adds up, and resizeEvent() places the settings button in
 * the header space that the painting leaves free. A change to the layout has to be made in all
 * three.
 */
#include "services/production/ProductionTile.h"

#include "app/AppState.h"
#include "services/production/ProductionView.h"
#include "services/production/TileSettingsButton.h"
#include "ui/style/PointingHand.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr int padX = 16;
constexpr int padY = 14;
constexpr int iconSide = 20;
constexpr int dotSide = 7;
constexpr int spacing = 6;

QFont valueFont()
{
    QFont font = Theme::font(20, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

// Cuts a text that is too long with an ellipsis at the right, measured in the font it is drawn
// with, so it stays inside its box.
void drawLine(QPainter &painter, const QRect &box, const QFont &font, ColorPair color, const QString &text)
{
    painter.setFont(font);
    painter.setPen(Theme::color(color));
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

ProductionTile::ProductionTile(AppState &state, ServiceTile tile, QWidget *parent)
    : HoverCardButton(parent),
      m_state(state),
      m_tile(std::move(tile)),
      m_service(TileSettingsButton::serviceNamed(m_tile.source))
{
    setObjectName(u"tile"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_settings = TileSettingsButton::make(state, m_tile.source, this);
    if (m_tile.isLoading()) {
        pointingHand(this, false);
        setAccessibleName(m_tile.place + u": "_s + (m_tile.loaded ? u"No se ha podido leer"_s : u"Leyendo…"_s));
        return;
    }
    setAccessibleName(m_tile.place + u": "_s + m_tile.value);
    setToolTip(help(m_tile.link));
    pointingHand(this, m_tile.link.has_value());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_tile.link)
            m_state.openURL(*m_tile.link);
    });
}

QString ProductionTile::help(const std::optional<QUrl> &link)
{
    return link ? u"Abrir "_s + link->host() : QString();
}

QSize ProductionTile::sizeHint() const
{
    // Adds the rows as they are painted. With a value line of 24 px and a detail line of 15 px
    // this gives 20 + 6 + 24 + 6 + 15 = 71, and 99 with both margins; a sum below 92 is raised to
    // 92.
    const int content
        = iconSide + spacing + QFontMetrics(valueFont()).height() + spacing + QFontMetrics(Theme::font(12)).height();
    return {210, std::max(minimumHeight, content + 2 * padY)};
}

QSize ProductionTile::minimumSizeHint() const
{
    return {160, sizeHint().height()};
}

void ProductionTile::resizeEvent(QResizeEvent *event)
{
    HoverCardButton::resizeEvent(event);
    // Centres the button on the icon's row: one 24 px high gets 14 + (20 - 24) / 2 = 12 as its
    // top.
    if (m_settings)
        m_settings->move(width() - padX - m_settings->width(), padY + (iconSide - m_settings->height()) / 2);
}

bool ProductionTile::hitButton(const QPoint &position) const
{
    // Refusing every position keeps the mouse from pressing a tile that has nothing to open yet.
    return !m_tile.isLoading() && HoverCardButton::hitButton(position);
}

void ProductionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset puts the 1 px border on whole pixels and keeps it inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Theme::color(Theme::groupHeader));
    painter.setPen(QPen(Theme::color(Theme::border), 1));
    painter.drawPath(shape);
    // Set after the card and its border are drawn, so only the contents take the opacity.
    if (!m_tile.isLoading())
        painter.setOpacity(opacity());

    // The header: icon, place, the dot and room for the settings button.
    int left = padX;
    int right = width() - padX;
    if (m_service) {
        ServiceIcon::paint(painter, QRectF(left, padY, iconSide, iconSide), *m_service);
        left += iconSide + 8;
    }
    if (m_settings)
        right -= m_settings->width() + 8;
    // The dot is missing only while the first read is awaited; a failed read shows it, in the
    // accent colour when the tile has no level.
    const bool dot = !m_tile.isLoading() || m_tile.loaded;
    if (dot) {
        const ColorPair color = m_tile.level ? ProductionView::color(*m_tile.level) : Theme::accent;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(color));
        painter.drawEllipse(QRectF(right - dotSide, padY + (iconSide - dotSide) / 2.0, dotSide, dotSide));
        right -= dotSide + 8;
    }
    // The place gets what the header has left. In a tile 210 px wide with an icon, a dot and a 24
    // px button, left is 44 and right is 147, which leaves 103 px; the max() stops a narrow tile
    // from giving a negative width.
    drawLine(painter, QRect(left, padY, std::max(0, right - left), iconSide), Theme::font(12), Theme::textMuted,
             m_tile.place);

    const int textWidth = width() - 2 * padX;
    const QFont detailFont = Theme::font(12);
    const int detailHeight = QFontMetrics(detailFont).height();
    if (m_tile.isLoading()) {
        // The message sits at the bottom of the box.
        drawLine(painter, QRect(padX, height() - padY - detailHeight, textWidth, detailHeight), detailFont,
                 Theme::textFaint, m_tile.loaded ? u"No se ha podido leer"_s : u"Leyendo…"_s);
        return;
    }
    const QFont value = valueFont();
    const int valueTop = padY + iconSide + spacing;
    const int valueHeight = QFontMetrics(value).height();
    drawLine(painter, QRect(padX, valueTop, textWidth, valueHeight), value, Theme::textStrong, m_tile.value);
    drawLine(painter, QRect(padX, valueTop + valueHeight + spacing, textWidth, detailHeight), detailFont,
             Theme::textMuted, m_tile.detail);
}

} // namespace tavorn
