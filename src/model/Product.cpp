#include "model/Product.h"

#include "model/RecordJson.h"

#include <QJsonArray>

namespace tavorn {

namespace {

// The optional text columns, with their keys, in declaration order.
template<typename ProductRef, typename Visit>
void forEachLink(ProductRef &product, Visit visit)
{
    visit(QStringLiteral("logo_url"), product.logoURL);
    visit(QStringLiteral("github_repo"), product.githubRepo);
    visit(QStringLiteral("github_synced_at"), product.githubSyncedAt);
    visit(QStringLiteral("vercel_project_id"), product.vercelProjectID);
    visit(QStringLiteral("vercel_project_name"), product.vercelProjectName);
    visit(QStringLiteral("vercel_team_id"), product.vercelTeamID);
    visit(QStringLiteral("expo_app_id"), product.expoAppID);
    visit(QStringLiteral("expo_app_name"), product.expoAppName);
    visit(QStringLiteral("appstore_app_id"), product.appStoreAppID);
    visit(QStringLiteral("appstore_app_name"), product.appStoreAppName);
    visit(QStringLiteral("play_package"), product.playPackage);
    visit(QStringLiteral("supabase_project_ref"), product.supabaseProjectRef);
    visit(QStringLiteral("supabase_project_name"), product.supabaseProjectName);
}

} // namespace

Product Product::fromJson(const QJsonObject &row)
{
    using namespace Json;
    Product product;
    product.id = required<QUuid>(row, QStringLiteral("id"));
    product.workspaceID = required<QUuid>(row, QStringLiteral("workspace_id"));
    product.name = required<QString>(row, QStringLiteral("name"));
    product.slug = required<QString>(row, QStringLiteral("slug"));
    product.icon = required<QString>(row, QStringLiteral("icon"));
    forEachLink(product, [&row](const QString &key, std::optional<QString> &field) {
        field = optional<QString>(row, key);
    });
    const QJsonArray files = valueOr<QJsonArray>(row, QStringLiteral("figma_files"), {});
    for (const QJsonValue &file : files)
        product.figmaFiles.append(FigmaFileRef::fromJson(decodeValue<QJsonObject>(file, QStringLiteral("figma_files"))));
    return product;
}

QJsonObject Product::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), RecordJson::uuid(id));
    object.insert(QStringLiteral("workspace_id"), RecordJson::uuid(workspaceID));
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("slug"), slug);
    object.insert(QStringLiteral("icon"), icon);
    forEachLink(*this, [&object](const QString &key, const std::optional<QString> &field) {
        Json::insertIfPresent(object, key, field);
    });
    QJsonArray files;
    for (const FigmaFileRef &file : figmaFiles)
        files.append(file.toJson());
    object.insert(QStringLiteral("figma_files"), files);
    return object;
}

} // namespace tavorn
