/*
 * Drives LocalStore through its public calls and checks what it answers from memory, which signals
 * it emits and what lies in the user's folder. Each test starts with that folder erased, and many
 * open a second store on it to see what was kept. Page files are written on another thread, so a
 * test calls finishWrites or lets the store go out of scope before it looks at them; the list of
 * deletes is read back without that step. Helpers stage raw files, read permission bits and
 * capture log lines for the damaged and failing cases.
 */
#include "TavornTest.h"

#include "FullDisk.h"
#include "backend/LocalStore.h"
#include "platform/Uuid.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <iterator>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// Shared by init, pagesFolder and the tests, so that what one erases is what the others open.
const QUuid userID = QUuid::fromString(u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21");
const QUuid productID = QUuid::fromString(u"11111111-2222-4333-8444-555555555555");

// Pages from two calls have different ids even under one title. The fixed time ends in 123 ms, so
// a store that kept whole seconds would hand back another time after reopening.
LocalPage page(const QString &title, bool dirty = false)
{
    LocalPage p = LocalPage::newIn(productID, std::nullopt, PageKind::spec, 1, std::nullopt, QUuid::createUuid(),
                                   QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC));
    p.title = title;
    p.dirty = dirty;
    return p;
}

Product product(const QString &name)
{
    Product p;
    p.id = QUuid::createUuid();
    p.workspaceID = productID;
    p.name = name;
    // The slug is just the lower-cased name, "Alfa" giving "alfa". The icon below lies outside the
    // basic plane: two QChars in memory, four bytes in UTF-8.
    p.slug = name.toLower();
    p.icon = u"🚀"_s;
    return p;
}

// Ends in a slash because callers append file names to it. Where the folder itself is meant as a
// link, they chop the slash off again.
QString pagesFolder()
{
    return LocalStore::folderFor(userID) + u"pages/"_s;
}

// The parent folder must exist, since opening for writing doesn't create it; an existing file is
// truncated. A failed QVERIFY fails the test but returns from this helper only.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened and an empty one both give no bytes, so callers compare the result
// with content they know.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// stat follows links, so a link shows its target's bits; tests that care about links ask isSymLink
// as well. The mask drops the file type, leaving values such as 0600, and -1 can't be mistaken for
// one of them.
int mode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

QByteArray pageJson(const LocalPage &p)
{
    return QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact);
}

// Collects the log lines of one scope.
struct LogCapture
{
    // Static because a Qt message handler is a plain function pointer: the lambda can capture
    // nothing and reaches only static state. Two captures therefore must not overlap, as the
    // second would clear the lines of the first.
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines.append(message); });
    }
    // Putting the former handler back keeps later messages out of the list.
    ~LogCapture() { qInstallMessageHandler(previous); }
};

// One way to alter a stored page, with the answer expected of pageListChanged. The page comes by
// value, so each row edits its own copy, and only what it passes to the store counts.
struct PageChange
{
    const char *name;
    bool listChanged;
    std::function<void(LocalStore &, LocalPage)> apply;
};

// Each row must make exactly one effective change, because the test expects one pagesChanged from
// it whatever listChanged says.
const PageChange pageChanges[] = {
    {"typed text", false,
     [](LocalStore &store, LocalPage p) {
         // Text, edit time, dirty flag and revision move together here, and none of the four may
         // reach the list.
         p.content = u"uno dos"_s;
         p.editedAt = p.editedAt.addSecs(5);
         p.dirty = true;
         p.revision += 1;
         store.put(p);
     }},
    {"the sync's accepted copy", false,
     [](LocalStore &store, LocalPage p) {
         // The stored page is clean already, so the real difference is serverEditedAt, which goes
         // from 10:00 to 10:05. It is still a change to the page, hence one pagesChanged.
         p.dirty = false;
         p.serverEditedAt = u"2024-05-01T10:05:00.000000+00:00"_s;
         store.put(p);
     }},
    {"an agent's text", false,
     [](LocalStore &store, LocalPage p) {
         p.content = u"escrito por otro"_s;
         p.writtenBy = u"Claude"_s;
         store.put(p);
     }},
    {"a new page", true, [](LocalStore &store, LocalPage) { store.put(page(u"Otra"_s)); }},
    {"a removed page", true, [](LocalStore &store, LocalPage p) { store.remove(p.id); }},
    {"a retitle", true,
     [](LocalStore &store, LocalPage p) {
         p.title = u"Plan nuevo"_s;
         store.put(p);
     }},
    {"a status", true,
     [](LocalStore &store, LocalPage p) {
         p.status = PageStatus::build;
         store.put(p);
     }},
    {"an area", true,
     [](LocalStore &store, LocalPage p) {
         // The test stores the page with the area "Web"; without that, resetting it would leave an
         // equal page and no signal at all.
         p.area.reset();
         store.put(p);
     }},
    {"a move", true,
     [](LocalStore &store, LocalPage p) {
         p.parentID = QUuid::createUuid();
         p.position = 4;
         store.put(p);
     }},
    {"a number with the text", true,
     [](LocalStore &store, LocalPage p) {
         // The text alone would leave the list be. Coming with a new number it must not hide that
         // change.
         p.content = u"uno dos"_s;
         p.number = 7;
         store.put(p);
     }},
};

} // namespace

class LocalStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so nothing left by an earlier test, even a
    // failed one, is loaded by the next.
    void init() { LocalStore::erase(userID); }

    void everythingSurvivesReopening()
    {
        const LocalPage dirty = page(u"Plan"_s, true);
        const LocalPage clean = page(u"Notas"_s);
        const QUuid deleted = QUuid::createUuid();
        PageTemplate tpl{QUuid::createUuid(), productID, u"Base"_s, PageKind::decision, false, u"# Decisión"_s};
        {
            // The inner scope matters: destroying the store waits for its queued page writes, so
            // the second store finds complete files.
            LocalStore store(userID);
            store.setProducts({product(u"Alfa"_s), product(u"Beta"_s)});
            store.setTemplates({tpl});
            store.put(dirty);
            store.put(clean);
            store.markDeleted(deleted);
            // One dirty page plus one pending delete; the clean page adds nothing.
            QCOMPARE(store.pendingCount(), 2);
        }
        LocalStore reopened(userID);
        QCOMPARE(reopened.products().size(), 2);
        QCOMPARE(reopened.products().at(1).name, u"Beta"_s);
        QCOMPARE(reopened.templates(), QList<PageTemplate>{tpl});
        QCOMPARE(reopened.pages().value(dirty.id), dirty);
        QCOMPARE(reopened.pages().value(clean.id), clean);
        QCOMPARE(reopened.pendingDeletes(), QSet<QUuid>{deleted});
        // The reopened store has seen no put or markDeleted, so it must derive the 2 from the
        // files.
        QCOMPARE(reopened.pendingCount(), 2);
    }

    // The count is kept as pages change rather than walked: each way a page
    // turns dirty or clean, comes or goes, moves it by one.
    void pendingCountFollowsEachChange()
    {
        LocalStore store(userID);
        LocalPage plan = page(u"Plan"_s, true);
        const LocalPage notes = page(u"Notas"_s);
        store.put(plan);
        store.put(notes);
        QCOMPARE(store.pendingCount(), 1);
        // Adding one for each dirty put, without looking at the page it replaces, would give 2
        // here.
        store.put(plan); // the same page again
        QCOMPARE(store.pendingCount(), 1);
        plan.content = u"Otro texto"_s; // still dirty
        store.put(plan);
        QCOMPARE(store.pendingCount(), 1);
        plan.dirty = false;
        store.put(plan);
        QCOMPARE(store.pendingCount(), 0);
        plan.dirty = true;
        store.put(plan);
        QCOMPARE(store.pendingCount(), 1);
        // The removed page was clean, so the dirty one still accounts for the 1.
        store.remove(notes.id);
        QCOMPARE(store.pendingCount(), 1);
        store.remove(plan.id);
        QCOMPARE(store.pendingCount(), 0);
        // The count must stay at 0 rather than drop to -1 when there is no page to take away.
        store.remove(plan.id); // no longer there
        QCOMPARE(store.pendingCount(), 0);
    }

    // Which pages name a page among their relations follows every change,
    // and a reopened store knows it from its files.
    void pagesRelatingToFollowEachChange()
    {
        // Neither b nor c is ever stored as a page: the lookup goes by the ids named in the
        // relations, whether or not such a page is cached.
        const QUuid b = QUuid::createUuid();
        const QUuid c = QUuid::createUuid();
        LocalPage a = page(u"A"_s);
        LocalPage d = page(u"D"_s);
        a.related = {b};
        d.related = {b, c};
        {
            LocalStore store(userID);
            store.put(a);
            store.put(d);
            QCOMPARE(store.pagesRelatingTo(b), (QSet<QUuid>{a.id, d.id}));
            // The put has to withdraw a from b's set as well as add it to c's. From b: {a, d} and
            // c: {d} it leads to b: {d} and c: {a, d}.
            a.related = {c};
            store.put(a);
            QCOMPARE(store.pagesRelatingTo(b), QSet<QUuid>{d.id});
            QCOMPARE(store.pagesRelatingTo(c), (QSet<QUuid>{a.id, d.id}));
            // d names both b and c, so its removal must reach both sets: b ends up empty and c
            // keeps a.
            store.remove(d.id);
            QVERIFY(store.pagesRelatingTo(b).isEmpty());
            QCOMPARE(store.pagesRelatingTo(c), QSet<QUuid>{a.id});
            store.finishWrites();
        }
        LocalStore reopened(userID);
        QCOMPARE(reopened.pagesRelatingTo(c), QSet<QUuid>{a.id});
        QVERIFY(reopened.pagesRelatingTo(b).isEmpty());
    }

    // The sync writes every pulled row back: unchanged values must cost
    // neither a write nor a redraw.
    void unchangedValuesNeitherWriteNorSignal()
    {
        LocalStore store(userID);
        const LocalPage p = page(u"Plan"_s);
        const QList<Product> products{product(u"Alfa"_s)};
        store.put(p);
        store.setProducts(products);
        // The first write must have landed before the file is backdated, or it would set a fresh
        // time afterwards and spoil the comparison.
        store.finishWrites();
        const QString file = pagesFolder() + Uuid::lower(p.id) + u".json"_s;
        // An hour back is far more than the resolution of file times, so a rewrite can't pass for
        // the old file.
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
        {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(old, QFileDevice::FileModificationTime));
        }

        // Created after the first put and setProducts, whose signals would otherwise be counted.
        QSignalSpy pagesSpy(&store, &LocalStore::pagesChanged);
        QSignalSpy productsSpy(&store, &LocalStore::productsChanged);
        store.put(p);
        store.setProducts(products);
        QCOMPARE(pagesSpy.count(), 0);
        QCOMPARE(productsSpy.count(), 0);
        QCOMPARE(QFileInfo(file).lastModified(), old);

        // The counter-check: a difference in the revision alone is enough for one signal and one
        // write, so the zeros above aren't due to a deaf spy or a file nobody writes.
        LocalPage bumped = p;
        bumped.revision += 1;
        store.put(bumped);
        QCOMPARE(pagesSpy.count(), 1);
        store.finishWrites();
        QVERIFY(QFileInfo(file).lastModified() > old);
    }

    // A save of a page's text alone, and the sync's copy of it coming back,
    // leave the page list be; anything else a list can show reaches it.
    void aChangeSaysWhetherItReachesThePageList_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("listChanged");
        // The row carries an index into pageChanges, so the function to apply stays in the table.
        for (int i = 0; i < int(std::size(pageChanges)); ++i)
            QTest::newRow(pageChanges[i].name) << i << pageChanges[i].listChanged;
    }

    void aChangeSaysWhetherItReachesThePageList()
    {
        QFETCH(int, change);
        QFETCH(bool, listChanged);
        LocalStore store(userID);
        // The area and the server time are set before the first put so that the rows which reset
        // or replace them find something to change.
        LocalPage p = page(u"Plan"_s);
        p.content = u"uno"_s;
        p.area = u"Web"_s;
        p.serverEditedAt = u"2024-05-01T10:00:00.000000+00:00"_s;
        store.put(p);
        // Both spies start after the page is stored, leaving just the signals of the one change
        // under test.
        QSignalSpy list(&store, &LocalStore::pageListChanged);
        QSignalSpy any(&store, &LocalStore::pagesChanged);
        pageChanges[change].apply(store, p);
        QCOMPARE(any.count(), 1);
        QCOMPARE(list.count(), listChanged ? 1 : 0);
    }

    void pageFilesLoadUnderTheIdInside()
    {
        // No store has been opened since init erased the folder, so it has to be made by hand.
        QDir().mkpath(pagesFolder());
        const LocalPage good = page(u"Bien"_s);
        const LocalPage stray = page(u"Extraviada"_s);
        const QString strayName = pagesFolder() + u"otro-nombre.json"_s;
        writeRaw(pagesFolder() + Uuid::lower(good.id) + u".json"_s, pageJson(good));
        writeRaw(strayName, pageJson(stray));
        // Each of these holds a valid page, so only the name keeps it out: an upper-case
        // extension, a temporary suffix, no extension, and an extension with nothing before it.
        for (const char *ignored : {"x.JSON", "x.json.tmp", "sin-extension", ".json"})
            writeRaw(pagesFolder() + QLatin1String(ignored), pageJson(page(u"Ignorada"_s)));
        // Two kinds of damage: JSON that breaks off and can't be parsed, and JSON that parses but
        // has no id.
        writeRaw(pagesFolder() + u"rota.json"_s, QByteArrayLiteral("{\"id\": "));
        writeRaw(pagesFolder() + u"incompleta.json"_s, QByteArrayLiteral("{\"title\": \"x\"}"));

        LogCapture log;
        LocalStore store(userID);
        // Of the eight files, the good one and the stray one load. The stray page is keyed by the
        // id in its JSON, not by its file name.
        QCOMPARE(store.pages().size(), 2);
        QCOMPARE(store.pages().value(good.id), good);
        QCOMPARE(store.pages().value(stray.id), stray);

        // Damaged files are reported, one line each, and left where they are.
        QCOMPARE(log.lines.size(), 2);
        for (const QString &line : log.lines)
            QVERIFY2(line.startsWith(u"Tavorn: no se pudo leer rota.json: "_s)
                         || line.startsWith(u"Tavorn: no se pudo leer incompleta.json: "_s),
                     qPrintable(line));
        QVERIFY(QFile::exists(pagesFolder() + u"rota.json"_s));

        // A later put writes the page under its own id; the stray file stays.
        LocalPage edited = stray;
        // The title has to differ, since putting a page equal to the cached one writes nothing.
        edited.title = u"Encontrada"_s;
        store.put(edited);
        store.finishWrites();
        QVERIFY(QFile::exists(pagesFolder() + Uuid::lower(stray.id) + u".json"_s));
        QVERIFY(QFile::exists(strayName));
    }

    void damagedListsGiveEmptyValuesAndStayOnDisk()
    {
        QDir().mkpath(pagesFolder());
        const QString folder = LocalStore::folderFor(userID);
        // Each file is wrong in its own way: an object where a list belongs, a list entry that is
        // no id, and an entry whose id is a number.
        writeRaw(folder + u"products.json"_s, pageJson(page(u"objeto, no lista"_s)));
        writeRaw(folder + u"deletes.json"_s, QByteArrayLiteral("[\"no-es-un-id\"]"));
        writeRaw(folder + u"templates.json"_s, QByteArrayLiteral("[{\"id\": 1}]"));

        LocalStore store(userID);
        QVERIFY(store.products().isEmpty());
        QVERIFY(store.pendingDeletes().isEmpty());
        QVERIFY(store.templates().isEmpty());
        store.setProducts({}); // equal to what was loaded: the damaged file stays
        QFile products(folder + u"products.json"_s);
        QVERIFY(products.open(QIODevice::ReadOnly));
        // An empty list would have been written as "[]", so the leading brace shows that the
        // damaged object is still there.
        QVERIFY(products.readAll().startsWith("{"));
    }

    // What a damaged or hostile folder may hold instead of a page file or a
    // list: opening returns at once, skips it with a reason and loads the rest.
    void onlyBoundedRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // An empty reason means that the row checks just the resulting lists and not the log.
        QTest::addColumn<QString>("reason");
        const QString pageName = u"pages/"_s + Uuid::lower(QUuid::createUuid()) + u".json"_s;
        QTest::newRow("page FIFO") << pageName << u"fifo"_s << u"no es un archivo normal"_s;
        QTest::newRow("page linked to /dev/zero") << pageName << u"zero"_s << u"es un enlace simbólico"_s;
        QTest::newRow("page linked to a page") << pageName << u"link"_s << u"es un enlace simbólico"_s;
        QTest::newRow("page too large") << pageName << u"large"_s << u"ocupa más de 64 MB"_s;
        QTest::newRow("products FIFO") << u"products.json"_s << u"fifo"_s << QString();
        QTest::newRow("templates linked to /dev/zero") << u"templates.json"_s << u"zero"_s << QString();
        QTest::newRow("deletes linked to a list") << u"deletes.json"_s << u"link"_s << QString();
    }

    void onlyBoundedRegularFilesAreRead()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QDir().mkpath(pagesFolder());
        // Lies beside the bad entry to show that loading goes on after a skip.
        const LocalPage good = page(u"Bien"_s);
        writeRaw(pagesFolder() + Uuid::lower(good.id) + u".json"_s, pageJson(good));
        QTemporaryDir outside;
        const QString target = outside.filePath(u"fuera.json"_s);
        // The target holds valid content, so a followed page link would show up as a second page
        // instead of failing to parse.
        writeRaw(target, name.startsWith(u"pages/"_s) ? pageJson(page(u"Fuera"_s)) : QByteArrayLiteral("[]"));
        const QString path = LocalStore::folderFor(userID) + name;
        const QByteArray encoded = QFile::encodeName(path);
        // Opening a FIFO for reading blocks until a writer comes, and /dev/zero has no end, so a
        // plain open and readAll would hang on the one and exhaust memory on the other.
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        else if (kind == u"link")
            QVERIFY(QFile::link(target, path));
        else {
            // 65 × 1024 × 1024 is 68,157,440 bytes, just over the limit of 64 MB. Resizing an
            // empty file reaches that size without writing the data.
            writeRaw(path, "");
            QVERIFY(QFile::resize(path, 65 * 1024 * 1024)); // sparse
        }

        LogCapture log;
        LocalStore store(userID);
        QCOMPARE(store.pages().keys(), QList<QUuid>{good.id});
        QVERIFY(store.products().isEmpty() && store.templates().isEmpty() && store.pendingDeletes().isEmpty());
        if (!reason.isEmpty()) {
            QCOMPARE(log.lines.size(), 1);
            QVERIFY2(log.lines.first().endsWith(u": "_s + reason), qPrintable(log.lines.first()));
        }
    }

    // A link put where a cache file goes is replaced, never written through.
    void writesReplaceLinksInsteadOfFollowingThem()
    {
        // Opened first so that its folders exist; the links are then put where the page and the
        // product list are about to be written.
        LocalStore store(userID);
        QTemporaryDir outside;
        const QString target = outside.filePath(u"fuera.json"_s);
        writeRaw(target, "ajeno");
        const LocalPage p = page(u"Mía"_s);
        const QString pagePath = pagesFolder() + Uuid::lower(p.id) + u".json"_s;
        QVERIFY(QFile::link(target, pagePath));
        QVERIFY(QFile::link(target, store.folder() + u"products.json"_s));
        store.put(p);
        store.setProducts({product(u"Alfa"_s)});
        store.finishWrites();
        QFile outsideFile(target);
        QVERIFY(outsideFile.open(QIODevice::ReadOnly));
        // Writing through either link would have replaced these bytes with JSON.
        QCOMPARE(outsideFile.readAll(), QByteArrayLiteral("ajeno"));
        QVERIFY(!QFileInfo(pagePath).isSymLink());
        QCOMPARE(LocalStore(userID).pages().value(p.id), p);
        QCOMPARE(LocalStore(userID).products().size(), 1);
    }

    // A linked pages folder is refused as a linked file is: nothing behind it
    // is read, written or narrowed, and a folder of its own takes its place.
    void aLinkedPagesFolderIsNeverFollowed()
    {
        QTemporaryDir outside;
        // A valid page under its proper file name: if the link were followed, it would load and
        // pages() would not be empty.
        const LocalPage theirs = page(u"Ajena"_s);
        writeRaw(outside.filePath(Uuid::lower(theirs.id) + u".json"_s), pageJson(theirs));
        // QTemporaryDir makes its folder for the owner only. Widening it to 0755 is what lets the
        // later mode check notice a store that narrows the link's target to 0700.
        QFile::setPermissions(outside.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        LocalStore(userID).finishWrites(); // makes the user's folder
        // The real folder has to go first, because a link can't be created over an existing name.
        QVERIFY(QDir(pagesFolder()).removeRecursively());
        QVERIFY(QFile::link(outside.path(), pagesFolder().chopped(1)));

        LogCapture log;
        LocalStore store(userID);
        QVERIFY(store.pages().isEmpty());
        // Without the slash the path names the entry itself; with it, a link would be resolved to
        // the folder behind it.
        QVERIFY(!QFileInfo(pagesFolder().chopped(1)).isSymLink());
        QCOMPARE(mode(pagesFolder()), 0700);
        QCOMPARE(mode(outside.path()), 0755);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(u"Tavorn: no se pudo usar pages: es un enlace simbólico"_s),
                 qPrintable(log.lines.first()));
        // Shows that the replacement folder is really used: the new page lands there while the
        // outside folder still lists a single file.
        const LocalPage mine = page(u"Mía"_s);
        store.put(mine);
        store.finishWrites();
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{Uuid::lower(theirs.id) + u".json"_s});
        QVERIFY(QFileInfo::exists(pagesFolder() + Uuid::lower(mine.id) + u".json"_s));
    }

    // Page files are written on their own thread: what lands on disk is
    // still the last thing done to each page, in the order it was done.
    void pageWritesLandInTheirOrder()
    {
        const LocalPage kept = page(u"Queda"_s);
        const LocalPage gone = page(u"Se va"_s);
        const LocalPage back = page(u"Vuelve"_s);
        LocalPage last = kept;
        {
            LocalStore store(userID);
            // Fifty rounds queue 300 operations. The last has i = 49, and 49 % 26 = 23, so kept
            // must end as 20,000 times "x" with revision 49; any other letter means that an older
            // write landed last.
            for (int i = 0; i < 50; ++i) {
                last.content = QString(20000, QChar(u'a' + i % 26));
                last.revision = i;
                store.put(last);
                store.put(gone);
                store.put(back);
                // gone ends each round removed and back ends it stored. A write overtaking a
                // removal would bring gone's file back, and a removal overtaking the last put
                // would lose back.
                store.remove(gone.id);
                store.remove(back.id);
                store.put(back);
            }
            // Closed at once: closing waits for the queue.
        }
        const LocalStore reopened(userID);
        QCOMPARE(reopened.pages().value(kept.id), last);
        QVERIFY(!reopened.pages().contains(gone.id));
        QCOMPARE(reopened.pages().value(back.id), back);
    }

    void removeAndDeletes()
    {
        LocalStore store(userID);
        const LocalPage p = page(u"Plan"_s);
        store.put(p);
        QSignalSpy pagesSpy(&store, &LocalStore::pagesChanged);
        store.remove(p.id);
        // So two calls give two signals, although only one page was there.
        store.remove(QUuid::createUuid()); // not cached: still signals, reports nothing
        QCOMPARE(pagesSpy.count(), 2);
        store.finishWrites();
        QVERIFY(!QFile::exists(pagesFolder() + Uuid::lower(p.id) + u".json"_s));

        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
        store.markDeleted(a);
        // Marking an id twice keeps one entry, so a and b make two.
        store.markDeleted(a);
        store.markDeleted(b);
        QCOMPARE(store.pendingDeletes().size(), 2);
        // An id that isn't pending is ignored, and b stays because it wasn't named.
        store.clearDeletes({a, QUuid::createUuid()});
        QCOMPARE(store.pendingDeletes(), QSet<QUuid>{b});
        // The first store is still open and finishWrites wasn't called, so clearDeletes must have
        // the list on disk by the time it returns.
        QCOMPARE(LocalStore(userID).pendingDeletes(), QSet<QUuid>{b});
        // Clearing the last id writes an empty list rather than deleting the file.
        store.clearDeletes({b});
        QFile deletes(store.folder() + u"deletes.json"_s);
        QVERIFY(deletes.open(QIODevice::ReadOnly));
        QCOMPARE(deletes.readAll(), QByteArrayLiteral("[]"));
    }

    void filesAreOwnerOnlyAndWrittenWhole()
    {
        LocalStore store(userID);
        const LocalPage p = page(u"Privada"_s);
        store.put(p);
        store.setProducts({product(u"Alfa"_s)});
        store.finishWrites();
        for (const QString &file :
             {store.folder() + u"products.json"_s, pagesFolder() + Uuid::lower(p.id) + u".json"_s})
            QCOMPARE(mode(file), 0600);
        // Folders need the owner's execute bit to be entered, hence 0700 where files have 0600.
        for (const QString &folder : {store.folder(), pagesFolder()})
            QCOMPARE(mode(folder), 0700);
        // No temporary file is left next to the targets.
        const QStringList left = QDir(pagesFolder()).entryList(QDir::Files | QDir::Hidden);
        // The Hidden filter makes a leftover whose name starts with a dot show up as well.
        QCOMPARE(left, QStringList{Uuid::lower(p.id) + u".json"_s});
    }

    void aFailedWriteIsLoggedAndMemoryKeepsTheValue()
    {
        LocalStore store(userID);
        // A plain file in the folder's place makes every path below it fail, even for root, which
        // permission bits would not stop.
        QDir(pagesFolder()).removeRecursively();
        writeRaw(store.folder() + u"pages"_s, "a file where the folder was");
        LogCapture log;
        const LocalPage p = page(u"Sin sitio"_s);
        store.put(p);
        // Checked before finishWrites: put updates memory at once, and the later failure must not
        // take the value back.
        QCOMPARE(store.pages().value(p.id), p);
        store.finishWrites();
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(u"Tavorn: no se pudo escribir "_s + Uuid::lower(p.id) + u".json: "_s),
                 qPrintable(log.lines.first()));
    }

    // A small page is where a buffered write used to fail late and put an
    // empty file in place of the page.
    void aFullDiskKeepsTheOldFileAndCountsThePageUnsaved()
    {
        LocalStore store(userID);
        // Mounted once the store has made the pages folder, so only page files are short of room.
        const test::FullDisk disk(pagesFolder());
        if (!disk.mounted())
            QSKIP("mounting a small file system needs root");
        LocalPage p = page(u"Plan"_s);
        p.content = u"el texto de ayer"_s;
        store.put(p);
        // Yesterday's text must be on disk before the space runs out, since it is what the failed
        // write has to leave intact.
        store.finishWrites();
        const QString file = pagesFolder() + Uuid::lower(p.id) + u".json"_s;
        const QByteArray before = readAll(file);
        QCOMPARE(QJsonDocument::fromJson(before)["content"].toString(), p.content);

        disk.fill();
        QSignalSpy unsavedChanged(&store, &LocalStore::unsavedPagesChanged);
        LogCapture log;
        p.content = u"el texto de hoy"_s;
        p.dirty = true;
        store.put(p);
        store.finishWrites();
        // wait sees only signals that arrive while it runs the event loop. finishWrites waits for
        // the writing alone; the news of its outcome reaches the store's thread afterwards.
        QVERIFY(unsavedChanged.wait());
        QCOMPARE(store.unsavedPages(), QSet<QUuid>{p.id});
        QCOMPARE(store.pages().value(p.id), p); // the text lives on in memory, dirty
        QCOMPARE(readAll(file), before);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(u"Tavorn: no se pudo escribir "_s + Uuid::lower(p.id) + u".json: "_s),
                 qPrintable(log.lines.first()));
        // A start now would find the page as it was last saved.
        QCOMPARE(LocalStore(userID).pages().value(p.id).content, u"el texto de ayer"_s);

        // Once there is room, the next write saves it.
        disk.makeRoom();
        // Without a new edit time the page would equal the cached one, and put would drop it as
        // unchanged before any write.
        p.editedAt = p.editedAt.addSecs(1);
        store.put(p);
        store.finishWrites();
        // The set changes a second time, from holding this page to empty, so one more signal is
        // due.
        QVERIFY(unsavedChanged.wait());
        QVERIFY(store.unsavedPages().isEmpty());
        QCOMPARE(QJsonDocument::fromJson(readAll(file))["content"].toString(), u"el texto de hoy"_s);
    }

    void eraseRemovesOnlyThatUser()
    {
        const QUuid other = QUuid::createUuid();
        // Each temporary store is destroyed at the end of its statement, which waits for its
        // write, so erase doesn't run against a pending one.
        LocalStore(userID).put(page(u"Mía"_s));
        LocalStore(other).put(page(u"Suya"_s));
        LocalStore::erase(userID);
        LocalStore::erase(QUuid::createUuid()); // never had a folder
        QVERIFY(!QFileInfo::exists(LocalStore::folderFor(userID)));
        QCOMPARE(LocalStore(other).pages().size(), 1);
    }
};

TAVORN_TEST_MAIN(LocalStoreTest)
#include "tst_localstore.moc"
