// A window brought to the front with a notification's activation token: on
// X11 the window manager is asked to activate it at the time of the click the
// token carries, which is what lets it through a focus-stealing rule. The X
// server is watched from a connection of its own, as a window manager would.
#include "TavornTest.h"

#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// A second client of the X server that hears what is sent to the root window.
class RootWatcher
{
public:
    RootWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char *name = "_NET_ACTIVE_WINDOW";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name),
                                  nullptr),
            &std::free);
        m_activeWindow = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        xcb_flush(m_connection);
    }
    ~RootWatcher() { xcb_disconnect(m_connection); }

    bool isConnected() const { return m_activeWindow != XCB_ATOM_NONE; }

    // The time of the first activation asked for `window`, waiting a while.
    std::optional<quint32> activationTime(quint32 window)
    {
        std::optional<quint32> time;
        const bool heard = QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                        if (message->type == m_activeWindow && message->window == window && !time)
                            time = message->data.data32[1];
                    }
                    std::free(event);
                }
                return time.has_value();
            },
            3000);
        return heard ? time : std::nullopt;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
};

} // namespace

class WindowActivationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theTimeOfAStartupId_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<std::optional<quint32>>("time");
        QTest::newRow("startup id") << u"dunst-4242-host-1_TIME98765"_s << std::optional<quint32>(98765);
        QTest::newRow("a Wayland token") << u"d8f1e2c0-5b7a-4c1e-9f4e-0a1b2c3d4e5f"_s << std::optional<quint32>();
        QTest::newRow("time not at the end") << u"x_TIME12_y"_s << std::optional<quint32>();
        QTest::newRow("beyond 32 bits") << u"x_TIME99999999999"_s << std::optional<quint32>();
        QTest::newRow("empty") << QString() << std::optional<quint32>();
    }
    void theTimeOfAStartupId()
    {
        QFETCH(QString, token);
        QFETCH(std::optional<quint32>, time);
        QCOMPARE(WindowActivation::startupTime(token), time);
    }

    void anX11WindowAsksWithTheClicksTime()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X server");
        RootWatcher watcher;
        QVERIFY(watcher.isConnected());
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowActivation::bringToFront(&window, u"notify-7-host_TIME98765"_s);
        QCOMPARE(watcher.activationTime(quint32(window.winId())), std::optional<quint32>(98765));
        QVERIFY(window.isVisible());
    }
};

TAVORN_TEST_MAIN(WindowActivationTest)
#include "tst_windowactivation_xvfb.moc"
