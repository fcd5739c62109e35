#pragma once

#include "services/clients/ServiceHttp.h"
#include "services/clients/VercelRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tavorn {

class VercelError : public ServiceClientError
{
public:
    explicit VercelError(QString text) : ServiceClientError(std::move(text), false) { }
    static VercelError unauthorized();

private:
    using ServiceClientError::ServiceClientError;
};

// The reader of Vercel's REST API with the user's access token: whose token
// it is, the projects it reaches (its own and its teams') and a project's
// latest production deployments. One GET per list, sorted queries, no
// retry; statuses become VercelError sentences.
class VercelClient
{
public:
    VercelClient(QString token, QUrl api, bool allowLoopbackHttp = false, ServiceHttp::Limits limits = {});

    QCoro::Task<QString> user() const;
    // Personal projects, then each team's, without repeats; only the
    // personal list can fail the call.
    QCoro::Task<QList<VercelProject>> projects() const;
    // At most 10, newest first.
    QCoro::Task<QList<VercelDeployment>> deployments(QString projectID, std::optional<QString> teamID) const;

    // Throws the VercelError of a status outside 200 to 299.
    static void checkStatus(int status);
    // Whether an id stored in a product's link may go into a query.
    static bool isValidID(const QString &id);

private:
    // `path` below the base address: "v9/projects".
    QCoro::Task<QByteArray> get(QString path, ServiceHttp::Query query = {}) const;
    QCoro::Task<std::optional<QList<VercelProject>>> teamProjects(QString teamID, QString teamName) const;

    QString m_token;
    QUrl m_api;
    std::shared_ptr<HttpClient> m_http;
    CancellationToken m_stop;
};

} // namespace tavorn
