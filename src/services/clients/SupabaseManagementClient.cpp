/*
 * Reads the account's projects and one project's state from the Supabase Management API. Requests
 * go through get(), which builds the address, adds the token, checks the status and returns the
 * raw body for the calling method to decode into records. state() starts four reads and merges
 * them, keeping only the project read's failure. health(), migrations() and security() put the ref
 * into the path unchecked, so they rely on state() having validated it first.
 */
#include "services/clients/SupabaseManagementClient.h"

#include "platform/Json.h"

#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString noAccess = u"Supabase no encuentra ese proyecto o tu cuenta no tiene acceso."_s;

// Paths and queries are made outside the coroutines: g++ 12 cannot keep a
// braced list in a coroutine frame.
QStringList projectsPath()
{
    return {u"v1"_s, u"projects"_s};
}

QStringList projectPath(const QString &ref, const QString &rest = {})
{
    QStringList path = projectsPath();
    path.append(ref);
    // Split so that each part becomes its own segment; left whole, its "/" would be
    // percent-encoded. Ref "abc" with "database/migrations" gives v1, projects, abc, database,
    // migrations.
    if (!rest.isEmpty())
        path.append(rest.split(u'/'));
    return path;
}

ServiceHttp::Query healthQuery()
{
    // SupabaseServiceHealth::label() knows these five names; one added here gets its raw name as
    // label until it is added there too.
    return {{u"services"_s, u"auth,db,rest,storage,realtime"_s}};
}

// Nothing is caught per element, so one element whose decoding throws fails the whole list.
template <typename T> QList<T> decodeList(const QJsonArray &array)
{
    QList<T> items;
    for (const QJsonValue &value : array)
        items.append(T::fromJson(Json::decodeValue<QJsonObject>(value, u"lista"_s)));
    return items;
}

} // namespace

// The true makes isUnauthorized() hold, which tells the caller to forget the token; checkStatus()
// throws this for 401 only.
SupabaseProductionError SupabaseProductionError::unauthorized()
{
    return SupabaseProductionError(
        u"Supabase ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s, true);
}

SupabaseManagementClient::SupabaseManagementClient(QString token, QUrl api, bool allowLoopbackHttp,
                                                   ServiceHttp::Limits limits)
    : m_token(std::move(token)),
      m_api(std::move(api)),
      m_http(ServiceHttp::make(allowLoopbackHttp, limits.timeLimit)),
      m_stop(limits.stop)
{ }

void SupabaseManagementClient::checkStatus(int status)
{
    if (status >= 200 && status <= 299)
        return;
    // Both get one sentence and leave isUnauthorized() false: losing access to one project must
    // not cost the user the stored token.
    if (status == 403 || status == 404)
        throw SupabaseProductionError(noAccess);
    if (status == 429)
        throw SupabaseProductionError(u"Supabase ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s);
    if (status == 401)
        throw SupabaseProductionError::unauthorized();
    throw SupabaseProductionError(u"Supabase ha respondido con un error (%1)."_s.arg(status));
}

bool SupabaseManagementClient::isValidRef(const QString &ref)
{
    // \A and \z tie the rule to the whole text; "$" would also accept a trailing line break. An
    // empty ref, capitals, "-", "/" and a 65th character are refused.
    static const QRegularExpression rule(u"\\A[a-z0-9]{1,64}\\z"_s);
    return rule.match(ref).hasMatch();
}

QCoro::Task<QByteArray> SupabaseManagementClient::get(QStringList path, ServiceHttp::Query query) const
{
    // Copies in the coroutine frame keep the HTTP client and the token of the stop alive while the
    // request waits; no member is read after the co_await.
    const std::shared_ptr<HttpClient> http = m_http;
    const CancellationToken stop = m_stop;
    QNetworkRequest request(ServiceHttp::address(m_api, path, query));
    request.setTransferTimeout(60'000);
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    const HttpAnswer answer = co_await http->send(std::move(request), "GET", {}, stop);
    checkStatus(answer.status);
    co_return answer.body;
}

QCoro::Task<QList<SupabaseProject>> SupabaseManagementClient::projects() const
{
    const QByteArray body = co_await get(projectsPath());
    co_return decodeList<SupabaseProject>(Json::parseArray(body));
}

QCoro::Task<QList<SupabaseServiceHealth>> SupabaseManagementClient::health(QString ref) const
{
    const QByteArray body = co_await get(projectPath(ref, u"health"_s), healthQuery());
    co_return decodeList<SupabaseServiceHealth>(Json::parseArray(body));
}

QCoro::Task<QList<SupabaseMigration>> SupabaseManagementClient::migrations(QString ref) const
{
    const QByteArray body = co_await get(projectPath(ref, u"database/migrations"_s));
    QList<SupabaseMigration> list = decodeList<SupabaseMigration>(Json::parseArray(body));
    // Versions are compared as text, which equals time order while they have the fixed width
    // yyyyMMddHHmmss: "20240501120000" goes before "20240430235959".
    std::stable_sort(list.begin(), list.end(),
                     [](const SupabaseMigration &a, const SupabaseMigration &b) { return a.version > b.version; });
    co_return list;
}

QCoro::Task<QList<SupabaseLint>> SupabaseManagementClient::security(QString ref) const
{
    const QByteArray body = co_await get(projectPath(ref, u"advisors/security"_s));
    // Here the findings sit under "lints" in an object, where the other lists are bare arrays.
    QList<SupabaseLint> lints
        = decodeList<SupabaseLint>(Json::required<QJsonArray>(Json::parseObject(body), u"lints"_s));
    lints.removeIf([](const SupabaseLint &lint) { return lint.level == u"INFO"; });
    // Stable, so each group keeps the service's order: WARN a, ERROR b, INFO c, ERROR d becomes b,
    // d, a.
    std::stable_partition(lints.begin(), lints.end(), [](const SupabaseLint &lint) { return lint.isError(); });
    co_return lints;
}

QCoro::Task<SupabaseState> SupabaseManagementClient::state(QString ref) const
{
    if (!isValidRef(ref))
        throw SupabaseProductionError(noAccess);
    // The four reads run side by side; each is awaited to its end, so none
    // is left running when the project read fails.
    auto projectRead = get(projectPath(ref));
    // QCoro tasks start when they are called, not when awaited. Moving a call into its co_await
    // below would make the reads run one after another.
    auto healthRead = health(ref);
    auto migrationsRead = migrations(ref);
    auto securityRead = security(ref);

    std::exception_ptr failure;
    SupabaseState state;
    try {
        state.project = SupabaseProject::fromJson(Json::parseObject(co_await projectRead));
    } catch (...) {
        // Kept instead of thrown, since the other three reads must still be awaited and a co_await
        // cannot stand inside a catch block.
        failure = std::current_exception();
    }
    // This failure and those of the next two reads are dropped, so an empty list in the state may
    // mean "nothing there" or "could not be read".
    try {
        state.services = co_await healthRead;
    } catch (const std::exception &) { }
    try {
        state.migrations = co_await migrationsRead;
    } catch (const std::exception &) { }
    try {
        state.security = co_await securityRead;
    } catch (const std::exception &) { }
    // Rethrown with its original type, so the caller can still ask isUnauthorized().
    if (failure)
        std::rethrow_exception(failure);
    co_return state;
}

} // namespace tavorn
