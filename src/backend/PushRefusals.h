#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <chrono>
#include <exception>

namespace tavorn {

// The page uploads the backend refused in a way that sending the very same
// request again does not mend: the request itself was refused, or its answer
// could not be read. Such a request waits before it goes out again, a minute
// after its first refusal and twice as long after each further one, up to an
// hour; a page that changes meanwhile makes a new request, sent at once.
// Kept in memory only: the next start tries every page again.
class PushRefusals
{
public:
    static constexpr std::chrono::minutes firstWait{1};
    static constexpr std::chrono::minutes longestWait{60};

    // The earlier refusal of this request while its wait runs, else null.
    std::exception_ptr waiting(const QUuid &page, const QJsonObject &request, const QDateTime &now) const;
    void refused(const QUuid &page, const QJsonObject &request, std::exception_ptr refusal, const QDateTime &now);
    void accepted(const QUuid &page) { m_refusals.remove(page); }

private:
    struct Refusal
    {
        QJsonObject request;
        std::exception_ptr refusal;
        std::chrono::minutes wait{};
        QDateTime retryAt;
    };
    QHash<QUuid, Refusal> m_refusals;
};

} // namespace tavorn
