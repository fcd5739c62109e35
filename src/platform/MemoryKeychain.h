#pragma once

#include "platform/Keychain.h"

#include <QHash>

namespace tavorn {

// The keychain of unit tests: items live in this object only. A refusing
// one plays a desktop without a secret service.
class MemoryKeychain final : public Keychain
{
public:
    bool save(const QByteArray &data, const QString &account) override
    {
        if (m_refusing)
            return false;
        m_items.insert(account, data);
        return true;
    }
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
    void setRefusing(bool refusing) { m_refusing = refusing; }

private:
    QHash<QString, QByteArray> m_items;
    bool m_refusing = false;
};

} // namespace tavorn
