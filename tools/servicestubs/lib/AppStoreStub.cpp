/*
 * App Store Connect answers are read from a JSON fixture. handle() first has accepts() check the
 * signed bearer token against the key and ids in that fixture, then lets the fixture force an
 * answer, and only then routes GET requests for apps, versions and builds. Nothing but
 * m_lastRefusal changes while a request is handled: it tells why the latest token was refused and
 * is empty after an accepted one.
 */
#include "AppStoreStub.h"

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

// The status appears twice, as the HTTP status and as a string inside the error object.
HttpResponse problem(int status, const QString &code, const QString &title, const QString &detail)
{
    const QJsonObject error{
        {u"status"_s, QString::number(status)}, {u"code"_s, code}, {u"title"_s, title}, {u"detail"_s, detail}};
    return HttpResponse::json(status, QJsonObject{{u"errors"_s, QJsonArray{error}}});
}

HttpResponse page(const QJsonArray &data, const QJsonArray &included = {})
{
    QJsonObject body{{u"data"_s, data}};
    if (!included.isEmpty())
        body.insert(u"included"_s, included);
    return HttpResponse::json(200, body);
}

} // namespace

void AppStoreStub::loadFrom(const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(u"appstore.json"_s));
    // Without a readable file the fixture stays as it was; a file that does not hold a JSON object
    // replaces it with an empty one.
    if (file.open(QIODevice::ReadOnly))
        setFixture(QJsonDocument::fromJson(file.readAll()).object());
}

bool AppStoreStub::accepts(const HttpRequest &request)
{
    const QByteArray token = StubFixture::bearer(request).toUtf8();
    const auto signedToken
        = SignedToken::verify(token, m_fixture.value(u"publicKey"_s).toString().toUtf8(), &m_lastRefusal);
    if (!signedToken)
        return false;
    const QJsonObject &header = signedToken->header;
    const QJsonObject &claims = signedToken->claims;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto refuse = [this](const QString &why) {
        m_lastRefusal = why;
        return false;
    };
    // With kid checked next, a size of 3 means the header holds exactly alg, typ and kid; any
    // further member is refused.
    if (header.value(u"alg"_s) != u"ES256"_s || header.value(u"typ"_s) != u"JWT"_s || header.size() != 3)
        return refuse(u"header"_s);
    if (header.value(u"kid"_s) != m_fixture.value(u"keyID"_s))
        return refuse(u"kid"_s);
    if (claims.value(u"iss"_s) != m_fixture.value(u"issuerID"_s))
        return refuse(u"iss"_s);
    if (claims.value(u"aud"_s) != u"appstoreconnect-v1"_s)
        return refuse(u"aud"_s);
    const QJsonValue iat = claims.value(u"iat"_s);
    const QJsonValue exp = claims.value(u"exp"_s);
    // The lifetime must be exactly 900 seconds: iat 1000 with exp 1900 passes, while exp 1800 is
    // refused although it is shorter.
    if (!iat.isDouble() || !exp.isDouble() || exp.toInteger() - iat.toInteger() != 900)
        return refuse(u"lifetime"_s);
    // A token issued up to 60 seconds ahead of this clock is still taken, but none at the second
    // it expires. With iat 1000 and exp 1900 it is valid from 940 to 1899.
    if (exp.toInteger() <= now || iat.toInteger() > now + 60)
        return refuse(u"exp"_s);
    m_lastRefusal.clear();
    return true;
}

HttpResponse AppStoreStub::handle(const HttpRequest &request)
{
    if (!accepts(request)) {
        return problem(401, u"NOT_AUTHORIZED"_s, u"Authentication credentials are missing or invalid."_s,
                       u"Provide a properly configured and signed bearer token, and make sure that it has not "
                       u"expired."_s);
    }
    // Placed after the token check, so a forced answer does not hide a bad token, and before the
    // method check, so it can apply to other methods than GET.
    if (const auto answer = StubFixture::forced(m_fixture, request))
        return *answer;
    if (request.method != u"GET"_s)
        return problem(405, u"METHOD_NOT_ALLOWED"_s, u"The request method is not valid."_s, {});
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    if (parts == QStringList{u"v1"_s, u"apps"_s}) {
        QJsonArray data;
        for (const QJsonValue &app : m_fixture.value(u"apps"_s).toArray()) {
            QJsonObject attributes{{u"name"_s, app[u"name"_s]}};
            if (app[u"bundleId"_s].isString())
                attributes.insert(u"bundleId"_s, app[u"bundleId"_s]);
            data.append(QJsonObject{{u"type"_s, u"apps"_s}, {u"id"_s, app[u"id"_s]}, {u"attributes"_s, attributes}});
        }
        return page(data);
    }
    const QJsonObject versions = m_fixture.value(u"versions"_s).toObject();
    // An app counts as known when its id is a key of "versions", not when it is listed in "apps".
    // One without versions needs an empty array there to get an empty page instead of 404.
    if (parts.size() == 4 && parts.at(1) == u"apps"_s && parts.at(3) == u"appStoreVersions"_s) {
        if (!versions.contains(parts.at(2)))
            return problem(404, u"NOT_FOUND"_s, u"The specified resource does not exist"_s,
                           u"There is no resource of type 'apps' with id '%1'"_s.arg(parts.at(2)));
        return page(versions.value(parts.at(2)).toArray());
    }
    if (parts == QStringList{u"v1"_s, u"builds"_s}) {
        // An unknown app or a missing filter falls through to empty objects, so builds answers 200
        // with an empty page where versions would answer 404.
        const QJsonObject builds
            = m_fixture.value(u"builds"_s).toObject().value(request.queryValue(u"filter[app]"_s)).toObject();
        return page(builds.value(u"data"_s).toArray(), builds.value(u"included"_s).toArray());
    }
    return problem(404, u"NOT_FOUND"_s, u"The specified resource does not exist"_s, {});
}

} // namespace tavorn::servicestubs
