/*
 * Fetches a version feed, compares its newest entry with the running version and offers what is
 * newer. The timer and checkForUpdates() both lead to runCheck(), which lets one check run at a
 * time and waits for fetchNewest(). A found update is announced to the delegate and, where due,
 * shown by showUpdate(); m_offered holds it until endSession(). The object may be destroyed while
 * a coroutine waits, so each keeps a QPointer to it and tests that before touching members again.
 */
#include "platform/UpdaterController.h"

#include "platform/DetachedTask.h"
#include "platform/HttpAddress.h"
#include "platform/HttpClient.h"
#include "platform/NetworkError.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

constexpr qint64 maxFeedBytes = 1024 * 1024;
constexpr auto feedTimeout = std::chrono::seconds(15);
const QString checkFailed = u"la comprobación de actualizaciones ha fallado"_s;

} // namespace

UpdaterController::UpdaterController(QUrl feed, QString currentVersion, UpdaterUserDriverDelegate *delegate,
                                     QObject *parent)
    : QObject(parent),
      m_feed(std::move(feed)),
      m_currentVersion(std::move(currentVersion)),
      m_delegate(delegate),
      m_http(new HttpClient({.allowLoopbackHttp = true,
                             .redirects = HttpRules::Redirects::noLessSafe,
                             .idleTimeout = feedTimeout,
                             .maxBytes = maxFeedBytes},
                            this))
{
    // Single-shot, because the first delay differs from the later ones; the handler starts the
    // timer again itself.
    m_schedule.setSingleShot(true);
    connect(&m_schedule, &QTimer::timeout, this, [this] {
        startDetached(this, runScheduledCheck(), logFailure(checkFailed));
        // The interval counts from the start of the check, as the detached task may still be
        // waiting for its answer.
        m_schedule.start(m_interval);
    });
}

UpdaterController::~UpdaterController()
{
    // The window has no parent, so it wouldn't go with this object. Its destroyed connection ends
    // with this object, so the later deletion doesn't call endSession() on it.
    if (m_window)
        m_window->deleteLater();
}

bool UpdaterController::isAllowedFeed(const QUrl &feed)
{
    return HttpAddress::isSecure(feed, true);
}

void UpdaterController::setScheduleForTesting(std::chrono::milliseconds first, std::chrono::milliseconds every)
{
    // The first delay counts only if set before startUpdater(); the interval is read anew each
    // time the timer is restarted.
    m_firstCheck = first;
    m_interval = every;
}

void UpdaterController::startUpdater()
{
    // Another call would restart the countdown and put the first check off.
    if (m_started)
        return;
    m_started = true;
    m_schedule.start(m_firstCheck);
}

void UpdaterController::checkForUpdates()
{
    startDetached(this, runCheck(true), logFailure(checkFailed));
}

QCoro::Task<std::optional<AppcastItem>> UpdaterController::fetchNewest(QString *error)
{
    QPointer<UpdaterController> self(this);
    if (!isAllowedFeed(m_feed)) {
        *error = u"No hay una dirección segura de actualizaciones configurada."_s;
        co_return std::nullopt;
    }
    // Stays empty when get() throws a NetworkError, so failed requests and answers other than 200
    // share one message.
    std::optional<HttpAnswer> answer;
    try {
        answer = co_await m_http->get(m_feed);
    } catch (const NetworkError &) {
        // Told below, as any answer without a feed.
    }
    if (!self)
        co_return std::nullopt;
    if (!answer || answer->status != 200) {
        *error = u"No se ha podido comprobar si hay actualizaciones."_s;
        co_return std::nullopt;
    }
    const auto newest = Appcast::newest(answer->body);
    // A version equal to or below the running one returns nothing and leaves the error empty,
    // which runCheck() tells the user as being up to date.
    if (newest && Appcast::compareVersions(newest->version, m_currentVersion) > 0)
        co_return newest;
    co_return std::nullopt;
}

QCoro::Task<void> UpdaterController::runScheduledCheck()
{
    return runCheck(false);
}

QCoro::Task<void> UpdaterController::runCheck(bool userAsked)
{
    QPointer<UpdaterController> self(this);
    // A call made while a check is running returns at once and doesn't emit checkFinished()
    // itself.
    if (m_checking)
        co_return;
    m_checking = true;
    // Lives in this coroutine's frame, so the pointer given to fetchNewest() stays valid across
    // the wait.
    QString error;
    const auto update = co_await fetchNewest(&error);
    if (!self)
        co_return;
    m_checking = false;
    if (update) {
        // A check the user asked for always shows its window; a scheduled
        // one may leave the update to the application as a quiet reminder.
        const bool showItself = userAsked || !m_delegate || !m_delegate->supportsGentleScheduledUpdateReminders()
            || m_delegate->shouldHandleShowingScheduledUpdate(*update);
        // The delegate hears the decision before any window opens. It is false only for a
        // scheduled check whose delegate supports gentle reminders and declines the updater's
        // window.
        if (m_delegate)
            m_delegate->willHandleShowingUpdate(showItself, *update);
        // Set before the window opens, since endSession() does nothing without an offered update.
        m_offered = update;
        if (showItself)
            showUpdate(*update);
        // Asking for the check already counts as the user's attention.
        if (userAsked && m_delegate)
            m_delegate->didReceiveUserAttention(*update);
    } else if (userAsked) {
        // A scheduled check never shows an error: it tries again tomorrow.
        showMessage(error.isEmpty() ? u"Tavorn %1 es la versión más reciente."_s.arg(m_currentVersion) : error);
    }
    // Sent whether or not an update was found, and also after a scheduled check that failed
    // silently.
    Q_EMIT checkFinished();
}

void UpdaterController::showUpdate(const AppcastItem &update)
{
    // The QPointer is null once a window is gone, so this replaces only one that still exists.
    if (m_window)
        m_window->deleteLater();
    auto *box = new QMessageBox(
        QMessageBox::Information, u"Actualización de Tavorn"_s,
        u"Hay una versión nueva de Tavorn: %1 (tienes la %2)."_s.arg(update.displayVersion, m_currentVersion));
    // Closing deletes the box, and its destroyed signal ends the session, whichever button was
    // used.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *download = box->addButton(u"Ir a la descarga"_s, QMessageBox::AcceptRole);
    box->addButton(u"Más tarde"_s, QMessageBox::RejectRole);
    // Copied for the click handler, which runs long after the reference to the update may have
    // ended.
    const QUrl page = update.downloadPage;
    connect(download, &QPushButton::clicked, box, [page] { QDesktopServices::openUrl(page); });
    connect(box, &QObject::destroyed, this, [this] { endSession(); });
    m_window = box;
    // show() returns at once, so the coroutine finishes while the window is still open.
    box->show();
}

void UpdaterController::showMessage(const QString &text)
{
    if (m_window)
        m_window->deleteLater();
    // Has no link to endSession(), as this window offers no update.
    auto *box = new QMessageBox(QMessageBox::Information, u"Actualización de Tavorn"_s, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(u"Vale"_s, QMessageBox::AcceptRole);
    m_window = box;
    box->show();
}

void UpdaterController::endSession()
{
    if (!m_offered)
        return;
    // Cleared before the delegate is told, so a nested call finds nothing on offer and the
    // delegate hears of the end once.
    m_offered.reset();
    if (m_delegate)
        m_delegate->willFinishUpdateSession();
}

} // namespace tavorn
