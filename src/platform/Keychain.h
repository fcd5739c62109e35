#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn {

// Secrets by account name under one service. The operations never fail
// towards the caller: a refused save stores nothing, a refused load gives
// nothing, a refused delete leaves the item. Callers read "nothing" as not
// connected or signed out.
class Keychain
{
public:
    virtual ~Keychain() = default;

    // Replaces whatever the account held.
    virtual void save(const QByteArray &data, const QString &account) = 0;
    virtual std::optional<QByteArray> load(const QString &account) = 0;
    // Removing a missing item is no error.
    virtual void remove(const QString &account) = 0;
};

} // namespace tavorn
