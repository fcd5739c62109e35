/*
 * Turns the version the updater offers into a button that is hidden when there is none. refresh()
 * copies that version into a model, once at construction and again on each availableChanged, and
 * painting and sizing read the model. A click only asks the updater to check; the button changes
 * when the updater's available version does.
 */
#include "app/UpdateButton.h"

#include "app/Updates.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tavorn {

// For "2.1" the label reads "Actualizar a 2.1". Without a version the default model comes back:
// not visible, with empty texts.
UpdateButtonModel UpdateButtonModel::of(const std::optional<QString> &available)
{
    if (!available)
        return {};
    UpdateButtonModel model;
    model.visible = true;
    model.label = u"Actualizar a %1"_s.arg(*available);
    model.toolTip = u"Hay una versión nueva de Tavorn (%1): ver novedades e instalarla"_s.arg(*available);
    model.accessibleName = u"Actualizar Tavorn a la versión %1"_s.arg(*available);
    return model;
}

UpdateButton::UpdateButton(bool compact, QWidget *parent) : UpdateButton(Updates::shared(), compact, parent)
{ }

UpdateButton::UpdateButton(Updates &updates, bool compact, QWidget *parent)
    : QAbstractButton(parent), m_updates(updates), m_compact(compact)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, &m_updates, &Updates::check);
    connect(&m_updates, &Updates::availableChanged, this, &UpdateButton::refresh);
    followTheme(this, [this] { setFont(Theme::font(m_compact ? 16 : 11.5, QFont::DemiBold)); });
    refresh();
}

void UpdateButton::refresh()
{
    m_model = UpdateButtonModel::of(m_updates.available());
    setText(m_model.label);
    setToolTip(m_model.toolTip);
    setAccessibleName(m_model.accessibleName);
    setVisible(m_model.visible);
    // The wide form's width follows its label, so a new version can need a different size.
    updateGeometry();
    update();
}

QSize UpdateButton::sizeHint() const
{
    if (m_compact)
        return {36, 28};
    // The 18 is the 9 pixels that paintEvent() insets the label on each side: a label 80 wide
    // gives 98 by 22.
    return {QFontMetrics(font()).horizontalAdvance(m_model.label) + 18, 22};
}

void UpdateButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void UpdateButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The link style: the label alone, dimmed under the pointer and while pressed.
double UpdateButton::opacity() const
{
    // The order sets which state wins: a disabled button stays at 0.45 even under the pointer, and
    // a pressed one takes 0.6 although it is usually hovered too.
    if (!isEnabled())
        return 0.45;
    if (isDown())
        return 0.6;
    return m_hovering ? 0.78 : 1.0;
}

void UpdateButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    if (m_compact) {
        // A filled circle with a downward arrow cut out of it.
        const double side = Theme::s(16);
        const QRectF circle(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::accent));
        painter.drawEllipse(circle);
        QPen arrow(Theme::color(Theme::window), side / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(arrow);
        painter.setBrush(Qt::NoBrush);
        const QPointF center = circle.center();
        // Half the arrow's length. With a side of 16 it is 4.16, so the shaft runs that far above
        // and below the centre, and the head's arms start about 3.3 to either side and 0.8 below
        // it, meeting at the shaft's lower end.
        const double reach = side * 0.26;
        painter.drawLine(QPointF(center.x(), center.y() - reach), QPointF(center.x(), center.y() + reach));
        painter.drawPolyline(QPolygonF({QPointF(center.x() - reach * 0.8, center.y() + reach * 0.2),
                                        QPointF(center.x(), center.y() + reach),
                                        QPointF(center.x() + reach * 0.8, center.y() + reach * 0.2)}));
        return;
    }
    QPainterPath shape;
    // The pill stays 22 high and is centred in whatever height the layout gives: in a height of 30
    // it starts at 4.
    const QRectF pill(QPointF(0, (height() - 22) / 2.0), QSizeF(width(), 22));
    shape.addRoundedRect(pill, 6, 6);
    painter.fillPath(shape, Theme::color(Theme::accent));
    painter.setPen(Theme::color(Theme::onAccent));
    painter.setFont(font());
    painter.drawText(pill.adjusted(9, 0, -9, 0), Qt::AlignCenter, m_model.label);
}

} // namespace tavorn
