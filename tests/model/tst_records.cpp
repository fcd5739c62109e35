/*
 * Checks the JSON decoding and encoding of products, page templates, workspaces and page versions.
 * Builder functions return a valid product or template row, and changed() derives a variant with
 * one key replaced or removed, so a decoding failure can be traced to that key. The round trips
 * also tie the comma-separated column lists of products and templates to the keys that toJson
 * writes.
 */
#include "model/FigmaFileRef.h"
#include "model/PageTemplate.h"
#include "model/PageVersion.h"
#include "model/Product.h"
#include "model/Workspace.h"
#include "platform/Json.h"

#include "TavornTest.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// The optional text columns of a product, 13 in all. A new link column belongs here, since the
// tests use this list to fill a row, to check that absent links aren't written and to count the
// columns.
const QStringList linkKeys{
    "logo_url",       "github_repo",          "github_synced_at",     "vercel_project_id", "vercel_project_name",
    "vercel_team_id", "expo_app_id",          "expo_app_name",        "appstore_app_id",   "appstore_app_name",
    "play_package",   "supabase_project_ref", "supabase_project_name"};

QJsonObject productRow()
{
    // Just the five required keys. Tests add links and figma_files on top.
    return QJsonObject{
        {"id", "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"},
        {"workspace_id", "11111111-2222-4333-8444-555555555555"},
        {"name", "Ñandú"},
        {"slug", "nandu"},
        {"icon", "🦤"},
    };
}

QJsonObject templateRow()
{
    return QJsonObject{
        {"id", "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"},
        {"workspace_id", "11111111-2222-4333-8444-555555555555"},
        {"name", "Idea rápida"},
        {"kind", "spec"},
        {"idea", true},
        {"content", "## Problema\n"},
    };
}

// Works on its own copy of the row. An Undefined value removes the key, while Null is inserted, so
// a test can tell a missing column from a null one.
QJsonObject changed(QJsonObject row, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        row.remove(key);
    else
        row.insert(key, value);
    return row;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void productWithoutLinksKeepsAnEmptyFigmaList()
    {
        // A missing list and a null one must both read as empty. The product then writes [] in
        // either case, while absent links are left out of the JSON.
        for (const QJsonValue &files : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
            const Product product = Product::fromJson(changed(productRow(), "figma_files", files));
            QVERIFY(product.figmaFiles.isEmpty());
            QVERIFY(!product.logoURL && !product.githubRepo && !product.supabaseProjectName);
            const QJsonObject json = product.toJson();
            QCOMPARE(json.value("figma_files"), QJsonValue(QJsonArray()));
            for (const QString &key : linkKeys)
                QVERIFY2(!json.contains(key), qPrintable(key));
            QCOMPARE(json.value("id").toString(), u"6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"_s);
            QCOMPARE(Product::fromJson(json), product);
        }
    }

    // Every link column reads into its own field and is written back under
    // its own key: a swapped pair of keys would show here.
    void productLinksRoundTripUnderTheirColumns()
    {
        QJsonObject row = productRow();
        // Each link gets a value that contains its own key, such as "valor de expo_app_id", so no
        // two columns hold the same text and a mix-up is visible.
        for (const QString &key : linkKeys)
            row.insert(key, u"valor de "_s + key);
        row.insert("figma_files",
                   QJsonArray{QJsonObject{{"key", "AbC123"}, {"name", "Pantallas"}},
                              QJsonObject{{"key", "zz9"}, {"name", "Iconos"}}});
        const Product product = Product::fromJson(row);
        // Compares fields by name, independently of what toJson writes.
        QCOMPARE(product.vercelTeamID, u"valor de vercel_team_id"_s);
        QCOMPARE(product.appStoreAppName, u"valor de appstore_app_name"_s);
        QCOMPARE(product.figmaFiles.size(), 2);
        // The extra parentheses keep QCOMPARE from taking the comma inside the braces as an
        // argument separator.
        QCOMPARE(product.figmaFiles[1], (FigmaFileRef{"zz9", "Iconos"}));

        QJsonObject expected = row;
        // Ids are written in upper case, so the expected row differs from the input here. The
        // workspace id has digits only and looks the same either way.
        expected.insert("id", "6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B");
        expected.insert("workspace_id", "11111111-2222-4333-8444-555555555555");
        QCOMPARE(product.toJson(), expected);
        // Five required columns, 13 links and figma_files make 19. Together with the loop below
        // this proves that both sets are equal: the counts agree and each written key is in the
        // list. The names are compared as split, so a space after a comma would fail.
        QCOMPARE(QString(Product::columns).split(u',').size(), 5 + linkKeys.size() + 1);
        for (const QString &key : expected.keys())
            QVERIFY2(QString(Product::columns).split(u',').contains(key), qPrintable(key));
    }

    void productsDifferingInFigmaFilesDiffer()
    {
        Product a = Product::fromJson(productRow());
        a.figmaFiles = {{"k1", "Pantallas"}};
        // The copy is equal at first, which shows that the later differences come from figmaFiles
        // alone: once from a name inside an entry, once from an emptied list.
        Product b = a;
        QCOMPARE(a, b);
        b.figmaFiles[0].name = u"Pantallas v2"_s;
        QVERIFY(a != b);
        b.figmaFiles = {};
        QVERIFY(a != b);
    }

    // table selects the builder, and key and value say what to change in its row. An optional
    // column may be absent but not of the wrong type, as with github_repo set to 3, and one bad
    // entry in figma_files rejects the whole product.
    void badRowsFailToDecode_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        const QJsonValue remove(QJsonValue::Undefined);
        QTest::newRow("product without icon") << "product"
                                              << "icon" << remove;
        QTest::newRow("product without slug") << "product"
                                              << "slug" << remove;
        QTest::newRow("product link not text") << "product"
                                               << "github_repo" << QJsonValue(3);
        QTest::newRow("figma files not a list") << "product"
                                                << "figma_files" << QJsonValue("a");
        QTest::newRow("figma file without name") << "product"
                                                 << "figma_files" << QJsonValue(QJsonArray{QJsonObject{{"key", "k"}}});
        QTest::newRow("figma file not an object") << "product"
                                                  << "figma_files" << QJsonValue(QJsonArray{"k"});
        QTest::newRow("product short workspace id") << "product"
                                                    << "workspace_id" << QJsonValue("1111");
        // A template marks an idea with its separate boolean column; "idea" is not a kind.
        QTest::newRow("template unknown kind") << "template"
                                               << "kind" << QJsonValue("idea");
        QTest::newRow("template kind in capitals") << "template"
                                                   << "kind" << QJsonValue("Doc");
        QTest::newRow("template without idea") << "template"
                                               << "idea" << remove;
        // Null doesn't stand for empty text in a required column.
        QTest::newRow("template null content") << "template"
                                               << "content" << QJsonValue(QJsonValue::Null);
    }
    void badRowsFailToDecode()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // Any table name other than "product" is tested as a template, so a third table needs a
        // branch of its own.
        if (table == u"product")
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Product::fromJson(changed(productRow(), key, value)));
        else
            QVERIFY_THROWS_EXCEPTION(Json::DecodeError, PageTemplate::fromJson(changed(templateRow(), key, value)));
    }

    void templateAndWorkspaceRoundTrip()
    {
        const PageTemplate pageTemplate = PageTemplate::fromJson(templateRow());
        QCOMPARE(pageTemplate.kind, PageKind(PageKind::spec));
        QVERIFY(pageTemplate.idea);
        QCOMPARE(PageTemplate::fromJson(pageTemplate.toJson()), pageTemplate);
        QCOMPARE(pageTemplate.toJson().value("workspace_id").toString(), u"11111111-2222-4333-8444-555555555555"_s);
        // Compares counts only: a key added to toJson without a matching column, or the reverse,
        // makes them differ.
        QCOMPARE(QString(PageTemplate::columns).split(u',').size(), pageTemplate.toJson().size());

        const Workspace workspace = Workspace::fromJson(
            QJsonObject{{"id", "11111111-2222-4333-8444-555555555555"}, {"name", "Casa"}, {"plan", "free"}});
        QCOMPARE(Workspace::fromJson(workspace.toJson()), workspace);
        // The same workspace without its plan, which is therefore required.
        QVERIFY_THROWS_EXCEPTION(
            Json::DecodeError,
            Workspace::fromJson(QJsonObject{{"id", "11111111-2222-4333-8444-555555555555"}, {"name", "Casa"}}));
    }

    void versionDateReadsBackendTimestamps()
    {
        // The content is empty but present, and that is enough to decode.
        QJsonObject row{{"id", "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"},
                        {"title", "Plan"},
                        {"content", ""},
                        {"created_at", "2024-05-01T10:00:00.123456+00:00"}};
        const PageVersion version = PageVersion::fromJson(row);
        // The microseconds are cut to milliseconds: .123456 becomes 123, at the end of
        // 1714557600123.
        QCOMPARE(version.date(), QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::UTC));
        row.insert("created_at", "2024-05-01 10:00:00");
        // The row still decodes with a space for the T and no offset; it is date() that then
        // returns nothing. Callers have to handle a version without a date.
        QCOMPARE(PageVersion::fromJson(row).date(), std::nullopt);
        // created_at still holds the text that decoded just above, so the exception is due to the
        // missing content.
        row.remove("content");
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, PageVersion::fromJson(row));
    }
};

TAVORN_TEST_MAIN(TestRecords)
#include "tst_records.moc"
