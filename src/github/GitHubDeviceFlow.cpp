// The device-flow sign-in of GitHubClient.
#include "github/GitHubClient.h"

#include "backend/QueryString.h"
#include "github/GitHubError.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"

#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using Form = QList<std::pair<QString, QString>>;

// Forms are made outside the coroutines: g++ 12 cannot keep a braced list in
// a coroutine frame.
Form deviceCodeForm(const QString &clientID)
{
    // The "repo" scope covers private repositories; "read:user" covers the profile that user()
    // reads.
    return {{u"client_id"_s, clientID}, {u"scope"_s, u"repo read:user"_s}};
}

Form tokenForm(const QString &clientID, const QString &deviceCode)
{
    // The device-flow standard fixes this grant type, so the string must stay exactly as it is.
    return {{u"client_id"_s, clientID},
            {u"device_code"_s, deviceCode},
            {u"grant_type"_s, u"urn:ietf:params:oauth:grant-type:device_code"_s}};
}

} // namespace

// Defined in this source file, so only code here can instantiate it. A temporary client without a
// token lends its HTTP client, which the shared pointer keeps alive through the request. The
// status is never checked: callers learn of a refusal from the decoded answer.
template <typename Answer>
QCoro::Task<Answer> GitHubClient::postForm(GitHubEndpoints endpoints, QString path,
                                           QList<std::pair<QString, QString>> form)
{
    // The answer is read whatever its status: GitHub sends its error words
    // as JSON with error statuses too.
    const std::shared_ptr<HttpClient> http = GitHubClient(std::nullopt, endpoints).m_http;
    QNetworkRequest request(QueryString::appendingPath(endpoints.web, path.split(u'/', Qt::SkipEmptyParts)));
    request.setTransferTimeout(60'000);
    // Without this header GitHub answers these addresses with form-encoded text, which the JSON
    // parser would refuse.
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const HttpAnswer answer = co_await http->send(std::move(request), "POST", QueryString::encode(form));
    co_return Answer::fromJson(Json::parseObject(answer.body));
}

QCoro::Task<GitHubDeviceCode> GitHubClient::startDeviceFlow(GitHubEndpoints endpoints, QString clientID)
{
    co_return co_await postForm<GitHubDeviceCode>(std::move(endpoints), u"login/device/code"_s,
                                                  deviceCodeForm(clientID));
}

// Sleeps, asks, and reads GitHub's error word to decide whether to go round again. With an
// interval of 5, two "slow_down" answers make the pauses 5, 10 and 15 seconds; the longer pause
// stays for the rest of the wait. The clock is held by reference and must outlive the task.
QCoro::Task<QString> GitHubClient::waitForToken(GitHubEndpoints endpoints, QString clientID, GitHubDeviceCode code,
                                                Clock &clock, CancellationToken stop)
{
    // The code's lifetime is counted from this call, on the same clock that does the sleeping.
    const QDateTime deadline = clock.now().addSecs(code.expiresIn);
    qint64 pause = firstPause(code.interval);
    while (!stop.isCancelled()) {
        if (clock.now() >= deadline)
            throw GitHubError(u"El código ha caducado. Vuelve a intentarlo."_s);
        co_await clock.sleep(std::chrono::seconds(pause));
        if (stop.isCancelled())
            co_return QString();
        const GitHubTokenAnswer answer = co_await postForm<GitHubTokenAnswer>(endpoints, u"login/oauth/access_token"_s,
                                                                              tokenForm(clientID, code.deviceCode));
        // Cancelling during the request wins over its answer: a token that arrives then is
        // dropped, and the result is empty.
        if (stop.isCancelled())
            break;
        if (answer.accessToken)
            co_return *answer.accessToken;
        if (!answer.error)
            throw GitHubError(u"GitHub no ha dado permiso (sin respuesta)."_s);
        if (*answer.error == u"authorization_pending"_s)
            continue;
        if (*answer.error == u"slow_down"_s) {
            pause += 5;
            continue;
        }
        if (*answer.error == u"access_denied"_s)
            throw GitHubError(u"Has cancelado el permiso en GitHub."_s);
        throw GitHubError(u"GitHub no ha dado permiso (%1)."_s.arg(*answer.error));
    }
    co_return QString();
}

// User info is refused because text before an "@" can pass for the host when read. The last
// comparison includes the port, so a configured web address on port 8080 does not admit the same
// host on 9090.
bool GitHubClient::isVerificationAddress(const QString &address, const GitHubEndpoints &endpoints)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https"_s && url.host().compare(u"github.com"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QUrl &web = endpoints.web;
    return url.scheme() == web.scheme() && url.host() == web.host() && url.port() == web.port();
}

} // namespace tavorn
