/*
 * Fetches the selected product's metrics from its linked services and keeps them as one snapshot
 * per product. loadMetrics lets one load run at a time and has the forced calls made meanwhile
 * share a follow-up; runLoad picks the services, gathers their figures and stores the result;
 * readService asks one service. A service's failure becomes a text in the snapshot, so the others'
 * figures still arrive. The object may be destroyed while a coroutine is suspended, hence the
 * QPointer checks before members are touched again.
 */
#include "services/metrics/MetricsState.h"

#include "app/AppState.h"
#include "platform/Error.h"
#include "services/connections/ServiceLinks.h"
#include "services/metrics/MetricsConnection.h"
#include "services/metrics/PolarClient.h"
#include "services/metrics/PostHogClient.h"
#include "services/metrics/RevenueCatClient.h"
#include "services/metrics/StripeClient.h"

#include <QCoroSignal>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

QCoro::Task<void> MetricsState::loadMetrics(bool force)
{
    QPointer self(this);
    if (!m_state.selectedProduct())
        co_return;
    if (metricsLoading()) {
        // A forced load (a new link, a decision check, the button) must see
        // the figures as they are now: one more load follows the running one.
        if (!force)
            co_return;
        // This is a flag and not a counter: three forced calls during one load cause one extra
        // load. Their callers resume at loadsEnded, which is emitted after that extra load.
        m_loadQueued = true;
        co_await qCoro(this, &MetricsState::loadsEnded);
        co_return;
    }
    co_await runLoad(force);
    while (self && m_loadQueued) {
        // Cleared before the load starts, so a forced call arriving during it sets the flag again
        // and gets another round.
        m_loadQueued = false;
        co_await runLoad(true);
    }
    if (self)
        Q_EMIT loadsEnded();
}

QCoro::Task<void> MetricsState::runLoad(bool force)
{
    QPointer self(this);
    // A copy taken before any suspension: the figures are stored under this product even if the
    // selection changes meanwhile.
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    QList<Service> services;
    for (const Service service : Service::production()) {
        if (service.isMetrics() && isServiceConnected(service, *product, m_state.defaults()))
            services.append(service);
    }
    if (services.isEmpty())
        co_return;
    const QDateTime now = m_state.clock().now();
    if (!force) {
        // A held snapshot counts as fresh even when it carries errors, so an unforced call does
        // not retry a failed service until freshSeconds have passed since that load began.
        const auto held = metrics().constFind(product->id);
        if (held != metrics().cend() && held->fetchedAt.secsTo(now) < freshSeconds)
            co_return;
    }

    setMetricsLoading(true);
    // Remembered to compare after the reads: if m_session has changed by then, the snapshot is
    // dropped.
    const quint64 session = m_session;
    MetricsSnapshot snapshot;
    snapshot.fetchedAt = now;
    for (const Service service : std::as_const(services)) {
        const std::optional<MetricsConnection> connection
            = MetricsConnection::load(m_state.defaults(), service, product->id);
        const std::optional<QString> key = secret(service, product->id);
        if (!connection)
            continue;
        if (!key) {
            // Linked on this machine, but the key did not outlast the last
            // session (no keyring then) or the keyring lost it.
            snapshot.errors.insert(service, missingKeyText(service));
            continue;
        }
        co_await readService(service, *connection, *key, snapshot);
        if (!self)
            co_return;
    }
    if (session == m_session) {
        // The product's entry is replaced whole, so a service that failed this time does not keep
        // its earlier figures. Other products' entries stay as they were.
        SnapshotByProduct all = metrics();
        all.insert(product->id, snapshot);
        setMetrics(all);
    }
    // Outside the session check, so the loading flag also falls when the result is dropped;
    // otherwise later calls would wait on a load that had ended.
    setMetricsLoading(false);
}

QString MetricsState::missingKeyText(Service service)
{
    return u"La clave de "_s + service.name() + u" no está en este ordenador: vuelve a conectar la clave."_s;
}

// The connection and key are taken by value so they live in this coroutine's own frame. The
// snapshot is a reference into runLoad's frame, which stays alive because runLoad awaits this
// call.
QCoro::Task<void> MetricsState::readService(Service service, MetricsConnection connection, QString key,
                                            MetricsSnapshot &snapshot) const
{
    if (service == Service::posthog) {
        const PostHogClient client(connection.host, connection.projectID, key, m_endpoints);
        // Both reads run side by side, and both are awaited whatever the
        // first gives, so no request outlives the load.
        QCoro::Task<QList<MetricsPoint>> weekly = client.weeklyUsers();
        QCoro::Task<QList<MetricsEvent>> events = client.events();
        std::optional<QString> failure;
        try {
            snapshot.weeklyUsers = co_await std::move(weekly);
        } catch (const std::exception &error) {
            failure = messageOf(error);
        }
        try {
            QList<MetricsEvent> read = co_await std::move(events);
            // Events are kept only when the weekly read succeeded too; if it failed, the service
            // shows just its error.
            if (!failure)
                snapshot.events = std::move(read);
        } catch (const std::exception &error) {
            // The first failure wins: with both reads failing, the weekly one's text is shown.
            if (!failure)
                failure = messageOf(error);
        }
        if (failure)
            snapshot.errors.insert(service, *failure);
        co_return;
    }
    // The clients are named: their calls read them after suspending.
    try {
        if (service == Service::stripe) {
            const StripeClient client(key, m_endpoints);
            snapshot.revenue.insert(service, co_await client.revenue(m_state.clock().now()));
        } else if (service == Service::revenuecat) {
            const RevenueCatClient client(connection.projectID, key, m_endpoints);
            snapshot.revenue.insert(service, co_await client.revenue());
        } else {
            const PolarClient client(key, m_endpoints);
            snapshot.revenue.insert(service, co_await client.revenue());
        }
    } catch (const std::exception &error) {
        snapshot.errors.insert(service, messageOf(error));
    }
}

} // namespace tavorn
