/*
 * Holds a quit back until the state has flushed its editors and tried a last sync, then signals
 * that the process may end; an exception on the way is logged and does not stop the quit.
 */
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/AppState.h"
#include "home/VisitsState.h"
#include "platform/DetachedTask.h"

using namespace Qt::StringLiterals;

namespace tavorn {

void AppDelegate::requestTermination()
{
    if (m_terminating)
        return;
    m_terminating = true;
    if (!m_state) {
        Q_EMIT readyToTerminate();
        return;
    }
    startDetached(this, finishBeforeTermination(), logFailure(u"la salida ha fallado"_s));
}

QCoro::Task<void> AppDelegate::finishBeforeTermination()
{
    // Either object may be deleted while the coroutine is suspended, so both are tracked and
    // looked at again after the waits.
    QPointer<AppDelegate> self(this);
    QPointer<AppState> state = m_state;
    try {
        co_await state->flushAll();
        if (state)
            co_await state->syncBeforeQuit();
    } catch (const std::exception &error) {
        // Whatever is still unsent stays in the local store for next time.
        qCWarning(appLog, "Tavorn: la última sincronización antes de salir ha fallado: %s", error.what());
    }
    if (self)
        Q_EMIT readyToTerminate();
}

void AppDelegate::notificationClicked(const QVariantMap &userInfo, const QString &activationToken)
{
    // Emitted without a state too, so the window is asked forward even when nothing can be opened.
    Q_EMIT activationRequested(activationToken);
    if (m_state)
        startDetached(m_state.data(), m_state->visits().openNotification(userInfo),
                      logFailure(u"no se pudo abrir un aviso"_s));
}

} // namespace tavorn
