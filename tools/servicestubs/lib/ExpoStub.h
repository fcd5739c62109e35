#pragma once

#include "StubService.h"

#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// Expo's GraphQL API (POST /graphql) for the two documents Tavorn sends,
// accepted only byte for byte as Expo's schema would take them, from a
// fixture a test loads (or tavorn-services from <data>/expo.json):
//
//   {"token": "expo_…", "username": "ana",
//    "accounts": [{"name": "ana", "apps": [{"id": …, "fullName": …, "name": …}]}],
//    "apps": {"<id>": {"fullName": "@ana/app", "builds": […],
//                      "submissions": […], "updates": […]}},
//    "answers": {"/graphql": {"status": 500, "body": …}}}
//
// A missing or other token gives a GraphQL error coded UNAUTHORIZED_ERROR,
// an unknown app EXPERIENCE_NOT_FOUND, another document
// GRAPHQL_VALIDATION_FAILED (status 400).
class ExpoStub final : public StubService
{
public:
    static inline const QString serviceName = u"expo"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture) { m_fixture = std::move(fixture); }

private:
    QJsonObject viewer() const;

    QJsonObject m_fixture;
};

} // namespace tavorn::servicestubs
