/*
 * Gathers everything the page of a metrics service shows into one plain value, computed from the
 * app's state at the moment of the call. MetricsServiceModel::of settles the product, the
 * connection, the status line and the error first, then lets fillAnalytics or fillPayments add the
 * figures. Each early return leaves the remaining members at their defaults, so the order of the
 * steps decides what a half-ready page holds.
 */
#include "services/metrics/MetricsServiceModel.h"

#include "app/AppState.h"
#include "platform/RelativeDate.h"
#include "services/connections/ServiceLinks.h"
#include "services/metrics/MetricsNumber.h"
#include "services/metrics/MetricsState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

const QString MetricsServiceModel::noEventsText
    = u"Aún no hay eventos propios: solo los automáticos de PostHog. Pide a Tavorn qué medir con «Comprobar con "
      "Tavorn» en una decisión."_s;
const QString MetricsServiceModel::noDecisionsText
    = u"Cuando una decisión diga «Cómo sabremos si acertamos», saldrá aquí y Tavorn podrá comprobarla con estas "
      "cifras."_s;
const QString MetricsServiceModel::partialText
    = u"Hay más de 100 registros: Tavorn solo ha leído los 100 primeros, así que alguna cifra se queda corta."_s;

namespace {

// A dash stands for a week without data, which keeps it apart from a week with 0 people.
QString weekly(std::optional<double> value)
{
    return value ? MetricsNumber::wholeText(*value) : u"—"_s;
}

void fillAnalytics(MetricsServiceModel &model, const MetricsSnapshot *snapshot)
{
    const QList<MetricsPoint> points = snapshot ? snapshot->weeklyUsers : QList<MetricsPoint>();
    // The points are read as oldest first: the last is this week and the one before it the
    // previous week. For 30, 40 and 50 the tiles compare 50 with 40.
    const std::optional<double> current = points.isEmpty() ? std::nullopt : std::optional(points.last().value);
    const std::optional<double> previous
        = points.size() < 2 ? std::nullopt : std::optional(points.at(points.size() - 2).value);
    // The three tiles are present even before the first read, then as two dashes and a 0.
    model.tiles = {
        {u"Personas esta semana"_s, weekly(current), MetricsChange::of(current, previous)},
        {u"Semana anterior"_s, weekly(previous), std::nullopt},
        {u"Eventos propios"_s, QString::number(snapshot ? snapshot->events.size() : 0), std::nullopt},
    };
    // A single week gives nothing to compare, so the chart is left empty.
    if (points.size() >= 2)
        model.chart = points;
    // Returning here keeps the events from being called missing before a read has shown that there
    // are none.
    if (!snapshot)
        return;
    model.events
        = snapshot->events.isEmpty() ? MetricsServiceModel::Events::missing : MetricsServiceModel::Events::table;
    for (const MetricsEvent &event : snapshot->events) {
        model.eventRows.append({event.name, MetricsNumber::wholeText(event.thisWeek),
                                MetricsNumber::wholeText(event.lastWeek),
                                MetricsChange::of(event.thisWeek, event.lastWeek)});
    }
}

void fillPayments(MetricsServiceModel &model, const MetricsSnapshot *snapshot)
{
    // Looked up by model.service, which must be set before this call. Without a snapshot the
    // iterator belongs to no container, so the next condition tests the snapshot first and never
    // compares it.
    const auto revenue
        = snapshot ? snapshot->revenue.constFind(model.service) : QHash<Service, MetricsRevenue>::const_iterator();
    // A snapshot can exist without this service's revenue. That counts as waiting only if no error
    // was recorded, so model.error has to be filled in before this function runs.
    if (!snapshot || revenue == snapshot->revenue.cend()) {
        // A failed read waits for nothing.
        model.waitingForRevenue = !model.error;
        return;
    }
    model.tiles.append({u"MRR"_s, revenue->mrrText(), std::nullopt});
    // The service's own figures follow the MRR tile in the order they were stored.
    for (const auto &[label, value] : revenue->figures)
        model.tiles.append({label, value, std::nullopt});
    model.partial = revenue->partial;
}

} // namespace

MetricsServiceModel MetricsServiceModel::of(const AppState &state, Service service)
{
    MetricsServiceModel model;
    model.service = service;
    const MetricsState &metrics = state.metrics();
    model.loading = metrics.metricsLoading();
    const std::optional<Product> product = state.selectedProduct();
    // Without a product only the service and the loading flag are set.
    if (!product)
        return model;
    model.hasProduct = true;
    model.connected = isServiceConnected(service, *product, state.defaults());
    const auto found = metrics.metrics().constFind(product->id);
    // Null until the product has a snapshot; the fill functions accept that.
    const MetricsSnapshot *snapshot = found == metrics.metrics().cend() ? nullptr : &*found;
    const std::optional<QString> label = serviceTarget(service, *product, state.defaults());
    // The missing label is tested first, so an old snapshot of a service that is no longer linked
    // does not read as updated.
    if (!label)
        model.status = u"Sin conectar"_s;
    else if (!snapshot)
        model.status = *label + u" · leyendo…"_s;
    else
        model.status = *label + u" · actualizado "_s + RelativeDate::format(snapshot->fetchedAt, state.clock().now());
    // A service that is not connected keeps its status line but gets no figures, error or
    // decisions, even if the snapshot still holds some.
    if (!model.connected)
        return model;

    // Errors are kept per service, so one failed service does not mark the others.
    if (snapshot && snapshot->errors.contains(service))
        model.error = snapshot->errors.value(service);
    if (service == Service::posthog)
        fillAnalytics(model, snapshot);
    else
        fillPayments(model, snapshot);
    model.decisions = metrics.measurablePages();
    return model;
}

} // namespace tavorn
