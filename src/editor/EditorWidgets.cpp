/*
 * Builds small themed widgets for the editor and draws a rounded frame. Fonts and palette colours
 * are set inside functions handed to followTheme, tied to the widget they change, while the frame
 * asks the theme for its colours at each paint.
 */
#include "editor/EditorWidgets.h"

#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tavorn {

namespace EditorWidgets {

ElidedLabel *elidedLabel(ColorPair color, double size, QWidget *parent, QFont::Weight weight)
{
    auto *label = new ElidedLabel(QString(), parent);
    followTheme(label, [label, color, size, weight] {
        label->setFont(Theme::font(size, weight));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::color(color));
        label->setPalette(palette);
    });
    return label;
}

void tint(QWidget *widget, ColorPair color)
{
    followTheme(widget, [widget, color] {
        // Works on a copy of the widget's palette, so roles not named here keep their colours.
        // Labels, buttons and text fields draw with different roles, and setting the three lets
        // one call serve them all.
        QPalette palette = widget->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, Theme::color(color));
        widget->setPalette(palette);
    });
}

StyledButton *iconButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new StyledButton(LinkButtonStyle(), QString(), parent);
    button->setSymbol(symbol);
    button->setSymbolSize(13);
    button->setFixedSize(28, 28);
    button->setToolTip(help);
    // The button has no text, so a screen reader depends on this name.
    button->setAccessibleName(help);
    tint(button, Theme::textMuted);
    return button;
}

} // namespace EditorWidgets

OutlinedFrame::OutlinedFrame(double radius, std::optional<ColorPair> fill, ColorPair outline, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(fill), m_outline(outline)
{ }

void OutlinedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so half a pixel of inset keeps the outline inside the
    // widget. At 100 × 28 the box is 99 × 27, and a capsule gets the radius 13.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_radius < 0 ? box.height() / 2 : m_radius;
    // The fill goes first and without a pen, so the outline is drawn over its edge.
    if (m_fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(*m_fill));
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.setPen(QPen(Theme::color(m_outline), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace tavorn
