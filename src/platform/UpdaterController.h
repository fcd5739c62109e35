#pragma once

#include "platform/Appcast.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace tavorn {

class HttpClient;

// What the updater asks of the application about showing updates: the
// application may take a version found on the updater's own schedule and
// offer it quietly ("gentle reminders") instead of a window.
class UpdaterUserDriverDelegate
{
public:
    virtual ~UpdaterUserDriverDelegate() = default;

    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the updater itself should show an update its schedule found.
    virtual bool shouldHandleShowingScheduledUpdate(const AppcastItem &update) const = 0;
    // The updater will show `update` itself (handleShowing) or leave it to
    // the application.
    virtual void willHandleShowingUpdate(bool handleShowing, const AppcastItem &update) = 0;
    virtual void didReceiveUserAttention(const AppcastItem &update) = 0;
    virtual void willFinishUpdateSession() = 0;
};

// Checks a feed of versions and offers a newer one by opening its download
// page in the browser: nothing downloaded is ever run. The feed must be an
// https address (http only on loopback).
class UpdaterController final : public QObject
{
    Q_OBJECT
public:
    UpdaterController(QUrl feed, QString currentVersion, UpdaterUserDriverDelegate *delegate,
                      QObject *parent = nullptr);
    ~UpdaterController() override;

    // Scheduled checks: the first soon after start, then once a day.
    void startUpdater();
    bool isStarted() const { return m_started; }

    // A check the user asked for: the result is shown in a window.
    void checkForUpdates();

    // A scheduled check, as the timer runs it. Public for tests.
    QCoro::Task<void> runScheduledCheck();

    // The updater's own window while one is open.
    QWidget *window() const { return m_window; }

    void setScheduleForTesting(std::chrono::milliseconds first, std::chrono::milliseconds every);

    static bool isAllowedFeed(const QUrl &feed);

Q_SIGNALS:
    void checkFinished();

private:
    QCoro::Task<std::optional<AppcastItem>> fetchNewest(QString *error);
    QCoro::Task<void> runCheck(bool userAsked);
    void showUpdate(const AppcastItem &update);
    void showMessage(const QString &text);
    void endSession();

    QUrl m_feed;
    QString m_currentVersion;
    UpdaterUserDriverDelegate *m_delegate;
    HttpClient *m_http; // child
    QTimer m_schedule;
    std::chrono::milliseconds m_firstCheck{std::chrono::minutes(1)};
    std::chrono::milliseconds m_interval{std::chrono::hours(24)};
    bool m_started = false;
    bool m_checking = false;
    std::optional<AppcastItem> m_offered;
    QPointer<QWidget> m_window;
};

} // namespace tavorn
