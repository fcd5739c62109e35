#pragma once

#include "StubService.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tavorn::servicestubs {

using namespace Qt::StringLiterals;

// GitHub's REST API and its OAuth device flow, answered from a fixture that a
// test loads for itself (or tavorn-services from <data>/github.json):
//
//   {"token": "gho_…", "login": "octo",           // the one token accepted
//    "repos": [{"id": 1, "full_name": "octo/app", "private": false,
//               "description": …, "html_url": …,   // the details answer
//               "releases": […], "pulls": [… "state": "open"|"closed" …],
//               "commits": […], "languages": {…}, "readme": "text",
//               "compare": {"v1...v2": ["message", …]},
//               "checks": {"<sha>": […]},
//               "tarball": "/path/to/archive.tar.gz"}],  // served at /_codeload/<repo>
//    "device": {"device_code": …, "interval": 5, …},
//    "tokenAnswers": [{"status": 200, "body": {"error": "slow_down"}}, …],
//    "answers": {"/user": {"status": 403, "headers": {"x-ratelimit-remaining": "0"}}}}
//
// Without "token" any bearer token is accepted. A request with another token
// answers 401; a private repository without the token answers 404, like
// GitHub. Every answer carries x-ratelimit-remaining ("rateLimitRemaining",
// 5000 by default). "answers" replaces the answer of one path.
// "repos/<repo>/tarball" redirects to "/_codeload/<repo>", as GitHub sends
// its archives from another host that takes no token.
class GitHubStub final : public StubService
{
public:
    static inline const QString serviceName = u"github"_s;

    QString name() const override { return serviceName; }
    HttpResponse handle(const HttpRequest &request) override;
    // Reads <dataDir>/github.json when it exists.
    void loadFrom(const QString &dataDir) override;

    void setFixture(QJsonObject fixture);
    const QJsonObject &fixture() const { return m_fixture; }
    // Token answers not handed out yet.
    int tokenAnswersLeft() const { return int(m_tokenAnswers.size()); }

private:
    HttpResponse api(const HttpRequest &request, bool withToken) const;
    HttpResponse repoRoute(const QJsonObject &repo, const QStringList &rest, const HttpRequest &request) const;
    HttpResponse tokenAnswer();
    HttpResponse archive(const QString &fullName) const;
    QJsonObject findRepo(const QString &fullName) const;

    QJsonObject m_fixture;
    QJsonArray m_tokenAnswers;
};

} // namespace tavorn::servicestubs
