/*
 * Forwards saving, loading and removing of secrets to one process-wide keychain. The first call to
 * system() builds it with the name from service(), which is itself settled once from
 * TestBuild::isActive(), so a later change of that answer has no effect.
 */
#include "backend/KeychainStore.h"

#include "backend/TestBuild.h"
#include "platform/SecretServiceKeychain.h"

using namespace Qt::StringLiterals;

namespace tavorn::KeychainStore {

QString serviceName(bool testBuild)
{
    return testBuild ? bundleIdentifier + u".pruebas"_s : bundleIdentifier;
}

const QString &service()
{
    static const QString name = serviceName(TestBuild::isActive());
    return name;
}

Keychain &system()
{
    static SecretServiceKeychain keychain(service());
    return keychain;
}

void save(const QByteArray &data, const QString &account)
{
    system().save(data, account);
}

std::optional<QByteArray> load(const QString &account)
{
    return system().load(account);
}

void remove(const QString &account)
{
    system().remove(account);
}

} // namespace tavorn::KeychainStore
