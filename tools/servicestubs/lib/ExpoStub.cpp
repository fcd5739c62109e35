/*
 * Answers the two GraphQL documents from a JSON fixture held in memory. A request goes through
 * gates in a fixed order: a forced answer, method and path, bearer token, then the document text
 * with its variables. The viewer answer is assembled by viewer() from "accounts", while the state
 * answer hands out an entry of "apps" unchanged, so the two lists in a fixture have to be kept in
 * step by whoever writes it.
 */
#include "ExpoStub.h"

#include "StubFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

// Compared as whole text in handle(), so one changed space here or in the client turns the request
// into a 400.
const QString viewerDocument
    = u"{ viewer { username accounts { name appsPaginated(first: 50) { edges { node { id fullName name } } } } } }"_s;

// The line breaks and indents belong to the compared text. The limits are just text to match: the
// fixture's lists go out uncut, even with more than 15 builds.
const QString stateDocument
    = u"query($id: String!) { app { byId(appId: $id) { fullName\n"
      u"  builds(offset: 0, limit: 15) { id platform status appVersion appBuildVersion buildProfile distribution "
      u"createdAt completedAt gitCommitMessage }\n"
      u"  submissions(offset: 0, limit: 10, filter: {}) { id platform status createdAt completedAt submittedBuild { "
      u"appVersion appBuildVersion } }\n"
      u"  updates(offset: 0, limit: 8) { id message createdAt platform group branch { name } runtime { version } }\n"
      u"} } }"_s;

// The HTTP status is separate from the GraphQL code because a failure may travel with status 200,
// as a refused token and an unknown app do below.
HttpResponse graphQLError(int status, const QString &message, const QString &code)
{
    const QJsonObject error{{u"message"_s, message}, {u"extensions"_s, QJsonObject{{u"errorCode"_s, code}}}};
    return HttpResponse::json(status, QJsonObject{{u"data"_s, QJsonValue::Null}, {u"errors"_s, QJsonArray{error}}});
}

} // namespace

void ExpoStub::loadFrom(const QString &dataDir)
{
    // A file that can't be opened leaves the current fixture in place; one that opens but holds no
    // JSON object replaces it with an empty fixture.
    QFile file(QDir(dataDir).filePath(u"expo.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse ExpoStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    if (request.method != u"POST"_s || request.path != u"/graphql"_s)
        return HttpResponse::json(404, QJsonObject{{u"error"_s, u"Not found"_s}});
    const QString token = StubFixture::bearer(request);
    // The empty test matters when the fixture has no "token": that reads as an empty string, which
    // an empty request token would otherwise equal.
    if (token.isEmpty() || token != m_fixture.value(u"token"_s).toString())
        return graphQLError(200, u"Authentication required"_s, u"UNAUTHORIZED_ERROR"_s);

    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString document = body.value(u"query"_s).toString();
    const QJsonObject variables = body.value(u"variables"_s).toObject();
    if (document == viewerDocument && variables.isEmpty())
        return HttpResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"viewer"_s, viewer()}}}});
    // "id" must be the sole variable; an extra one falls through to the 400.
    if (document == stateDocument && variables.keys() == QStringList{u"id"_s}) {
        const QString id = variables.value(u"id"_s).toString();
        const QJsonValue app = m_fixture.value(u"apps"_s).toObject().value(id);
        if (!app.isObject())
            return graphQLError(200, u"Experience with id '%1' does not exist."_s.arg(id), u"EXPERIENCE_NOT_FOUND"_s);
        return HttpResponse::json(200,
                                  QJsonObject{{u"data"_s, QJsonObject{{u"app"_s, QJsonObject{{u"byId"_s, app}}}}}});
    }
    return graphQLError(400, u"GraphQL document not accepted"_s, u"GRAPHQL_VALIDATION_FAILED"_s);
}

QJsonObject ExpoStub::viewer() const
{
    QJsonArray accounts;
    // Wraps each app as {"node": app}, the edge shape the viewer document asks for.
    for (const QJsonValue &account : m_fixture.value(u"accounts"_s).toArray()) {
        QJsonArray edges;
        for (const QJsonValue &app : account[u"apps"_s].toArray())
            edges.append(QJsonObject{{u"node"_s, app}});
        accounts.append(
            QJsonObject{{u"name"_s, account[u"name"_s]}, {u"appsPaginated"_s, QJsonObject{{u"edges"_s, edges}}}});
    }
    return {{u"username"_s, m_fixture.value(u"username"_s)}, {u"accounts"_s, accounts}};
}

} // namespace tavorn::servicestubs
