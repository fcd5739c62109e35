#include "TavornTest.h"

#include "backend/LocalStore.h"
#include "platform/Uuid.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace tavorn;

namespace {

const QUuid userID = QUuid::fromString(u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21");
const QUuid productID = QUuid::fromString(u"11111111-2222-4333-8444-555555555555");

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
    p.slug = name.toLower();
    p.icon = QStringLiteral("🚀");
    return p;
}

QString pagesFolder()
{
    return LocalStore::folderFor(userID) + QStringLiteral("pages/");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            lines.append(message);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

} // namespace

class LocalStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalStore::erase(userID); }

    void everythingSurvivesReopening()
    {
        const LocalPage dirty = page(QStringLiteral("Plan"), true);
        const LocalPage clean = page(QStringLiteral("Notas"));
        const QUuid deleted = QUuid::createUuid();
        PageTemplate tpl{QUuid::createUuid(), productID, QStringLiteral("Base"), PageKind::decision, false,
                         QStringLiteral("# Decisión")};
        {
            LocalStore store(userID);
            store.setProducts({product(QStringLiteral("Alfa")), product(QStringLiteral("Beta"))});
            store.setTemplates({tpl});
            store.put(dirty);
            store.put(clean);
            store.markDeleted(deleted);
            QCOMPARE(store.pendingCount(), 2);
        }
        LocalStore reopened(userID);
        QCOMPARE(reopened.products().size(), 2);
        QCOMPARE(reopened.products().at(1).name, QStringLiteral("Beta"));
        QCOMPARE(reopened.templates(), QList<PageTemplate>{tpl});
        QCOMPARE(reopened.pages().value(dirty.id), dirty);
        QCOMPARE(reopened.pages().value(clean.id), clean);
        QCOMPARE(reopened.pendingDeletes(), QSet<QUuid>{deleted});
        QCOMPARE(reopened.pendingCount(), 2);
    }

    // The sync writes every pulled row back: unchanged values must cost
    // neither a write nor a redraw.
    void unchangedValuesNeitherWriteNorSignal()
    {
        LocalStore store(userID);
        const LocalPage p = page(QStringLiteral("Plan"));
        const QList<Product> products{product(QStringLiteral("Alfa"))};
        store.put(p);
        store.setProducts(products);
        const QString file = pagesFolder() + Uuid::lower(p.id) + QStringLiteral(".json");
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
        {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(old, QFileDevice::FileModificationTime));
        }

        QSignalSpy pagesSpy(&store, &LocalStore::pagesChanged);
        QSignalSpy productsSpy(&store, &LocalStore::productsChanged);
        store.put(p);
        store.setProducts(products);
        QCOMPARE(pagesSpy.count(), 0);
        QCOMPARE(productsSpy.count(), 0);
        QCOMPARE(QFileInfo(file).lastModified(), old);

        LocalPage bumped = p;
        bumped.revision += 1;
        store.put(bumped);
        QCOMPARE(pagesSpy.count(), 1);
        QVERIFY(QFileInfo(file).lastModified() > old);
    }

    void pageFilesLoadUnderTheIdInside()
    {
        QDir().mkpath(pagesFolder());
        const LocalPage good = page(QStringLiteral("Bien"));
        const LocalPage stray = page(QStringLiteral("Extraviada"));
        const QString strayName = pagesFolder() + QStringLiteral("otro-nombre.json");
        writeRaw(pagesFolder() + Uuid::lower(good.id) + QStringLiteral(".json"), pageJson(good));
        writeRaw(strayName, pageJson(stray));
        for (const char *ignored : {"x.JSON", "x.json.tmp", "sin-extension", ".json"})
            writeRaw(pagesFolder() + QLatin1String(ignored), pageJson(page(QStringLiteral("Ignorada"))));
        writeRaw(pagesFolder() + QStringLiteral("rota.json"), QByteArrayLiteral("{\"id\": "));
        writeRaw(pagesFolder() + QStringLiteral("incompleta.json"), QByteArrayLiteral("{\"title\": \"x\"}"));

        LogCapture log;
        LocalStore store(userID);
        QCOMPARE(store.pages().size(), 2);
        QCOMPARE(store.pages().value(good.id), good);
        QCOMPARE(store.pages().value(stray.id), stray);

        // Damaged files are reported, one line each, and left where they are.
        QCOMPARE(log.lines.size(), 2);
        for (const QString &line : log.lines)
            QVERIFY2(line.startsWith(QStringLiteral("Tavorn: no se pudo leer rota.json: ")) ||
                         line.startsWith(QStringLiteral("Tavorn: no se pudo leer incompleta.json: ")),
                     qPrintable(line));
        QVERIFY(QFile::exists(pagesFolder() + QStringLiteral("rota.json")));

        // A later put writes the page under its own id; the stray file stays.
        LocalPage edited = stray;
        edited.title = QStringLiteral("Encontrada");
        store.put(edited);
        QVERIFY(QFile::exists(pagesFolder() + Uuid::lower(stray.id) + QStringLiteral(".json")));
        QVERIFY(QFile::exists(strayName));
    }

    void damagedListsGiveEmptyValuesAndStayOnDisk()
    {
        QDir().mkpath(pagesFolder());
        const QString folder = LocalStore::folderFor(userID);
        writeRaw(folder + QStringLiteral("products.json"), pageJson(page(QStringLiteral("objeto, no lista"))));
        writeRaw(folder + QStringLiteral("deletes.json"), QByteArrayLiteral("[\"no-es-un-id\"]"));
        writeRaw(folder + QStringLiteral("templates.json"), QByteArrayLiteral("[{\"id\": 1}]"));

        LocalStore store(userID);
        QVERIFY(store.products().isEmpty());
        QVERIFY(store.pendingDeletes().isEmpty());
        QVERIFY(store.templates().isEmpty());
        store.setProducts({}); // equal to what was loaded: the damaged file stays
        QFile products(folder + QStringLiteral("products.json"));
        QVERIFY(products.open(QIODevice::ReadOnly));
        QVERIFY(products.readAll().startsWith("{"));
    }

    void removeAndDeletes()
    {
        LocalStore store(userID);
        const LocalPage p = page(QStringLiteral("Plan"));
        store.put(p);
        QSignalSpy pagesSpy(&store, &LocalStore::pagesChanged);
        store.remove(p.id);
        store.remove(QUuid::createUuid()); // not cached: still signals, reports nothing
        QCOMPARE(pagesSpy.count(), 2);
        QVERIFY(!QFile::exists(pagesFolder() + Uuid::lower(p.id) + QStringLiteral(".json")));

        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
        store.markDeleted(a);
        store.markDeleted(a);
        store.markDeleted(b);
        QCOMPARE(store.pendingDeletes().size(), 2);
        store.clearDeletes({a, QUuid::createUuid()});
        QCOMPARE(store.pendingDeletes(), QSet<QUuid>{b});
        QCOMPARE(LocalStore(userID).pendingDeletes(), QSet<QUuid>{b});
        store.clearDeletes({b});
        QFile deletes(store.folder() + QStringLiteral("deletes.json"));
        QVERIFY(deletes.open(QIODevice::ReadOnly));
        QCOMPARE(deletes.readAll(), QByteArrayLiteral("[]"));
    }

    void filesAreOwnerOnlyAndWrittenWhole()
    {
        LocalStore store(userID);
        const LocalPage p = page(QStringLiteral("Privada"));
        store.put(p);
        store.setProducts({product(QStringLiteral("Alfa"))});
        for (const QString &file : {store.folder() + QStringLiteral("products.json"),
                                    pagesFolder() + Uuid::lower(p.id) + QStringLiteral(".json")})
            QCOMPARE(mode(file), 0600);
        for (const QString &folder : {store.folder(), pagesFolder()})
            QCOMPARE(mode(folder), 0700);
        // No temporary file is left next to the targets.
        const QStringList left = QDir(pagesFolder()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{Uuid::lower(p.id) + QStringLiteral(".json")});
    }

    void aFailedWriteIsLoggedAndMemoryKeepsTheValue()
    {
        LocalStore store(userID);
        QDir(pagesFolder()).removeRecursively();
        writeRaw(store.folder() + QStringLiteral("pages"), "a file where the folder was");
        LogCapture log;
        const LocalPage p = page(QStringLiteral("Sin sitio"));
        store.put(p);
        QCOMPARE(store.pages().value(p.id), p);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(QStringLiteral("Tavorn: no se pudo escribir ") + Uuid::lower(p.id) +
                                              QStringLiteral(".json: ")),
                 qPrintable(log.lines.first()));
    }

    void eraseRemovesOnlyThatUser()
    {
        const QUuid other = QUuid::createUuid();
        LocalStore(userID).put(page(QStringLiteral("Mía")));
        LocalStore(other).put(page(QStringLiteral("Suya")));
        LocalStore::erase(userID);
        LocalStore::erase(QUuid::createUuid()); // never had a folder
        QVERIFY(!QFileInfo::exists(LocalStore::folderFor(userID)));
        QCOMPARE(LocalStore(other).pages().size(), 1);
    }
};

TAVORN_TEST_MAIN(LocalStoreTest)
#include "tst_localstore.moc"
