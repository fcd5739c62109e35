#include "RequestLog.h"

namespace tavorn::devbackend {

qsizetype RequestLog::append(LoggedRequest entry)
{
    m_entries.append(std::move(entry));
    return m_entries.size() - 1;
}

void RequestLog::setAnswer(qsizetype index, int status, const QString &outcome)
{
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
