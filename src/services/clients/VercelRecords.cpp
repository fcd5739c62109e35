/*
 * Decodes one Vercel deployment and derives its date, status and title, falling back where
 * optional fields are missing.
 */
#include "services/clients/VercelRecords.h"

#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace tavorn {

VercelDeployment VercelDeployment::fromJson(const QJsonObject &object)
{
    VercelDeployment deployment;
    deployment.uid = Json::required<QString>(object, u"uid"_s);
    deployment.url = Json::optional<QString>(object, u"url"_s);
    deployment.created = Json::required<double>(object, u"created"_s);
    deployment.state = Json::optional<QString>(object, u"state"_s);
    deployment.readyState = Json::optional<QString>(object, u"readyState"_s);
    deployment.inspectorUrl = Json::optional<QString>(object, u"inspectorUrl"_s);
    // Without "meta" the member stays empty; with it, each of the three commit fields may still be
    // missing.
    if (const auto meta = Json::optional<QJsonObject>(object, u"meta"_s)) {
        deployment.meta = Meta{Json::optional<QString>(*meta, u"githubCommitMessage"_s),
                               Json::optional<QString>(*meta, u"githubCommitSha"_s),
                               Json::optional<QString>(*meta, u"githubCommitRef"_s)};
    }
    return deployment;
}

QDateTime VercelDeployment::date() const
{
    // Milliseconds, not seconds: 1700000000000 is 14 November 2023, 22:13:20 UTC. The cast drops
    // any fraction.
    return QDateTime::fromMSecsSinceEpoch(qint64(created), Qt::UTC);
}

QString VercelDeployment::status() const
{
    // readyState counts only when state is missing; a state that is present but empty still wins.
    return state.value_or(readyState.value_or(QString())).toUpper();
}

bool VercelDeployment::building() const
{
    const QString now = status();
    return now == u"BUILDING" || now == u"QUEUED" || now == u"INITIALIZING";
}

QString VercelDeployment::title() const
{
    if (meta && meta->githubCommitMessage) {
        // Returns on its first pass: "\n\nFix login\nDetails" gives "Fix login". A message of
        // nothing but line breaks yields no parts and falls through to the fallback.
        for (const QString &line : meta->githubCommitMessage->split(u'\n', Qt::SkipEmptyParts))
            return line;
    }
    return u"Despliegue"_s;
}

} // namespace tavorn
