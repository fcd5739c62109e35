#pragma once

#include "services/clients/AppStoreKey.h"
#include "services/clients/AppStoreRecords.h"
#include "services/clients/ServiceHttp.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace tavorn {

class Clock;

class AppStoreError : public ServiceClientError
{
public:
    explicit AppStoreError(QString text) : ServiceClientError(std::move(text), false) { }
    static AppStoreError unauthorized();

private:
    using ServiceClientError::ServiceClientError;
};

// The reader of the App Store Connect API with one API key: the apps the key
// sees and one app's recent versions and builds. Every request carries a
// fresh ES256 token signed with the key; nothing is cached.
class AppStoreConnectClient
{
public:
    AppStoreConnectClient(AppStoreKey key, QUrl api, const Clock &clock, bool allowLoopbackHttp = false,
                          ServiceHttp::Limits limits = {});

    QCoro::Task<QList<AppStoreApp>> apps() const;
    // Both reads side by side; the versions read's failure wins.
    QCoro::Task<AppStoreState> state(QString appID, QString name) const;

    // The signed token of `key` at `now`: iat now (whole seconds), exp 900 s
    // later, aud "appstoreconnect-v1". Throws the .p8 sentence for a key
    // that is no P-256 private key.
    static QByteArray token(const AppStoreKey &key, const QDateTime &now);
    // Throws the AppStoreError of a status outside 200 to 299; `body` gives
    // the detail of an unexpected one.
    static void checkStatus(int status, const QByteArray &body);
    // Whether an app id stored in a product's link may go into a request.
    static bool isValidAppID(const QString &id);

private:
    QCoro::Task<QJsonObject> get(QStringList path, ServiceHttp::Query query) const;

    AppStoreKey m_key;
    QUrl m_api;
    const Clock *m_clock;
    std::shared_ptr<HttpClient> m_http;
    CancellationToken m_stop;
};

} // namespace tavorn
