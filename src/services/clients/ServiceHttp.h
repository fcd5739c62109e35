#pragma once

#include "platform/CancellationToken.h"
#include "platform/Error.h"
#include "platform/HttpClient.h"
#include "services/clients/ServiceEndpoints.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

namespace tavorn {

// What the release and hosting clients share: one HttpClient each call may
// keep alive (credentials go with every request, so redirects stay on the
// service's origin; a time limit without progress ends a request; answers
// are small), and addresses made of encoded path segments and query items.
namespace ServiceHttp {

using Query = QList<std::pair<QString, QString>>;

// How long a client's request may go without an answer, and the stop of the
// refresh its requests serve (a stopped request fails as cancelled).
struct Limits
{
    std::chrono::milliseconds timeLimit = serviceTimeLimit;
    CancellationToken stop;
};

std::shared_ptr<HttpClient> make(bool allowLoopbackHttp, std::chrono::milliseconds timeLimit = serviceTimeLimit);

// `base` with each segment appended percent-encoded (a "/" inside one stays
// inside it) and the items as its query in the given order.
QUrl address(const QUrl &base, const QStringList &segments, const Query &query = {});

// Items sorted by name, for clients whose queries go out in that order.
Query sorted(Query query);

} // namespace ServiceHttp

// The error of a release or hosting client: a Spanish sentence, or the
// service's refusal of the credential (the caller then forgets it).
class ServiceClientError : public Error
{
public:
    bool isUnauthorized() const { return m_unauthorized; }

protected:
    ServiceClientError(QString text, bool unauthorized) : Error(std::move(text)), m_unauthorized(unauthorized) { }

private:
    bool m_unauthorized;
};

} // namespace tavorn
