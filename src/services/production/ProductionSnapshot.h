#pragma once

#include "model/Service.h"
#include "services/clients/AppStoreRecords.h"
#include "services/clients/ExpoRecords.h"
#include "services/clients/GooglePlayRecords.h"
#include "services/clients/SupabaseManagementRecords.h"
#include "services/production/GitHubState.h"
#include "services/production/VercelState.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace tavorn {

// The production picture of one product, gathered from its services by one
// load and kept in memory only. Each service gives a pair: both empty while
// the product is not linked to it, the text alone when it could not be read
// (ready to show as it is), the state alone when it was read; never both.
// A service this load could not reach keeps the state an earlier load read,
// with that load's time in `unreachable`.
struct ProductionSnapshot
{
    // The text of a read that could not reach its service.
    static inline const QString offline = u"Sin conexión."_s;

    QDateTime fetchedAt; // when the load that made it began
    std::optional<GitHubState> gitHub;
    std::optional<QString> gitHubError;
    std::optional<VercelState> vercel;
    std::optional<QString> vercelError;
    std::optional<ExpoState> expo;
    std::optional<QString> expoError;
    std::optional<SupabaseState> supabase;
    std::optional<QString> supabaseError;
    std::optional<AppStoreState> appStore;
    std::optional<QString> appStoreError;
    std::optional<GooglePlayState> play;
    std::optional<QString> playError;
    QHash<Service, QDateTime> unreachable;

    // When the service's state was read: its `unreachable` time, else when
    // this load began.
    QDateTime readAt(Service service) const;
    // The read error of one service; nothing for the services production
    // does not read.
    std::optional<QString> errorOf(Service service) const;
    // This fresh snapshot with what `previous` knew kept: a service it
    // could not reach keeps the state read before; after a stop every
    // service whose read failed keeps what `previous` had of it.
    ProductionSnapshot keepingKnown(const ProductionSnapshot &previous, bool stopped) const;
};

} // namespace tavorn
