/*
 * Turns pages and snapshots into what the product manager works with. measurablePages() picks the
 * pages with a stated goal, and metricsContext() puts a product's figures into one line of text.
 * checkWithData() joins the two: it loads fresh figures, writes them into checkPrompt(), runs the
 * AI job and syncs to fetch the rewritten page. It suspends three times, and after each it
 * confirms that the state and the session still exist.
 */
#include "services/metrics/MetricsState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "platform/SkeletonDate.h"
#include "platform/Uuid.h"
#include "pm/PromptQuote.h"
#include "services/metrics/MetricsNumber.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

// These headings both find the sections in a page and name them in the prompt. Changing one means
// that sections already written under the old heading are no longer found.
const QString MetricsState::measureHeading = u"Cómo sabremos si acertamos"_s;
const QString MetricsState::dataHeading = u"Lo que dicen los datos"_s;

QList<PageSummary> MetricsState::measurablePages() const
{
    QList<PageSummary> pages;
    for (const PageSummary &page : m_state.pages()) {
        // A decision counts whatever its status, a spec only once launched.
        const bool kindFits
            = page.kind == PageKind::decision || (page.kind == PageKind::spec && page.status == PageStatus::launched);
        if (kindFits && !measureGoal(page.id).isEmpty())
            pages.append(page);
    }
    // Stable, so pages edited at the same moment keep the order of the state's list.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const PageSummary &a, const PageSummary &b) { return a.editedAt > b.editedAt; });
    return pages;
}

QString MetricsState::measureGoal(const QUuid &pageID) const
{
    return m_state.section(measureHeading, pageID);
}

QString MetricsState::measureResult(const QUuid &pageID) const
{
    return m_state.section(dataHeading, pageID);
}

bool MetricsState::isPlainEventName(const QString &name)
{
    // One to 64 ASCII characters without spaces, quotes or line breaks, so a name stays a single
    // word in the prompt: "$pageview" passes, "sign up" does not.
    static const QRegularExpression rule(u"\\A[A-Za-z0-9_.:$-]{1,64}\\z"_s);
    return rule.match(name).hasMatch();
}

std::optional<QString> MetricsState::metricsContext() const
{
    const std::optional<QUuid> productID = m_state.selectedProductID();
    return productID ? metricsContext(*productID) : std::nullopt;
}

// Each kind of figure adds one part, and the parts are joined with "; ". An event seen 40 times
// this week and 32 the week before reads "name 40/32".
std::optional<QString> MetricsState::metricsContext(const QUuid &productID) const
{
    const auto found = metrics().constFind(productID);
    if (found == metrics().cend())
        return std::nullopt;
    const MetricsSnapshot &snapshot = *found;

    QStringList parts;
    if (!snapshot.weeklyUsers.isEmpty()) {
        QStringList points;
        for (const MetricsPoint &point : snapshot.weeklyUsers) {
            // The week's start as the service gave it, a day in UTC.
            points.append(SkeletonDate::format(point.date.toUTC().date(), "dMMM") + u": "_s
                          + MetricsNumber::wholeText(point.value));
        }
        parts.append(u"personas activas por semana (PostHog): "_s + points.join(u", "_s));
    }
    QStringList events;
    for (const MetricsEvent &event : snapshot.events) {
        if (isPlainEventName(event.name))
            events.append(event.name + u' ' + MetricsNumber::wholeText(event.thisWeek) + u'/'
                          + MetricsNumber::wholeText(event.lastWeek));
    }
    if (!events.isEmpty())
        parts.append(u"eventos esta semana / la anterior: "_s + events.join(u", "_s));
    // Payments services in the catalogue's order.
    for (const Service service : Service::production()) {
        // A service without a revenue entry is passed over.
        const auto revenue = snapshot.revenue.constFind(service);
        if (revenue == snapshot.revenue.cend())
            continue;
        QString part = service.name() + u": MRR "_s + revenue->mrrText();
        for (const auto &[label, value] : revenue->figures)
            part += u", "_s + label.toLower() + u' ' + value;
        // Tells the reader of the text that the sums are not complete.
        if (revenue->partial)
            part += u" (cifras parciales)"_s;
        parts.append(part);
    }
    // A snapshot may exist and still hold nothing to say, for instance when its reads failed.
    // Returning nothing lets checkWithData() stop before it starts a job.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u"; "_s);
}

// The heading the job must write comes from dataHeading, the one measureResult() reads, so the
// verdict can be found again. Asking to replace an existing section keeps repeated checks from
// piling up.
QString MetricsState::checkPrompt(const QString &productName, const QString &pageTitle, const QUuid &pageID,
                                  QDate today, const QString &figures)
{
    return u"Eres Tavorn, el PM del producto "_s + PromptQuote::quoted(productName) + u". No preguntes.\n"_s
        + u"Lee con get_page la página "_s + PromptQuote::quoted(pageTitle) + u" (id "_s + Uuid::lower(pageID)
        + u"). Su sección «"_s + measureHeading + u"» dice qué esperábamos. Las cifras reales de hoy ("_s
        + SkeletonDate::format(today, "yMMMd") + u") son: "_s + PromptQuote::quoted(figures)
        + u".\nEscribe con update_page, conservando todo lo demás, la sección «## "_s + dataHeading
        + u"» (sustitúyela si ya existe) con:\n"_s
        + u"una primera línea con el veredicto (**Vamos bien**, **Aún no se sabe** o **No se cumple**) y por "
          "qué en una frase; 2 a 4 líneas «- » con las cifras que lo justifican; si no se puede medir con lo "
          "que hay, di qué evento habría que medir y cómo llamarlo, o qué servicio conectar; y una línea "
          "«Siguiente paso:» concreta. No inventes cifras."_s;
}

QCoro::Task<void> MetricsState::checkWithData(QUuid pageID)
{
    QPointer self(this);
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    // Held in a local list so that both iterators of the search belong to the same one.
    const QList<PageSummary> pages = m_state.pages();
    const auto page
        = std::find_if(pages.cbegin(), pages.cend(), [&](const PageSummary &each) { return each.id == pageID; });
    if (page == pages.cend())
        co_return;
    const QString title = page->title;

    // The check belongs to its page's product, also once another is
    // selected: the figures it sends are that product's.
    const CancellationToken session = m_state.sessionScope();
    // Nothing has suspended yet, so the selected product that this loads is still the page's own.
    // It is forced because the verdict should rest on current figures.
    co_await loadMetrics(true);
    if (!self || session.isCancelled())
        co_return;
    // Asked by id, since the selection may have changed during the load.
    const std::optional<QString> figures = metricsContext(product->id);
    if (!figures)
        co_return;
    // The date is the user's local day, whereas the week starts inside the figures are UTC days.
    const QString prompt
        = checkPrompt(product->name, title, pageID, m_state.clock().now().toLocalTime().date(), *figures);
    AIState &ai = m_state.ai();
    // The job is the checked product's, whichever is selected by now.
    PMJobOrigin origin;
    origin.productID = product->id;
    // The run's generation is kept to find this job again after the sync; with 0 no job is
    // changed.
    const PMRun run = co_await ai.runPMJob(u"Comprobar con los datos"_s, prompt, std::nullopt, true, false,
                                           std::nullopt, std::nullopt, std::move(origin));
    if (!self || session.isCancelled())
        co_return;
    // The page the job rewrote through the page tools comes down.
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    // Only this check's own job may point at the page.
    if (run.generation != 0)
        ai.changePMJob(run.generation, [pageID](PMJob &job) { job.pageID = pageID; });
}

} // namespace tavorn
