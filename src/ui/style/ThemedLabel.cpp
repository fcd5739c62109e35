/*
 * Creates and styles labels whose font and palette are set again on each theme change. makeLabel()
 * hands over to styleLabel(), which sets the fixed properties once and leaves font and colour to
 * restyle(), run by a follower at once and on later changes. screenTitle() does the same with its
 * own callback, while the two colour setters act once.
 */
#include "ui/style/ThemedLabel.h"

#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"

namespace tavorn {

namespace {

void paint(QLabel *label, ColorPair color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(color));
    label->setPalette(palette);
}

// Gives `label` the font and colours of `look` in the current theme.
void restyle(QLabel *label, const LabelLook &look)
{
    // Size 0 with normal weight sets no font at all, so the label inherits everything.
    if (look.size > 0) {
        label->setFont(Theme::font(look.size, look.weight));
    } else if (look.weight != QFont::Normal) {
        // The weight alone: size and face still come from the parent.
        QFont font;
        font.setWeight(look.weight);
        label->setFont(font);
    }
    const QColor color = Theme::color(look.color);
    // Starting from the label's own palette keeps the roles not set here.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    if (look.colorsButtonText) {
        palette.setColor(QPalette::ButtonText, color);
        palette.setColor(QPalette::Text, color);
    }
    label->setPalette(palette);
}

} // namespace

QLabel *makeLabel(const QString &text, const LabelLook &look, QWidget *parent)
{
    return styleLabel(new QLabel(text, parent), look);
}

QLabel *styleLabel(QLabel *label, const LabelLook &look)
{
    // Markup in the text is shown literally instead of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (look.wraps)
        label->setWordWrap(true);
    if (look.alignment)
        label->setAlignment(look.alignment);
    if (look.passesMouse)
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The look is captured by value because callers often pass a temporary, which is gone by the
    // next theme change.
    followTheme(label, [label, look] { restyle(label, look); });
    return label;
}

QLabel *screenTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    followTheme(title, [title] {
        QFont font = Theme::font(24, QFont::DemiBold);
        // The spacing is in pixels and stays −0.4 at every text size.
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
        title->setFont(font);
        paint(title, Theme::textStrong);
    });
    return title;
}

// On a label from makeLabel(), the look's colour returns at the next theme change. Followers run
// in the order they were created, so a later followTheme() callback can set this colour again.
void setLabelColor(QLabel *label, ColorPair color)
{
    paint(label, color);
}

void setTextColor(QWidget *widget, ColorPair color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, Theme::color(color));
    widget->setPalette(palette);
}

} // namespace tavorn
