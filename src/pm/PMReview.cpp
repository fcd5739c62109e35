// The page review: Claude Code reads a page and its context and leaves 1 to 5
// comments on it, by hand or when a spec enters design or build.
#include "pm/PMState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/StateTask.h"
#include "platform/DetachedTask.h"
#include "platform/Uuid.h"
#include "pm/PromptQuote.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

QString PMState::reviewCode(const PageSummary &page)
{
    const auto code = page.code();
    return code && !code->isEmpty() ? *code : Uuid::upper(page.id);
}

QString PMState::reviewPrompt(const QString &productName, const PageSummary &page)
{
    QString phase;
    if (page.kind == PageKind::spec && page.status.isPhase()) {
        phase = u"Está en fase "_s + page.status.label() + u": tu papel aquí es «"_s + page.status.pmRole()
            + u"». Revisa sobre todo eso"_s;
        if (const QString criteria = page.status.exitCriteria(); !criteria.isEmpty())
            phase += u" y si cumple lo necesario para avanzar: "_s + criteria;
        phase += u"."_s;
    }
    return u"Eres Tavorn, el PM senior del producto «"_s + productName + u"». Revisa la página "_s + reviewCode(page)
        + u" ("_s + PromptQuote::quoted(page.title)
        + u") con get_page y su contexto (product_summary, páginas relacionadas y, si ayuda, el código de este "
          "repositorio).\n"_s
        + phase
        + u"\nDeja entre 1 y 5 comentarios con add_comment, solo los que de verdad aporten: lo que falta (para quién, "
          "problema, criterios de aceptación, casos límite), lo que no se sostiene o contradice otras páginas o el "
          "código, y lo que conviene decidir. Cada uno corto, concreto y con su porqué; en quote, la frase exacta a "
          "la que se refiere. No cambies la página. No repitas comentarios abiertos. Termina con una línea de "
          "valoración general."_s;
}

QCoro::Task<void> PMState::reviewPage(QUuid pageID)
{
    std::optional<PageSummary> page;
    for (const PageSummary &each : m_state.pages()) {
        if (each.id == pageID) {
            page = each;
            break;
        }
    }
    const auto product = m_state.selectedProduct();
    if (!page || !product)
        co_return;
    // The comments arrive with the runner's reload of the product's data.
    AppState &state = m_state;
    PMJobOrigin origin{PMJobOrigin::page(pageID),
                       [&state, pageID] { startStateTask(state, state.pm().reviewPage(pageID)); }, product->id};
    co_await m_state.ai().runPM(u"Revisar "_s + reviewCode(*page), reviewPrompt(product->name, *page),
                                repoFolder(product->id), true, false, std::move(origin));
}

void PMState::autoReviewIfNeeded(const QUuid &pageID, PageStatus status)
{
    if (status != PageStatus::design && status != PageStatus::build)
        return;
    // Paused, Tavorn starts nothing by itself, and a review costs the plan.
    if (!pmAutoReview() || pmPaused())
        return;
    const auto &claude = m_state.ai().claudeStatus();
    if (!claude || !claude->loggedIn)
        return;
    // While another job runs, the runner drops this one.
    startDetached(this, reviewPage(pageID), logFailure(u"la revisión automática de la página"_s));
}

} // namespace tavorn
