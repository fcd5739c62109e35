/*
 * Asks Expo's GraphQL endpoint for the user's apps or for one app's state and decodes the answers.
 * Both reads hand a fixed document to query(), which posts it and passes status and body to
 * dataOf(); that returns the data object or throws an ExpoError. GraphQL can report errors in a
 * successful response, so the errors list is checked as well as the status. Data of the wrong
 * shape fails later, in the caller, which uses the status kept beside it.
 */
#include "services/clients/ExpoClient.h"

#include "platform/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

struct Problem
{
    QString message;
    QString code;
};

// The first GraphQL error and the data of a decodable answer; nothing when
// the body is no answer (an error without "message" included).
struct Answer
{
    std::optional<Problem> first;
    std::optional<QJsonObject> data;
};

std::optional<Answer> decodeAnswer(const QByteArray &body)
{
    try {
        const QJsonObject object = Json::parseObject(body);
        Answer answer;
        answer.data = Json::optional<QJsonObject>(object, u"data"_s);
        const QList<QJsonObject> errors = Json::valueOr<QList<QJsonObject>>(object, u"errors"_s, {});
        // The loop runs on past the first error because a later one without a message also makes
        // the body undecodable.
        for (const QJsonObject &error : errors) {
            Problem problem{Json::required<QString>(error, u"message"_s), {}};
            if (const auto extensions = Json::optional<QJsonObject>(error, u"extensions"_s))
                problem.code = Json::valueOr<QString>(*extensions, u"errorCode"_s, {});
            if (!answer.first)
                answer.first = problem;
        }
        return answer;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

QJsonObject appVariables(const QString &appID)
{
    return {{u"id"_s, appID}};
}

// T needs a static fromJson(). One item that does not decode throws and fails the whole list.
template <typename T> QList<T> listOf(const QJsonObject &object, const QString &key)
{
    QList<T> items;
    for (const QJsonObject &item : Json::required<QList<QJsonObject>>(object, key))
        items.append(T::fromJson(item));
    return items;
}

} // namespace

// At most 50 apps are read per account; no further page is requested.
const QString ExpoClient::viewerDocument
    = u"{ viewer { username accounts { name appsPaginated(first: 50) { edges { node { id fullName name } } } } } }"_s;

// The fields must cover what the records' fromJson() methods require. Dropping createdAt, for
// example, would make a non-empty list fail to decode.
const QString ExpoClient::stateDocument
    = u"query($id: String!) { app { byId(appId: $id) { fullName\n"
      u"  builds(offset: 0, limit: 15) { id platform status appVersion appBuildVersion buildProfile distribution "
      u"createdAt completedAt gitCommitMessage }\n"
      u"  submissions(offset: 0, limit: 10, filter: {}) { id platform status createdAt completedAt submittedBuild { "
      u"appVersion appBuildVersion } }\n"
      u"  updates(offset: 0, limit: 8) { id message createdAt platform group branch { name } runtime { version } }\n"
      u"} } }"_s;

ExpoError ExpoError::unauthorized()
{
    return ExpoError(u"Expo ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s, true);
}

ExpoClient::ExpoClient(QString token, QUrl api, bool allowLoopbackHttp, ServiceHttp::Limits limits)
    : m_token(std::move(token)),
      m_api(std::move(api)),
      m_http(ServiceHttp::make(allowLoopbackHttp, limits.timeLimit)),
      m_stop(limits.stop)
{ }

QJsonObject ExpoClient::dataOf(int status, const QByteArray &body)
{
    // These statuses settle the matter before the body is read, so no GraphQL message can replace
    // the request to connect again.
    if (status == 401 || status == 403)
        throw ExpoError::unauthorized();
    const std::optional<Answer> answer = decodeAnswer(body);
    // An error outranks data: a 200 answer with both still throws, so partial data is not
    // returned.
    if (answer && answer->first) {
        const Problem &problem = *answer->first;
        // Substring matches, so a longer code that contains one of these words counts too.
        if (problem.code.contains(u"UNAUTHORIZED"_s) || problem.code.contains(u"UNAUTHENTICATED"_s))
            throw ExpoError::unauthorized();
        // An id that is not a UUID is recognised by the message text and reported like an app that
        // does not exist.
        if (problem.code.contains(u"NOT_FOUND"_s) || problem.message.contains(u"Invalid UUID"_s))
            throw ExpoError(u"Expo no encuentra esa app o tu cuenta no tiene acceso."_s);
        throw ExpoError(u"Expo ha respondido: "_s + problem.message);
    }
    if (status >= 200 && status <= 299 && answer && answer->data)
        return *answer->data;
    // Also reached when a successful status comes with an unreadable body or no data, so the
    // number shown can be 200.
    throw ExpoError(u"Expo ha respondido con un error (%1)."_s.arg(status));
}

ExpoError ExpoClient::Data::undecodable() const
{
    // dataOf() has already accepted the status by now, so the number shown lies between 200 and
    // 299.
    return ExpoError(u"Expo ha respondido con un error (%1)."_s.arg(status));
}

QCoro::Task<ExpoClient::Data> ExpoClient::query(QString document, QJsonObject variables) const
{
    // Local copies keep the transport and the stop token alive while the coroutine is suspended;
    // nothing after the co_await reads a member.
    const std::shared_ptr<HttpClient> http = m_http;
    const CancellationToken stop = m_stop;
    QNetworkRequest request(m_api);
    request.setTransferTimeout(60'000);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", "Tavorn");
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    QJsonObject body;
    body.insert(u"query"_s, document);
    body.insert(u"variables"_s, variables);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpAnswer answer = co_await http->send(std::move(request), "POST", json, stop);
    co_return Data{answer.status, dataOf(answer.status, answer.body)};
}

QCoro::Task<ExpoClient::Viewer> ExpoClient::viewer() const
{
    const Data answer = co_await query(viewerDocument, QJsonObject());
    try {
        const std::optional<QJsonObject> viewer = Json::optional<QJsonObject>(answer.data, u"viewer"_s);
        // An answer without a viewer is treated like a refused token, so the user is told to
        // connect again.
        if (!viewer)
            throw ExpoError::unauthorized();
        Viewer result{Json::required<QString>(*viewer, u"username"_s), {}};
        // The account name is not kept, yet an account without one makes the answer undecodable.
        // The apps of the accounts go into one flat list in answer order.
        for (const QJsonObject &account : Json::required<QList<QJsonObject>>(*viewer, u"accounts"_s)) {
            (void)Json::required<QString>(account, u"name"_s);
            const QJsonObject page = Json::required<QJsonObject>(account, u"appsPaginated"_s);
            for (const QJsonObject &edge : Json::required<QList<QJsonObject>>(page, u"edges"_s))
                result.apps.append(ExpoApp::fromJson(Json::required<QJsonObject>(edge, u"node"_s)));
        }
        co_return result;
    } catch (const Json::DecodeError &) {
        throw answer.undecodable();
    }
}

QCoro::Task<ExpoState> ExpoClient::state(QString appID) const
{
    const Data answer = co_await query(stateDocument, appVariables(appID));
    try {
        const QJsonObject app
            = Json::required<QJsonObject>(Json::required<QJsonObject>(answer.data, u"app"_s), u"byId"_s);
        co_return ExpoState{Json::required<QString>(app, u"fullName"_s), listOf<ExpoBuild>(app, u"builds"_s),
                            listOf<ExpoSubmission>(app, u"submissions"_s), listOf<ExpoUpdate>(app, u"updates"_s)};
    } catch (const Json::DecodeError &) {
        throw answer.undecodable();
    }
}

} // namespace tavorn
