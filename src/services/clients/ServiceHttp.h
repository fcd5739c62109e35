#pragma once

#include "platform/Error.h"
#include "platform/HttpClient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <utility>

namespace tavorn {

// What the release and hosting clients share: one HttpClient each call may
// keep alive (credentials go with every request, so redirects stay on the
// service's origin; 60 s without progress ends a request; answers are
// small), and addresses made of encoded path segments and query items.
namespace ServiceHttp {

using Query = QList<std::pair<QString, QString>>;

std::shared_ptr<HttpClient> make(bool allowLoopbackHttp);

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
