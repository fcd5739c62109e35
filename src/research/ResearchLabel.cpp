/*
 * Hands one callback to followTheme that sets font and colour from Theme; setColor stores the new
 * pair before applyColor, which reads only m_color.
 */
#include "research/ResearchLabel.h"

#include "ui/style/ThemeFollower.h"

namespace tavorn {

ResearchLabel::ResearchLabel(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent)
    : QLabel(text, parent), m_color(color)
{
    setTextFormat(Qt::PlainText);
    // Inside a button a label would draw in the button's text role.
    setForegroundRole(QPalette::WindowText);
    followTheme(this, [this, size, weight] {
        // Size 0 with normal weight sets no font; size 0 with another weight takes the body style.
        if (size > 0)
            setFont(Theme::font(size, weight));
        else if (weight != QFont::Normal)
            setFont(Theme::font(Theme::TextStyle::body, weight));
        applyColor();
    });
}

void ResearchLabel::setColor(ColorPair color)
{
    m_color = color;
    applyColor();
}

void ResearchLabel::applyColor()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::color(m_color));
    setPalette(colours);
}

} // namespace tavorn
