#include "TavornTest.h"

#include "backend/KeychainStore.h"
#include "platform/SecretServiceKeychain.h"

using namespace Qt::StringLiterals;

using namespace tavorn;

// A desktop without a keyring: the session bus the test points at does not
// exist, so no secret service can answer (nor be started on demand).
class KeychainWithoutServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavorn-bus"); }

    void aSaveSaysItStoredNothing()
    {
        SecretServiceKeychain keychain(KeychainStore::serviceName(true));
        QVERIFY(!keychain.save("secreto", u"expo"_s));
        QCOMPARE(keychain.load(u"expo"_s), std::nullopt);
        keychain.remove(u"expo"_s);
    }
};

TAVORN_TEST_MAIN(KeychainWithoutServiceTest)
#include "tst_nokeyring.moc"
