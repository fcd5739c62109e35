/*
 * Grants each key to one holder at a time and signals every change.
 */
#include "platform/InFlight.h"

namespace tavorn {

std::optional<InFlight::Hold> InFlight::tryHold(const QString &key)
{
    if (m_held.contains(key))
        return std::nullopt;
    // Inserted before the signal, so its slots already see the key held.
    m_held.insert(key);
    Q_EMIT changed();
    return Hold(this, key);
}

void InFlight::release(const QString &key)
{
    if (m_held.remove(key))
        Q_EMIT changed();
}

} // namespace tavorn
