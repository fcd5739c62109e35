/*
 * Collects what the application state holds about one product's production and renders it as a
 * single Spanish phrase for a prompt. of() fills the fields from the state; text() then works from
 * those fields alone, so the two can be called at different times. The lists are stored whole and
 * shortened only when text() writes them. Alert titles, lints and metrics go through PromptQuote
 * there.
 */
#include "pm/ProductionContext.h"

#include "app/AppState.h"
#include "github/RepoName.h"
#include "pm/PromptQuote.h"
#include "services/metrics/MetricsState.h"
#include "services/production/ProductionState.h"

using namespace Qt::StringLiterals;

namespace tavorn {

ProductionContext ProductionContext::of(const AppState &state, const Product &product)
{
    ProductionContext context;
    context.metrics = state.metrics().metricsContext(product.id);
    // Only a name of GitHub's own characters goes into a prompt.
    if (product.githubRepo && RepoName::isValid(*product.githubRepo))
        context.githubRepo = product.githubRepo;
    context.vercel = product.vercelProjectName.has_value();
    context.expo = product.expoAppName.has_value();
    const auto snapshot = state.production().production().constFind(product.id);
    // A product without a production entry leaves alertTitles and securityLints empty, and text()
    // then drops both parts.
    if (snapshot != state.production().production().cend()) {
        for (const ProductionAlert &alert : state.production().productionAlerts(*snapshot))
            context.alertTitles.append(alert.title);
        // A snapshot can lack Supabase data; its alerts are listed all the same.
        if (snapshot->supabase)
            context.securityLints = snapshot->supabase->security;
    }
    for (const ServiceAdvice &each : state.metrics().serviceAdvice(product))
        context.advice.append({each.service.name(), each.reason});
    return context;
}

QString ProductionContext::text() const
{
    QStringList parts;
    if (githubRepo)
        parts.append(u"repositorio de GitHub "_s + *githubRepo);
    if (vercel)
        parts.append(u"despliega en Vercel"_s);
    if (expo)
        parts.append(u"app móvil con Expo"_s);
    if (!alertTitles.isEmpty()) {
        QStringList titles;
        // With seven alerts the first five are written and the rest are dropped without a mention;
        // with two, mid() returns both.
        for (const QString &title : alertTitles.mid(0, maxAlerts))
            titles.append(PromptQuote::quoted(title));
        parts.append(u"avisos de producción: "_s + titles.join(u"; "_s));
    }
    if (!securityLints.isEmpty()) {
        QStringList lints;
        for (const SupabaseLint &lint : securityLints.mid(0, maxLints)) {
            // An error titled T with detail D becomes: GRAVE «T»: «D». Other lints start with
            // "aviso".
            lints.append((lint.isError() ? u"GRAVE "_s : u"aviso "_s) + PromptQuote::quoted(lint.title) + u": "_s
                         + PromptQuote::quoted(lint.plainDetail()));
        }
        parts.append(u"asesor de seguridad de Supabase: "_s + lints.join(u"; "_s));
    }
    if (metrics)
        parts.append(u"métricas: "_s + PromptQuote::quoted(*metrics));
    if (!advice.isEmpty()) {
        QStringList services;
        for (const Advice &each : advice)
            services.append(each.serviceName + u" ("_s + each.reason + u")"_s);
        // Besides the services, this part carries an instruction of its own, so it stays last: a
        // part joined after it would read as a continuation of that sentence.
        parts.append(u"servicios que convendría conectar, si encajan con el producto: "_s + services.join(u"; "_s)
                     + u". Si uno de ellos te impide saber algo importante, propónlo como aviso «Conectar <servicio>» "
                       "explicando qué ganaría"_s);
    }
    return parts.isEmpty() ? u"sin servicios conectados"_s : parts.join(u", "_s);
}

} // namespace tavorn
