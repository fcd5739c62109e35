/*
 * Keeps a user's data in memory and mirrors it to files. The constructor loads everything; from
 * then on reads are answered from memory. The lists and the pending deletions are written whole by
 * the calling thread, while page writes and removals go through one queue. put() and remove()
 * first bring the dirty count and the relation index up to date, then the pages, then the revision
 * and signals, and post the file work last. Write outcomes return as queued events to
 * pageWritten(), so the members are changed on the store's own thread alone.
 */
#include "backend/LocalStore.h"

#include "backend/CacheFile.h"
#include "backend/FileWriteQueue.h"
#include "platform/Json.h"
#include "platform/Uuid.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtConcurrent>

#include <optional>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString dataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

std::optional<QByteArray> readFile(const QString &path, QString *error = nullptr)
{
    return CacheFile::read(path, error);
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Every element must decode, or the whole list is dropped.
template <typename T> QList<T> readList(const QString &path)
{
    const auto bytes = readFile(path);
    if (!bytes)
        return {};
    // One bad element throws out of the loop, so a partly decoded list is never returned and later
    // written back as if it were complete.
    try {
        const QJsonArray array = Json::parseArray(*bytes);
        QList<T> list;
        list.reserve(array.size());
        for (const QJsonValue &element : array)
            list.append(T::fromJson(Json::decodeValue<QJsonObject>(element, u"elemento"_s)));
        return list;
    } catch (const Json::DecodeError &) {
        return {};
    }
}

template <typename T> QByteArray encodeList(const QList<T> &list)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(element.toJson());
    return compact(array);
}

QSet<QUuid> readDeletes(const QString &path)
{
    const auto bytes = readFile(path);
    if (!bytes)
        return {};
    try {
        const auto ids = Json::decodeValue<QList<QUuid>>(Json::parseArray(*bytes), u"deletes"_s);
        return QSet<QUuid>(ids.begin(), ids.end());
    } catch (const Json::DecodeError &) {
        return {};
    }
}

// "x.json" only: "x.JSON", "x.json.tmp", ".json" and names without an
// extension are not page files.
bool isPageFileName(const QString &name)
{
    return name.size() > 5 && name.endsWith(QLatin1String(".json"), Qt::CaseSensitive);
}

// The outcome of reading one file: either `page` is set, or `path` and `error` say what to log.
// Workers return it instead of logging or inserting themselves.
struct LoadedPage
{
    std::optional<LocalPage> page;
    QString path;
    QString error;
};

// Runs on worker threads: reads and decodes one file, touching nothing shared.
LoadedPage loadPage(const QString &path)
{
    LoadedPage loaded{std::nullopt, path, {}};
    const auto bytes = readFile(path, &loaded.error);
    if (!bytes)
        return loaded;
    try {
        loaded.page = LocalPage::fromJson(Json::parseObject(*bytes));
    } catch (const Json::DecodeError &error) {
        loaded.error = error.message();
    }
    return loaded;
}

// Whether `after` differs from `before` only in its text and the text's
// stamps; every other field counts, fields added later included.
bool onlyTextDiffers(const LocalPage &before, const LocalPage &after)
{
    // Copies `before`, takes over the text fields of `after` and compares the whole: equality
    // means nothing else differed. New content with a new revision gives true; one more id in
    // `related` as well gives false.
    LocalPage textOnly = before;
    textOnly.content = after.content;
    textOnly.editedAt = after.editedAt;
    textOnly.serverEditedAt = after.serverEditedAt;
    textOnly.dirty = after.dirty;
    textOnly.revision = after.revision;
    textOnly.writtenBy = after.writtenBy;
    return textOnly == after;
}

} // namespace

// Folders are made before anything is read, and loading emits no signal and leaves the revision at
// 0. m_pageWrites must stay the last member: it is then destroyed first, while the members its
// jobs reach through `this` still exist.
LocalStore::LocalStore(const QUuid &userID, QObject *parent)
    : QObject(parent), m_userID(userID), m_folder(folderFor(userID)), m_pageWrites(std::make_unique<FileWriteQueue>())
{
    CacheFile::makePrivateFolders(dataRoot(), m_folder + u"pages"_s);
    m_products = readList<Product>(m_folder + u"products.json"_s);
    m_pendingDeletes = readDeletes(m_folder + u"deletes.json"_s);
    m_templates = readList<PageTemplate>(m_folder + u"templates.json"_s);
    m_keptVersions = readList<KeptVersion>(m_folder + u"versions.json"_s);
    loadPages();
}

// Waits for the page writes still queued.
LocalStore::~LocalStore() = default;

QString LocalStore::folderFor(const QUuid &userID)
{
    // Ends in a slash, since callers append file names to it directly.
    return dataRoot() + u"/Tavorn/"_s + Uuid::lower(userID) + u'/';
}

QString LocalStore::pageFile(const QUuid &id) const
{
    // The name depends on the id alone, so a later write replaces the page's earlier file and
    // remove() finds it.
    return m_folder + u"pages/"_s + Uuid::lower(id) + u".json"_s;
}

// Reading and parsing thousands of small files is spread over the cores;
// the results are taken in on this thread, in listing order.
void LocalStore::loadPages()
{
    const QDir pagesDir(m_folder + u"pages"_s);
    QStringList paths;
    for (const QString &name : pagesDir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (isPageFileName(name))
            paths.append(pagesDir.filePath(name));
    }
    // Blocks until every file is read. Results keep the order of `paths`, so if two files hold the
    // same id, the later one listed wins.
    const QList<LoadedPage> loaded = QtConcurrent::blockingMapped(paths, loadPage);
    m_pages.reserve(loaded.size());
    for (const LoadedPage &file : loaded) {
        if (file.page)
            m_pages.insert(file.page->id, *file.page); // under the id inside the file
        else
            CacheFile::logFailure("leer", file.path, file.error);
    }
    // Counted only once all pages are in: counting at each insert would also count a page that a
    // second file with the same id then replaced.
    for (const LocalPage &page : std::as_const(m_pages)) {
        m_dirtyPages += page.dirty ? 1 : 0;
        countRelations(page, 1);
    }
}

// Keeps m_relatingTo the reverse of `related`: if page A names B and C, A is in the sets of B and
// C. A page must be taken out with the same `related` it was put in with, so callers pass the old
// version with -1 before replacing it. Sets that become empty are erased, and an id without a set
// is skipped.
void LocalStore::countRelations(const LocalPage &page, int sign)
{
    for (const QUuid &other : page.related) {
        if (sign > 0) {
            m_relatingTo[other].insert(page.id);
            continue;
        }
        const auto found = m_relatingTo.find(other);
        if (found == m_relatingTo.end())
            continue;
        found->remove(page.id);
        if (found->isEmpty())
            m_relatingTo.erase(found);
    }
}

int LocalStore::pendingCount() const
{
    return m_dirtyPages + int(m_pendingDeletes.size()) + int(m_keptVersions.size());
}

void LocalStore::setProducts(const QList<Product> &list)
{
    if (list == m_products)
        return;
    // Memory is updated before the signal, so slots already read the new list; the write comes
    // after them.
    m_products = list;
    Q_EMIT productsChanged();
    CacheFile::write(encodeList(m_products), m_folder + u"products.json"_s);
}

void LocalStore::setTemplates(const QList<PageTemplate> &list)
{
    if (list == m_templates)
        return;
    m_templates = list;
    Q_EMIT templatesChanged();
    CacheFile::write(encodeList(m_templates), m_folder + u"templates.json"_s);
}

std::optional<QSet<QUuid>> LocalStore::pagesChangedSince(quint64 revision) const
{
    // The first test also protects the unsigned subtraction, which would wrap for a revision still
    // to come.
    if (revision > m_pagesRevision || m_pagesRevision - revision > quint64(m_recentChanges.size()))
        return std::nullopt;
    // Each revision has one entry, so the last `count` entries are the answer. At revision 100
    // with 64 entries, asking since 97 reads indices 61 to 63; since 30 is 70 back and gives
    // nothing above. Asking since the current revision gives an empty set, and a page changed
    // twice appears once.
    const qsizetype count = qsizetype(m_pagesRevision - revision);
    QSet<QUuid> changed;
    for (qsizetype i = m_recentChanges.size() - count; i < m_recentChanges.size(); ++i)
        changed.insert(m_recentChanges[i]);
    return changed;
}

void LocalStore::signalPagesChanged(const QUuid &id, bool listChanged)
{
    // A few changes back are enough for views that follow every change.
    constexpr qsizetype kept = 64;
    // Revision and entry move together, before any signal: pagesChangedSince() counts on one entry
    // per revision, and slots may call it at once.
    ++m_pagesRevision;
    if (m_recentChanges.size() == kept)
        m_recentChanges.removeFirst();
    m_recentChanges.append(id);
    if (listChanged)
        Q_EMIT pageListChanged();
    Q_EMIT pagesChanged();
}

void LocalStore::put(const LocalPage &page)
{
    const auto existing = m_pages.constFind(page.id);
    if (existing != m_pages.constEnd() && *existing == page)
        return;
    const bool listChanged = existing == m_pages.constEnd() || !onlyTextDiffers(*existing, page);
    // Adds the difference between new and old state: clean to dirty is +1, dirty to clean -1,
    // dirty to dirty 0. A new page counts as clean before.
    m_dirtyPages += (page.dirty ? 1 : 0) - (existing != m_pages.constEnd() && existing->dirty ? 1 : 0);
    // The old relations go out before the new ones come in; the other way round, an id named by
    // both versions would be lost from the index.
    if (existing == m_pages.constEnd() || existing->related != page.related) {
        if (existing != m_pages.constEnd())
            countRelations(*existing, -1);
        countRelations(page, 1);
    }
    // `existing` refers to the old entry, so everything that needs the old page must be done by
    // now.
    m_pages.insert(page.id, page);
    signalPagesChanged(page.id, listChanged);
    // Encoding a long page takes milliseconds: the copy is encoded there.
    // The outcome comes back as an event; the queue ends before this object.
    m_pageWrites->post([this, page, path = pageFile(page.id)] {
        // Runs on the queue's thread with its own copies of page and path, so later changes to
        // m_pages cannot disturb the encoding.
        const bool saved = CacheFile::write(QJsonDocument(page.toJson()).toJson(QJsonDocument::Compact), path);
        QMetaObject::invokeMethod(
            this, [this, id = page.id, saved] { pageWritten(id, saved); }, Qt::QueuedConnection);
    });
}

void LocalStore::pageWritten(const QUuid &id, bool saved)
{
    // A removal queued after the write has dropped the page meanwhile.
    const bool unsaved = !saved && m_pages.contains(id);
    // Signals only when the page's state flips: two failed writes in a row signal once, and so
    // does the success that follows them.
    if (unsaved == m_unsavedPages.contains(id))
        return;
    if (unsaved)
        m_unsavedPages.insert(id);
    else
        m_unsavedPages.remove(id);
    Q_EMIT unsavedPagesChanged();
}

void LocalStore::remove(const QUuid &id)
{
    const auto existing = m_pages.constFind(id);
    if (existing != m_pages.constEnd()) {
        // The entry's dirty flag and relations must be read before it is removed below.
        m_dirtyPages -= existing->dirty ? 1 : 0;
        countRelations(*existing, -1);
    }
    m_pages.remove(id);
    signalPagesChanged(id, true);
    if (m_unsavedPages.remove(id))
        Q_EMIT unsavedPagesChanged();
    // Goes through the same queue as the writes: deleting the file right here would let a write
    // still waiting create it again.
    m_pageWrites->post([path = pageFile(id)] { QFile::remove(path); });
}

void LocalStore::finishWrites()
{
    // The outcomes of these writes may still be waiting as events on return, so unsavedPages() can
    // lag until the event loop runs.
    m_pageWrites->finish();
}

void LocalStore::markDeleted(const QUuid &id)
{
    // Only records the id; the page itself stays until remove() is called. Signals and writes even
    // if the id was already there.
    m_pendingDeletes.insert(id);
    Q_EMIT pendingDeletesChanged();
    writeDeletes();
}

void LocalStore::clearDeletes(const QSet<QUuid> &ids)
{
    // All ids go before the single signal and write, which happen even when none of them was
    // pending.
    for (const QUuid &id : ids)
        m_pendingDeletes.remove(id);
    Q_EMIT pendingDeletesChanged();
    writeDeletes();
}

void LocalStore::keepVersion(const KeptVersion &version)
{
    m_keptVersions.append(version);
    Q_EMIT keptVersionsChanged();
    CacheFile::write(encodeList(m_keptVersions), m_folder + u"versions.json"_s);
}

void LocalStore::dropKeptVersions(const QSet<QUuid> &ids)
{
    const qsizetype removed
        = m_keptVersions.removeIf([&ids](const KeptVersion &version) { return ids.contains(version.id); });
    if (removed == 0)
        return;
    Q_EMIT keptVersionsChanged();
    CacheFile::write(encodeList(m_keptVersions), m_folder + u"versions.json"_s);
}

void LocalStore::writeDeletes() const
{
    QJsonArray array;
    // A set has no fixed order, so the ids may change places between writes; readDeletes() puts
    // them back into a set.
    for (const QUuid &id : m_pendingDeletes)
        array.append(Uuid::upper(id));
    CacheFile::write(compact(array), m_folder + u"deletes.json"_s);
}

void LocalStore::erase(const QUuid &userID)
{
    QDir(folderFor(userID)).removeRecursively();
}

} // namespace tavorn
