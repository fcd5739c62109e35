#pragma once

#include "StubService.h"

#include <QJsonObject>
#include <QSet>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// Google's OAuth token address (POST /token, the JWT-bearer grant) and the
// Google Play Developer API's edits and tracks, from a fixture a test loads
// (or tavorn-services from <data>/googleplay.json):
//
//   {"clientEmail": "play@x.iam.gserviceaccount.com",
//    "publicKey": "-----BEGIN PUBLIC KEY-----…",   // of the account's key
//    "audience": "http://127.0.0.1:<port>/googleplay/token",
//    "expiresIn": 3599,                            // null: left out
//    "packages": {"com.x": {"tracks": […], "tracksStatus": 401}},
//    "answers": {"/token": {"status": 503}}}
//
// The assertion must be RS256 under the public key, with iss the account,
// the Android Publisher scope, aud the fixture's audience and exp an hour
// after iat, not past; anything else answers 400 invalid_grant, as Google
// does. API calls need a token it gave (401 otherwise); an unknown package
// answers 404, both with Google's {"error": {"code", "message", "status"}}.
class GooglePlayStub final : public StubService
{
public:
    static inline const QString serviceName = u"googleplay"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }
    // Tokens given so far are refused from now on.
    void revokeTokens() { m_tokens.clear(); }
    int tokensGiven() const { return m_given; }

private:
    HttpResponse token(const HttpRequest &request);
    HttpResponse api(const HttpRequest &request);

    QJsonObject m_fixture;
    QSet<QString> m_tokens;
    int m_given = 0;
    int m_edits = 0;
};

} // namespace tavorn::servicestubs
