#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavorn {

// Secrets by account name under one service. The operations never throw:
// a refused save stores nothing (and says so), a refused load gives
// nothing, a refused delete leaves the item. Callers read "nothing" as not
// connected or signed out.
class Keychain
{
public:
    virtual ~Keychain() = default;

    // Replaces whatever the account held; false when nothing could be
    // stored (no secret service on this desktop), which most callers may
    // ignore: the secret then lasts only as long as they keep it.
    virtual bool save(const QByteArray &data, const QString &account) = 0;
    virtual std::optional<QByteArray> load(const QString &account) = 0;
    // Removing a missing item is no error.
    virtual void remove(const QString &account) = 0;
};

} // namespace tavorn
