// The daily insights: once a day, or on demand, Claude Code looks over the
// selected product and adds at most 3 new insights through set_insights.
#include "pm/PMState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/Clock.h"
#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "pm/ProductionContext.h"
#include "pm/PromptQuote.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Titles between « and », joined by "; ", or "ninguno".
QString quotedList(const QStringList &titles)
{
    // An empty list still yields a word, so the prompt sentence it is placed in stays complete.
    if (titles.isEmpty())
        return u"ninguno"_s;
    QStringList quoted;
    for (const QString &title : titles)
        quoted.append(PromptQuote::quoted(title));
    return quoted.join(u"; "_s);
}

} // namespace

// The card's UserDefaults listener matches the "pm.insightsAt." prefix literally, so a change here
// has to be made there too. The product ID makes the date separate for each product.
QString PMState::insightsAtKey(const QUuid &productID)
{
    return u"pm.insightsAt."_s + Uuid::upper(productID);
}

// Gives nothing both when no search is recorded and when the stored number can't be turned into a
// date. Callers treat the two alike: the daily check sees no earlier search, and the card leaves
// out its last-search line.
std::optional<QDateTime> PMState::insightsAt(const QUuid &productID) const
{
    const auto seconds = m_state.defaults().number(insightsAtKey(productID));
    if (!seconds)
        return std::nullopt;
    try {
        return ReferenceDate::fromSeconds(*seconds);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

QString PMState::productionContext() const
{
    const std::optional<Product> product = m_state.selectedProduct();
    return product ? productionContext(*product) : u"ninguno"_s;
}

QString PMState::productionContext(const Product &product) const
{
    return ProductionContext::of(m_state, product).text();
}

// The loaded insights belong to one product at a time, named by m_insightsProduct. Asking for
// another product gives an empty list rather than the wrong product's insights.
QList<PMInsight> PMState::openInsightsOf(const QUuid &productID) const
{
    return m_insightsProduct == productID ? pmInsights() : QList<PMInsight>();
}

// The closed titles have an owner ID of their own, apart from m_insightsProduct, so one list can
// match the product while the other doesn't.
QStringList PMState::closedInsightsOf(const QUuid &productID) const
{
    return m_closedProduct == productID ? closedInsights() : QStringList();
}

QString PMState::openInsightsList(const QUuid &productID) const
{
    QStringList titles;
    for (const PMInsight &insight : openInsightsOf(productID))
        titles.append(insight.title);
    return quotedList(titles);
}

QString PMState::insightsPrompt(const QString &productName, const QString &productionContext,
                                const QString &openInsights, qsizetype openCount, const QStringList &closed)
{
    // Five open insights add nothing to the prompt; with six it gains "Ya hay 6 abiertos: solo
    // añade algo urgente."
    QString crowded;
    if (openCount > 5)
        crowded = u"Ya hay "_s + QString::number(openCount) + u" abiertos: solo añade algo urgente."_s;
    // Commas separate the prompt's lines, while neighbouring literals without a comma run together
    // into one line. The security line says it holds even with many insights open, which keeps it
    // in force when the crowded sentence is present. Its prefix is taken from PMInsight, so the
    // text follows that constant.
    const QStringList lines{
        u"Eres Tavorn, el PM senior del producto «"_s + productName
            + u"». Haz tu repaso: mira product_summary, las specs en marcha, las decisiones pendientes, las preguntas "
              "abiertas, las versiones y, si lo hay, el código de este repositorio."_s,
        u"Contexto de producción que ve la app: "_s + productionContext + u"."_s,
        u"Es tu daily. Avisos que ya tiene abiertos la persona (no los repitas ni los reformules): "_s + openInsights
            + u"."_s,
        u"Avisos que ya hizo o ignoró (no vuelvas a proponerlos ni nada parecido): "_s + quotedList(closed) + u"."_s,
        u"Un buen PM no inventa trabajo: lo normal es que un día no haya nada nuevo, y entonces no añades nada. Añade "
        "un aviso solo si ha cambiado algo desde los abiertos (commits, versiones, páginas, producción) o si es más "
        "importante que todos ellos. "_s
            + crowded,
        u"Mira también las fases de las specs: alguna atascada en su fase (mucho tiempo sin cambios), o que avanzó "
        "sin cumplir lo de su fase (discovery sin supuesto validado, concept sin criterios ni métrica, design sin "
        "estados de error)."_s,
        u"Seguridad: si ves algo grave y concreto (una clave o secreto escrito en el código, una tabla sin RLS, una "
        "ruta que deja leer o escribir datos de otros, un fallo de seguridad en Producción), añádelo como urgent con "
        "el título empezando por «"_s
            + PMInsight::securityPrefix + u"». Esto cuenta aunque ya haya muchos avisos abiertos."_s,
        u"Decide lo nuevo más importante (como mucho 3 cosas, ordenadas) y añádelo con set_insights: urgent si algo "
        "se rompe o se retrasa, review si algo es mejorable, idea si es una propuesta de producto. Cada aviso con su "
        "porqué y la acción que harías si la persona la pide. Nada genérico: cada aviso tiene que nombrar páginas, "
        "versiones o archivos concretos. No escribas páginas. Termina con una línea."_s,
    };
    return lines.join(u'\n');
}

QString PMState::insightsSummary(qsizetype newCount)
{
    // 1 gives "1 aviso nuevo." and 3 gives "3 avisos nuevos.": the same plural ending serves the
    // noun and the adjective.
    if (newCount == 0)
        return u"Nada nuevo desde la última vez."_s;
    const QString plural = newCount == 1 ? QString() : u"s"_s;
    return QString::number(newCount) + u" aviso"_s + plural + u" nuevo"_s + plural + u"."_s;
}

// Both the button and the daily check end up here. The prompt and the known IDs are taken before
// the job starts, and the new insights are counted after it by comparing against those IDs.
QCoro::Task<void> PMState::refreshInsights()
{
    // Held by value in the coroutine, so the rest of the method keeps to the product it began
    // with, even if another is selected while the job runs.
    const auto product = m_state.selectedProduct();
    if (!product)
        co_return;
    const QString prompt = insightsPrompt(product->name, productionContext(*product), openInsightsList(product->id),
                                          openInsightsOf(product->id).size(), closedInsightsOf(product->id));
    // Has to be filled before the wait, because the run replaces the list it reads.
    QSet<QUuid> before;
    for (const PMInsight &insight : openInsightsOf(product->id))
        before.insert(insight.id);
    // This object may be destroyed while the coroutine is suspended. The pointer then turns null,
    // and it is checked before a member is touched again.
    QPointer<PMState> self(this);
    AppState &state = m_state;
    // The origin ties the job to this product's home, which is what the card compares when
    // deciding whether to show a failure. The second value starts the search again; it goes
    // through the AppState and so holds no pointer to this object.
    PMJobOrigin origin{PMJobOrigin::home(product->id),
                       [&state] { startStateTask(state, state.pm().refreshInsights()); }, product->id};
    const PMRun run = co_await m_state.ai().runPMJob(u"Buscar avisos"_s, prompt, repoFolder(product->id), false, false,
                                                     std::nullopt, std::nullopt, std::move(origin));
    // A failed run leaves the date unwritten, so it doesn't use up the day's search.
    if (!self || !run.success)
        co_return;
    // The runner has reloaded the insights; they count only while they are
    // still this product's.
    if (m_insightsProduct == product->id) {
        // With A and B open before and B, C and D after, this counts 2: A going away doesn't
        // reduce the number.
        qsizetype added = 0;
        for (const PMInsight &insight : pmInsights())
            added += before.contains(insight.id) ? 0 : 1;
        const QString summary = insightsSummary(added);
        m_state.ai().changePMJob(run.generation, [&](PMJob &job) { job.summary = summary; });
    }
    // Written even if the loaded insights now belong to another product, under the key of the
    // product that was searched. A search that found nothing counts as well.
    m_state.defaults().setValue(insightsAtKey(product->id), ReferenceDate::toSeconds(m_state.clock().now()));
}

// Each condition ends the check quietly, without recording a date, so a later call on the same day
// can still start the search once the condition has changed.
QCoro::Task<void> PMState::dailyInsightsIfNeeded()
{
    const auto productID = m_state.selectedProductID();
    if (!productID || !pmAutoDaily())
        co_return;
    const auto &claude = m_state.ai().claudeStatus();
    if (!claude || !claude->loggedIn)
        co_return;
    if (m_state.pages().isEmpty())
        co_return;
    if (const auto &job = m_state.ai().pmJob(); job && job->running)
        co_return;
    // Compares local calendar days, not 24 hours: a search at 23:50 allows another at 00:10, while
    // one at 00:10 blocks the rest of that day. A search started by hand counts too, since
    // refreshInsights writes the same date.
    const auto last = insightsAt(*productID);
    if (last && last->toLocalTime().date() == m_state.clock().now().toLocalTime().date())
        co_return;
    co_await refreshInsights();
}

// An insight without an action prompt uses its title as the task. The title and reason sit inside
// quotation marks in the sentence, hence PromptQuote::clean.
QString PMState::insightPrompt(const QString &productName, const PMInsight &insight)
{
    const QString task = insight.actionPrompt.isEmpty() ? insight.title : insight.actionPrompt;
    return u"Eres Tavorn, el PM senior del producto «"_s + productName
        + u"». La persona te ha pedido que hagas esto, que tú mismo propusiste («"_s + PromptQuote::clean(insight.title)
        + u"»: "_s + PromptQuote::clean(insight.reason) + u"):\n\n"_s + task
        + u"\n\nUsa documentation_guide antes de escribir. Puedes crear o actualizar páginas y dejar comentarios. "
          "Termina con un resumen de dos líneas de lo que has hecho."_s;
}

// The insight is taken by value because the coroutine can outlive the caller's list, which may be
// reloaded during the run. The retry closure keeps its own copy for the same reason.
QCoro::Task<void> PMState::runInsight(PMInsight insight)
{
    const auto product = m_state.selectedProduct();
    if (!product)
        co_return;
    // The job is named after the action where there is a label, otherwise after the insight.
    const QString title = insight.actionLabel.isEmpty() ? insight.title : insight.actionLabel;
    QPointer<PMState> self(this);
    AppState &state = m_state;
    PMJobOrigin origin{PMJobOrigin::home(product->id),
                       [&state, insight] { startStateTask(state, state.pm().runInsight(insight)); }, product->id};
    const bool success = co_await m_state.ai().runPM(title, insightPrompt(product->name, insight),
                                                     repoFolder(product->id), true, false, std::move(origin));
    if (!self || !success)
        co_return;
    // Reached after a successful run, so a failed one leaves the insight's status as it was and it
    // can be tried again.
    co_await setInsightStatus(insight.id, u"done"_s);
}

} // namespace tavorn
