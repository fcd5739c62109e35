#pragma once

#include "services/clients/AppStoreRecords.h"
#include "services/clients/ExpoRecords.h"
#include "services/clients/GooglePlayRecords.h"
#include "services/clients/SupabaseManagementRecords.h"
#include "services/production/GitHubState.h"
#include "services/production/VercelState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavorn {

// The production picture of one product, gathered from its services by one
// load and kept in memory only. Each service gives a pair: both empty while
// the product is not linked to it, the text alone when it could not be read
// (ready to show as it is), the state alone when it was read; never both.
struct ProductionSnapshot
{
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
};

} // namespace tavorn
