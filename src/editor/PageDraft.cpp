/*
 * Holds the title and text being edited between the editor and the local store. An edit sets the
 * value or marks the text stale, then changed() restarts a timer whose timeout runs flush(), the
 * one place that saves. Loading goes the other way and leaves the pending flag alone.
 */
#include "editor/PageDraft.h"

#include "app/AppState.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {
const QString untitled = u"Sin título"_s;
}

PageDraft::PageDraft(const QUuid &pageID, AppState &state, QObject *parent)
    : QObject(parent), m_pageID(pageID), m_state(&state)
{ }

PageDraft::~PageDraft() = default;

void PageDraft::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

const QString &PageDraft::content() const
{
    // The text is fetched at most once per edit. A source that returns nothing leaves the last
    // known text in place.
    if (std::exchange(m_contentStale, false) && m_source) {
        if (std::optional<QString> text = m_source())
            m_content = std::move(*text);
    }
    return m_content;
}

void PageDraft::setContent(const QString &content)
{
    m_contentStale = false;
    if (m_content == content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
}

bool PageDraft::load()
{
    if (!m_state)
        return false;
    const auto page = m_state->localPage(m_pageID);
    if (!page)
        return false;
    m_title = page->title == untitled ? QString() : page->title;
    Q_EMIT titleChanged();
    // A stale mark left standing would make content() fetch the view's text over the stored one.
    m_contentStale = false;
    m_content = page->content;
    Q_EMIT contentChanged();
    m_loaded = true;
    Q_EMIT loadedChanged();
    Q_EMIT reloaded();
    return true;
}

void PageDraft::reloadFromStore()
{
    if (!m_hasPending)
        load();
}

void PageDraft::changed()
{
    // The first load emits its text signals before m_loaded is set, so a listener answering with
    // changed() arms no save.
    if (!m_loaded)
        return;
    setHasPending(true);
    if (!m_debounce) {
        if (!m_state)
            return;
        m_debounce = m_state->clock().createTimer();
        m_debounce->setSingleShot(true);
        connect(m_debounce.get(), &ClockTimer::timeout, this, &PageDraft::flush);
    }
    m_debounce->start(saveDelay);
}

void PageDraft::flush()
{
    if (m_debounce)
        m_debounce->stop();
    if (!m_hasPending)
        return;
    // Lowered before saving, so a flush() reached from within the save returns early.
    setHasPending(false);
    if (m_state)
        m_state->saveLocal(m_pageID, m_title, content());
}

bool PageDraft::isSaveScheduled() const
{
    return m_debounce && m_debounce->isActive();
}

void PageDraft::setHasPending(bool pending)
{
    if (m_hasPending == pending)
        return;
    m_hasPending = pending;
    Q_EMIT hasPendingChanged();
}

} // namespace tavorn
