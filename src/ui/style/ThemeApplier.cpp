/*
 * Pushes the stored appearance and text size into QApplication as style, palette and font. The
 * constructor subscribes to setting changes and then calls apply(), which can be repeated freely:
 * it installs the style once and replaces palette and font each time. palette() depends only on
 * its argument, so it can also build the colours of the appearance not in use.
 */
#include "ui/style/ThemeApplier.h"

#include "platform/UserDefaults.h"
#include "ui/style/TavornStyle.h"
#include "ui/style/TextSize.h"
#include "ui/style/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace tavorn {

ThemeApplier::ThemeApplier(QObject *parent) : QObject(parent)
{
    // With `this` as context, the connection ends with this object, so the lambda cannot outlive
    // it.
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == Appearance::key() || key == TextSize::key())
            apply();
    });
    apply();
}

void ThemeApplier::apply()
{
    // QApplication takes ownership of the style. Checking first keeps a settings change from
    // building a new style and polishing every widget again.
    if (!qobject_cast<TavornStyle *>(QApplication::style()))
        QApplication::setStyle(new TavornStyle);
    QApplication::setPalette(palette(Appearance::current()));
    QApplication::setFont(Theme::font(13));
    // Views that paint themselves resolve their colours while painting.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A repaint of the window takes in the children within its area; update() only queues it, so
    // the painting sees the new settings.
    for (QWidget *window : windows)
        window->update();
}

QPalette ThemeApplier::palette(Appearance appearance)
{
    const auto c = [appearance](ColorPair pair) { return Theme::color(pair, appearance); };
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled differs from the other two groups only in its foreground: window, field and
        // button text turn dim, while backgrounds, placeholder and highlight stay the same.
        const bool disabled = group == QPalette::Disabled;
        const QColor foreground = disabled ? c(Theme::dim) : c(Theme::text);
        p.setColor(group, QPalette::Window, c(Theme::window));
        p.setColor(group, QPalette::WindowText, foreground);
        p.setColor(group, QPalette::Base, c(Theme::window));
        p.setColor(group, QPalette::AlternateBase, c(Theme::panel));
        p.setColor(group, QPalette::Text, foreground);
        p.setColor(group, QPalette::PlaceholderText, c(Theme::textFaint));
        p.setColor(group, QPalette::Button, c(Theme::raised));
        p.setColor(group, QPalette::ButtonText, foreground);
        p.setColor(group, QPalette::BrightText, c(Theme::red));
        // The tint of the controls (checked boxes, switches, selections).
        p.setColor(group, QPalette::Highlight, c(Theme::primary));
        p.setColor(group, QPalette::HighlightedText, c(Theme::onPrimary));
        p.setColor(group, QPalette::ToolTipBase, c(Theme::raised));
        p.setColor(group, QPalette::ToolTipText, c(Theme::text));
        p.setColor(group, QPalette::Link, c(Theme::accent));
        p.setColor(group, QPalette::LinkVisited, c(Theme::accent));
        p.setColor(group, QPalette::Light, c(Theme::hover));
        p.setColor(group, QPalette::Midlight, c(Theme::raised));
        p.setColor(group, QPalette::Mid, c(Theme::borderStrong));
        p.setColor(group, QPalette::Dark, c(Theme::border));
        // The one colour outside the theme pairs: black at alpha 160 of 255 in dark mode (about 63
        // %) and 60 in light mode (about 24 %).
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, appearance == Appearance::dark ? 160 : 60));
    }
    return p;
}

} // namespace tavorn
