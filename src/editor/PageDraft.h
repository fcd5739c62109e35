#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavorn {

class AppState;
class ClockTimer;

// The editing buffer of the one page open in the editor. The title field and
// the text write into it on every keystroke; it writes to the local store
// only once typing has paused for half a second, and reloads from the store
// after a change from outside only while no edit of its own is unsaved, so
// local typing wins over a remote version until it has been saved.
class PageDraft final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{500};

    PageDraft(const QUuid &pageID, AppState &state, QObject *parent = nullptr);
    ~PageDraft() override;

    QUuid pageID() const { return m_pageID; }
    // The stored placeholder title "Sin título" is held as "".
    const QString &title() const { return m_title; }
    // The text as last edited: read from the content source after an edit.
    const QString &content() const;
    bool loaded() const { return m_loaded; }
    bool hasPending() const { return m_hasPending; }

    // Edits from the editor; each is followed by changed().
    void setTitle(const QString &title);
    void setContent(const QString &content);
    // Where the edited text lives (the text view, which keeps it anyway):
    // after contentEdited() the draft reads it from there only when asked
    // for it, so a keystroke on a long page copies nothing. Nothing when the
    // source is gone.
    void setContentSource(std::function<std::optional<QString>()> source) { m_source = std::move(source); }
    void contentEdited() { m_contentStale = true; }

    // Copies title and text of the stored page; false when the page or the
    // state is gone, and then nothing changes.
    bool load();
    // load() only while no edit is pending. A reload is never an edit: it
    // arms no save, so it cannot write an older text over a newer one.
    void reloadFromStore();
    // After every edit: marks it pending and restarts the save delay. Does
    // nothing before the first successful load.
    void changed();
    // Writes a pending edit to the local store now.
    void flush();

    bool isSaveScheduled() const;

Q_SIGNALS:
    void titleChanged();
    void contentChanged();
    void loadedChanged();
    void hasPendingChanged();
    // A load replaced title and text from the store.
    void reloaded();

private:
    void setHasPending(bool pending);

    const QUuid m_pageID;
    QPointer<AppState> m_state;
    QString m_title;
    mutable QString m_content;
    mutable bool m_contentStale = false;
    std::function<std::optional<QString>()> m_source;
    bool m_loaded = false;
    bool m_hasPending = false;
    std::unique_ptr<ClockTimer> m_debounce;
};

} // namespace tavorn
