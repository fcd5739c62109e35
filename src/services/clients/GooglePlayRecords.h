#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavorn {

// One release on a Google Play track.
struct GooglePlayRelease
{
    std::optional<QString> name;
    std::optional<QStringList> versionCodes;
    QString status; // raw: "completed", "inProgress", "halted", "draft"…
    std::optional<double> userFraction;

    [[nodiscard]] static GooglePlayRelease fromJson(const QJsonObject &object);
    bool halted() const { return status == u"halted"; }
    bool draft() const { return status == u"draft"; }
    bool staged() const { return status == u"inProgress"; }
    bool live() const { return status == u"completed" || status == u"inProgress"; }
    QString label() const;
    // "Publicada", "Al 13 % de usuarios"…
    QString statusLabel() const;

    friend bool operator==(const GooglePlayRelease &, const GooglePlayRelease &) = default;
};

struct GooglePlayTrack
{
    QString name;
    QList<GooglePlayRelease> releases;

    bool isProduction() const { return name == u"production"; }
    QString label() const;
    // The staged release, else the completed one.
    std::optional<GooglePlayRelease> live() const;
};

struct GooglePlayState
{
    QString package;
    QList<GooglePlayTrack> tracks;

    std::optional<GooglePlayTrack> production() const;
    // Tracks with releases: production, beta, alpha, then internal and every
    // other track in Play's order.
    QList<GooglePlayTrack> ordered() const;
};

} // namespace tavorn
