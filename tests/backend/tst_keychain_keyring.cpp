/*
 * Stores, reads and removes secrets through SecretServiceKeychain against a live secret service.
 * One test follows a single item through save, replace and remove; the other fills two services
 * and several accounts and checks that a change to one leaves the rest alone.
 */
#include "TavornTest.h"

#include "backend/KeychainStore.h"
#include "platform/SecretServiceKeychain.h"

using namespace Qt::StringLiterals;

using namespace tavorn;

// Runs inside a private D-Bus session with an unlocked gnome-keyring.
class KeychainKeyringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripThroughTheSecretService()
    {
        SecretServiceKeychain keychain(KeychainStore::serviceName(true));
        const QString account = u"session"_s;
        // Needs a keyring that holds no "session" item for the test service yet.
        QCOMPARE(keychain.load(account), std::nullopt);
        keychain.remove(account); // removing a missing item is no error

        const QByteArray first = R"({"accessToken":"a","email":"ana@example.com"})";
        QVERIFY(keychain.save(first, account));
        QCOMPARE(keychain.load(account), first);

        // Saving again replaces; bytes come back as stored, NUL and all.
        const QByteArray second("\x00\x01secreto \xc3\xb1", 12);
        // The length 12 counts NUL, 0x01, seven letters, a space and the two bytes of ñ; without
        // it QByteArray would stop at the leading NUL.
        keychain.save(second, account);
        QCOMPARE(keychain.load(account), second);

        keychain.remove(account);
        QCOMPARE(keychain.load(account), std::nullopt);
    }

    void servicesAndAccountsKeepApart()
    {
        SecretServiceKeychain release(KeychainStore::serviceName(false));
        SecretServiceKeychain test(KeychainStore::serviceName(true));
        release.save("release", u"github"_s);
        test.save("test", u"github"_s);
        test.save("other account", u"figma"_s);
        QCOMPARE(release.load(u"github"_s), QByteArray("release"));
        QCOMPARE(test.load(u"github"_s), QByteArray("test"));
        // Only the pair of service and account may select the item.
        test.remove(u"github"_s);
        QCOMPARE(release.load(u"github"_s), QByteArray("release"));
        QCOMPARE(test.load(u"figma"_s), QByteArray("other account"));
    }
};

TAVORN_TEST_MAIN(KeychainKeyringTest)
#include "tst_keychain_keyring.moc"
