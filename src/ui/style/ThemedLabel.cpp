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

} // namespace

QLabel *themedLabel(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    followTheme(label, [label, size, weight, color] {
        if (size > 0) {
            label->setFont(Theme::font(size, weight));
        } else if (weight != QFont::Normal) {
            // The weight alone: size and face still come from the parent.
            QFont font;
            font.setWeight(weight);
            label->setFont(font);
        }
        paint(label, color);
    });
    return label;
}

QLabel *wrappedLabel(const QString &text, double size, QFont::Weight weight, ColorPair color, QWidget *parent)
{
    QLabel *label = themedLabel(text, size, weight, color, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *screenTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    followTheme(title, [title] {
        QFont font = Theme::font(24, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
        title->setFont(font);
        paint(title, Theme::textStrong);
    });
    return title;
}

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
