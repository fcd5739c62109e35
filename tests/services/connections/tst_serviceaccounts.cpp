// The release and hosting accounts read back from the keychain at start-up.
#include "StateFixture.h"
#include "TavornTest.h"

#include "services/connections/ConnectionsState.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class ServiceAccountsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedAccountsAreLoaded()
    {
        test::StateFixture f;
        const AppStoreKey key{u"issuer"_s, u"KEY123"_s, u"-----BEGIN PRIVATE KEY-----\n…"_s};
        const GooglePlayAccount account{u"play@x.iam.gserviceaccount.com"_s, u"pem"_s, std::nullopt};
        f.keychain.save(json({{u"token"_s, u"expo_t"_s}, {u"login"_s, u"ana"_s}}), u"expo"_s);
        f.keychain.save(json({{u"token"_s, u"sbp_t"_s}, {u"login"_s, u"1 proyecto"_s}}), u"supabase-produccion"_s);
        f.keychain.save(json(key.toJson()), u"appstore"_s);
        f.keychain.save(json(account.toJson()), u"googleplay"_s);
        ConnectionsState &connections = f.state.connections();
        connections.loadServiceAccounts();
        QCOMPARE(connections.expoToken(), u"expo_t"_s);
        QCOMPARE(connections.expoLogin(), u"ana"_s);
        QCOMPARE(connections.supabaseLogin(), u"1 proyecto"_s);
        QCOMPARE(connections.appStoreKey(), key);
        QCOMPARE(connections.appStoreLogin(), u"Clave KEY123"_s);
        QCOMPARE(connections.playAccount(), account);
        QCOMPARE(connections.playLogin(), account.clientEmail);
    }

    void unreadableItemsChangeNothingAndStay()
    {
        test::StateFixture f;
        f.keychain.save(json({{u"token"_s, u"expo_t"_s}}), u"expo"_s);
        f.keychain.save("not json", u"supabase-produccion"_s);
        f.keychain.save(json({{u"issuerID"_s, u"i"_s}, {u"keyID"_s, 7}, {u"privateKey"_s, u"p"_s}}), u"appstore"_s);
        f.keychain.save(json({{u"client_email"_s, u"e"_s}}), u"googleplay"_s);
        ConnectionsState &connections = f.state.connections();
        connections.loadServiceAccounts();
        QVERIFY(!connections.expoToken() && !connections.supabaseToken() && !connections.appStoreKey()
                && !connections.playAccount());
        QVERIFY(f.keychain.load(u"expo"_s) && f.keychain.load(u"appstore"_s));
    }
};

TAVORN_TEST_MAIN(ServiceAccountsTest)
#include "tst_serviceaccounts.moc"
