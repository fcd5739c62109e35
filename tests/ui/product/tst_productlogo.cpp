/*
 * Runs ProductLogo, which fetches logos by address and keeps them in a folder on disk, against a
 * local HTTP server that counts the requests for each path. The usual course is that image()
 * returns nothing and starts a download, the test waits with the event loop running, and then the
 * image, the failure mark, the cache file and the hit count are checked. The server, its counts
 * and ProductLogo::shared() live across tests, so tests that expect an exact count use paths of
 * their own. Others build a ProductLogo on a separate folder to control its cache, clock or
 * loopback rule.
 */
#include "TavornTest.h"

#include "PngImage.h"
#include "SignedInBackend.h"
#include "backend/LogoImage.h"
#include "ui/product/ProductBadge.h"
#include "ui/product/ProductLogo.h"

#include <QFile>
#include <QHttpServer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

using namespace tavorn;
using tavorn::test::blockingWait;
using tavorn::test::pngOf;
using namespace std::chrono_literals;

namespace { } // namespace

class ProductLogoTest : public QObject
{
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port = 0;
    // Counts by request path, leading slash included, and is not reset between tests. A path never
    // requested reads as 0.
    QHash<QString, int> m_hits;
    QTemporaryDir m_dir;

    // Usable only once initTestCase() has set the port; Qt Test runs that slot before the _data
    // slots that call this.
    QString address(const QString &path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path); }
    int hits(const QString &path) const { return m_hits.value(path); }

private Q_SLOTS:
    void initTestCase()
    {
        // The handlers run in this thread's event loop, so a request is answered only while a test
        // processes events, and m_hits needs no lock.
        m_server.route(u"/logo/<arg>"_s, [this](const QString &name, const QHttpServerRequest &) {
            ++m_hits[u"/logo/"_s + name];
            return QHttpServerResponse("image/png", pngOf(40, 30, Qt::red));
        });
        m_server.route(u"/status/<arg>/<arg>"_s, [this](int status, const QString &name, const QHttpServerRequest &) {
            ++m_hits[u"/status/%1/"_s.arg(status) + name];
            // The body is a valid PNG whatever the status, so in these rows the status is the one
            // ground for refusing the answer.
            return QHttpServerResponse("image/png", pngOf(40, 30, Qt::red), QHttpServerResponse::StatusCode(status));
        });
        m_server.route(u"/text/<arg>"_s, [this](const QString &name, const QHttpServerRequest &) {
            ++m_hits[u"/text/"_s + name];
            return QHttpServerResponse("text/plain", "no soy una imagen");
        });
        m_server.route(u"/big/<arg>"_s, [this](const QString &name, const QHttpServerRequest &) {
            ++m_hits[u"/big/"_s + name];
            // Exceeds the size limit by 4096 bytes.
            return QHttpServerResponse("image/png", QByteArray(LogoImage::maxBytes + 4096, 'x'));
        });
        // Port 0 lets the system pick a free port, so parallel runs do not collide; a result of 0
        // means that listening failed.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
        // The shared instance needs this before it will fetch the plain http addresses of the
        // local server.
        ProductLogo::shared().setAllowLoopbackHttp(true);
    }

    void cacheFilesAreNamedByTheAddressAlone()
    {
        // SHA-256("abc") begins ba7816bf8f01cfea414140de5dae2223.
        QCOMPARE(ProductLogo::fileName(u"abc"_s), u"ba7816bf8f01cfea414140de5dae2223.png"_s);
        // 32 hexadecimal digits, the first 16 bytes of the hash, plus the four characters of
        // ".png".
        QCOMPARE(ProductLogo::fileName(u"https://a.es/Logo.png"_s).size(), 36);
        // The address is hashed without normalising: a change of case or a trailing slash gives
        // another file.
        QVERIFY(ProductLogo::fileName(u"https://a.es/logo.png"_s) != ProductLogo::fileName(u"https://a.es/Logo.png"_s));
        QVERIFY(ProductLogo::fileName(u"https://a.es/logo"_s) != ProductLogo::fileName(u"https://a.es/logo/"_s));
        QCOMPARE(ProductLogo::shared().folder(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Tavorn/logos"_s);
        QVERIFY(ProductLogo::shared().folder().startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    }

    void badgesOfOneAddressShareOneDownload()
    {
        const QString logo = address(u"/logo/compartido"_s);
        Product product;
        product.name = u"Alba"_s;
        product.icon = u"🐳"_s;
        product.logoURL = logo;
        ProductBadge switcher(product, 30), row(product, 22), sheet(product, 52);
        for (ProductBadge *badge : {&switcher, &row, &sheet}) {
            QCOMPARE(badge->look().content, ProductBadgeLook::Content::emoji);
            // Painting asks for the logo too. No events are processed between the three badges, so
            // all of them ask while the first download is still pending.
            badge->grab();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!ProductLogo::shared().isLoading(logo), 10000);
        QCOMPARE(hits(u"/logo/compartido"_s), 1);
        for (ProductBadge *badge : {&switcher, &row, &sheet})
            QCOMPARE(badge->look().content, ProductBadgeLook::Content::image);
        QFile file(ProductLogo::shared().file(logo));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the bytes as received, still 40 by 30, and not a cropped or re-encoded
        // copy.
        QCOMPARE(file.readAll(), pngOf(40, 30, Qt::red));
        // Neither the group nor others may read the cache file.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(hits(u"/logo/compartido"_s), 1);
    }

    void answersOtherThanAnImageWithOkAreNeitherStoredNorAskedAgainSoon_data()
    {
        QTest::addColumn<QString>("path");
        // 201 is a success code as well, but only 200 is accepted.
        QTest::newRow("201") << u"/status/201/a"_s;
        QTest::newRow("304") << u"/status/304/a"_s;
        QTest::newRow("404") << u"/status/404/a"_s;
        QTest::newRow("not an image") << u"/text/a"_s;
        QTest::newRow("too big") << u"/big/a"_s;
    }

    void answersOtherThanAnImageWithOkAreNeitherStoredNorAskedAgainSoon()
    {
        QFETCH(QString, path);
        const QString logo = address(path);
        ProductLogo &logos = ProductLogo::shared();
        QVERIFY(!logos.image(logo));
        // The download is marked as running before image() returns, so the wait below cannot end
        // before it has begun.
        QVERIFY(logos.isLoading(logo));
        QTRY_VERIFY_WITH_TIMEOUT(!logos.isLoading(logo), 10000);
        QVERIFY(logos.hasFailed(logo));
        QVERIFY(!QFile::exists(logos.file(logo)));
        // Every repaint asks again; none of them sends a request.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!logos.image(logo));
        // Gives a request started by mistake the chance to go out, so that the count below could
        // reveal it.
        QCoreApplication::processEvents();
        QVERIFY(!logos.isLoading(logo));
        QCOMPARE(hits(path), 1);
    }

    // A logo that could not be fetched at start (the backend down) comes when
    // a badge next asks, after a minute; asking sooner sends nothing.
    void aFailedLogoIsAskedAgainAfterAMinute()
    {
        // Time moves only through advance(), so the one-minute wait is tested without real
        // waiting.
        ManualClock clock(QDateTime::currentDateTimeUtc());
        test::SignedInBackend server;
        const QString path = tavorn::Uuid::lower(server.workspaceID) + u"/logos/alba.png"_s;
        const QString logo
            = blockingWait(server.client->upload(u"page-images"_s, path, pngOf(40, 30, Qt::red), u"image/png"_s))
                  .toString();
        const QString download = u"/storage/v1/object/public/page-images/"_s + path;
        ProductLogo logos(m_dir.filePath(u"retry"_s), true, clock);
        // Only the next download fails; the second attempt reaches the stored file.
        server.backend.faults().failNext(download, 503); // as the backend answers while it is down

        QVERIFY(!logos.image(logo));
        QTRY_VERIFY_WITH_TIMEOUT(!logos.isLoading(logo), 10000);
        QVERIFY(logos.hasFailed(logo));
        // 59 seconds after the failure is still too early; the further 2 seconds below make 61 and
        // pass the minute.
        clock.advance(59s);
        QVERIFY(!logos.image(logo));
        QVERIFY(!logos.isLoading(logo));
        QCOMPARE(server.backend.requestLog().count(u"GET"_s, download), 1);

        clock.advance(2s);
        // The call that starts the retry still returns nothing; the image comes with a later call.
        QVERIFY(!logos.image(logo));
        QVERIFY(logos.isLoading(logo));
        QTRY_VERIFY_WITH_TIMEOUT(logos.image(logo), 10000);
        QCOMPARE(logos.image(logo)->size(), QSize(40, 30));
        QCOMPARE(server.backend.requestLog().count(u"GET"_s, download), 2);
    }

    void addressesThatMayNotBeFetchedNeverAre_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("allowLoopback");
        QTest::newRow("not an address") << u"no es una dirección"_s << true;
        // The address leads to a working route, so a wrongly sent request would show up in the hit
        // count.
        QTest::newRow("plain http outside a test build") << address(u"/logo/http"_s) << false;
        // Loopback is allowed in this row, so the refusal must come from the file scheme.
        QTest::newRow("a local file") << u"file:///etc/hostname"_s << true;
    }

    void addressesThatMayNotBeFetchedNeverAre()
    {
        QFETCH(QString, logo);
        QFETCH(bool, allowLoopback);
        ProductLogo logos(m_dir.filePath(u"refused"_s), allowLoopback);
        QVERIFY(!logos.image(logo));
        QVERIFY(!logos.isLoading(logo));
        // A refused address stays refused when asked again, and still starts nothing.
        QVERIFY(!logos.image(logo));
        QCoreApplication::processEvents();
        QCOMPARE(hits(u"/logo/http"_s), 0);
    }

    void aDownloadedLogoIsReadFromDiskAtTheNextLaunch()
    {
        const QString folder = m_dir.filePath(u"launches"_s);
        const QString logo = address(u"/logo/relanzado"_s);
        {
            // The inner scope destroys this instance, so the second one starts with nothing in
            // memory and shares only the folder.
            ProductLogo first(folder, true);
            QVERIFY(!first.image(logo));
            QTRY_VERIFY_WITH_TIMEOUT(first.image(logo), 10000);
        }
        ProductLogo second(folder, true);
        // The first call must already return the image, with no wait: it is read from disk within
        // the call.
        const auto image = second.image(logo);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(40, 30));
        QVERIFY(!second.isLoading(logo));
        QCOMPARE(hits(u"/logo/relanzado"_s), 1);
    }

    void aCacheFileThatDoesNotDecodeIsDownloadedAgain()
    {
        const QString folder = m_dir.filePath(u"damaged"_s);
        const QString logo = address(u"/logo/roto"_s);
        ProductLogo logos(folder, true);
        // Nothing has been downloaded into this folder yet, so the test creates it before planting
        // the broken file.
        QVERIFY(QDir().mkpath(folder));
        QFile damaged(logos.file(logo));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("basura");
        // Closing flushes the bytes, so image() finds the broken content on disk.
        damaged.close();
        // The undecodable file counts as missing: no image comes back and a download starts.
        QVERIFY(!logos.image(logo));
        QTRY_VERIFY_WITH_TIMEOUT(logos.image(logo), 10000);
        // Opening again by name reads what is there now: the download must have replaced the
        // broken bytes, or the next launch would meet them again.
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QCOMPARE(damaged.readAll(), pngOf(40, 30, Qt::red));
    }
};

TAVORN_TEST_MAIN(ProductLogoTest)
#include "tst_productlogo.moc"
