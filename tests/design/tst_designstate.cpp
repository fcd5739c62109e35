// Loading linked Figma files against the stand-in on a manual clock: when a
// load is due, what a failure keeps, the seen date, and the frame PNGs in the
// cache folder.
#include "BlockingWait.h"
#include "FigmaServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "design/DesignState.h"
#include "platform/SharedTask.h"
#include "services/connections/ConnectionsState.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace tavorn;
using test::blockingWait;
using test::FigmaServices;

namespace {

// Besides naming the file in the stub, this key is part of the request paths, the cache folder and
// the "figmaSeen." entry that the tests look up.
const QString key = u"AbC123defG"_s;

// A connected account, a stub holding one file, and an empty image cache. Each test makes its own,
// so clock, request log and folder start afresh; the helpers read results from three places: the
// state, the stub's log and the disk.
struct Fixture
{
    test::StateFixture f;
    FigmaServices figma;

    // Nothing here may reach the stub: withoutAnAccountNothingLoads expects an empty log after
    // this constructor has run. The cache is cleared so that the image requests counted later
    // depend on this test's own loads.
    Fixture(int frames = 3)
    {
        design().setEndpoints(figma.endpoints());
        connectAs(FigmaServices::token);
        figma.figma().setFile(key, FigmaServices::file(frames));
        QDir(DesignState::cacheRoot()).removeRecursively();
    }

    DesignState &design() { return f.state.design(); }
    DesignFileState file() { return design().design().value(key); }
    // Puts the account in the keychain in its stored form and has it read back, which skips the
    // connecting dialogue with the stub. The login is "ana" whatever the token.
    void connectAs(const QString &token)
    {
        f.keychain.save(QJsonDocument(QJsonObject{{u"token"_s, token}, {u"login"_s, u"ana"_s}}).toJson(), u"figma"_s);
        f.state.connections().loadFigma();
    }
    // Returns once the load has ended, so a test can check state, log and disk on the next line.
    // Without force, the five-minute rule decides whether anything is sent.
    void load(bool force = false) { blockingWait(design().loadDesign(key, force)); }
    // Counts requests for the file itself. The comments and versions of the same file live under
    // longer paths and must not be counted, or one load would no longer mean one request.
    qsizetype fileRequests() const { return figma.requests(u"GET"_s, u"/v1/files/"_s + key).size(); }
    // Gives the number of ids in each image request, in the order sent. An ids value of "1:1,1:2"
    // counts as 2; a missing one would count as 1, because splitting an empty string yields one
    // empty part.
    QList<qsizetype> imageBatches() const
    {
        QList<qsizetype> sizes;
        for (const auto &request : figma.requests(u"GET"_s, u"/v1/images/"_s + key)) {
            const QString ids = QUrlQuery(request.query).queryItemValue(u"ids"_s);
            sizes.append(ids.split(u',').size());
        }
        return sizes;
    }
    // Lists the files of one version's folder by name. A folder that does not exist gives an empty
    // list, so a size check covers both cases.
    QStringList pngs(const QString &version = u"987"_s) const
    {
        return QDir(DesignState::cacheRoot() + u'/' + key + u'/' + version).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

// Each test sets up the stub, runs a load to its end and compares what was asked for with what was
// kept. Time moves only when a test advances the clock, which is why a second load at the same
// moment has to be forced. Tests about overlapping loads hold a request in the stub and release it
// later.
class DesignStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLoadIsDueFiveMinutesAfterTheLastAttempt()
    {
        Fixture x;
        x.load();
        QVERIFY(x.file().file);
        QCOMPARE(x.file().fetchedAt, x.f.clock.now());
        QCOMPARE(x.fileRequests(), 1);

        // At 299 seconds the load is not yet due and sends nothing; one second more makes 300, and
        // the count goes from 1 to 2.
        x.f.clock.advance(std::chrono::seconds(299));
        x.load();
        QCOMPARE(x.fileRequests(), 1);
        x.f.clock.advance(std::chrono::seconds(1));
        x.load();
        QCOMPARE(x.fileRequests(), 2);
        x.load(true);
        QCOMPARE(x.fileRequests(), 3);

        // A failed attempt holds off unforced ones as well, and keeps the file.
        x.f.clock.advance(std::chrono::seconds(300));
        x.figma.figma().setStatuses(u"/v1/files/"_s + key, {500});
        x.load();
        QCOMPARE(x.file().error, u"Figma ha respondido con un error (500)."_s);
        QVERIFY(x.file().file);
        x.f.clock.advance(std::chrono::seconds(299));
        x.load();
        // The four are the first load, the one at 300 seconds, the forced one and the failed one.
        // The load 299 seconds after the failure adds none.
        QCOMPARE(x.fileRequests(), 4);
    }

    void aLoadOfAFileLoadingReturnsAtOnceEvenForced()
    {
        Fixture x;
        // The held request keeps the first load open for as long as the test needs it. The spy is
        // made before the load starts, so the signal cannot be missed.
        x.figma.stubs.hold(servicestubs::FigmaStub::serviceName, u"GET /v1/files/"_s + key);
        QSignalSpy held(&x.figma.stubs, &servicestubs::ServiceStubs::requestHeld);
        const SharedTask<void> first = SharedTask<void>::start(x.design().loadDesign(key, false));
        QVERIFY(held.wait());
        QVERIFY(x.design().designLoading().contains(key));
        // This wait can end only because the second load gives up at once: the stub still holds
        // the answer to the first.
        x.load(true);
        QVERIFY(first.isRunning());
        QCOMPARE(x.figma.stubs.heldCount(), 1);
        // The release has to come before the join, which would otherwise wait for an answer that
        // never leaves the stub.
        x.figma.stubs.release();
        blockingWait(first.join());
        QCOMPARE(x.fileRequests(), 1);
        QVERIFY(!x.design().designLoading().contains(key));
    }

    void withoutAnAccountNothingLoads()
    {
        Fixture x;
        x.f.state.connections().disconnectFigma();
        x.load(true);
        // Not even an entry with an error is made for the key, and force does not change that.
        QVERIFY(!x.design().design().contains(key));
        QCOMPARE(x.figma.stubs.requestLog().entries().size(), 0);
    }

    void imagesComeFortyIdsARequest()
    {
        Fixture x(85);
        x.load();
        // 85 frames split into 40, 40 and a last request for the remaining 5.
        QCOMPARE(x.imageBatches(), (QList<qsizetype>{40, 40, 5}));
        QCOMPARE(x.pngs().size(), 85);
        QCOMPARE(x.file().images.size(), 85);

        // Only frames without a PNG on disk are asked for again.
        QFile::remove(DesignState::cacheRoot() + u'/' + key + u"/987/1-7.png"_s);
        x.figma.stubs.clearRequestLog();
        // Forgetting the loaded state leaves the disk as the only source of pictures. With 84 of
        // the 85 PNGs still there, a single request with a single id remains.
        x.design().setDesign({});
        x.load(true);
        QCOMPARE(x.imageBatches(), (QList<qsizetype>{1}));
    }

    void aFailedBatchStopsTheImages()
    {
        Fixture x(85);
        // The statuses are used one per request: 0 lets the first batch be answered as usual, and
        // 500 fails the second.
        x.figma.figma().setStatuses(u"/v1/images/"_s + key, {0, 500});
        x.load();
        // The third batch, of 5 ids, is never sent. The 40 pictures of the first batch stay, and
        // the file reports no error because its own request succeeded.
        QCOMPARE(x.imageBatches(), (QList<qsizetype>{40, 40}));
        QCOMPARE(x.pngs().size(), 40);
        QCOMPARE(x.file().images.size(), 40);
        QVERIFY(!x.file().error);
    }

    void onlyPNGsAreWrittenAndFetchedWithoutTheToken()
    {
        Fixture x(4);
        QJsonObject file = FigmaServices::file(4);
        // Three ways for a picture to be missing: 1:1 has no address at all, while 1:2 and 1:3
        // have one whose download gives no PNG. Frame 1:4 keeps the stub's normal picture.
        file.insert(u"images"_s,
                    QJsonObject{{u"1:1"_s, QJsonValue::Null}, {u"1:2"_s, u"expired"_s}, {u"1:3"_s, u"html"_s}});
        x.figma.figma().setFile(key, file);
        x.load();
        QCOMPARE(x.pngs(), QStringList{u"1-4.png"_s});
        QCOMPARE(x.file().images.keys(), QList<QString>{u"1:4"_s});
        QCOMPARE(x.file().images.value(u"1:4"_s).toLocalFile(),
                 DesignState::cacheRoot() + u'/' + key + u"/987/1-4.png"_s);
        int downloads = 0;
        for (const auto &request : x.figma.stubs.requestLog().entries()) {
            if (!request.path.startsWith(u"/_images/"_s))
                continue;
            ++downloads;
            // A header that was not sent reads as an empty byte array. Image addresses come out of
            // an answer, so the token must not travel to them.
            QCOMPARE(request.header("x-figma-token"), QByteArray());
        }
        // Frames 1:2, 1:3 and 1:4 are downloaded; 1:1 has nothing to fetch.
        QCOMPARE(downloads, 3);
    }

    // Key, version and frame each become part of a path below "/r". In an accepted frame id a
    // colon turns into a dash and a semicolon into an underscore, so "I5;6:7" is stored as
    // "I5_6-7.png". An empty expected path means that no path is given.
    void imageFileNamesAreConfinedToTheFileFolder_data()
    {
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << key << u"987"_s << u"1:2"_s << u"/r/AbC123defG/987/1-2.png"_s;
        QTest::newRow("instance") << key << u"987"_s << u"I5;6:7"_s << u"/r/AbC123defG/987/I5_6-7.png"_s;
        QTest::newRow("key ..") << u".."_s << u"987"_s << u"1:2"_s << QString();
        QTest::newRow("key with a slash") << u"a/b"_s << u"987"_s << u"1:2"_s << QString();
        QTest::newRow("version ..") << key << u".."_s << u"1:2"_s << QString();
        QTest::newRow("frame climbing") << key << u"987"_s << u"../../x"_s << QString();
        QTest::newRow("empty key") << QString() << u"987"_s << u"1:2"_s << QString();
    }
    void imageFileNamesAreConfinedToTheFileFolder()
    {
        QFETCH(QString, fileKey);
        QFETCH(QString, version);
        QFETCH(QString, frame);
        QFETCH(QString, path);
        FigmaFile file;
        file.key = fileKey;
        file.version = version;
        // A refusal comes back as no value and is compared as an empty string.
        QCOMPARE(DesignState::imagePath(file, frame, u"/r"_s).value_or(QString()), path);
    }

    void aNewVersionDropsTheOldFolder()
    {
        Fixture x(3);
        x.load();
        QCOMPARE(x.pngs().size(), 3);
        // An odd name in the key's folder goes too; a link is removed, not followed.
        const QString outside = QDir::cleanPath(DesignState::cacheRoot() + u"/../outside"_s);
        QDir().mkpath(outside);
        QFile(outside + u"/keep.txt"_s).open(QIODevice::WriteOnly);
        QFile::link(outside, DesignState::cacheRoot() + u'/' + key + u"/link"_s);

        // The same three frames under version 988. Pictures belong to a version, so all three are
        // asked for again.
        x.figma.figma().setFile(key, FigmaServices::file(3, u"988"_s));
        x.figma.stubs.clearRequestLog();
        x.load(true);
        // QDir::System also lists links whose target is gone, so a leftover link would show up
        // here whatever happened to its target.
        QCOMPARE(QDir(DesignState::cacheRoot() + u'/' + key)
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{u"988"_s});
        QCOMPARE(x.pngs(u"988"_s).size(), 3);
        QCOMPARE(x.imageBatches(), (QList<qsizetype>{3}));
        QVERIFY(QFile::exists(outside + u"/keep.txt"_s));
    }

    // Joined to the cache root, the key ".." names the folder above it. A clean-up of old versions
    // there would take the cache root and its neighbours for outdated folders, which is what the
    // sentinel would reveal.
    void aFileKeyOfDotsTouchesNothingOutside()
    {
        Fixture x(2);
        const QString tavorn = QDir::cleanPath(DesignState::cacheRoot() + u"/.."_s);
        // The fixture has removed the cache root, so it is made again for the check that it still
        // exists.
        QDir().mkpath(DesignState::cacheRoot());
        QFile sentinel(tavorn + u"/sentinel"_s);
        QVERIFY(sentinel.open(QIODevice::WriteOnly));
        sentinel.close();
        FigmaFile file;
        file.key = u".."_s;
        file.version = u"1"_s;
        QVERIFY(DesignState::cachedImages(file).isEmpty());
        QVERIFY(QFile::exists(tavorn + u"/sentinel"_s));
        QVERIFY(QDir(DesignState::cacheRoot()).exists());

        // Such a key is no file to Figma: nothing is asked for or written.
        blockingWait(x.design().loadDesign(u".."_s, true));
        // The sentence is the one used for a 404, though no request was made.
        QCOMPARE(x.design().design().value(u".."_s).error, u"Figma no encuentra ese archivo. Comprueba el enlace."_s);
        QCOMPARE(x.figma.stubs.requestLog().entries().size(), 0);
        QVERIFY(QFile::exists(tavorn + u"/sentinel"_s));
    }

    void theFirstLoadMarksTheFileSeen()
    {
        Fixture x;
        x.figma.figma().setFile(key, FigmaServices::file(1, u"987"_s, u"2024-05-01T10:00:00Z"_s));
        x.load();
        QVERIFY(!x.design().changedSinceSeen(key));
        QVERIFY(x.f.defaults.contains(u"figmaSeen."_s + key));

        // Gives the file a new modification date, reloads it and tells whether it now counts as
        // changed. The load is forced because the clock stands still, and it does not mark the
        // file seen again.
        const auto changedAt = [&x](const QString &lastModified) {
            x.figma.figma().setFile(key, FigmaServices::file(1, u"987"_s, lastModified));
            x.load(true);
            return x.design().changedSinceSeen(key);
        };
        // Exactly one second after the seen date of 10:00:00 is still unchanged; 1.5 seconds after
        // it is a change. The second result also shows that the comparison is with the first
        // load's date, since 10:00:01 is only half a second earlier.
        QVERIFY(!changedAt(u"2024-05-01T10:00:01Z"_s));
        QVERIFY(changedAt(u"2024-05-01T10:00:01.500Z"_s));

        // Marking seen flips the flag views redraw on, and clears the mark.
        const bool flag = x.file().seenChanged;
        x.design().markSeen(key);
        QCOMPARE(x.file().seenChanged, !flag);
        QVERIFY(!x.design().changedSinceSeen(key));

        // Without a date or a loaded file nothing is stored.
        x.design().markSeen(u"ZZZ999zzzz"_s);
        QVERIFY(!x.f.defaults.contains(u"figmaSeen.ZZZ999zzzz"_s));
    }

    // Comments and the last version are extras to the file. When their requests fail, the earlier
    // comments stay, the version's author is cleared, and the file shows no error.
    void commentsAndVersionFailuresKeepTheLoad()
    {
        Fixture x;
        QJsonObject file = FigmaServices::file(1);
        file.insert(u"comments"_s, QJsonArray{FigmaServices::comment(u"c1"_s, u"2024-05-01T10:00:00Z"_s, u"1:1"_s)});
        file.insert(u"versions"_s,
                    QJsonArray{QJsonObject{{u"created_at"_s, u"2024-05-01T10:00:00Z"_s},
                                           {u"user"_s, QJsonObject{{u"handle"_s, u"eva"_s}}}}});
        x.figma.figma().setFile(key, file);
        x.load();
        QCOMPARE(x.file().comments.size(), 1);
        QCOMPARE(x.file().lastVersionBy, u"eva"_s);

        // Only the two longer paths fail; the file's own request is still answered.
        x.figma.figma().setStatuses(u"/v1/files/"_s + key + u"/comments"_s, {500});
        x.figma.figma().setStatuses(u"/v1/files/"_s + key + u"/versions"_s, {500});
        x.load(true);
        QCOMPARE(x.file().comments.size(), 1);
        QCOMPARE(x.file().lastVersionBy, std::nullopt);
        QCOMPARE(x.file().error, std::nullopt);
    }

    // The refusal is said; the account stays until the user changes it.
    void aRefusedTokenIsSaidAndKept()
    {
        Fixture x;
        // Taken before the load, to show afterwards that the refusal left the token as it was.
        const std::optional<QString> token = x.f.state.connections().figmaToken();
        x.figma.figma().setStatuses(u"/v1/files/"_s + key, {401});
        x.load();
        QCOMPARE(x.file().error, u"Figma ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s);
        QCOMPARE(x.f.state.connections().figmaToken(), token);
        QVERIFY(x.f.state.connections().figmaLogin());
        // The stored copy has to survive too, not just the one in memory.
        QVERIFY(x.f.keychain.load(u"figma"_s));
    }

    // The account changes while a request of the old one is still on its way. The late answer must
    // leave the new account alone and must not create an entry for the file, not even one with an
    // error.
    void aLoadOfAReplacedAccountChangesNothing()
    {
        Fixture x;
        x.figma.figma().setStatuses(u"/v1/files/"_s + key, {401});
        // Only the file's path is held, so the requests that connect the new account are answered
        // at once.
        x.figma.stubs.hold(servicestubs::FigmaStub::serviceName, u"GET /v1/files/"_s + key);
        QSignalSpy held(&x.figma.stubs, &servicestubs::ServiceStubs::requestHeld);
        const SharedTask<void> first = SharedTask<void>::start(x.design().loadDesign(key, false));
        QVERIFY(held.wait());
        x.figma.figma().addToken(u"figd_eva"_s, u"eva"_s);
        blockingWait(x.f.state.connections().connectFigma(u"figd_eva"_s));
        // Not before the new account is connected: the order is what makes the first load's answer
        // a stale one.
        x.figma.stubs.release();
        blockingWait(first.join());
        QCOMPARE(x.f.state.connections().figmaToken(), u"figd_eva"_s);
        QVERIFY(x.f.keychain.load(u"figma"_s));
        QVERIFY(!x.design().design().contains(key));
    }

    void withoutConnectionTheFileStaysVisible()
    {
        Fixture x;
        x.load();
        x.figma.stubs.stop();
        // Forced, since the first load has just happened and an unforced one would never try the
        // stopped stub.
        x.load(true);
        QCOMPARE(x.file().error, u"Sin conexión."_s);
        QVERIFY(x.file().file);
        QCOMPARE(x.file().images.size(), 3);
    }

    // The product's files are loaded one after the other, in the order in which the product lists
    // them.
    void theSelectedProductsFilesLoadInTurn()
    {
        Fixture x;
        Product product = test::StateFixture::makeProduct(u"Alfa"_s);
        product.figmaFiles = {{key, u"Pantallas"_s}, {u"ZZZ999zzzz"_s, u"Iconos"_s}};
        x.f.openStore({product});
        x.f.state.setSelectedProductID(product.id);
        x.figma.figma().setFile(u"ZZZ999zzzz"_s, FigmaServices::file(1));
        blockingWait(x.design().loadAllDesign());
        QVERIFY(x.file().file);
        QVERIFY(x.design().design().value(u"ZZZ999zzzz"_s).file);
        QStringList order;
        for (const auto &request : x.figma.stubs.requestLog().entries()) {
            // Each file also causes requests for comments and versions. Leaving those out keeps
            // one path per file, so the list shows just the order of the files.
            if (request.path.startsWith(u"/v1/files/"_s) && !request.path.contains(u"/comments"_s)
                && !request.path.contains(u"/versions"_s))
                order.append(request.path);
        }
        QCOMPARE(order, (QStringList{u"/v1/files/"_s + key, u"/v1/files/ZZZ999zzzz"_s}));
    }
};

TAVORN_TEST_MAIN(DesignStateTest)
#include "tst_designstate.moc"
