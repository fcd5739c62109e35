/*
 * Reads an app's tracks from Google Play on behalf of a service account. Each API request goes
 * through send, which gets a token from accessToken, hands it to sendWith and turns a refused
 * status into a sentence for the user. state opens an edit, reads the tracks through it and leaves
 * its deletion to a detached task. Copies of a client share one token cache and one HTTP client.
 * The member coroutines read the client again after waiting, so it must outlive their tasks.
 */
#include "services/clients/GooglePlayClient.h"

#include "platform/Clock.h"
#include "platform/DetachedTask.h"
#include "platform/HttpAddress.h"
#include "platform/Json.h"

#include <QNetworkRequest>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Seconds a new token is taken to last when Google's answer has no "expires_in".
constexpr qint64 defaultTokenLifetime = 3600;
const QString notUnderstood = u"No entiendo la respuesta de Google Play."_s;

// The assertion is appended without percent-encoding: it holds only base64url characters and dots,
// which a form body carries unchanged.
QByteArray tokenForm(const QByteArray &assertion)
{
    return "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=" + assertion;
}

// Paths are made outside the coroutines: g++ 12 cannot keep a braced list
// in a coroutine frame.
QStringList editsPath(const QString &package)
{
    return {package, u"edits"_s};
}

// For package "com.example.app", edit "7" and rest "tracks" the pieces are com.example.app, edits,
// 7, tracks. Without a rest the path names the edit itself, which is what deleteEdit needs.
QStringList editPath(const QString &package, const QString &editID, const QString &rest = {})
{
    QStringList path{package, u"edits"_s, editID};
    if (!rest.isEmpty())
        path.append(rest);
    return path;
}

// Google's {"error": {"message": …}}, when the body is one.
std::optional<QString> serverMessage(const QByteArray &body)
{
    // A body of another shape, such as an HTML page, gives nothing, so the caller can still report
    // the status instead of failing on the decoding.
    try {
        const QJsonObject error = Json::required<QJsonObject>(Json::parseObject(body), u"error"_s);
        return Json::valueOr<QString>(error, u"message"_s, {});
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

// The flag true sets this error apart from those made with the public constructor, which passes
// false. accessToken throws it when the signed assertion is refused.
GooglePlayError GooglePlayError::unauthorized()
{
    return GooglePlayError(u"Google no acepta la cuenta de servicio. Descarga otra clave JSON y vuelve a conectarla."_s,
                           true);
}

// The clock is kept as a pointer, so it must outlive the client and its copies. m_http reads
// m_addresses rather than the moved-from parameter, which works because m_addresses is declared
// before it.
GooglePlayClient::GooglePlayClient(GooglePlayAccount account, Addresses addresses,
                                   std::shared_ptr<GooglePlayTokenCache> cache, const Clock &clock,
                                   ServiceHttp::Limits limits)
    : m_account(std::move(account)),
      m_addresses(std::move(addresses)),
      m_cache(std::move(cache)),
      m_clock(&clock),
      m_http(ServiceHttp::make(m_addresses.allowLoopbackHttp, limits.timeLimit)),
      m_stop(limits.stop)
{ }

// At least two dotted parts, each starting with a letter: "com.example" passes, "com" and
// "com.1app" do not. The anchors cover the whole text, so a slash, a space or a final line break
// is refused too.
bool GooglePlayClient::isValidPackage(const QString &package)
{
    static const QRegularExpression rule(u"\\A[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+\\z"_s);
    return package.size() <= 255 && rule.match(package).hasMatch();
}

bool GooglePlayClient::isTokenAddress(const QUrl &address, bool allowLoopbackHttp)
{
    if (!address.isValid() || !address.userInfo().isEmpty())
        return false;
    // This branch comes before the host list and the port rule, so a local server on a port of its
    // own can be accepted.
    if (allowLoopbackHttp && HttpAddress::isLoopbackHost(address.host()) && HttpAddress::isSecure(address, true))
        return true;
    // The host must match exactly, so a longer name that merely contains one of these is refused.
    // Port -1 means that the address names none; https on 443 is the same thing, while 8443 is
    // refused.
    const QString host = address.host().toLower();
    return address.scheme() == u"https" && (address.port() == -1 || address.port() == 443)
        && (host == u"oauth2.googleapis.com" || host == u"accounts.google.com" || host == u"www.googleapis.com");
}

// `mayReuse` only decides whether the cache is read: a new token is stored in either case and
// replaces the account's entry.
QCoro::Task<GooglePlayClient::AccessToken> GooglePlayClient::accessToken(bool mayReuse) const
{
    const std::shared_ptr<GooglePlayTokenCache> cache = m_cache;
    if (const auto token = mayReuse ? cache->usable(m_account, m_clock->now()) : std::nullopt)
        co_return AccessToken{*token, true};
    const QString audience = m_account.tokenURI.value_or(m_addresses.defaultToken.toString());
    // The key is used first, so a bad key is told before a bad address.
    const QByteArray assertion = GooglePlayToken::assertion(m_account, audience, scope, m_clock->now());
    // The address is parsed from the same text that was signed as the audience, so the two cannot
    // differ. Strict mode refuses a malformed address instead of repairing it.
    const QUrl address(audience, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        throw GooglePlayError(u"El archivo JSON no es de una cuenta de servicio."_s);
    // The assertion is a credential: it goes to Google's token address only.
    if (!isTokenAddress(address, m_addresses.allowLoopbackHttp))
        throw GooglePlayError(u"El archivo JSON pide los permisos a una dirección que no es de Google."_s);

    const std::shared_ptr<HttpClient> http = m_http;
    QNetworkRequest request(address);
    request.setTransferTimeout(60'000);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    // Taken before the request, so time spent waiting makes the entry end early, not late: asked
    // at 12:00:00 with a lifetime of 3600 s, it expires at 13:00:00 even if the answer came at
    // 12:00:05.
    const QDateTime asked = m_clock->now();
    const HttpAnswer answer = co_await http->send(std::move(request), "POST", tokenForm(assertion), m_stop);
    // Only a refusal of the signed assertion speaks against the key.
    if (answer.status >= 400 && answer.status <= 499)
        throw GooglePlayError::unauthorized();
    if (answer.status >= 200 && answer.status <= 299) {
        try {
            const QJsonObject token = Json::parseObject(answer.body);
            const QString accessToken = Json::required<QString>(token, u"access_token"_s);
            const qint64 lifetime = Json::valueOr<qint64>(token, u"expires_in"_s, defaultTokenLifetime);
            cache->store(m_account, {accessToken, asked.addSecs(lifetime)});
            co_return AccessToken{accessToken, false};
        } catch (const Json::DecodeError &) { }
    }
    // Redirects, server errors and a 2xx answer without a readable token all end here; none of
    // them is blamed on the key.
    throw GooglePlayError(u"Google no ha dado permiso (%1)."_s.arg(answer.status));
}

// A usable cached token ends this without a request; otherwise the errors of accessToken reach the
// caller.
QCoro::Task<void> GooglePlayClient::verify() const
{
    co_await accessToken(true);
}

// Gives back the answer whatever its status, because send has to see a 401 to decide on a second
// try. The arguments are values so that the coroutine keeps its own copies while it waits.
QCoro::Task<HttpAnswer> GooglePlayClient::sendWith(QString token, QByteArray method, QStringList path,
                                                   QByteArray body) const
{
    const std::shared_ptr<HttpClient> http = m_http;
    QNetworkRequest request(ServiceHttp::address(m_addresses.api, path));
    request.setTransferTimeout(60'000);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    co_return co_await http->send(std::move(request), method, body, m_stop);
}

QCoro::Task<QByteArray> GooglePlayClient::send(QByteArray method, QStringList path, QByteArray body) const
{
    const std::shared_ptr<GooglePlayTokenCache> cache = m_cache;
    const AccessToken token = co_await accessToken(true);
    HttpAnswer answer = co_await sendWith(token.value, method, path, body);
    // Only a cached token earns a second try. A token fetched for this very call is not replaced,
    // so there are at most two API requests and no loop.
    if (answer.status == 401 && token.cached) {
        // A token Google gave earlier may have been revoked or may have
        // expired early: one new token, one more try.
        cache->forget(m_account);
        const AccessToken fresh = co_await accessToken(false);
        answer = co_await sendWith(fresh.value, method, path, body);
    }
    if (answer.status >= 200 && answer.status <= 299)
        co_return answer.body;
    // From here on `answer` is the last one received, after the second try if there was one.
    if (answer.status == 404)
        throw GooglePlayError(u"Google Play no encuentra ese paquete. Revisa que esté bien escrito y que la app ya "
                              u"exista en Play Console."_s);
    if (answer.status == 403)
        throw GooglePlayError(u"La cuenta de servicio no tiene acceso a esta app. Invítala en Play Console "
                              u"(Usuarios y permisos) y activa la API «Google Play Android Developer» en Google "
                              u"Cloud."_s);
    if (answer.status == 401) {
        // Google accepted the key a moment ago: the refusal is of the access
        // it gave, not of the key.
        cache->forget(m_account);
        throw GooglePlayError(u"Google Play no ha aceptado el acceso que Google acaba de dar a la cuenta de "
                              u"servicio (401). Vuelve a intentarlo dentro de un rato."_s);
    }
    const std::optional<QString> message = serverMessage(answer.body);
    // The server's message is inserted last, so a "%1" inside it is not taken for a placeholder.
    // Without a message the sentence just ends: "(500).".
    throw GooglePlayError(u"Google Play ha respondido con un error (%1)%2"_s.arg(answer.status)
                              .arg(message ? u": "_s + *message : u"."_s));
}

// Static, with the client passed by value: the task may run on after the client that started it is
// gone, so it owns everything it uses.
QCoro::Task<void> GooglePlayClient::deleteEdit(GooglePlayClient client, QString package, QString editID)
{
    // A stopped read still tidies up after itself.
    client.m_stop = CancellationToken();
    co_await client.send("DELETE", editPath(package, editID));
}

QCoro::Task<GooglePlayState> GooglePlayClient::state(QString package) const
{
    // The package becomes part of the request path, so it is checked before anything is sent.
    if (!isValidPackage(package))
        throw GooglePlayError(u"Paquete no válido."_s);
    // If this fails there is no edit to delete, which is why the cleanup is set up only once the
    // id is known.
    const QByteArray created = co_await send("POST", editsPath(package), "{}");
    QString editID;
    try {
        editID = Json::required<QString>(Json::parseObject(created), u"id"_s);
    } catch (const Json::DecodeError &) {
        throw GooglePlayError(notUnderstood);
    }
    // The edit only serves this read: it is deleted whatever happens next,
    // by a task of its own that nobody waits for.
    struct Cleanup
    {
        // Copies, because the deletion may outlast both this coroutine and the client.
        GooglePlayClient client;
        QString package;
        QString editID;
        // Runs on a normal return and on a throw alike. The empty handler drops a failed deletion,
        // so it can neither hide the result of the read nor replace its error.
        ~Cleanup()
        {
            startDetached(nullptr, deleteEdit(client, package, editID), [](const std::exception &) {});
        }
    } cleanup{*this, package, editID};

    const QByteArray body = co_await send("GET", editPath(package, editID, u"tracks"_s));
    try {
        // A track without "releases" is kept with an empty list, which ordered() later leaves out.
        // A track without its name or a release without its status fails the whole read, so no
        // partial state is returned.
        GooglePlayState state{package, {}};
        const QJsonObject list = Json::parseObject(body);
        for (const QJsonObject &track : Json::valueOr<QList<QJsonObject>>(list, u"tracks"_s, {})) {
            GooglePlayTrack read{Json::required<QString>(track, u"track"_s), {}};
            for (const QJsonObject &release : Json::valueOr<QList<QJsonObject>>(track, u"releases"_s, {}))
                read.releases.append(GooglePlayRelease::fromJson(release));
            state.tracks.append(read);
        }
        co_return state;
    } catch (const Json::DecodeError &) {
        throw GooglePlayError(notUnderstood);
    }
}

} // namespace tavorn
