/*
 * Builds the shared HTTP client and the request addresses for the release and hosting clients, so
 * transport limits and URL encoding are set in one place.
 */
#include "services/clients/ServiceHttp.h"

#include "backend/QueryString.h"

#include <algorithm>

namespace tavorn::ServiceHttp {

namespace {

// 32 MiB, or 33,554,432 bytes, given to the client as its maxBytes rule.
constexpr qint64 maxAnswerBytes = 32LL * 1024 * 1024;

} // namespace

std::shared_ptr<HttpClient> make(bool allowLoopbackHttp, std::chrono::milliseconds timeLimit)
{
    HttpRules rules{.allowLoopbackHttp = allowLoopbackHttp,
                    .redirects = HttpRules::Redirects::sameOrigin,
                    .idleTimeout = timeLimit,
                    .maxBytes = maxAnswerBytes};
    // Deleted later: the last copy may go while its reply's signal runs.
    return std::shared_ptr<HttpClient>(new HttpClient(rules), [](HttpClient *http) { http->deleteLater(); });
}

QUrl address(const QUrl &base, const QStringList &segments, const Query &query)
{
    return QueryString::withQuery(QueryString::appendingPath(base, segments), query);
}

Query sorted(Query query)
{
    // Stable, so items with the same name keep the order in which the caller listed them.
    std::stable_sort(query.begin(), query.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return query;
}

} // namespace tavorn::ServiceHttp
