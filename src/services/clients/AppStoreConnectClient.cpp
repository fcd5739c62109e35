/*
 * Reads apps, versions and builds from the App Store Connect REST API and turns the JSON pages
 * into records. Both public reads go through get(), which signs a new token, sends the request,
 * lets checkStatus() turn a bad status into an AppStoreError and parses the body. The caller then
 * decodes the page, and a DecodeError at either step becomes one shared sentence for the user. One
 * page is read per request, so the limits in the queries cap what is returned.
 */
#include "services/clients/AppStoreConnectClient.h"

#include "platform/Clock.h"
#include "platform/Dates.h"
#include "platform/Json.h"
#include "platform/Signing.h"
#include "services/clients/JsonWebToken.h"

#include <QHash>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString notUnderstood = u"No entiendo la respuesta de App Store Connect."_s;

// Paths and queries are made outside the coroutines: g++ 12 cannot keep a
// braced list in a coroutine frame.
QStringList appsPath()
{
    return {u"apps"_s};
}

ServiceHttp::Query appsQuery()
{
    // No next page is followed, so a key that sees more than 200 apps gets the first 200 by name.
    return {{u"fields[apps]"_s, u"name,bundleId"_s}, {u"sort"_s, u"name"_s}, {u"limit"_s, u"200"_s}};
}

QStringList versionsPath(const QString &appID)
{
    return {u"apps"_s, appID, u"appStoreVersions"_s};
}

ServiceHttp::Query versionsQuery()
{
    // No order is requested because versionsOf() sorts the page itself. Both state fields are
    // listed since it falls back from one to the other.
    return {{u"limit"_s, u"8"_s},
            {u"fields[appStoreVersions]"_s, u"versionString,platform,appStoreState,appVersionState,createdDate"_s}};
}

QStringList buildsPath()
{
    return {u"builds"_s};
}

ServiceHttp::Query buildsQuery(const QString &appID)
{
    // The version number and platform belong to the related preReleaseVersion, so the include and
    // the relationship in the builds field list are both needed; buildsOf() joins the two by id.
    return {{u"filter[app]"_s, appID},
            {u"sort"_s, u"-uploadedDate"_s},
            {u"limit"_s, u"10"_s},
            {u"fields[builds]"_s, u"version,uploadedDate,processingState,expired,preReleaseVersion"_s},
            {u"include"_s, u"preReleaseVersion"_s},
            {u"fields[preReleaseVersions]"_s, u"version,platform"_s}};
}

// An RFC 3339 date with or without a fraction; nothing for anything else.
std::optional<QDateTime> dateOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return IsoDate::parse(*text);
}

QDateTime distantPast()
{
    // Used in place of a missing date, so that undated entries sort behind dated ones in a
    // newest-first list.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QList<AppStoreVersion> versionsOf(const QJsonObject &page)
{
    QList<AppStoreVersion> versions;
    for (const QJsonObject &resource : Json::required<QList<QJsonObject>>(page, u"data"_s)) {
        const QJsonObject attributes = Json::required<QJsonObject>(resource, u"attributes"_s);
        // appVersionState wins when both states are present; with neither, the state is an empty
        // string.
        const auto appVersionState = Json::optional<QString>(attributes, u"appVersionState"_s);
        const auto appStoreState = Json::optional<QString>(attributes, u"appStoreState"_s);
        versions.append({Json::required<QString>(resource, u"id"_s),
                         Json::required<QString>(attributes, u"versionString"_s),
                         Json::valueOr<QString>(attributes, u"platform"_s, u"IOS"_s),
                         appVersionState.value_or(appStoreState.value_or(QString())),
                         dateOf(Json::optional<QString>(attributes, u"createdDate"_s))});
    }
    // AppStoreState::live() and latest() return the first match and so depend on this newest-first
    // order. The stable sort keeps the response's order for equal dates.
    std::stable_sort(versions.begin(), versions.end(), [](const AppStoreVersion &a, const AppStoreVersion &b) {
        return a.createdAt.value_or(distantPast()) > b.createdAt.value_or(distantPast());
    });
    return versions;
}

QList<AppStoreBuild> buildsOf(const QJsonObject &page)
{
    // Index of the related resources by id; when an id repeats, the first entry is kept.
    QHash<QString, QJsonObject> included;
    for (const QJsonObject &entry : Json::valueOr<QList<QJsonObject>>(page, u"included"_s, {})) {
        const QString id = Json::required<QString>(entry, u"id"_s);
        if (!included.contains(id))
            included.insert(id, entry);
    }
    QList<AppStoreBuild> builds;
    for (const QJsonObject &resource : Json::required<QList<QJsonObject>>(page, u"data"_s)) {
        const QJsonObject attributes = Json::required<QJsonObject>(resource, u"attributes"_s);
        // These defaults hold for a build whose preReleaseVersion cannot be resolved: no version
        // and platform IOS. A build's own "version" attribute is its build number, such as 45; the
        // version users see, such as 1.2, comes from the related resource.
        AppStoreBuild build{Json::required<QString>(resource, u"id"_s),
                            Json::valueOr<QString>(attributes, u"version"_s, u"?"_s),
                            std::nullopt,
                            u"IOS"_s,
                            dateOf(Json::optional<QString>(attributes, u"uploadedDate"_s)).value_or(distantPast()),
                            Json::valueOr<QString>(attributes, u"processingState"_s, {}),
                            Json::valueOr<bool>(attributes, u"expired"_s, false)};
        // Follows relationships, preReleaseVersion and data down to an id. A missing step leaves
        // the target empty and the defaults in place, but data without an id throws and fails the
        // whole page.
        std::optional<QString> target;
        if (const auto relationships = Json::optional<QJsonObject>(resource, u"relationships"_s)) {
            if (const auto link = Json::optional<QJsonObject>(*relationships, u"preReleaseVersion"_s)) {
                if (const auto data = Json::optional<QJsonObject>(*link, u"data"_s))
                    target = Json::required<QString>(*data, u"id"_s);
            }
        }
        if (target && included.contains(*target)) {
            if (const auto details = Json::optional<QJsonObject>(included.value(*target), u"attributes"_s)) {
                build.version = Json::optional<QString>(*details, u"version"_s);
                build.platform = Json::valueOr<QString>(*details, u"platform"_s, u"IOS"_s);
            }
        }
        builds.append(build);
    }
    return builds;
}

} // namespace

AppStoreError AppStoreError::unauthorized()
{
    return AppStoreError(u"App Store Connect no acepta la clave. Revisa el Issuer ID y el archivo .p8."_s, true);
}

// Only a pointer to the clock is kept, so the clock must outlive the client.
AppStoreConnectClient::AppStoreConnectClient(AppStoreKey key, QUrl api, const Clock &clock, bool allowLoopbackHttp,
                                             ServiceHttp::Limits limits)
    : m_key(std::move(key)),
      m_api(std::move(api)),
      m_clock(&clock),
      m_http(ServiceHttp::make(allowLoopbackHttp, limits.timeLimit)),
      m_stop(limits.stop)
{ }

QByteArray AppStoreConnectClient::token(const AppStoreKey &key, const QDateTime &now)
{
    const qint64 issued = now.toSecsSinceEpoch();
    const QJsonObject header{{u"alg"_s, u"ES256"_s}, {u"kid"_s, key.keyID}, {u"typ"_s, u"JWT"_s}};
    // A token issued at second 1000 expires at 1900. These 15 minutes stay below the 20 that App
    // Store Connect accepts for ordinary tokens.
    const QJsonObject claims{
        {u"iss"_s, key.issuerID}, {u"iat"_s, issued}, {u"exp"_s, issued + 900}, {u"aud"_s, u"appstoreconnect-v1"_s}};
    // The signature covers these exact bytes, so the same value is signed and then sent in front
    // of the signature.
    const QByteArray input = JsonWebToken::signingInput(header, claims);
    try {
        return input + '.' + JsonWebToken::base64URL(Signing::es256(key.privateKey.toUtf8(), input));
    } catch (const Signing::SigningError &error) {
        // Only an unreadable key gets a sentence for the user; other signing failures pass through
        // unchanged.
        if (error.kind() == Signing::SigningError::Kind::unreadableKey)
            throw AppStoreError(u"El archivo .p8 no parece una clave de App Store Connect."_s);
        throw;
    }
}

void AppStoreConnectClient::checkStatus(int status, const QByteArray &body)
{
    if (status >= 200 && status <= 299)
        return;
    if (status == 401)
        throw AppStoreError::unauthorized();
    if (status == 403)
        throw AppStoreError(u"La clave no tiene permiso para leer esto. Crea una con acceso «Developer» o superior."_s);
    if (status == 404)
        throw AppStoreError(u"App Store Connect no encuentra esa app con esta clave."_s);
    if (status == 429)
        throw AppStoreError(u"App Store Connect pide esperar un poco (demasiadas consultas)."_s);
    // Remaining statuses quote the detail of the first listed error. If the body does not decode
    // or lists no error, the message just ends after the status, as in "(500).".
    std::optional<QString> detail;
    try {
        const QList<QJsonObject> errors = Json::required<QList<QJsonObject>>(Json::parseObject(body), u"errors"_s);
        if (!errors.isEmpty())
            detail = Json::optional<QString>(errors.first(), u"detail"_s);
    } catch (const Json::DecodeError &) { }
    // The detail is inserted last, so a sequence such as "%1" inside it is not taken for a
    // placeholder.
    throw AppStoreError(
        u"App Store Connect ha respondido con un error (%1)%2"_s.arg(status).arg(detail ? u": "_s + *detail : u"."_s));
}

bool AppStoreConnectClient::isValidAppID(const QString &id)
{
    // The id becomes a path segment and a filter value, so just 1 to 20 ASCII digits pass. With \z
    // a trailing newline is refused, which $ would let through.
    static const QRegularExpression rule(u"\\A[0-9]{1,20}\\z"_s);
    return rule.match(id).hasMatch();
}

QCoro::Task<QJsonObject> AppStoreConnectClient::get(QStringList path, ServiceHttp::Query query) const
{
    // These copies live in the coroutine frame, so the transport and the stop token last through
    // the suspension even if the client is destroyed meanwhile. No member is read after the
    // co_await.
    const std::shared_ptr<HttpClient> http = m_http;
    const CancellationToken stop = m_stop;
    QNetworkRequest request(ServiceHttp::address(m_api, path, query));
    request.setTransferTimeout(60'000);
    request.setRawHeader("Authorization", "Bearer " + token(m_key, m_clock->now()));
    const HttpAnswer answer = co_await http->send(std::move(request), "GET", {}, stop);
    // The status comes before parsing because an error body need not be JSON, and the status gives
    // the more useful message.
    checkStatus(answer.status, answer.body);
    try {
        co_return Json::parseObject(answer.body);
    } catch (const Json::DecodeError &) {
        throw AppStoreError(notUnderstood);
    }
}

QCoro::Task<QList<AppStoreApp>> AppStoreConnectClient::apps() const
{
    const QJsonObject page = co_await get(appsPath(), appsQuery());
    try {
        QList<AppStoreApp> apps;
        // One app without an id or a name fails the whole list; it is not skipped.
        for (const QJsonObject &resource : Json::required<QList<QJsonObject>>(page, u"data"_s)) {
            const QJsonObject attributes = Json::required<QJsonObject>(resource, u"attributes"_s);
            apps.append({Json::required<QString>(resource, u"id"_s), Json::required<QString>(attributes, u"name"_s),
                         Json::optional<QString>(attributes, u"bundleId"_s)});
        }
        co_return apps;
    } catch (const Json::DecodeError &) {
        throw AppStoreError(notUnderstood);
    }
}

QCoro::Task<AppStoreState> AppStoreConnectClient::state(QString appID, QString name) const
{
    // A malformed id gets the same sentence as a 404, before any request is built from it.
    if (!isValidAppID(appID))
        throw AppStoreError(u"App Store Connect no encuentra esa app con esta clave."_s);
    // Both reads run side by side; each is awaited to its end, so none is
    // left running when the other fails.
    auto versionsRead = get(versionsPath(appID), versionsQuery());
    // QCoro tasks start when called, so this request is under way before the first one is awaited.
    auto buildsRead = get(buildsPath(), buildsQuery(appID));
    std::exception_ptr failure;
    QJsonObject versionsPage;
    QJsonObject buildsPage;
    try {
        versionsPage = co_await versionsRead;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        buildsPage = co_await buildsRead;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    try {
        co_return AppStoreState{appID, name, versionsOf(versionsPage), buildsOf(buildsPage)};
    } catch (const Json::DecodeError &) {
        throw AppStoreError(notUnderstood);
    }
}

} // namespace tavorn
