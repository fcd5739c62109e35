/*
 * Reads the token's user, the projects it reaches and a project's production deployments from
 * Vercel's REST API. Requests go through get(), which turns a status outside 200 to 299 into a
 * VercelError before a caller parses the body. projects() starts with the personal list and adds
 * each team's through teamProjects(), one team after another; a failed team read only shortens the
 * result. deployments() checks its ids before sending and sorts the answer itself.
 */
#include "services/clients/VercelClient.h"

#include "platform/Json.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString missingProject = u"Vercel no encuentra ese proyecto. Elígelo de nuevo."_s;

// Queries are made outside the coroutines: g++ 12 cannot keep a braced list
// in a coroutine frame.
ServiceHttp::Query limit(int count)
{
    // projects() asks once for 100 personal projects and once for 50 teams, and follows no further
    // pages.
    return {{u"limit"_s, QString::number(count)}};
}

ServiceHttp::Query teamQuery(const QString &teamID)
{
    // Already in name order, so it does not need sorted(); an item added here must keep that
    // order.
    return {{u"limit"_s, u"100"_s}, {u"teamId"_s, teamID}};
}

ServiceHttp::Query deploymentsQuery(const QString &projectID, const std::optional<QString> &teamID)
{
    ServiceHttp::Query query{{u"projectId"_s, projectID}, {u"target"_s, u"production"_s}, {u"limit"_s, u"10"_s}};
    if (teamID)
        query.append({u"teamId"_s, *teamID});
    // The team is appended last, so the order is made here: limit, projectId, target, teamId.
    return ServiceHttp::sorted(query);
}

QList<VercelProject> projectsOf(const QJsonObject &answer, const std::optional<QString> &teamID,
                                const std::optional<QString> &teamName)
{
    QList<VercelProject> projects;
    // A project without an id or name fails the whole answer: for the personal list that ends
    // projects(), for a team it drops that team.
    for (const QJsonObject &project : Json::required<QList<QJsonObject>>(answer, u"projects"_s)) {
        projects.append(
            {Json::required<QString>(project, u"id"_s), Json::required<QString>(project, u"name"_s), teamID, teamName});
    }
    return projects;
}

// Each team's id and name; a team that does not read fails the whole list.
QList<std::pair<QString, QString>> teamsOf(const QJsonObject &answer)
{
    QList<std::pair<QString, QString>> teams;
    for (const QJsonObject &team : Json::required<QList<QJsonObject>>(answer, u"teams"_s))
        teams.append({Json::required<QString>(team, u"id"_s), Json::required<QString>(team, u"name"_s)});
    return teams;
}

} // namespace

VercelError VercelError::unauthorized()
{
    return VercelError(u"Vercel ya no acepta el permiso de este ordenador. Vuelve a conectar tu cuenta."_s, true);
}

VercelClient::VercelClient(QString token, QUrl api, bool allowLoopbackHttp, ServiceHttp::Limits limits)
    : m_token(std::move(token)),
      m_api(std::move(api)),
      m_http(ServiceHttp::make(allowLoopbackHttp, limits.timeLimit)),
      m_stop(limits.stop)
{ }

void VercelClient::checkStatus(int status)
{
    if (status >= 200 && status <= 299)
        return;
    // Unlike in the Supabase client, 403 also counts as a refused token, so the caller forgets it.
    // A team's 403 does not get that far, because teamProjects() catches it.
    if (status == 401 || status == 403)
        throw VercelError::unauthorized();
    if (status == 404)
        throw VercelError(missingProject);
    if (status == 429)
        throw VercelError(u"Vercel ha pedido esperar un poco. Tavorn volverá a mirar más tarde."_s);
    throw VercelError(u"Vercel ha respondido con un error (%1)."_s.arg(status));
}

bool VercelClient::isValidID(const QString &id)
{
    // Covers the whole text, with 1 to 100 characters: "prj_Ab-1" passes, while an empty id, "a/b"
    // and "a&b" do not.
    static const QRegularExpression rule(u"\\A[A-Za-z0-9_-]{1,100}\\z"_s);
    return rule.match(id).hasMatch();
}

QCoro::Task<QByteArray> VercelClient::get(QString path, ServiceHttp::Query query) const
{
    // Held in the coroutine frame so that the HTTP client outlives this object if it goes while
    // the request waits.
    const std::shared_ptr<HttpClient> http = m_http;
    const CancellationToken stop = m_stop;
    // Split so that "v9/projects" becomes two segments; as one segment its "/" would be
    // percent-encoded.
    QNetworkRequest request(ServiceHttp::address(m_api, path.split(u'/'), query));
    request.setTransferTimeout(60'000);
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    const HttpAnswer answer = co_await http->send(std::move(request), "GET", {}, stop);
    checkStatus(answer.status);
    co_return answer.body;
}

QCoro::Task<QString> VercelClient::user() const
{
    const QJsonObject answer = Json::parseObject(co_await get(u"v2/user"_s));
    co_return Json::required<QString>(Json::required<QJsonObject>(answer, u"user"_s), u"username"_s);
}

QCoro::Task<QList<VercelProject>> VercelClient::projects() const
{
    // Outside any try on purpose of the contract: a refused token must reach the caller instead of
    // looking like an empty account.
    const QByteArray personal = co_await get(u"v9/projects"_s, limit(100));
    QList<VercelProject> all = projectsOf(Json::parseObject(personal), std::nullopt, std::nullopt);

    QList<std::pair<QString, QString>> teams;
    try {
        const QByteArray body = co_await get(u"v2/teams"_s, limit(50));
        // A bare null body means no teams and is not handed to the object parser.
        if (body.trimmed() != "null")
            teams = teamsOf(Json::parseObject(body));
    } catch (const std::exception &) {
        // Without the team list there are only the personal projects.
    }
    // Each team's read starts after the one before has ended, and get() reads this object's
    // members again each time, so the client must live until projects() is done.
    for (const std::pair<QString, QString> &team : std::as_const(teams)) {
        if (const auto projects = co_await teamProjects(team.first, team.second))
            all.append(*projects);
    }

    // Goes front to back and keeps the first entry of each id, so a personal entry wins over a
    // team's. Personal A, B and a team's B, C give A, B, C, with B carrying no team.
    QSet<QString> seen;
    all.removeIf([&seen](const VercelProject &project) {
        if (seen.contains(project.id))
            return true;
        seen.insert(project.id);
        return false;
    });
    co_return all;
}

// Gives nullopt when the team could not be read or the body is null, and an empty list when it was
// read but has no projects; projects() adds nothing in either case.
QCoro::Task<std::optional<QList<VercelProject>>> VercelClient::teamProjects(QString teamID, QString teamName) const
{
    try {
        const QByteArray body = co_await get(u"v9/projects"_s, teamQuery(teamID));
        if (body.trimmed() == "null")
            co_return std::nullopt;
        co_return projectsOf(Json::parseObject(body), teamID, teamName);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<VercelDeployment>> VercelClient::deployments(QString projectID, std::optional<QString> teamID) const
{
    // Checked before anything is sent; a malformed id gets the same sentence as a 404.
    if (!isValidID(projectID) || (teamID && !teamID->isEmpty() && !isValidID(*teamID)))
        throw VercelError(missingProject);
    const QByteArray body = co_await get(u"v6/deployments"_s, deploymentsQuery(projectID, teamID));
    QList<VercelDeployment> deployments;
    for (const QJsonObject &object : Json::required<QList<QJsonObject>>(Json::parseObject(body), u"deployments"_s))
        deployments.append(VercelDeployment::fromJson(object));
    // Newest first is made here, whatever order the service used; deployments created in the same
    // millisecond keep the service's order.
    std::stable_sort(deployments.begin(), deployments.end(),
                     [](const VercelDeployment &a, const VercelDeployment &b) { return a.created > b.created; });
    co_return deployments;
}

} // namespace tavorn
