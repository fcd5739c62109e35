// Documenting a product from its code: from a folder on this computer, on
// Claude Code or with the Anthropic key, and from the product's GitHub
// repository, found here or kept in the cache.
#include "pm/PMState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "app/StateTask.h"
#include "github/GitHubFeature.h"
#include "model/Service.h"
#include "platform/DetachedTask.h"
#include "platform/Error.h"
#include "pm/RepoCheckout.h"
#include "services/connections/ConnectionsState.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Returns a copy, so a coroutine can keep it across a suspension whatever happens to the product
// list.
std::optional<Product> productWithID(const AppState &state, const QUuid &productID)
{
    for (const Product &product : state.products()) {
        if (product.id == productID)
            return product;
    }
    return std::nullopt;
}

QString jobTitle(const Product &product)
{
    return u"Documentar "_s + product.name;
}

} // namespace

QString PMState::documentPrompt(const QString &productName)
{
    // The name is joined by concatenation, so a percent sign in it stays plain text.
    return u"Eres Tavorn, el PM senior de este producto. Documenta el producto «"_s + productName
        + u"» en Tavorn (servidor MCP «tavorn») a partir del código de este repositorio. Trabajas sin nadie al lado: "
          "no preguntes, decide tú.\n"
          "\n"
          "1. Lee documentation_guide y síguela. Mira con product_summary y list_pages lo que ya hay para no "
          "duplicar.\n"
          "2. Recorre el repositorio: README y docs, configuración, rutas y pantallas, modelos de datos, "
          "integraciones. Entiende qué hace el producto y para quién.\n"
          "3. Decide entre 3 y 8 áreas, como las vería quien usa el producto.\n"
          "4. Escribe: una spec en fase «launched» por cada función que ya existe (con su área), decisiones "
          "«accepted» para las elecciones importantes que se ven en el código y, al final, la guía «Visión general» "
          "enlazando todo.\n"
          "5. Con lo que has visto, deja como mucho 3 avisos con set_insights: lo más importante que haría un PM "
          "ahora (qué falta, qué riesgo hay, qué idea de producto conviene validar), con su porqué y la acción que "
          "harías.\n"
          "Termina con un resumen de dos líneas."_s;
}

QCoro::Task<void> PMState::documentProduct(QString folder)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    co_await documentProductIn(*product, std::move(folder));
}

// Both arguments are taken by value: they live in the coroutine's frame, while a caller's
// references could be gone after the first suspension.
QCoro::Task<void> PMState::documentProductIn(Product product, QString folder)
{
    // Remembered even when the job then fails or cannot start.
    setRepoFolder(folder, product.id);
    AIState &ai = m_state.ai();
    const bool claudeSignedIn = ai.claudeStatus() && ai.claudeStatus()->loggedIn;
    // Claude Code goes first. The key is used only when Claude is not signed in and a key exists;
    // with neither, the run below is still attempted.
    if (!claudeSignedIn && ai.anthropicKey()) {
        co_await documentWithKey(std::move(product), std::move(folder));
        co_return;
    }
    // This object may be destroyed during the long run, so the pointer is tested before any member
    // is used again.
    QPointer self(this);
    AppState &state = m_state;
    // A retry comes back through this method with the same product and folder, so the engine is
    // chosen again. It captures the state instead of this object.
    PMJobOrigin origin{
        PMJobOrigin::home(product.id),
        [&state, product, folder] { startStateTask(state, state.pm().documentProductIn(product, folder)); },
        product.id};
    const PMRun run = co_await ai.runPMJob(jobTitle(product), documentPrompt(product.name), folder, true, false,
                                           std::nullopt, std::nullopt, std::move(origin));
    if (!self || !run.success)
        co_return;
    // The job row opens the overview the AI wrote.
    if (const std::optional<PageSummary> overview = m_state.github().overviewPage(product.id))
        ai.changePMJob(run.generation, [&](PMJob &job) { job.pageID = overview->id; });
}

QCoro::Task<void> PMState::documentFromGitHub()
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return;
    // Without a job number, documentFromRepo begins its own record.
    co_await documentFromRepo(product->id, std::nullopt);
}

PMJobOrigin PMState::documentFromRepoOrigin(const QUuid &productID)
{
    // The repository is searched for and downloaded anew.
    AppState &state = m_state;
    // No job number is passed on, so a retry gets a fresh record instead of the ended one.
    return {PMJobOrigin::home(productID),
            [&state, productID] { startStateTask(state, state.pm().documentFromRepo(productID, std::nullopt)); },
            productID};
}

void PMState::documentAfterLink(const QUuid &productID)
{
    // The flag is set by documentFromRepo when the product has no repository. Linking one for any
    // other reason starts nothing.
    if (!pmDocumentAfterGitHub())
        return;
    // Cleared before the work starts, so one request leads to one attempt and a later link does
    // not document again.
    setPmDocumentAfterGitHub(false);
    AIState &ai = m_state.ai();
    // While another job runs, documenting does not start, as the runner would
    // refuse it.
    const std::optional<quint64> job = ai.beginPMJob(u"Documentar"_s, std::nullopt, documentFromRepoOrigin(productID));
    if (!job)
        return;
    ai.changePMJob(*job, [](PMJob &preparing) { preparing.step = u"Preparando…"_s; });
    // The number goes along so that documentFromRepo takes over this record; a second one would be
    // refused while this one runs.
    startDetached(this, documentFromRepo(productID, job), logFailure(u"documentar desde GitHub"_s));
}

// With a job number the method continues that record, and without one it begins its own. Either
// way the record covers only the search and the download.
QCoro::Task<void> PMState::documentFromRepo(QUuid productID, std::optional<quint64> job)
{
    AIState &ai = m_state.ai();
    const std::optional<Product> product = productWithID(m_state, productID);
    if (!product || !product->githubRepo) {
        // A record handed over is dropped, or it would stay running and block other jobs. The
        // sheet opens only for a direct start, so a link that left no repository does not ask for
        // another in a loop.
        if (job) {
            ai.dropPMJob(*job);
        } else if (product) {
            // The connection sheet links a repository, then documenting goes on.
            setPmDocumentAfterGitHub(true);
            m_state.sheets().setConnecting(Service(Service::github));
        }
        co_return;
    }
    const QString repo = *product->githubRepo;
    const QString title = jobTitle(*product);
    // Begun only when none was handed over.
    if (!job)
        job = ai.beginPMJob(title, std::nullopt, documentFromRepoOrigin(productID));
    if (!job)
        co_return;
    const PMJob searching{
        title, u"Buscando "_s + repo + u" en este ordenador…"_s, 0, true, std::nullopt, std::nullopt, std::nullopt};
    // The whole record is replaced, which also turns the bare title "Documentar" into one with the
    // product's name. If the change is refused, the work ends before the search.
    if (!ai.changePMJob(*job, [&](PMJob &record) { record = searching; }))
        co_return;

    QPointer self(this);
    std::optional<QString> folder = RepoCheckout::findLocal(repo);
    // A copy found on this computer spares the download.
    if (!folder) {
        ai.changePMJob(*job, [&](PMJob &record) { record.step = u"Bajando "_s + repo + u" de GitHub…"_s; });
        try {
            folder = co_await RepoCheckout::cached(repo, m_state.connections().gitHubToken());
        } catch (const std::exception &failure) {
            // The download may fail after this object is gone, and then there is no record left to
            // write to. Otherwise the record stays, with its error and its retry.
            if (self) {
                const QString error = messageOf(failure);
                ai.changePMJob(*job, [&](PMJob &record) {
                    record.running = false;
                    record.error = error;
                });
            }
            co_return;
        }
        if (!self)
            co_return;
    }
    // Our record is running: the runner starts only once it is gone, and
    // nothing may start between the two.
    if (!ai.dropPMJob(*job))
        co_return;
    // The product is looked up again, as it may have changed during the download; if it is no
    // longer listed, the earlier copy serves. The folder is set here, since both ways of getting
    // none have returned.
    co_await documentProductIn(productWithID(m_state, productID).value_or(*product), *folder);
}

} // namespace tavorn
