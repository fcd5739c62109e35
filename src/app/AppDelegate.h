#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace tavorn {

class AppState;

// Decides how the application ends: every open editor writes its text into
// the local store and pending page changes get one last, bounded sync before
// the process goes. It also brings the window forward for a clicked
// notification and then opens what the notification is about.
class AppDelegate final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    AppState *state() const { return m_state; }
    // Set when the window is first shown; until then a quit is at once.
    void setState(AppState *state) { m_state = state; }

    // A request to quit (the last window closed, "Salir de Tavorn"): ends in
    // readyToTerminate(), at once without a state, else after the flush and
    // the last sync. A second request while one waits changes nothing.
    void requestTermination();
    bool isTerminating() const { return m_terminating; }

    // `activationToken`: the notification server's, for the window to come
    // forward with.
    void notificationClicked(const QVariantMap &userInfo, const QString &activationToken = {});

Q_SIGNALS:
    void readyToTerminate();
    // The window is to come to the front, for a clicked notification, with
    // the token of that click (empty when there is none).
    void activationRequested(const QString &activationToken);

private:
    QCoro::Task<void> finishBeforeTermination();

    QPointer<AppState> m_state;
    bool m_terminating = false;
};

} // namespace tavorn
