/*
 * Plays two Google endpoints over one fixture: POST /token trades a signed assertion for an access
 * token, and other requests go to the publisher API. The two halves share the set of tokens given
 * out, so a client must get a token before an API call can succeed. Forced answers from the
 * fixture come before both halves. Edits are only numbered, not stored.
 */
#include "GooglePlayStub.h"

#include "SignedToken.h"
#include "StubFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

namespace {

HttpResponse grantError(const QString &description)
{
    return HttpResponse::json(400,
                              QJsonObject{{u"error"_s, u"invalid_grant"_s}, {u"error_description"_s, description}});
}

HttpResponse apiError(int status, const QString &message, const QString &word)
{
    return HttpResponse::json(
        status,
        QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, status}, {u"message"_s, message}, {u"status"_s, word}}}});
}

} // namespace

// A missing file leaves the current fixture as it is, while a file that isn't a JSON object
// replaces it with an empty one.
void GooglePlayStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"googleplay.json"_s));
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

HttpResponse GooglePlayStub::handle(const HttpRequest &request)
{
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    if (request.method == u"POST"_s && request.path == u"/token"_s)
        return token(request);
    return api(request);
}

HttpResponse GooglePlayStub::token(const HttpRequest &request)
{
    QString grant;
    QByteArray assertion;
    // The form is split before percent-decoding, so an encoded '&' or '=' inside a value can't
    // break the pairs. "grant_type=urn%3Aietf" gives the name "grant_type" and the value
    // "urn:ietf".
    for (const QByteArray &pair : request.body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = pair.left(equals);
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
        if (name == "grant_type")
            grant = QString::fromUtf8(value);
        else if (name == "assertion")
            assertion = value;
    }
    if (grant != u"urn:ietf:params:oauth:grant-type:jwt-bearer"_s)
        return HttpResponse::json(400, QJsonObject{{u"error"_s, u"unsupported_grant_type"_s}});
    const auto verified = SignedToken::verify(assertion, m_fixture.value(u"publicKey"_s).toString().toUtf8());
    // SignedToken::verify() also accepts ES256, so the algorithm has to be checked again here.
    if (!verified || verified->header.value(u"alg"_s) != u"RS256"_s)
        return grantError(u"Invalid JWT Signature."_s);
    const QJsonObject &claims = verified->claims;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (claims.value(u"iss"_s) != m_fixture.value(u"clientEmail"_s)
        || claims.value(u"scope"_s) != u"https://www.googleapis.com/auth/androidpublisher"_s
        || claims.value(u"aud"_s) != m_fixture.value(u"audience"_s))
        return grantError(u"Invalid JWT: claims do not match."_s);
    // A missing time reads as 0. With iat 1000 and exp 4600 the difference is 3600 and passes, but
    // the token is refused once the clock reaches 4600.
    if (claims.value(u"exp"_s).toInteger() - claims.value(u"iat"_s).toInteger() != 3600
        || claims.value(u"exp"_s).toInteger() <= now)
        return grantError(u"Invalid JWT: Token must be a short-lived token and in a reasonable timeframe."_s);
    // The counter goes on after revokeTokens(), so a new token never equals a revoked one: after
    // "ya29.stub-1" comes "ya29.stub-2".
    const QString given = u"ya29.stub-%1"_s.arg(++m_given);
    m_tokens.insert(given);
    QJsonObject answer{{u"access_token"_s, given}, {u"token_type"_s, u"Bearer"_s}};
    // Undefined and null differ here: no "expiresIn" gives the default 3599, an explicit null
    // leaves the field out, and another value is passed on unchanged.
    const QJsonValue expiresIn = m_fixture.value(u"expiresIn"_s);
    if (expiresIn.isUndefined())
        answer.insert(u"expires_in"_s, 3599);
    else if (!expiresIn.isNull())
        answer.insert(u"expires_in"_s, expiresIn);
    return HttpResponse::json(200, answer);
}

HttpResponse GooglePlayStub::api(const HttpRequest &request)
{
    if (!m_tokens.contains(StubFixture::bearer(request)))
        return apiError(401, u"Request had invalid authentication credentials."_s, u"UNAUTHENTICATED"_s);
    // /androidpublisher/v3/applications/<package>/edits[/<id>[/tracks]]
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    // The size is tested first because at(3) and at(4) need five parts.
    // "/androidpublisher/v3/applications/com.x/edits" gives exactly five, an edit id makes six and
    // "tracks" seven.
    if (parts.size() < 5 || parts.mid(0, 3) != QStringList{u"androidpublisher"_s, u"v3"_s, u"applications"_s}
        || parts.at(4) != u"edits"_s)
        return apiError(404, u"Not found."_s, u"NOT_FOUND"_s);
    const QString package = parts.at(3);
    const QJsonObject app = m_fixture.value(u"packages"_s).toObject().value(package).toObject();
    // A package listed with an empty object also counts as unknown.
    if (app.isEmpty())
        return apiError(404, u"Package not found: %1."_s.arg(package), u"NOT_FOUND"_s);
    if (parts.size() == 5 && request.method == u"POST"_s)
        return HttpResponse::json(200, QJsonObject{{u"id"_s, u"edit-%1"_s.arg(++m_edits)}});
    // The edit id isn't compared with those given out, here or for the tracks.
    if (parts.size() == 6 && request.method == u"DELETE"_s)
        return HttpResponse::empty(204);
    if (parts.size() == 7 && parts.at(6) == u"tracks"_s && request.method == u"GET"_s) {
        if (const int status = app.value(u"tracksStatus"_s).toInt(200); status != 200)
            return apiError(status, u"The track list cannot be read."_s, u"FAILED"_s);
        QJsonObject list{{u"kind"_s, u"androidpublisher#tracksListResponse"_s}};
        // Without "tracks" in the fixture the key is left out, which differs from sending an empty
        // list.
        if (app.contains(u"tracks"_s))
            list.insert(u"tracks"_s, app.value(u"tracks"_s));
        return HttpResponse::json(200, list);
    }
    return apiError(404, u"Not found."_s, u"NOT_FOUND"_s);
}

} // namespace tavorn::servicestubs
