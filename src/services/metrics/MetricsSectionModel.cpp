/*
 * Holds what the connect form has typed in and runs the attempt to link a service to the selected
 * product. The setters store a value and emit changed(), and canConnect judges the fields together
 * with the running attempt and the selection. connect passes the fields to the MetricsState and
 * reports the outcome through the base class. Whether a link exists is not kept here:
 * connectedLabel asks the settings each time.
 */
#include "services/metrics/MetricsSectionModel.h"

#include "app/AppState.h"
#include "services/connections/ServiceLinks.h"
#include "services/metrics/MetricsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

// The host starts as the European address, the first entry of the region list, so a user who
// leaves the region alone still sends a valid host.
MetricsSectionModel::MetricsSectionModel(AppState &state, Service service, QObject *parent)
    : ConnectFormModel(parent),
      m_state(state),
      m_service(service),
      m_host(state.metrics().endpoints().postHogEU.toString(QUrl::StripTrailingSlash))
{ }

const MetricsEndpoints &MetricsSectionModel::endpoints() const
{
    return m_state.metrics().endpoints();
}

void MetricsSectionModel::setHost(const QString &host)
{
    // An unchanged value emits nothing, which spares the listeners a redraw.
    if (host == m_host)
        return;
    m_host = host;
    Q_EMIT changed();
}

void MetricsSectionModel::setProjectID(const QString &projectID)
{
    if (projectID == m_projectID)
        return;
    m_projectID = projectID;
    Q_EMIT changed();
}

void MetricsSectionModel::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT changed();
}

std::optional<QString> MetricsSectionModel::connectedLabel() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    // Without a selected product there is no label, so the form is shown.
    return product ? serviceTarget(m_service, *product, m_state.defaults()) : std::nullopt;
}

bool MetricsSectionModel::needsProjectID() const
{
    return m_service == Service::posthog || m_service == Service::revenuecat;
}

bool MetricsSectionModel::canConnect() const
{
    // Without a product the attempt would store nothing and look like a
    // success.
    return !m_key.isEmpty() && !working() && (!needsProjectID() || !m_projectID.isEmpty())
        && m_state.selectedProduct().has_value();
}

QString MetricsSectionModel::projectIDLabel() const
{
    // Of use only where needsProjectID is true; the second text is RevenueCat's.
    return m_service == Service::posthog ? u"ID del proyecto (Settings › Project)"_s : u"ID del proyecto (proj…)"_s;
}

QString MetricsSectionModel::keyPlaceholder() const
{
    switch (m_service) {
    case Service::posthog:
        return u"Clave personal (phx_…) con permiso de leer consultas"_s;
    case Service::stripe:
        return u"Clave restringida (rk_…) con lectura de suscripciones y cobros"_s;
    case Service::revenuecat:
        return u"Clave secreta v2 (sk_…) con lectura de métricas"_s;
    default:
        return u"Token de acceso de la organización (polar_oat_…) con lectura de suscripciones"_s;
    }
}

QUrl MetricsSectionModel::linkURL() const
{
    const MetricsEndpoints &where = endpoints();
    QUrl url;
    switch (m_service) {
    case Service::posthog:
        // PostHog's page is on the chosen region's own host, while the other services have a
        // separate web address.
        return QUrl(m_host + u"/settings/user-api-keys"_s);
    case Service::stripe:
        // A copy, so setting the path leaves the shared endpoints as they are.
        url = where.stripeDashboard;
        url.setPath(u"/apikeys/create"_s);
        return url;
    case Service::revenuecat:
        url = where.revenueCatDashboard;
        url.setPath(u"/"_s);
        return url;
    default:
        url = where.polarWeb;
        url.setPath(u"/dashboard"_s);
        return url;
    }
}

QCoro::Task<void> MetricsSectionModel::connect()
{
    // Keeps a second call from starting while an attempt is working.
    if (!canConnect())
        co_return;
    // The sheet can be closed, and this model destroyed, while the service is being asked. After
    // the await no member may be touched until this pointer has been tested.
    QPointer self(this);
    startAttempt();
    const std::optional<QString> failure
        = co_await failureOf(m_state.metrics().connectMetrics(m_service, m_key, m_projectID, m_host));
    if (!self)
        co_return;
    // After a failure the key stays, so the user can correct it and try again.
    if (!failure)
        m_key.clear();
    endAttempt(failure);
}

void MetricsSectionModel::disconnect()
{
    m_state.metrics().disconnectMetrics(m_service);
    // Makes the view read the label again once the link has been removed.
    Q_EMIT changed();
}

} // namespace tavorn
