#pragma once

#include "backend/PushRefusals.h"
#include "model/KeptVersion.h"
#include "model/LocalPage.h"
#include "model/PageTemplate.h"
#include "model/Product.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tavorn {

class FileWriteQueue;

// The signed-in user's cache, on disk under
// <data>/Tavorn/<user id>/ and in memory: products, templates, one file per
// page, the ids of pages deleted here that the backend still holds, and
// the page texts kept to become versions on the backend.
// Every change is made in memory first, signalled once, then written whole
// and atomically; a failed write is logged, leaves the old file and is
// repaired by the next one. Page files are encoded and written on a thread
// of their own, in order; the store waits for them when it closes, and a
// page whose last write failed is counted unsaved until one succeeds.
// Files are readable by their owner only.
class LocalStore final : public QObject
{
    Q_OBJECT
public:
    // Opens (creating where missing) the user's folder and loads it. Never
    // fails: missing or damaged files give empty values and stay on disk.
    explicit LocalStore(const QUuid &userID, QObject *parent = nullptr);
    ~LocalStore() override;

    const QList<Product> &products() const { return m_products; }
    const QHash<QUuid, LocalPage> &pages() const { return m_pages; }
    const QSet<QUuid> &pendingDeletes() const { return m_pendingDeletes; }
    const QList<PageTemplate> &templates() const { return m_templates; }
    const QList<KeptVersion> &keptVersions() const { return m_keptVersions; }
    const QString &folder() const { return m_folder; }
    // Raised by every change to pages(), before it is signalled: what was
    // derived from the pages at one revision holds until it moves.
    quint64 pagesRevision() const { return m_pagesRevision; }
    // The pages added, changed or removed since `revision`, for what follows
    // the pages one change at a time; nothing when that is further back than
    // the last few changes, and whatever follows them reads them all again.
    std::optional<QSet<QUuid>> pagesChangedSince(quint64 revision) const;
    // Whose copy this is.
    const QUuid &userID() const { return m_userID; }

    // Dirty pages, pending deletions and kept versions: the local changes
    // not yet uploaded.
    int pendingCount() const;
    // The pages whose own relations name `id`.
    QSet<QUuid> pagesRelatingTo(const QUuid &id) const { return m_relatingTo.value(id); }

    // Each of these does nothing, neither signal nor write, when the value
    // equals the stored one.
    void setProducts(const QList<Product> &list);
    void setTemplates(const QList<PageTemplate> &list);
    void put(const LocalPage &page);

    // Drops the page and its file; signals even when nothing was cached.
    void remove(const QUuid &id);
    void markDeleted(const QUuid &id);
    void clearDeletes(const QSet<QUuid> &ids);
    void keepVersion(const KeptVersion &version);
    // Drops the kept versions the backend now holds.
    void dropKeptVersions(const QSet<QUuid> &ids);

    // Blocks until every page write and removal made so far is on disk.
    void finishWrites();
    // Pages whose latest text is in memory only: its file could not be
    // written (a full disk). Each outcome arrives through the event loop.
    const QSet<QUuid> &unsavedPages() const { return m_unsavedPages; }

    // The uploads of this user's pages the backend keeps refusing, for the
    // sync passes of this session.
    PushRefusals &pushRefusals() { return m_pushRefusals; }

    // Deletes the user's whole folder; any failure is ignored. Close the
    // user's store first: its writes could recreate files.
    static void erase(const QUuid &userID);
    static QString folderFor(const QUuid &userID);

Q_SIGNALS:
    void productsChanged();
    // A page was added, removed or changed in any way.
    void pagesChanged();
    // Sent just before pagesChanged() when the change reaches the page list:
    // a page added or removed, or a field changed other than its text and
    // the stamps that go with the text (edit times, dirty, revision, writer).
    // A save that only changes a page's text leaves it out.
    void pageListChanged();
    void pendingDeletesChanged();
    void keptVersionsChanged();
    void templatesChanged();
    void unsavedPagesChanged();

private:
    void pageWritten(const QUuid &id, bool saved);
    void signalPagesChanged(const QUuid &id, bool listChanged);
    QString pageFile(const QUuid &id) const;
    void writeDeletes() const;
    void loadPages();
    // Follows a page's relations into m_relatingTo: `sign` 1 as it comes, -1
    // as it goes.
    void countRelations(const LocalPage &page, int sign);

    QList<Product> m_products;
    QHash<QUuid, LocalPage> m_pages;
    // How many of m_pages are dirty, kept as they change: every save asks.
    int m_dirtyPages = 0;
    // For each page, the pages whose relations name it, kept as they change:
    // the details panel asks at every save.
    QHash<QUuid, QSet<QUuid>> m_relatingTo;
    quint64 m_pagesRevision = 0;
    // The page each of the last revisions changed, the latest last.
    QList<QUuid> m_recentChanges;
    QSet<QUuid> m_pendingDeletes;
    QSet<QUuid> m_unsavedPages;
    QList<PageTemplate> m_templates;
    QList<KeptVersion> m_keptVersions;
    PushRefusals m_pushRefusals;
    QUuid m_userID;
    QString m_folder;
    std::unique_ptr<FileWriteQueue> m_pageWrites;
};

} // namespace tavorn
