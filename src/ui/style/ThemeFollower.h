#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tavorn {

// Keeps a widget that sets its own colours or fonts from the theme in step
// with it: runs `restyle` now and again whenever "appearance" or "textSize"
// changes. Widgets that resolve their colours in paintEvent need none of this.
class ThemeFollower final : public QObject
{
    Q_OBJECT
public:
    ThemeFollower(QWidget *widget, std::function<void()> restyle);

private:
    std::function<void()> m_restyle;
};

// Creates a ThemeFollower owned by `widget`.
void followTheme(QWidget *widget, std::function<void()> restyle);

} // namespace tavorn
