/*
 * Reads a product from its row and writes it back as JSON. Both directions walk the optional text
 * links through one shared visitor, so their keys are spelled once. The required columns and the
 * Figma files are handled separately in each direction.
 */
#include "model/Product.h"

#include "model/RecordJson.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The optional text columns, with their keys, in declaration order.
template <typename ProductRef, typename Visit> void forEachLink(ProductRef &product, Visit visit)
{
    // A link listed here is both read and written; one left out is lost in both directions. A new
    // link also needs its key in Product::columns. ProductRef is Product when reading and const
    // Product when writing, which is why this is a template.
    visit(u"logo_url"_s, product.logoURL);
    visit(u"github_repo"_s, product.githubRepo);
    visit(u"github_synced_at"_s, product.githubSyncedAt);
    visit(u"vercel_project_id"_s, product.vercelProjectID);
    visit(u"vercel_project_name"_s, product.vercelProjectName);
    visit(u"vercel_team_id"_s, product.vercelTeamID);
    visit(u"expo_app_id"_s, product.expoAppID);
    visit(u"expo_app_name"_s, product.expoAppName);
    visit(u"appstore_app_id"_s, product.appStoreAppID);
    visit(u"appstore_app_name"_s, product.appStoreAppName);
    visit(u"play_package"_s, product.playPackage);
    visit(u"supabase_project_ref"_s, product.supabaseProjectRef);
    visit(u"supabase_project_name"_s, product.supabaseProjectName);
}

} // namespace

Product Product::fromJson(const QJsonObject &row)
{
    using namespace Json;
    Product product;
    product.id = required<QUuid>(row, u"id"_s);
    product.workspaceID = required<QUuid>(row, u"workspace_id"_s);
    product.name = required<QString>(row, u"name"_s);
    product.slug = required<QString>(row, u"slug"_s);
    product.icon = required<QString>(row, u"icon"_s);
    // The fields arrive by reference, so assigning here fills the product itself.
    forEachLink(product,
                [&row](const QString &key, std::optional<QString> &field) { field = optional<QString>(row, key); });
    const QJsonArray files = valueOr<QJsonArray>(row, u"figma_files"_s, {});
    // Files keep the order of the array, and each entry has to be an object.
    for (const QJsonValue &file : files)
        product.figmaFiles.append(FigmaFileRef::fromJson(decodeValue<QJsonObject>(file, u"figma_files"_s)));
    return product;
}

QJsonObject Product::toJson() const
{
    QJsonObject object;
    object.insert(u"id"_s, RecordJson::uuid(id));
    object.insert(u"workspace_id"_s, RecordJson::uuid(workspaceID));
    object.insert(u"name"_s, name);
    object.insert(u"slug"_s, slug);
    object.insert(u"icon"_s, icon);
    forEachLink(*this, [&object](const QString &key, const std::optional<QString> &field) {
        Json::insertIfPresent(object, key, field);
    });
    QJsonArray files;
    for (const FigmaFileRef &file : figmaFiles)
        files.append(file.toJson());
    // With no files this writes an empty array, which fromJson() reads back as an empty list.
    object.insert(u"figma_files"_s, files);
    return object;
}

} // namespace tavorn
