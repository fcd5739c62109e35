#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// The App Store Connect API (version 1) as Tavorn reads it: apps, an app's
// App Store versions and builds. Every request needs a bearer token that
// App Store Connect would take: ES256 signed by the key whose public half
// the fixture holds, header kid the Key ID and typ JWT, claims iss the
// Issuer ID, aud "appstoreconnect-v1", exp exactly 900 s after iat and not
// past. From a fixture a test loads (or tavorn-services from
// <data>/appstore.json):
//
//   {"issuerID": …, "keyID": …, "publicKey": "-----BEGIN PUBLIC KEY-----…",
//    "apps": [{"id": "1", "name": "App", "bundleId": "com.x"}],
//    "versions": {"<app id>": [<resource>…]},
//    "builds": {"<app id>": {"data": […], "included": […]}},
//    "answers": {"/v1/apps": {"status": 500, "body": {"errors": […]}}}}
//
// A refused token answers 401, an unknown app 404, both with the API's
// {"errors": [{"status", "code", "title", "detail"}]} body.
class AppStoreStub final : public StubService
{
public:
    static inline const QString serviceName = u"appstore"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }
    // Why the last refused token was refused ("aud", "exp"…).
    const QString &lastRefusal() const { return m_lastRefusal; }

private:
    bool accepts(const HttpRequest &request);

    QJsonObject m_fixture;
    QString m_lastRefusal;
};

} // namespace tavorn::servicestubs
