#pragma once

#include "model/FigmaFileRef.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tavorn {

// A product of a workspace: a row of the backend table `products`, and the
// one home of its links to outside services. The backend receives products
// column by column; the whole record is written only to the local cache.
struct Product
{
    QUuid id;
    QUuid workspaceID;
    QString name;
    // The address word; the backend refuses one another product has.
    QString slug;
    QString icon; // an emoji
    std::optional<QString> logoURL;
    std::optional<QString> githubRepo; // "owner/name"
    // Backend timestamp of the last release check of that repository.
    std::optional<QString> githubSyncedAt;
    std::optional<QString> vercelProjectID;
    std::optional<QString> vercelProjectName;
    std::optional<QString> vercelTeamID;
    std::optional<QString> expoAppID;
    std::optional<QString> expoAppName;
    std::optional<QString> appStoreAppID;
    std::optional<QString> appStoreAppName;
    std::optional<QString> playPackage;
    std::optional<QString> supabaseProjectRef;
    std::optional<QString> supabaseProjectName;
    QList<FigmaFileRef> figmaFiles;

    // Every column, in the order asked of the backend when it returns a row.
    static constexpr QLatin1String columns{
        "id,workspace_id,name,slug,icon,logo_url,github_repo,github_synced_at,vercel_project_id,"
        "vercel_project_name,vercel_team_id,expo_app_id,expo_app_name,appstore_app_id,appstore_app_name,"
        "play_package,supabase_project_ref,supabase_project_name,figma_files"};

    bool operator==(const Product &) const = default;

    // Snake_case columns; a missing or null "figma_files" is an empty list.
    [[nodiscard]] static Product fromJson(const QJsonObject &row);
    // Absent links are left out; "figma_files" is always written.
    QJsonObject toJson() const;
};

} // namespace tavorn
