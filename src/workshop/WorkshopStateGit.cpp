// A workshop's git actions on its worktree: changed files and their diffs,
// saving, trying, publishing and the confirmed discard.
#include "workshop/WorkshopState.h"

#include "app/AppState.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "workshop/BuildError.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavorn {

namespace {

const QString nothingNew = u"No hay cambios nuevos que guardar."_s;
// Hooks and large trees take a while; a diff of one file should not.
constexpr auto commitTimeLimit = 10min;
constexpr qsizetype maxIntentPaths = 500;

// Git's own words for a refusal, whichever output it used.
QString described(const std::exception &failure)
{
    if (const auto *refusal = dynamic_cast<const BuildError *>(&failure)) {
        if (!refusal->message().isEmpty())
            return refusal->message();
        return refusal->output().isEmpty() ? u"git falló"_s : refusal->output();
    }
    return messageOf(failure);
}

} // namespace

QCoro::Task<std::optional<QString>> WorkshopState::gitOutput(QString folder, QStringList arguments)
{
    try {
        co_return co_await WorkshopState::git(std::move(folder), std::move(arguments));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

const QString WorkshopState::tryPrompt
    = u"Compílalo y arráncalo para que lo pruebe (la app o el servidor de desarrollo, en segundo plano si se queda "
      "abierto) y dime en una línea cómo verlo."_s;

QCoro::Task<QList<WorkshopChange>> WorkshopState::workshopChanges(QUuid specID)
{
    const std::optional<Workshop> found = workshop(specID);
    if (!found)
        co_return QList<WorkshopChange>{};
    const QString folder = found->folder;
    // Without renames and with NUL-separated raw paths, every entry names a
    // real file whose diff can be asked for.
    const QStringList numstat{u"diff"_s, u"--numstat"_s, u"--no-renames"_s, u"--no-ext-diff"_s, u"-z"_s, found->base};
    // Files nobody added yet are looked for at the same time; only when
    // there are some is the diff read again, after they get git's
    // intent-to-add mark, so the diff lists them too.
    const QStringList others{u"ls-files"_s, u"--others"_s, u"--exclude-standard"_s, u"-z"_s};
    QCoro::Task<std::optional<QString>> diffing = gitOutput(folder, numstat);
    QCoro::Task<std::optional<QString>> listing = gitOutput(folder, others);
    std::optional<QString> output = co_await std::move(diffing);
    const std::optional<QString> untracked = co_await std::move(listing);
    if (untracked && !untracked->isEmpty()) {
        const QStringList files = untracked->split(u'\0', Qt::SkipEmptyParts);
        // A long list would not fit on a command line.
        const QStringList intend = files.size() <= maxIntentPaths
            ? QStringList{u"--literal-pathspecs"_s, u"add"_s, u"-N"_s, u"--"_s} + files
            : QStringList{u"add"_s, u"-N"_s, u"."_s};
        co_await gitOutput(folder, intend);
        output = co_await gitOutput(folder, numstat);
    }
    co_return WorkshopChange::listFromNumstat(output.value_or(QString()));
}

QCoro::Task<QString> WorkshopState::workshopDiff(QUuid specID, QString file)
{
    const std::optional<Workshop> found = workshop(specID);
    if (!found)
        co_return QString();
    const QStringList diff{u"diff"_s, u"--no-renames"_s, u"--no-ext-diff"_s, u"--no-color"_s, found->base, u"--"_s,
                           file};
    const std::optional<QString> output = co_await gitOutput(found->folder, diff);
    co_return output.value_or(QString());
}

QCoro::Task<QString> WorkshopState::saveWorkshop(QUuid specID)
{
    const std::optional<Workshop> found = workshop(specID);
    const QList<PageSummary> pages = m_state.pages();
    const auto page = std::ranges::find(pages, specID, &PageSummary::id);
    if (!found || page == pages.end())
        co_return QString();
    const auto hold = m_saves.tryHold(specID.toString());
    if (!hold)
        co_return QString();
    const QString code = page->code().value_or(QString());
    const QString message = Text::trimBlanks(code.isEmpty() ? page->title : code + u' ' + page->title);
    const QString folder = found->folder;
    const QString branch = found->branch;
    try {
        const QStringList addAll{u"add"_s, u"-A"_s};
        co_await WorkshopState::git(folder, addAll);
    } catch (const std::exception &failure) {
        co_return described(failure);
    }
    // Whether anything is staged, asked of git directly: its "nothing to
    // commit" goes to standard output, in the person's language.
    try {
        const QStringList staged{u"diff"_s, u"--cached"_s, u"--quiet"_s};
        co_await WorkshopState::git(folder, staged);
        co_return QString(nothingNew);
    } catch (const BuildError &refusal) {
        // Exit 1 and silence: there is something to commit.
        if (!refusal.message().isEmpty())
            co_return described(refusal);
    } catch (const std::exception &failure) {
        co_return described(failure);
    }
    try {
        const QStringList commit{u"commit"_s, u"-q"_s, u"-m"_s, message};
        co_await WorkshopState::git(folder, commit, commitTimeLimit);
    } catch (const std::exception &failure) {
        co_return described(failure);
    }
    co_return u"Guardado en la rama "_s + branch + u'.';
}

void WorkshopState::tryWorkshop(const QUuid &specID)
{
    startTurn(specID, tryPrompt, u"Probar"_s, false);
}

QString WorkshopState::publishPrompt(const QString &code, const QString &branch, bool isChange)
{
    QString prompt = u"Sube esto y abre el PR: si hay cambios sin commit, haz un commit claro citando «"_s + code
        + u"»; luego git push -u origin "_s + branch
        + u" y gh pr create con un título claro y, en la descripción, qué hace, cómo probarlo, qué criterios cumple, "
          "qué queda fuera y la línea «Spec: "_s
        + code + u"». Añade el enlace del PR a la spec."_s;
    if (isChange)
        prompt += u" Como es un cambio, apúntalo además en una línea de «## Mejoras» de la versión en borrador del "
                  "producto (list_pages kind changelog; si no hay ninguna en borrador, créala con create_page kind "
                  "changelog, status draft, título «Próxima versión»)."_s;
    return prompt + u" Termina con la dirección del PR."_s;
}

void WorkshopState::publishWorkshop(const QUuid &specID)
{
    const std::optional<Workshop> found = workshop(specID);
    const QList<PageSummary> pages = m_state.pages();
    const auto page = std::ranges::find(pages, specID, &PageSummary::id);
    if (!found || page == pages.end())
        return;
    const QString prompt
        = publishPrompt(page->code().value_or(QString()), found->branch, m_state.workshop().isChange(*page));
    startTurn(specID, prompt, u"Subir y abrir PR"_s, true);
}

QCoro::Task<WorkshopUnsaved> WorkshopState::unsavedWork(QUuid specID)
{
    const std::optional<Workshop> found = workshop(specID);
    if (!found)
        co_return WorkshopUnsaved{};
    WorkshopUnsaved unsaved;
    const QStringList status{u"status"_s, u"--porcelain"_s, u"-z"_s};
    const std::optional<QString> changed = co_await gitOutput(found->folder, status);
    unsaved.uncommitted = !changed || !changed->isEmpty();
    // Commits of the branch that no remote and no other branch holds; the
    // branch itself missing counts as unsaved too.
    const QStringList onlyHere{u"rev-list"_s,
                               u"--count"_s,
                               u"HEAD"_s,
                               u"refs/heads/"_s + found->branch,
                               u"--not"_s,
                               u"--remotes"_s,
                               u"--exclude="_s + found->branch,
                               u"--branches"_s};
    const std::optional<QString> count = co_await gitOutput(found->folder, onlyHere);
    unsaved.unpushed = !count || count->toInt() != 0;
    co_return unsaved;
}

QCoro::Task<void> WorkshopState::discardWorkshop(QUuid specID)
{
    const std::optional<Workshop> found = workshop(specID);
    const std::optional<Product> product = m_state.selectedProduct();
    if (!found || !product || !codeFolder(product->id))
        co_return;
    if (workshopRunning() == specID)
        stopWorkshop();
    QPointer<WorkshopState> self(this);
    // The worktree is gone either way, so is its record; the board is shown
    // only while the product stays on screen.
    const CancellationToken productScope = m_state.productScope();
    // Named first: g++ 12 mishandles a braced temporary inside co_await.
    const AgentWorktree worktree{found->folder, found->branch};
    co_await removeWorktree(worktree);
    if (!self)
        co_return;
    forgetWorkshop(specID);
    if (!productScope.isCancelled())
        m_state.show(AppScreen::board());
}

} // namespace tavorn
