#pragma once

#include "platform/Keychain.h"

namespace tavorn {

// The desktop's Secret Service (gnome-keyring, KWallet) through libsecret's
// synchronous calls: one item per (service, account) in the default
// collection. Without a session bus or a secret service every call fails at
// once and quietly; nothing ever falls back to a plain file.
class SecretServiceKeychain final : public Keychain
{
public:
    explicit SecretServiceKeychain(QString service);

    const QString &service() const { return m_service; }

    bool save(const QByteArray &data, const QString &account) override;
    std::optional<QByteArray> load(const QString &account) override;
    void remove(const QString &account) override;

private:
    QString m_service;
};

} // namespace tavorn
