#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace tavorn::WindowActivation {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Asks the window manager to activate the window as the user's action at
// `time` (the window manager compares it with the focused window's last
// input), as the extended window manager hints describe.
void askX11Activation(QWidget *window, quint32 time)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (activeWindow == XCB_ATOM_NONE || !screen)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = activeWindow;
    event.data.data32[0] = 1; // asked by an application
    event.data.data32[1] = time;
    event.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

} // namespace

std::optional<quint32> startupTime(const QString &token)
{
    static const QRegularExpression time(u"_TIME(\\d+)$"_s);
    const QRegularExpressionMatch match = time.match(token);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint32 value = match.captured(1).toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void bringToFront(QWidget *window, const QString &token)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    const QString platform = QGuiApplication::platformName();
    if (!token.isEmpty() && platform.startsWith(u"wayland"_s)) {
        // Qt's Wayland window hands this token to the compositor with its
        // next activation, and then forgets it.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    } else if (platform == u"xcb"_s) {
        if (const std::optional<quint32> time = startupTime(token))
            askX11Activation(window, *time);
    }
    window->raise();
    window->activateWindow();
    // Used or not, it goes with this activation and reaches no program
    // started later.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace tavorn::WindowActivation
