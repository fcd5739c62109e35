// The sketch job, the design-decision job and the code they start from.
// Each job holds the runner from before it creates its page until Claude Code
// takes over, so no page is made for a run that would be refused.
#include "sketches/SketchesState.h"

#include "app/AppState.h"

#include "ai/AIState.h"
#include "github/GitHubClient.h"
#include "github/GitHubFeature.h"
#include "pm/PMState.h"
#include "services/connections/ConnectionsState.h"
#include "sketches/DesignCodeCopy.h"
#include "sketches/SketchPage.h"
#include "sketches/SketchPrompts.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString downloadTitle = u"Bocetar"_s;
const QString decisionTitle = u"Escribir la decisión de diseño"_s;
const QString decisionPlaceholder = u"## Contexto\n\nTavorn está escribiendo esta decisión…\n"_s;

std::optional<PageSummary> pageWithID(const QList<PageSummary> &pages, const QUuid &id)
{
    const auto found = std::ranges::find(pages, id, &PageSummary::id);
    return found == pages.end() ? std::nullopt : std::optional(*found);
}

double nextTopPosition(const QList<PageSummary> &pages)
{
    std::optional<double> highest;
    for (const PageSummary &page : pages) {
        if (!page.parentID && (!highest || page.position > *highest))
            highest = page.position;
    }
    return highest ? *highest + 1 : 1;
}

} // namespace

QCoro::Task<std::optional<QString>> SketchesState::codeFolderForDesign()
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!product)
        co_return std::nullopt;
    if (const std::optional<QString> own = m_state.pm().repoFolder(product->id); own && QFileInfo::exists(*own))
        co_return *own;
    if (!product->githubRepo)
        co_return std::nullopt;
    const QString repo = *product->githubRepo;
    const std::optional<QString> copy = DesignCodeCopy::folder(repo);
    if (!copy)
        co_return std::nullopt;
    if (DesignCodeCopy::isFresh(*copy, m_state.clock().now()))
        co_return *copy;

    // The download shows a record of its own, but never over a running job:
    // while the runner is busy the sketch could not run anyway.
    AIState &ai = m_state.ai();
    const std::optional<quint64> job = ai.beginPMJob(downloadTitle);
    if (!job)
        co_return std::nullopt;
    ai.changePMJob(*job, [](PMJob &record) { record.step = u"Bajando el código de GitHub…"_s; });
    const GitHubClient client(m_state.connections().gitHubToken(), m_state.github().endpoints());
    // The copy is for the product on screen: once another is selected (or
    // the person signed out) the answer is dropped, and the job with it.
    const CancellationToken scope = m_state.productScope();
    QPointer self(this);
    bool downloaded = false;
    try {
        co_await client.download(repo, *copy);
        downloaded = true;
    } catch (const std::exception &) {
        // Not shown: the sketch is then drawn without code.
    }
    if (!self)
        co_return std::nullopt;
    if (scope.isCancelled()) {
        ai.dropPMJob(*job);
        co_return std::nullopt;
    }
    downloaded = downloaded && DesignCodeCopy::markDownloaded(*copy, m_state.clock().now());
    ai.dropPMJob(*job);
    co_return downloaded ? copy : std::nullopt;
}

QCoro::Task<void> SketchesState::sketchSpec(QUuid specID, std::optional<QString> folder)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!m_state.store() || !product)
        co_return;
    const QList<PageSummary> all = m_state.pages();
    const std::optional<PageSummary> spec = pageWithID(all, specID);
    if (!spec)
        co_return;
    const QString code = spec->code().value_or(QString());
    const QString title = u"Bocetar "_s + code;
    AIState &ai = m_state.ai();
    const std::optional<quint64> held = ai.beginPMJob(title);
    if (!held)
        co_return;

    const QList<Sketch> existing = ofSpec(specID);
    const int version = existing.isEmpty() ? 1 : existing.first().version + 1;
    const std::optional<QUuid> previous = existing.isEmpty() ? std::nullopt : std::optional(existing.first().id);
    LocalPage page = LocalPage::newIn(product->id, std::nullopt, PageKind::doc, nextTopPosition(all), std::nullopt,
                                      QUuid::createUuid(), m_state.clock().now());
    page.title = sketchPrefix + (code.isEmpty() ? spec->title : code) + u" · v"_s + QString::number(version);
    page.area = AppState::sketchArea;
    page.related = {specID};
    page.content = SketchPage::placeholder;
    m_state.store()->put(page);

    // The job finishes for its product even once another is selected; a
    // sign-out ends it.
    const CancellationToken session = m_state.sessionScope();
    QPointer self(this);
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    const QString prompt = SketchPrompts::sketch(product->name, specID, folder.has_value(), previous, page.id);
    co_await runDesignJob(*held, title, prompt, folder, page.id);
}

QCoro::Task<void> SketchesState::chooseSketch(Sketch sketch)
{
    const std::optional<Product> product = m_state.selectedProduct();
    if (!m_state.store() || !product)
        co_return;
    const QList<PageSummary> all = m_state.pages();
    const std::optional<PageSummary> spec = pageWithID(all, sketch.specID);
    if (!spec)
        co_return;
    AIState &ai = m_state.ai();
    const std::optional<quint64> held = ai.beginPMJob(decisionTitle);
    if (!held)
        co_return;

    LocalPage page = LocalPage::newIn(product->id, std::nullopt, PageKind::decision, nextTopPosition(all),
                                      PageStatus::accepted, QUuid::createUuid(), m_state.clock().now());
    page.title = u"Diseño de "_s + spec->title + u": boceto v"_s + QString::number(sketch.version);
    page.area = spec->area;
    page.related = {spec->id, sketch.id};
    page.content = decisionPlaceholder;
    m_state.store()->put(page);

    const CancellationToken session = m_state.sessionScope();
    QPointer self(this);
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    QList<Sketch> others = ofSpec(spec->id);
    others.removeIf([&](const Sketch &other) { return other.id == sketch.id; });
    const QString prompt = SketchPrompts::decision(product->name, spec->title, spec->id, sketch, others, page.id);
    co_await runDesignJob(*held, decisionTitle, prompt, std::nullopt, page.id);
}

QCoro::Task<void> SketchesState::runDesignJob(quint64 held, QString title, QString prompt,
                                              std::optional<QString> folder, QUuid pageID)
{
    AIState &ai = m_state.ai();
    // Handing over: the runner is free only until runPMJob takes it, and
    // nothing runs in between.
    ai.dropPMJob(held);
    const CancellationToken session = m_state.sessionScope();
    QPointer self(this);
    const PMRun run = co_await ai.runPMJob(std::move(title), std::move(prompt), std::move(folder), true, false);
    if (!self || session.isCancelled())
        co_return;
    if (run.generation == 0) {
        // Another job took the runner meanwhile: no page waits for a run
        // that never comes.
        m_state.deletePage(pageID);
        co_return;
    }
    co_await m_state.sync();
    if (!self || session.isCancelled())
        co_return;
    ai.changePMJob(run.generation, [&](PMJob &job) { job.pageID = pageID; });
}

} // namespace tavorn
