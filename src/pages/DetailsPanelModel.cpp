/*
 * Keeps what the panel must remember between redraws and emits `changed` when that state moves.
 * `showPage` starts a version load only when the page id differs, and the load writes its answer
 * back only if it is still the latest one. A restore takes two steps: `askToRestore` stores the
 * version, then `restore` consumes it or `cancelRestore` drops it.
 */
#include "pages/DetailsPanelModel.h"

#include "app/AppState.h"
#include "pages/DetailsPanelContent.h"
#include "pages/PageVersions.h"
#include "platform/DetachedTask.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tavorn {

DetailsPanelModel::DetailsPanelModel(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{ }

void DetailsPanelModel::showPage(const LocalPage &page)
{
    if (page.id == m_pageID)
        return;
    // Set before the load starts, so another call for the same page returns above, even while the
    // load is running or after it failed.
    m_pageID = page.id;
    startDetached(this, loadVersions(page), logFailure(u"no se pudieron cargar las versiones"_s));
}

QCoro::Task<void> DetailsPanelModel::loadVersions(LocalPage page)
{
    // Each load takes a new number. If load 1 is waiting when load 2 starts, the answer to 1 finds
    // `m_generation` at 2 and is dropped. The early return below relies on this too, as it also
    // outdates a request still in flight.
    const quint64 generation = ++m_generation;
    m_loadingVersions = true;
    Q_EMIT changed();
    if (!page.serverEditedAt) {
        m_versions.clear();
        m_versionsError = DetailsPanelContent::neverUploaded;
        m_loadingVersions = false;
        Q_EMIT changed();
        co_return;
    }
    QPointer<DetailsPanelModel> self(this);
    std::optional<QList<PageVersion>> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await m_state.pageVersions().loadVersions(page.id);
    } catch (const std::exception &error) {
        failure = AppState::isOffline(error) ? DetailsPanelContent::offline : DetailsPanelContent::loadFailure;
    }
    // `self` is tested first: the model may be destroyed during the wait, and reading
    // `m_generation` would then touch freed memory.
    if (!self || generation != m_generation)
        co_return;
    if (loaded) {
        m_versions = *loaded;
        m_versionsError.reset();
    } else {
        m_versionsError = failure;
    }
    m_loadingVersions = false;
    Q_EMIT changed();
}

void DetailsPanelModel::askToRestore(const PageVersion &version)
{
    m_toRestore = version;
    Q_EMIT changed();
}

void DetailsPanelModel::cancelRestore()
{
    if (!m_toRestore)
        return;
    m_toRestore.reset();
    Q_EMIT changed();
}

QCoro::Task<void> DetailsPanelModel::restore()
{
    if (!m_toRestore)
        co_return;
    // Both values are copied before the wait, because the pending version is cleared next and the
    // panel may move to another page meanwhile. Clearing it first also makes a second call return
    // without restoring twice.
    const PageVersion version = *m_toRestore;
    const QUuid pageID = m_pageID;
    m_toRestore.reset();
    Q_EMIT changed();
    // The state outlives the panel: the restore runs to its end either way.
    co_await m_state.pageVersions().restore(version, pageID);
}

void DetailsPanelModel::setChoosingRelation(bool choosing)
{
    if (m_choosingRelation == choosing)
        return;
    m_choosingRelation = choosing;
    Q_EMIT changed();
}

void DetailsPanelModel::relate(const QUuid &otherID)
{
    setChoosingRelation(false);
    m_state.relate(m_pageID, otherID);
}

} // namespace tavorn
