#pragma once

#include "services/clients/ServiceHttp.h"
#include "services/clients/SupabaseManagementRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tavorn {

class SupabaseProductionError : public ServiceClientError
{
public:
    explicit SupabaseProductionError(QString text) : ServiceClientError(std::move(text), false) { }
    static SupabaseProductionError unauthorized();

private:
    using ServiceClientError::ServiceClientError;
};

// The reader of the Supabase Management API with the user's personal access
// token: the account's projects and one project's state, its four reads
// side by side. Only the project read can fail a state.
class SupabaseManagementClient
{
public:
    SupabaseManagementClient(QString token, QUrl api, bool allowLoopbackHttp = false, ServiceHttp::Limits limits = {});

    QCoro::Task<QList<SupabaseProject>> projects() const;
    QCoro::Task<SupabaseState> state(QString ref) const;

    // Throws the SupabaseProductionError of a status outside 200 to 299.
    static void checkStatus(int status);
    // Whether a project ref stored in a product's link may go into a path.
    static bool isValidRef(const QString &ref);

private:
    QCoro::Task<QByteArray> get(QStringList path, ServiceHttp::Query query = {}) const;
    QCoro::Task<QList<SupabaseServiceHealth>> health(QString ref) const;
    QCoro::Task<QList<SupabaseMigration>> migrations(QString ref) const;
    QCoro::Task<QList<SupabaseLint>> security(QString ref) const;

    QString m_token;
    QUrl m_api;
    std::shared_ptr<HttpClient> m_http;
    CancellationToken m_stop;
};

} // namespace tavorn
