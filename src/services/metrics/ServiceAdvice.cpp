/*
 * Decides which services to suggest for a product and why, from what is linked and what its code
 * was seen to use. Rules append suggestions in order of priority without looking at each other, so
 * one service can be suggested twice; a last pass keeps the first suggestion for each. Moving a
 * rule therefore changes both the order shown and which reason wins.
 */
#include "services/metrics/ServiceAdvice.h"

#include "services/connections/ServiceLinks.h"

using namespace Qt::StringLiterals;

namespace tavorn {

QList<ServiceAdvice> ServiceAdvice::of(const Product &product, const std::optional<ProjectStatus> &project,
                                       const UserDefaults &defaults)
{
    const auto linked = [&](Service service) { return isServiceConnected(service, product, defaults); };
    // One linked service is enough for each group. Expo counts as having apps even when neither
    // store is linked.
    const bool hasApps = linked(Service::expo) || linked(Service::appstore) || linked(Service::googleplay);
    const bool hasWeb = linked(Service::vercel);
    const bool paid = linked(Service::stripe) || linked(Service::revenuecat) || linked(Service::polar);

    QList<ServiceAdvice> advice;
    // These come first so that evidence from the code beats the general reasons below. Without a
    // project status this step is skipped and the other rules still apply.
    if (project) {
        for (const Service service : Service::production()) {
            if (project->detected.contains(service) && !linked(service))
                advice.append({service,
                               u"Tu código usa %1, pero no está conectado: conéctalo para verlo desde Tavorn."_s.arg(
                                   service.name())});
        }
    }
    if (!linked(Service::github))
        advice.append({Service::github,
                       u"Sin el código, Tavorn no puede leer cómo está hecho el producto ni ligar "
                       u"las specs a lo que se publica."_s});
    if ((hasApps || hasWeb) && !linked(Service::posthog))
        advice.append({Service::posthog,
                       u"Sabes que el producto está publicado, pero no si alguien lo usa: con "
                       u"analítica, Tavorn puede comprobar si cada decisión funciona."_s});
    // This rule and the next exclude each other through hasApps: a product with both apps and a
    // web gets RevenueCat here, and Stripe only if its code was seen to use it. Any linked payment
    // service silences both.
    if (!paid && hasApps)
        advice.append({Service::revenuecat,
                       u"Si las apps cobran suscripciones, con RevenueCat Tavorn ve el MRR, "
                       u"las pruebas y si los cambios mueven los ingresos."_s});
    if (!paid && !hasApps && hasWeb)
        advice.append({Service::stripe,
                       u"Si la web cobra, con Stripe (o Polar) Tavorn ve el MRR y los clientes "
                       u"de pago, y lo tiene en cuenta al priorizar."_s});
    if (linked(Service::expo) && !linked(Service::appstore))
        advice.append({Service::appstore,
                       u"Expo dice qué envías; App Store Connect dice si está a la venta o lo "
                       u"han rechazado en revisión."_s});
    if (linked(Service::expo) && !linked(Service::googleplay))
        advice.append({Service::googleplay,
                       u"Con Google Play ves qué versión tiene cada canal y si una "
                       u"publicación por partes se ha detenido."_s});
    // Needs a repository and nothing linked that publishes it; a linked Expo, store or Vercel is
    // enough to leave this out.
    if (product.githubRepo && !hasApps && !hasWeb)
        advice.append({Service::vercel,
                       u"Si la web está en Vercel, Tavorn avisa cuando un despliegue falla y lo "
                       u"relaciona con su cambio."_s});

    QList<ServiceAdvice> firsts;
    QSet<Service> seen;
    for (const ServiceAdvice &item : advice) {
        // If Stripe was detected in the code of a product with only a web and no payments linked,
        // it is in the list twice; the detected reason came first and is the one kept.
        if (!seen.contains(item.service)) {
            seen.insert(item.service);
            firsts.append(item);
        }
    }
    return firsts;
}

} // namespace tavorn
