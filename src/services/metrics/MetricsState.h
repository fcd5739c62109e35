#pragma once

#include "app/Observed.h"
#include "model/PageSummary.h"
#include "services/metrics/MetricsEndpoints.h"
#include "services/metrics/MetricsSnapshot.h"
#include "services/metrics/ServiceAdvice.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QUuid>

#include <optional>

namespace tavorn {

class AppState;
struct MetricsConnection;

// The last metrics picture of each product, and the one load that may run;
// the metrics links of this machine (a MetricsConnection in the settings and
// the key in the keychain, under one name), and what the product manager
// makes of the figures: the text its prompts carry and the check of a
// decision against them.
class MetricsState final : public QObject
{
    Q_OBJECT
public:
    using SnapshotByProduct = QHash<QUuid, MetricsSnapshot>;

    explicit MetricsState(AppState &state);

    TAVORN_OBSERVED(SnapshotByProduct, metrics, setMetrics);
    TAVORN_OBSERVED(bool, metricsLoading, setMetricsLoading, false);

    // Where the metrics services are; tests point them at tavorn-services.
    const MetricsEndpoints &endpoints() const { return m_endpoints; }
    void setEndpoints(MetricsEndpoints endpoints) { m_endpoints = std::move(endpoints); }

    // Reads every metrics service linked to the selected product into a new
    // snapshot of it, unless one younger than 600 s is there (and `force` is
    // false). One load runs at a time: an unforced call during a load
    // returns at once; a forced one makes one more load follow it and
    // returns when that has ended. Never throws: a service's failure is its
    // entry in `errors`.
    QCoro::Task<void> loadMetrics(bool force);
    static constexpr qint64 freshSeconds = 600;

    // Links the service to the selected product after one successful read
    // with the key and project id (trimmed), then loads the figures again.
    // The read's failure is thrown and nothing is stored. Nothing happens
    // without a selected product or for a service that is not a metrics one.
    QCoro::Task<void> connectMetrics(Service service, QString key, QString projectID, QString host);
    // Removes the link and the service's figures from the product's snapshot.
    void disconnectMetrics(Service service);
    // Sign-out: every metrics link of this machine and its key go, with the
    // snapshots; a load still running stores nothing.
    void forget();
    // What a linked service without its key on this machine shows.
    static QString missingKeyText(Service service);
    // The key stored for a link, or nothing.
    std::optional<QString> secret(Service service, const QUuid &productID) const;

    static const QString measureHeading;
    static const QString dataHeading;
    // Decisions, and launched specs, that say how to measure them; most
    // recently edited first.
    QList<PageSummary> measurablePages() const;
    QString measureGoal(const QUuid &pageID) const;
    QString measureResult(const QUuid &pageID) const;

    // The selected product's figures as one text for the product manager,
    // or nothing without a snapshot or figures. Event names (set by the
    // product's own users) appear only when they are of `isPlainEventName`.
    std::optional<QString> metricsContext() const;
    // The same of a given product.
    std::optional<QString> metricsContext(const QUuid &productID) const;
    static bool isPlainEventName(const QString &name);

    // The services worth connecting for `product`, read against the
    // selected product's code folder and this machine's metrics links.
    QList<ServiceAdvice> serviceAdvice(const Product &product) const;

    // Reads the figures again and asks the AI to write into the page's
    // "Lo que dicen los datos" what they say of its expected result. Never
    // throws; nothing without figures.
    QCoro::Task<void> checkWithData(QUuid pageID);
    // The job's prompt; the figures go in quoted as data.
    static QString checkPrompt(const QString &productName, const QString &pageTitle, const QUuid &pageID, QDate today,
                               const QString &figures);

Q_SIGNALS:
    void metricsChanged();
    void metricsLoadingChanged();
    // A load and the ones queued behind it have ended.
    void loadsEnded();

private:
    QCoro::Task<void> runLoad(bool force);
    QCoro::Task<void> readService(Service service, MetricsConnection connection, QString key,
                                  MetricsSnapshot &snapshot) const;
    QCoro::Task<void> testRead(Service service, QString key, QString projectID, QString host) const;

    AppState &m_state;
    MetricsEndpoints m_endpoints;
    bool m_loadQueued = false;
    // Raised by forget(): a load begun before stores nothing.
    quint64 m_session = 0;
    // Keys the keychain could not keep, held until quitting.
    QHash<QString, QString> m_heldKeys;
};

} // namespace tavorn
