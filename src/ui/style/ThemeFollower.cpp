/*
 * Calls a widget's restyle function at construction and again after either theme setting changes.
 * The follower is the widget's child, so the callback may hold the widget's pointer without
 * outliving it.
 */
#include "ui/style/ThemeFollower.h"

#include "platform/UserDefaults.h"
#include "ui/style/Appearance.h"
#include "ui/style/TextSize.h"

#include <QWidget>

namespace tavorn {

ThemeFollower::ThemeFollower(QWidget *widget, std::function<void()> restyle)
    : QObject(widget), m_restyle(std::move(restyle))
{
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this, widget](const QString &key) {
        if (key != Appearance::key() && key != TextSize::key())
            return;
        m_restyle();
        // A new text size can change the size hint, so the layout must ask again.
        widget->updateGeometry();
        widget->update();
    });
    m_restyle();
}

void followTheme(QWidget *widget, std::function<void()> restyle)
{
    new ThemeFollower(widget, std::move(restyle));
}

} // namespace tavorn
