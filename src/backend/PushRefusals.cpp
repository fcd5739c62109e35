/*
 * Remembers one refusal per page and holds back an identical request until its wait is over; a
 * different request passes at once.
 */
#include "backend/PushRefusals.h"

#include <algorithm>

namespace tavorn {

std::exception_ptr PushRefusals::waiting(const QUuid &page, const QJsonObject &request, const QDateTime &now) const
{
    const auto it = m_refusals.constFind(page);
    if (it == m_refusals.constEnd() || it->request != request || now >= it->retryAt)
        return nullptr;
    return it->refusal;
}

void PushRefusals::refused(const QUuid &page, const QJsonObject &request, std::exception_ptr refusal,
                           const QDateTime &now)
{
    Refusal &entry = m_refusals[page];
    // Repeated refusals wait 1, 2, 4, 8, 16, 32, then 60 minutes. The null check keeps a fresh
    // entry, whose wait is zero, from being doubled.
    entry.wait = entry.request == request && entry.refusal ? std::min(entry.wait * 2, longestWait) : firstWait;
    entry.request = request;
    entry.refusal = std::move(refusal);
    entry.retryAt = now.addSecs(std::chrono::duration_cast<std::chrono::seconds>(entry.wait).count());
}

} // namespace tavorn
