#pragma once

#include "app/AppState.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace tavorn {

class AppDelegate;
class AppWindow;
class SingleInstance;
class StateRestoration;
class ThemeApplier;
class Updates;

// The application: the one AppState, the delegate that decides how it
// quits, the updater, the theme and the one window. It starts the session
// once the window is shown and hands every tavorn:// URL, from its own
// command line or from a later start, to AppState::handle.
class TavornApp final : public QObject
{
    Q_OBJECT
public:
    // `instance` is the primary instance of this user and build; its URLs
    // and activation requests come here. `arguments` are the process's.
    TavornApp(SingleInstance &instance, QStringList arguments, std::unique_ptr<AppState> state = {},
              std::unique_ptr<NotificationCenter> notifications = {}, QObject *parent = nullptr);
    ~TavornApp() override;

    AppState &state() const { return *m_state; }
    AppDelegate &delegate() const { return *m_delegate; }
    AppWindow &window() const { return *m_window; }
    NotificationCenter &notifications() const { return *m_notifications; }

    void show();
    // Quits as closing the window does: after the flush and the last sync.
    void requestTermination();

Q_SIGNALS:
    // A URL on its way to AppState::handle.
    void urlOpened(const QString &url);
    // The delegate allowed the process to end: the caller quits the event
    // loop.
    void terminated();

private:
    void windowShown();
    void open(const QString &url);

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<ThemeApplier> m_theme;
    std::unique_ptr<NotificationCenter> m_notifications;
    std::unique_ptr<AppWindow> m_window;
    StateRestoration *m_restoration; // child of the window
    QStringList m_pendingUrls;
    bool m_windowShown = false;
};

} // namespace tavorn
