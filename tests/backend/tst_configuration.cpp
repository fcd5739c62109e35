/*
 * Checks how settings are read and what is decided from them. Configuration takes values from the
 * environment and from a JSON file; SupabaseClient::create then accepts or refuses the address and
 * key and restores a stored session from the keychain. TestBuild looks at the same address to tell
 * a backend on this machine from a hosted one, and that answer selects the keychain service and
 * the sign-in redirect. Tests that are not about reading files build their Configuration in memory
 * with backendAt.
 */
#include "TavornTest.h"

#include "backend/Configuration.h"
#include "backend/KeychainStore.h"
#include "backend/SupabaseClient.h"
#include "backend/TestBuild.h"
#include "platform/MemoryKeychain.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// An undefined argument leaves its key out altogether, so the tables can tell a missing value from
// an empty one or one of the wrong type. The default key lets a test vary the address alone.
Configuration backendAt(const QJsonValue &url, const QJsonValue &anonKey = u"anon"_s)
{
    QJsonObject values;
    if (!url.isUndefined())
        values.insert(Configuration::supabaseURLKey, url);
    if (!anonKey.isUndefined())
        values.insert(Configuration::supabaseAnonKeyKey, anonKey);
    return Configuration(values);
}

// QVERIFY returns only from this helper: a failed open is recorded as a failure, but the calling
// test goes on. The file is closed when the function ends, so the bytes are written by the time
// the caller reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class ConfigurationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void environmentWinsOverTheFile()
    {
        // The process ID in the name keeps two runs at the same time from sharing the file.
        const QString path = QDir::temp().filePath(u"tavorn-config-%1.json"_s.arg(QCoreApplication::applicationPid()));
        const QJsonObject file{{u"TavornSupabaseURL"_s, u"https://file.example"_s},
                               {u"TavornSupabaseAnonKey"_s, u"file-key"_s},
                               {u"TavornGitHubClientID"_s, u"file-client"_s}};
        writeFile(path, QJsonDocument(file).toJson());
        // Three cases in one read: the address is in both places, the anonymous key only in the
        // file, and the client ID is set but empty in the environment.
        qputenv("TAVORN_SUPABASE_URL", "http://127.0.0.1:5999");
        qputenv("TAVORN_GITHUB_CLIENT_ID", "");
        const Configuration read = Configuration::read(path);
        // Cleaned up before the comparisons, since a failing QCOMPARE leaves the test at once and
        // the variables would then reach the tests that follow.
        qunsetenv("TAVORN_SUPABASE_URL");
        qunsetenv("TAVORN_GITHUB_CLIENT_ID");
        QFile::remove(path);

        QCOMPARE(read.string(Configuration::supabaseURLKey), u"http://127.0.0.1:5999"_s);
        QCOMPARE(read.string(Configuration::supabaseAnonKeyKey), u"file-key"_s);
        // An empty variable does not hide the file's value.
        QCOMPARE(read.string(Configuration::gitHubClientIDKey), u"file-client"_s);
    }

    // A file that is absent and one that does not parse end the same way: reading succeeds and
    // each value is undefined.
    void missingOrBrokenFileIsEmpty()
    {
        QVERIFY(Configuration::read(u"/nonexistent/config.json"_s).value(Configuration::supabaseURLKey).isUndefined());
        const QString path = QDir::temp().filePath(u"tavorn-broken-%1.json"_s.arg(QCoreApplication::applicationPid()));
        writeFile(path, "{not json");
        const Configuration read = Configuration::read(path);
        QFile::remove(path);
        QVERIFY(read.value(Configuration::supabaseAnonKeyKey).isUndefined());
        QVERIFY(Configuration::filePath().endsWith(u"/Tavorn/config.json"));
    }

    void clientNeedsAUsableAddressAndKey_data()
    {
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<QJsonValue>("anonKey");
        QTest::addColumn<bool>("configured");
        QTest::newRow("hosted") << QJsonValue(u"https://abc.supabase.co"_s) << QJsonValue(u"k"_s) << true;
        QTest::newRow("loopback http") << QJsonValue(u"http://127.0.0.1:54321"_s) << QJsonValue(u"k"_s) << true;
        QTest::newRow("localhost http") << QJsonValue(u"http://localhost:8080/"_s) << QJsonValue(u"k"_s) << true;
        QTest::newRow("ipv6 loopback") << QJsonValue(u"http://[::1]:8080"_s) << QJsonValue(u"k"_s) << true;
        QTest::newRow("http elsewhere") << QJsonValue(u"http://abc.supabase.co"_s) << QJsonValue(u"k"_s) << false;
        QTest::newRow("http on a lookalike host")
            << QJsonValue(u"http://127.0.0.1.example.com"_s) << QJsonValue(u"k"_s) << false;
        QTest::newRow("empty url") << QJsonValue(u""_s) << QJsonValue(u"k"_s) << false;
        QTest::newRow("not a url") << QJsonValue(u"no es una dirección"_s) << QJsonValue(u"k"_s) << false;
        QTest::newRow("other scheme") << QJsonValue(u"ftp://abc.example"_s) << QJsonValue(u"k"_s) << false;
        // A JSON number is refused, not turned into text.
        QTest::newRow("url not text") << QJsonValue(42) << QJsonValue(u"k"_s) << false;
        QTest::newRow("url missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(u"k"_s) << false;
        QTest::newRow("empty key") << QJsonValue(u"https://abc.supabase.co"_s) << QJsonValue(u""_s) << false;
        QTest::newRow("key missing") << QJsonValue(u"https://abc.supabase.co"_s) << QJsonValue(QJsonValue::Undefined)
                                     << false;
    }
    void clientNeedsAUsableAddressAndKey()
    {
        QFETCH(QJsonValue, url);
        QFETCH(QJsonValue, anonKey);
        QFETCH(bool, configured);
        MemoryKeychain keychain;
        // The keychain is empty, so the result depends on the configuration alone. create gives
        // null when it refuses.
        QCOMPARE(SupabaseClient::create(backendAt(url, anonKey), keychain) != nullptr, configured);
    }

    void storedSessionIsRestoredOnlyWhenWhole()
    {
        MemoryKeychain keychain;
        // The expiry has 123 milliseconds on purpose: the whole session is compared below, so a
        // fraction lost in the JSON would show.
        const Session session{u"a"_s, u"r"_s, QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC),
                              QUuid::createUuid(), u"ana@example.com"_s};
        // The client looks for its session under this same entry name.
        keychain.save(QJsonDocument(session.toJson()).toJson(), u"session"_s);
        const auto restored = SupabaseClient::create(backendAt(u"https://x.example"_s), keychain);
        QCOMPARE(restored->session(), session);

        // One missing field discards the whole session instead of giving one with an empty email.
        QJsonObject withoutEmail = session.toJson();
        withoutEmail.remove(u"email"_s);
        keychain.save(QJsonDocument(withoutEmail).toJson(), u"session"_s);
        // The client itself is still created, as the call through it shows; it just has no
        // session.
        QCOMPARE(SupabaseClient::create(backendAt(u"https://x.example"_s), keychain)->session(), std::nullopt);

        keychain.save("not json", u"session"_s);
        QCOMPARE(SupabaseClient::create(backendAt(u"https://x.example"_s), keychain)->session(), std::nullopt);
    }

    void testBuildIsABackendOnThisMachine_data()
    {
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<bool>("testBuild");
        QTest::newRow("loopback with port") << QJsonValue(u"http://127.0.0.1:54321"_s) << true;
        QTest::newRow("localhost") << QJsonValue(u"http://localhost"_s) << true;
        // Host names do not depend on case, so this is the same host as in the row before.
        QTest::newRow("localhost in upper case") << QJsonValue(u"http://LOCALHOST:8000"_s) << true;
        QTest::newRow("loopback IPv6") << QJsonValue(u"http://[::1]:54321"_s) << true;
        QTest::newRow("localhost in a path") << QJsonValue(u"https://x.example/localhost/"_s) << false;
        QTest::newRow("localhost in a host name") << QJsonValue(u"https://localhost.example.com"_s) << false;
        // What stands before the @ is a user name; the host is x.example.
        QTest::newRow("loopback as a user name") << QJsonValue(u"https://127.0.0.1@x.example"_s) << false;
        QTest::newRow("hosted") << QJsonValue(u"https://abc.supabase.co"_s) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("not text") << QJsonValue(true) << false;
    }
    void testBuildIsABackendOnThisMachine()
    {
        QFETCH(QJsonValue, url);
        QFETCH(bool, testBuild);
        // The key stays at its default, so just the address varies.
        QCOMPARE(TestBuild::isActive(backendAt(url)), testBuild);
    }

    void testBuildSwitchesKeychainServiceAndRedirect()
    {
        // The two builds use different service names, so a session stored by one is not found by
        // the other.
        QCOMPARE(KeychainStore::serviceName(false), u"com.brintoralis.tavorn"_s);
        QCOMPARE(KeychainStore::serviceName(true), u"com.brintoralis.tavorn.pruebas"_s);

        // The site address ends in a slash, and the redirect below still has a single one before
        // "entrar".
        const Configuration site(QJsonObject{{Configuration::siteURLKey, u"https://tavorn.example/"_s}});
        // A test build returns to the app's own scheme even with a site configured. A release goes
        // through the site, and falls back to the app's scheme when there is none.
        QCOMPARE(SupabaseClient::redirectURL(true, site), u"tavorn://auth-callback"_s);
        QCOMPARE(SupabaseClient::redirectURL(false, site), u"https://tavorn.example/entrar"_s);
        QCOMPARE(SupabaseClient::redirectURL(false, Configuration()), u"tavorn://auth-callback"_s);
    }
};

TAVORN_TEST_MAIN(ConfigurationTest)
#include "tst_configuration.moc"
