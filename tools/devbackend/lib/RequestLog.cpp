/*
 * Gives each request a number that stays valid while older entries are removed: an entry's number
 * is m_dropped plus its index, so every removal must raise m_dropped by as much.
 */
#include "RequestLog.h"

namespace tavorn::devbackend {

qsizetype RequestLog::append(LoggedRequest entry)
{
    m_entries.append(std::move(entry));
    if (m_capacity > 0 && m_entries.size() > m_capacity) {
        const qsizetype excess = m_entries.size() - m_capacity;
        m_entries.remove(0, excess);
        m_dropped += excess;
    }
    // With capacity 3, the fourth append drops one entry and returns 1 + 3 - 1 = 3.
    return m_dropped + m_entries.size() - 1;
}

void RequestLog::clear()
{
    // Keeps a late setAnswer() from reaching an entry added after the clear.
    m_dropped += m_entries.size();
    m_entries.clear();
}

void RequestLog::setAnswer(qsizetype number, int status, const QString &outcome)
{
    const qsizetype index = number - m_dropped;
    // The entry was already removed, or the number was never given out.
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index].status = status;
    m_entries[index].outcome = outcome;
}

qsizetype RequestLog::count(const QString &method, const QString &path, const QString &queryPart) const
{
    qsizetype n = 0;
    for (const LoggedRequest &entry : m_entries) {
        if ((method.isEmpty() || entry.method == method) && entry.path == path
            && (queryPart.isEmpty() || entry.query.contains(queryPart)))
            ++n;
    }
    return n;
}

} // namespace tavorn::devbackend
