#pragma once

#include "platform/Keychain.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn {

using namespace Qt::StringLiterals;

// Every secret of the application, one Secret Service item per account
// ("session", "pkce-verifier", "github", "metrics.<service>.<product>"…)
// under the service com.brintoralis.tavorn, or com.brintoralis.tavorn.pruebas
// in a test build so the two never read each other's items. Code that tests
// must drive takes a Keychain & (system() by default) instead of calling
// the static operations.
namespace KeychainStore {

inline const QString bundleIdentifier = u"com.brintoralis.tavorn"_s;

// The service name of this process (fixed on first use).
const QString &service();
QString serviceName(bool testBuild);

// The desktop keychain under service().
Keychain &system();

void save(const QByteArray &data, const QString &account);
std::optional<QByteArray> load(const QString &account);
void remove(const QString &account);

} // namespace KeychainStore

} // namespace tavorn
