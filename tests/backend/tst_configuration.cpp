#include "TavornTest.h"

#include "backend/Configuration.h"
#include "backend/KeychainStore.h"
#include "backend/SupabaseClient.h"
#include "backend/TestBuild.h"
#include "platform/MemoryKeychain.h"

#include <QJsonDocument>

using namespace tavorn;

namespace {

Configuration backendAt(const QJsonValue &url, const QJsonValue &anonKey = u"anon"_qs)
{
    QJsonObject values;
    if (!url.isUndefined())
        values.insert(Configuration::supabaseURLKey, url);
    if (!anonKey.isUndefined())
        values.insert(Configuration::supabaseAnonKeyKey, anonKey);
    return Configuration(values);
}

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
        const QString path = QDir::temp().filePath(u"tavorn-config-%1.json"_qs.arg(QCoreApplication::applicationPid()));
        const QJsonObject file{{u"TavornSupabaseURL"_qs, u"https://file.example"_qs},
                               {u"TavornSupabaseAnonKey"_qs, u"file-key"_qs},
                               {u"TavornGitHubClientID"_qs, u"file-client"_qs}};
        writeFile(path, QJsonDocument(file).toJson());
        qputenv("TAVORN_SUPABASE_URL", "http://127.0.0.1:5999");
        qputenv("TAVORN_GITHUB_CLIENT_ID", "");
        const Configuration read = Configuration::read(path);
        qunsetenv("TAVORN_SUPABASE_URL");
        qunsetenv("TAVORN_GITHUB_CLIENT_ID");
        QFile::remove(path);

        QCOMPARE(read.string(Configuration::supabaseURLKey), u"http://127.0.0.1:5999"_qs);
        QCOMPARE(read.string(Configuration::supabaseAnonKeyKey), u"file-key"_qs);
        // An empty variable does not hide the file's value.
        QCOMPARE(read.string(Configuration::gitHubClientIDKey), u"file-client"_qs);
    }

    void missingOrBrokenFileIsEmpty()
    {
        QVERIFY(Configuration::read(u"/nonexistent/config.json"_qs).value(Configuration::supabaseURLKey).isUndefined());
        const QString path = QDir::temp().filePath(u"tavorn-broken-%1.json"_qs.arg(QCoreApplication::applicationPid()));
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
        QTest::newRow("hosted") << QJsonValue(u"https://abc.supabase.co"_qs) << QJsonValue(u"k"_qs) << true;
        QTest::newRow("loopback http") << QJsonValue(u"http://127.0.0.1:54321"_qs) << QJsonValue(u"k"_qs) << true;
        QTest::newRow("localhost http") << QJsonValue(u"http://localhost:8080/"_qs) << QJsonValue(u"k"_qs) << true;
        QTest::newRow("ipv6 loopback") << QJsonValue(u"http://[::1]:8080"_qs) << QJsonValue(u"k"_qs) << true;
        QTest::newRow("http elsewhere") << QJsonValue(u"http://abc.supabase.co"_qs) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("http on a lookalike host")
            << QJsonValue(u"http://127.0.0.1.example.com"_qs) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("empty url") << QJsonValue(u""_qs) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("not a url") << QJsonValue(u"no es una dirección"_qs) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("other scheme") << QJsonValue(u"ftp://abc.example"_qs) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("url not text") << QJsonValue(42) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("url missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(u"k"_qs) << false;
        QTest::newRow("empty key") << QJsonValue(u"https://abc.supabase.co"_qs) << QJsonValue(u""_qs) << false;
        QTest::newRow("key missing") << QJsonValue(u"https://abc.supabase.co"_qs) << QJsonValue(QJsonValue::Undefined)
                                     << false;
    }
    void clientNeedsAUsableAddressAndKey()
    {
        QFETCH(QJsonValue, url);
        QFETCH(QJsonValue, anonKey);
        QFETCH(bool, configured);
        MemoryKeychain keychain;
        QCOMPARE(SupabaseClient::create(backendAt(url, anonKey), keychain) != nullptr, configured);
    }

    void storedSessionIsRestoredOnlyWhenWhole()
    {
        MemoryKeychain keychain;
        const Session session{u"a"_qs, u"r"_qs, QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC),
                              QUuid::createUuid(), u"ana@example.com"_qs};
        keychain.save(QJsonDocument(session.toJson()).toJson(), u"session"_qs);
        const auto restored = SupabaseClient::create(backendAt(u"https://x.example"_qs), keychain);
        QCOMPARE(restored->session(), session);

        QJsonObject withoutEmail = session.toJson();
        withoutEmail.remove(u"email"_qs);
        keychain.save(QJsonDocument(withoutEmail).toJson(), u"session"_qs);
        QCOMPARE(SupabaseClient::create(backendAt(u"https://x.example"_qs), keychain)->session(), std::nullopt);

        keychain.save("not json", u"session"_qs);
        QCOMPARE(SupabaseClient::create(backendAt(u"https://x.example"_qs), keychain)->session(), std::nullopt);
    }

    void testBuildIsASubstringTest_data()
    {
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<bool>("testBuild");
        QTest::newRow("loopback with port") << QJsonValue(u"http://127.0.0.1:54321"_qs) << true;
        QTest::newRow("localhost") << QJsonValue(u"http://localhost"_qs) << true;
        QTest::newRow("localhost in a path") << QJsonValue(u"https://x.example/localhost/"_qs) << true;
        QTest::newRow("upper case is not") << QJsonValue(u"http://LOCALHOST"_qs) << false;
        QTest::newRow("hosted") << QJsonValue(u"https://abc.supabase.co"_qs) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("not text") << QJsonValue(true) << false;
    }
    void testBuildIsASubstringTest()
    {
        QFETCH(QJsonValue, url);
        QFETCH(bool, testBuild);
        QCOMPARE(TestBuild::isActive(backendAt(url)), testBuild);
    }

    void testBuildSwitchesKeychainServiceAndRedirect()
    {
        QCOMPARE(KeychainStore::serviceName(false), u"com.brintoralis.tavorn"_qs);
        QCOMPARE(KeychainStore::serviceName(true), u"com.brintoralis.tavorn.pruebas"_qs);

        const Configuration site(QJsonObject{{Configuration::siteURLKey, u"https://tavorn.example/"_qs}});
        QCOMPARE(SupabaseClient::redirectURL(true, site), u"tavorn://auth-callback"_qs);
        QCOMPARE(SupabaseClient::redirectURL(false, site), u"https://tavorn.example/entrar"_qs);
        QCOMPARE(SupabaseClient::redirectURL(false, Configuration()), u"tavorn://auth-callback"_qs);
    }
};

TAVORN_TEST_MAIN(ConfigurationTest)
#include "tst_configuration.moc"
