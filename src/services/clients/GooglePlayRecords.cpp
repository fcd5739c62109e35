/*
 * Decodes Play's releases and chooses what to show of them. Statuses and track names stay as Play
 * sends them; the label methods translate the known ones on demand and pass unknown ones through,
 * so a new value is still shown.
 */
#include "services/clients/GooglePlayRecords.h"

#include "platform/Json.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tavorn {

GooglePlayRelease GooglePlayRelease::fromJson(const QJsonObject &object)
{
    return {Json::optional<QString>(object, u"name"_s), Json::optional<QStringList>(object, u"versionCodes"_s),
            Json::required<QString>(object, u"status"_s), Json::optional<double>(object, u"userFraction"_s)};
}

// The name wins; without one the last version code stands in, so codes "41" and "42" give "(42)".
QString GooglePlayRelease::label() const
{
    if (name)
        return *name;
    if (versionCodes && !versionCodes->isEmpty())
        return u"("_s + versionCodes->last() + u")"_s;
    return u"Sin nombre"_s;
}

QString GooglePlayRelease::statusLabel() const
{
    if (status == u"completed")
        return u"Publicada"_s;
    if (status == u"inProgress") {
        // Rounded to a whole percentage: a fraction of 0.125 is 12.5 and shows as "Al 13 % de
        // usuarios".
        if (userFraction)
            return u"Al %1 % de usuarios"_s.arg(qint64(std::round(*userFraction * 100)));
        return u"Publicándose"_s;
    }
    if (status == u"halted")
        return u"Detenida"_s;
    if (status == u"draft")
        return u"Borrador"_s;
    return status;
}

QString GooglePlayTrack::label() const
{
    if (name == u"production")
        return u"Producción"_s;
    if (name == u"beta")
        return u"Prueba abierta"_s;
    if (name == u"alpha")
        return u"Prueba cerrada"_s;
    if (name == u"internal")
        return u"Prueba interna"_s;
    // Tracks of other device types carry a prefix: "wear:production" splits into "wear" and
    // "production" and gives "Producción (wear)".
    if (name.endsWith(u":production"_s)) {
        const QStringList pieces = name.split(u':', Qt::SkipEmptyParts);
        return u"Producción (%1)"_s.arg(pieces.value(0));
    }
    return name;
}

// Two passes, so a staged release wins even when a completed one stands before it in the list.
// With several of the same status the first is taken.
std::optional<GooglePlayRelease> GooglePlayTrack::live() const
{
    for (const GooglePlayRelease &release : releases) {
        if (release.status == u"inProgress")
            return release;
    }
    for (const GooglePlayRelease &release : releases) {
        if (release.status == u"completed")
            return release;
    }
    return std::nullopt;
}

std::optional<GooglePlayTrack> GooglePlayState::production() const
{
    for (const GooglePlayTrack &track : tracks) {
        if (track.name == u"production")
            return track;
    }
    return std::nullopt;
}

QList<GooglePlayTrack> GooglePlayState::ordered() const
{
    static const QStringList ranks{u"production"_s, u"beta"_s, u"alpha"_s, u"internal"_s};
    QList<GooglePlayTrack> kept;
    for (const GooglePlayTrack &track : tracks) {
        if (!track.releases.isEmpty())
            kept.append(track);
    }
    // Names missing from the list share rank 3 with "internal", so neither goes ahead of the other
    // by rank.
    const auto rank = [](const GooglePlayTrack &track) {
        const qsizetype at = ranks.indexOf(track.name);
        return at < 0 ? qsizetype(3) : at;
    };
    // The sort must be stable to keep Play's order within a rank: custom, internal, production
    // becomes production, custom, internal.
    std::stable_sort(kept.begin(), kept.end(),
                     [&rank](const GooglePlayTrack &a, const GooglePlayTrack &b) { return rank(a) < rank(b); });
    return kept;
}

} // namespace tavorn
