#pragma once

#include "services/clients/GooglePlayAccount.h"
#include "services/clients/GooglePlayRecords.h"
#include "services/clients/GooglePlayToken.h"
#include "services/clients/ServiceHttp.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tavorn {

using namespace Qt::StringLiterals;

class Clock;

class GooglePlayError : public ServiceClientError
{
public:
    explicit GooglePlayError(QString text) : ServiceClientError(std::move(text), false) { }
    static GooglePlayError unauthorized();

private:
    using ServiceClientError::ServiceClientError;
};

// The reader of the Google Play Developer API for one service account: the
// account's access token (an RS256 assertion exchanged at Google's token
// address, cached; a cached token refused once is replaced and the request
// tried again), and an app's tracks read through an edit that is
// deleted afterwards whatever happens. Nothing in Play is changed.
class GooglePlayClient
{
public:
    struct Addresses
    {
        QUrl api; // ".../androidpublisher/v3/applications/"
        QUrl defaultToken; // for accounts without "token_uri"
        bool allowLoopbackHttp = false;
    };

    GooglePlayClient(GooglePlayAccount account, Addresses addresses, std::shared_ptr<GooglePlayTokenCache> cache,
                     const Clock &clock, ServiceHttp::Limits limits = {});

    // Gets an access token: the account's key works with Google.
    QCoro::Task<void> verify() const;
    QCoro::Task<GooglePlayState> state(QString package) const;

    static inline const QString scope = u"https://www.googleapis.com/auth/androidpublisher"_s;
    // Whether a package name stored in a product's link may go into a path.
    static bool isValidPackage(const QString &package);
    // Whether the assertion may be sent to `address`: Google's own https
    // token addresses, or this machine when loopback is allowed.
    static bool isTokenAddress(const QUrl &address, bool allowLoopbackHttp);

private:
    struct AccessToken
    {
        QString value;
        bool cached = false;
    };
    // The cached token when `mayReuse` and one is usable, else a new one.
    QCoro::Task<AccessToken> accessToken(bool mayReuse) const;
    QCoro::Task<HttpAnswer> sendWith(QString token, QByteArray method, QStringList path, QByteArray body) const;
    // Sends one request with the token, once more with a new token when
    // Google refused a cached one; gives the body of a 2xx answer.
    QCoro::Task<QByteArray> send(QByteArray method, QStringList path, QByteArray body = {}) const;
    static QCoro::Task<void> deleteEdit(GooglePlayClient client, QString package, QString editID);

    GooglePlayAccount m_account;
    Addresses m_addresses;
    std::shared_ptr<GooglePlayTokenCache> m_cache;
    const Clock *m_clock;
    std::shared_ptr<HttpClient> m_http;
    CancellationToken m_stop;
};

} // namespace tavorn
