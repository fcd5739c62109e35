#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tavorn::WindowActivation {

// Brings `window` to the front (shown, not minimised, raised, focused).
// `token` is the activation token of the click that asked for it, such as a
// notification server's: a window manager that keeps other applications
// from taking the focus lets the window come forward with it. On Wayland it
// is the xdg-activation token Qt hands to the compositor; on X11 it is a
// startup id whose "_TIME<n>" gives the time of the click the window's
// activation is asked with. Without a token the window asks as it is.
void bringToFront(QWidget *window, const QString &token = {});

// The X server time in a startup id ("…_TIME12345"), if it has one.
std::optional<quint32> startupTime(const QString &token);

} // namespace tavorn::WindowActivation
