#pragma once

#include "model/Service.h"
#include "services/production/ProductionAlert.h"
#include "services/production/ProductionSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavorn {

// One tile of the production screen's grid: what a service has live and
// how it is doing. Without a level it is the loading tile, which says
// whether a read has finished without the service's state.
struct ServiceTile
{
    QString place;
    QString source; // the service's name
    std::optional<ProductionAlert::Level> level;
    QString value;
    QString detail;
    std::optional<QUrl> link;
    bool loaded = false;

    bool isLoading() const { return !level.has_value(); }
    bool operator==(const ServiceTile &) const = default;

    static ServiceTile loading(const QString &place, const QString &source, bool loaded);
};

// The tiles of each service, from its state in the product's snapshot;
// `loaded` says whether a snapshot exists at all. Relative times are told
// from `now`.
namespace ProductionTiles {

QList<ServiceTile> of(Service service, const std::optional<ProductionSnapshot> &snapshot, const QDateTime &now);

ServiceTile codeTile(const std::optional<GitHubState> &state, bool loaded, const QDateTime &now);
ServiceTile webTile(const std::optional<VercelState> &state, bool loaded, const QDateTime &now);
QList<ServiceTile> appTiles(const std::optional<ExpoState> &state, bool loaded, const QDateTime &now);
QList<ServiceTile> storeTiles(const std::optional<AppStoreState> &state, bool loaded);
QList<ServiceTile> playTiles(const std::optional<GooglePlayState> &state, bool loaded);
ServiceTile databaseTile(const std::optional<SupabaseState> &state, bool loaded);

// "15+ commits desde el release", "3 commits desde el release" or "Nada
// nuevo desde el release": the commits dated after `published`.
QString commitsSinceRelease(const QList<GitHubCommit> &commits, const QDateTime &published);

} // namespace ProductionTiles

} // namespace tavorn
