// A new project from a stack: its folder under ~/Tavorn with git on main, the
// decision page that records the choice, the Claude Code job that makes the
// base of the code and its private GitHub repository, and the link of that
// repository to the product.
#include "start/ProjectState.h"

#include "ai/AIState.h"
#include "app/AppState.h"
#include "github/GitHubFeature.h"
#include "github/RepoName.h"
#include "model/BuildBrief.h"
#include "platform/Error.h"
#include "platform/GitEnvironment.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "pm/PromptQuote.h"
#include "pm/RepoCheckout.h"
#include "start/FreeFolder.h"
#include "start/ProjectFolderCardModel.h"
#include "workshop/WorkshopState.h"

#include <QDir>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString fallbackSlug = u"producto"_s;

double nextTopLevelPosition(const LocalStore &store, const QUuid &productID)
{
    std::optional<double> highest;
    for (const LocalPage &page : store.pages()) {
        if (page.productID == productID && !page.parentID)
            highest = std::max(highest.value_or(page.position), page.position);
    }
    return highest.value_or(0) + 1;
}

// The creation's closing notification, while its job is still the one shown.
void notifyCreationEnd(AIState &ai, quint64 job)
{
    const std::optional<PMJob> &shown = ai.pmJob();
    if (!shown || ai.pmJobGeneration() != job)
        return;
    if (shown->error)
        ai.notifyPM(u"Tavorn no ha podido terminar"_s, *shown->error);
    else
        ai.notifyPM(u"Tavorn ha terminado"_s, shown->title);
}

} // namespace

const QString ProjectState::createJobTitle = u"Crear el proyecto"_s;

QString ProjectState::projectSlug(const QString &name)
{
    const QString slug = BuildBrief::slugify(name);
    return slug.isEmpty() ? fallbackSlug : slug;
}

bool ProjectState::isRepositorySlug(const QString &slug)
{
    // The owner is the person's GitHub account; any valid one stands in.
    return RepoName::isValid(u"tavorn/"_s + slug);
}

QString ProjectState::decisionTitle(const QString &productName, ProjectStack stack)
{
    return u"Tecnología de "_s + productName + u": "_s + stack.title();
}

QString ProjectState::decisionContent(const QString &productName, ProjectStack stack, const QString &why)
{
    QStringList options;
    for (const ProjectStack option : ProjectStack::allCases())
        options.append(u"- **"_s + option.title() + u"**: "_s + option.detail());
    return u"## Contexto\n\nEmpezar el código de "_s + productName + u".\n\n## Opciones\n\n"_s + options.join(u'\n')
        + u"\n\n## Decisión\n\n"_s + stack.title() + u".\n\n## Por qué\n\n"_s + why;
}

QString ProjectState::mvpList(const QList<PageSummary> &specs)
{
    QStringList named;
    for (const PageSummary &spec : specs) {
        if (spec.status.isIdea())
            continue;
        const std::optional<QString> code = spec.code();
        named.append((code ? *code + u' ' : QString()) + PromptQuote::quoted(spec.title) + u" (id "_s
                     + Uuid::lower(spec.id) + u')');
    }
    return named.isEmpty() ? u"(aún no hay; usa product_summary)"_s : named.join(u", "_s);
}

QString ProjectState::createPrompt(const QString &productName, ProjectStack stack, const QString &mvp,
                                   const QString &slug)
{
    return u"Eres Tavorn, el PM del producto "_s + PromptQuote::quoted(productName)
        + u", y vas a crear su proyecto desde cero con el Claude Code de la persona. No preguntes.\n"
          "Estás en una carpeta vacía con git iniciado en la rama main.\n1. Crea "_s
        + stack.setup() + u".\n2. Lee con get_page las specs del MVP: "_s + mvp
        + u". Si tienen bocetos (páginas «Boceto · …» del área «Bocetos»), toma de su HTML los colores, la "
          "tipografía y los espaciados y llévalos a los estilos del proyecto. Crea una pantalla vacía por spec, con "
          "su título y un comentario «Spec: S-n», y la navegación entre ellas.\n3. Escribe un README corto: qué es, "
          "cómo arrancarlo y «La documentación del producto está en Tavorn».\n4. Comprueba que arranca o compila. "
          "Haz un commit «Base del proyecto».\n5. Crea el repositorio privado en GitHub y súbelo: gh repo create "_s
        + slug
        + u" --private --source . --remote origin --push\nNunca pongas claves reales en el código.\nTermina con una "
          "línea con la dirección del repositorio."_s;
}

QCoro::Task<void> ProjectState::createProject(ProjectStack stack, QString name, QString why)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product || !m_state.store())
        co_return;
    AIState &ai = m_state.ai();
    // The runner stays held from here to the run, so no other job can start
    // between making the folder and the run that needs it.
    const std::optional<quint64> held = ai.beginPMJob(createJobTitle);
    if (!held)
        co_return;
    const quint64 preparing = *held;
    QPointer self(this);
    // A creation runs on for its product when another is selected, and ends
    // with the session; "Parar" while it gets ready ends it too.
    const CancellationToken session = m_state.sessionScope();
    const CancellationToken stop = ai.preparingStop(preparing);
    // The job stays its product's: another product's home does not show it.
    const auto fail = [&ai, preparing, productID = product->id](const QString &error) {
        ai.changePMJob(preparing, [&](PMJob &job) {
            job = PMJob{createJobTitle, QString(), 0, false, error, std::nullopt, std::nullopt, productID};
        });
    };
    // Stopped before its run: nothing of it is left, and the job says so.
    const auto stopped = [&] {
        if (!stop.isCancelled())
            return false;
        fail(AIState::stoppedText);
        return true;
    };
    // A build that shows its own record takes the runner back: this one stops.
    const auto stillHeld = [&ai, preparing] { return ai.pmJobGeneration() == preparing; };

    const QString slug = projectSlug(name);
    if (!isRepositorySlug(slug)) {
        fail(u"«%1» no sirve como nombre de repositorio de GitHub: usa letras sin acentos, números y guiones, hasta "
             "100."_s.arg(slug));
        co_return;
    }
    const QString projects = tavornProjectsFolder();
    QString folder;
    try {
        folder = makeFreeFolder(projects, slug);
    } catch (const Error &error) {
        fail(error.message());
        co_return;
    }
    // Whatever is given up before the run leaves nothing of this creation.
    const auto removeFolder = [folder, projects] { removeFolderInside(folder, projects); };

    ai.changePMJob(preparing, [](PMJob &job) { job.step = u"Preparando la carpeta…"_s; });
    std::optional<QString> refusal;
    try {
        const QStringList init{u"init"_s, u"-q"_s, u"-b"_s, u"main"_s, folder};
        co_await run(GitEnvironment::program(), init);
    } catch (const Error &error) {
        refusal = error.message();
    }
    if (!self)
        co_return;
    if (session.isCancelled() || stopped()) {
        removeFolder();
        co_return;
    }
    if (refusal) {
        // The empty folder stays: nothing was remembered of it.
        fail(*refusal);
        co_return;
    }
    if (!stillHeld()) {
        removeFolder();
        co_return;
    }

    LocalPage decision = LocalPage::newIn(product->id, std::nullopt, PageKind::decision,
                                          nextTopLevelPosition(*m_state.store(), product->id), PageStatus::accepted,
                                          QUuid::createUuid(), m_state.clock().now());
    decision.title = decisionTitle(product->name, stack);
    decision.content = decisionContent(product->name, stack, why);
    m_state.store()->put(decision);
    ai.changePMJob(preparing, [](PMJob &job) { job.step = u"Guardando la decisión…"_s; });
    // The page is on the backend before Claude Code may read it.
    co_await m_state.sync();
    if (!self)
        co_return;
    if (session.isCancelled()) {
        removeFolder();
        co_return;
    }
    const auto giveUp = [&] {
        if (m_state.store())
            m_state.deletePage(decision.id);
        removeFolder();
    };
    if (stopped()) {
        giveUp();
        co_return;
    }
    if (!stillHeld()) {
        giveUp();
        co_return;
    }

    // The product the creation started for, whichever is selected now.
    const QString prompt = createPrompt(product->name, stack, mvpList(specs(product->id)), slug);
    // Handing over: the runner is free only until runPMJob takes it, before
    // this line ends.
    ai.dropPMJob(preparing);
    // Notified here, not by the runner: a run that succeeded has not made
    // the project until its first commit is on GitHub.
    PMJobOrigin origin;
    origin.productID = product->id;
    const PMRun ran = co_await ai.runPMJob(createJobTitle, prompt, folder, false, true, std::nullopt, std::nullopt,
                                           std::move(origin));
    if (!self)
        co_return;
    // Signed out while Claude Code made it: its program ended with the
    // session, and the half-made folder goes. The decision page is the
    // signed-out person's, already on the backend: it stays.
    if (session.isCancelled()) {
        if (!ran.success)
            removeFolder();
        co_return;
    }
    if (ran.generation == 0) {
        giveUp();
        co_return;
    }
    // Stopped while Claude Code made it, as while getting ready: its program
    // is gone by now, and so goes what this creation made.
    if (ran.stopped)
        giveUp();
    else if (ran.success)
        co_await finishCreation(folder, product->id, ran.generation);
    if (self && !session.isCancelled() && ran.closed)
        notifyCreationEnd(ai, ran.generation);
}

QCoro::Task<void> ProjectState::finishCreation(QString folder, QUuid productID, quint64 job)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    const std::optional<QString> missing = co_await whatCreationMissed(folder);
    if (!self || session.isCancelled())
        co_return;
    if (missing) {
        m_state.ai().changePMJob(job, [&](PMJob &shown) { shown.error = *missing; });
        co_return;
    }
    m_state.pm().setRepoFolder(folder, productID);
    co_await linkRepository(folder, productID, job);
    if (self && !session.isCancelled())
        co_await refreshProject();
}

QCoro::Task<std::optional<QString>> ProjectState::whatCreationMissed(QString folder)
{
    const QString shown = ProjectFolderCardModel::displayPath(folder, QDir::homePath());
    bool committed = true;
    try {
        const QStringList head{u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"HEAD"_s};
        co_await WorkshopState::git(folder, head);
    } catch (const std::exception &) {
        committed = false;
    }
    if (!committed)
        co_return u"Claude Code ha terminado, pero %1 no tiene ningún commit: el proyecto no está creado. Vuelve a "
                  "intentarlo."_s.arg(shown);
    QString origin;
    QString pushed;
    try {
        const QStringList remote{u"config"_s, u"--get"_s, u"remote.origin.url"_s};
        origin = co_await WorkshopState::git(folder, remote);
    } catch (const std::exception &) { }
    try {
        // gh's --push leaves the remote's branch it pushed to.
        const QStringList refs{u"for-each-ref"_s, u"--count=1"_s, u"--format=%(refname)"_s, u"refs/remotes/origin"_s};
        pushed = co_await WorkshopState::git(folder, refs);
    } catch (const std::exception &) { }
    if (origin.isEmpty())
        co_return u"El proyecto está en %1, pero no se ha subido a GitHub: falta su remoto «origin». Súbelo con gh y "
                  "enlaza el repositorio en Producción."_s.arg(shown);
    if (pushed.isEmpty())
        co_return u"El proyecto está en %1, pero no se ha subido a GitHub: nada ha llegado a su remoto «origin». "
                  "Súbelo con gh y enlaza el repositorio en Producción."_s.arg(shown);
    co_return std::nullopt;
}

QCoro::Task<void> ProjectState::linkRepository(QString folder, QUuid productID, quint64 job)
{
    QPointer self(this);
    const CancellationToken session = m_state.sessionScope();
    const QString shown = ProjectFolderCardModel::displayPath(folder, QDir::homePath());
    std::optional<QString> address;
    try {
        // The address as the project records it: `remote get-url` would give
        // it rewritten by the person's url.<base>.insteadOf rules.
        const QStringList origin{u"config"_s, u"--get"_s, u"remote.origin.url"_s};
        address = co_await WorkshopState::git(folder, origin);
    } catch (const Error &) { }
    if (!self || session.isCancelled())
        co_return;
    AIState &ai = m_state.ai();
    const auto failed
        = [&](const QString &error) { ai.changePMJob(job, [&](PMJob &shownJob) { shownJob.error = error; }); };
    if (!address || address->isEmpty()) {
        failed(u"El proyecto está en %1, pero no se ha subido a GitHub: falta su remoto «origin». Súbelo con gh y "
               "enlaza el repositorio en Producción."_s.arg(shown));
        co_return;
    }
    const std::optional<QString> repo = GitHubFeature::repoName(*address, RepoCheckout::gitHubHost());
    if (!repo || !RepoName::isValid(*repo)) {
        failed(
            u"El proyecto está en %1, pero su remoto «origin» no es un repositorio de GitHub: no lo he enlazado."_s.arg(
                shown));
        co_return;
    }
    std::optional<QString> refusal;
    try {
        co_await m_state.github().setGitHubRepo(*repo, productID);
    } catch (const std::exception &error) {
        refusal = messageOf(error);
    }
    if (!self || session.isCancelled())
        co_return;
    if (refusal) {
        failed(u"El proyecto está en GitHub (%1), pero no he podido enlazarlo al producto: %2"_s.arg(*repo, *refusal));
        co_return;
    }
    ai.changePMJob(job, [&](PMJob &shownJob) { shownJob.step = u"Proyecto creado: "_s + *repo; });
}

} // namespace tavorn
