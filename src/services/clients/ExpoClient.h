#pragma once

#include "services/clients/ExpoRecords.h"
#include "services/clients/ServiceHttp.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace tavorn {

class ExpoError : public ServiceClientError
{
public:
    explicit ExpoError(QString text) : ServiceClientError(std::move(text), false) { }
    static ExpoError unauthorized();

private:
    using ServiceClientError::ServiceClientError;
};

// The reader of Expo's GraphQL API with the user's access token: the user
// and the apps of every account, and one app's builds, submissions and
// updates. Each call is one POST of a fixed document; the first GraphQL
// error decides a failure.
class ExpoClient
{
public:
    struct Viewer
    {
        QString username;
        QList<ExpoApp> apps;
    };

    ExpoClient(QString token, QUrl api, bool allowLoopbackHttp = false, ServiceHttp::Limits limits = {});

    QCoro::Task<Viewer> viewer() const;
    QCoro::Task<ExpoState> state(QString appID) const;

    // The documents as they go on the wire.
    static const QString viewerDocument;
    static const QString stateDocument;

    // The data of an answer, or the ExpoError it means.
    static QJsonObject dataOf(int status, const QByteArray &body);

private:
    struct Data
    {
        int status = 0;
        QJsonObject data;
        // The error of data that does not decode as the document's answer.
        ExpoError undecodable() const;
    };
    QCoro::Task<Data> query(QString document, QJsonObject variables) const;

    QString m_token;
    QUrl m_api;
    std::shared_ptr<HttpClient> m_http;
    CancellationToken m_stop;
};

} // namespace tavorn
