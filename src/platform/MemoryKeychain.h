#pragma once

#include "platform/Keychain.h"

#include <QHash>

namespace tavorn {

// The keychain of unit tests: items live in this object only.
class MemoryKeychain final : public Keychain
{
public:
    void save(const QByteArray &data, const QString &account) override { m_items.insert(account, data); }
    std::optional<QByteArray> load(const QString &account) override
    {
        const auto it = m_items.constFind(account);
        if (it == m_items.constEnd())
            return std::nullopt;
        return *it;
    }
    void remove(const QString &account) override { m_items.remove(account); }

    bool contains(const QString &account) const { return m_items.contains(account); }
    qsizetype count() const { return m_items.size(); }

private:
    QHash<QString, QByteArray> m_items;
};

} // namespace tavorn
