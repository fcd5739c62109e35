/*
 * Checks how a page is decoded, encoded, compared, summarized and arranged in a tree. Builders in
 * the anonymous namespace make a valid local file, a valid backend row, a filled-in page and short
 * summaries; the failure tests change a single key of a valid object, so the expected DecodeError
 * comes from that key. The current time is passed in as an argument instead of being read from a
 * clock, which makes results exact. The data-driven decoding tests share a convention: a JSON
 * value of type Undefined means that the key is left out, while Null is inserted as a real null.
 */
#include "model/LocalPage.h"
#include "model/PageNode.h"
#include "model/PageSummary.h"
#include "model/ServerPage.h"
#include "platform/Json.h"

#include "TavornTest.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// Must stay equal to the id spelled out in backendRow() and to the upper-case text that the
// round-trip test expects.
const QUuid pageID = QUuid::fromString(u"0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"_s);
const QUuid productID = QUuid::fromString(u"a1b2c3d4-0000-4000-8000-00000000000f"_s);
const QUuid parentID = QUuid::fromString(u"5d1e0c7a-1111-4222-8333-444455556666"_s);
// Its letters make the case of ids visible: it is written to a local file in upper case, and an
// upper-case id in a backend row has to decode to this same value.
const QUuid relatedID = QUuid::fromString(u"ffeeddcc-bbaa-4999-8888-777766665555"_s);
// 2024-05-01T10:00:00.250Z
const QDateTime someInstant = QDateTime::fromMSecsSinceEpoch(1714557600250LL, Qt::UTC);

// The smallest local file that decodes: every required key.
QJsonObject minimalFile()
{
    // The id is upper case and the productID lower case, so both spellings have to decode.
    // editedAt counts seconds from the start of 2001: 978307200 + 736250400.25 gives 1714557600.25
    // seconds since 1970, which is someInstant. kind, status and related are absent, so that a
    // test can add them one at a time.
    return QJsonObject{
        {"id", "0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21"},
        {"productID", "a1b2c3d4-0000-4000-8000-00000000000f"},
        {"title", "Plan"},
        {"slug", ""},
        {"content", "Texto"},
        {"isPublic", false},
        {"position", 1.5},
        {"editedAt", 736250400.25},
        {"dirty", true},
        {"revision", 3},
    };
}

QJsonObject backendRow()
{
    // Unlike a local file, a row has snake_case keys, null for an absent parent or area, and a
    // textual edited_at with microseconds. The pair spec and review exercises normalization: the
    // local copy ends up with design.
    return QJsonObject{
        {"id", "0b7c2e9a-3f1d-4c55-9e2a-6d1f0a8b4c21"},
        {"product_id", "a1b2c3d4-0000-4000-8000-00000000000f"},
        {"parent_id", QJsonValue::Null},
        {"title", "Exportar"},
        {"slug", "exportar"},
        {"content", "# Exportar"},
        {"kind", "spec"},
        {"status", "review"},
        {"is_public", true},
        {"position", 4},
        {"edited_at", "2024-05-01T10:00:00.250123+00:00"},
        {"number", 7},
        {"area", QJsonValue::Null},
        {"written_by", "Claude"},
    };
}

LocalPage fullPage()
{
    // The explicit pageID and someInstant take the place of a generated id and the current time.
    // newIn also leaves the page dirty at revision 1, and equalityCoversBookkeeping depends on
    // that when it clears dirty to get a different page.
    LocalPage page
        = LocalPage::newIn(productID, parentID, PageKind::spec, 2.25, PageStatus::design, pageID, someInstant);
    page.title = u"Exportar a PDF"_s;
    page.slug = u"exportar-a-pdf"_s;
    // The flag is two code points outside the BMP, so the trip through UTF-8 bytes covers
    // surrogate pairs as well as accents and line breaks.
    page.content = u"## Resumen\nÑandú 🇪🇸\n"_s;
    page.isPublic = true;
    page.serverEditedAt = u"2024-05-01T10:00:00.123456+00:00"_s;
    page.number = 12;
    page.area = u"Informes"_s;
    // Two different ids are needed here, because the equality test swaps them and expects the page
    // to differ.
    page.related = {relatedID, parentID};
    page.writtenBy = u"Claude"_s;
    return page;
}

PageSummary summary(const QString &title, double position, std::optional<QUuid> parent = std::nullopt)
{
    PageSummary page;
    // A fresh id per call keeps pages apart. To build a child, hold the parent's summary in a
    // variable and pass its id, as the tree test does with root.
    page.id = QUuid::createUuid();
    page.title = title;
    page.position = position;
    page.parentID = parent;
    return page;
}

// Flattens a tree into text that a single QCOMPARE can check: titles in order, children in
// parentheses, as in "Primera Raíz(Hija Tarde)". A root with a present but empty list would give
// "Sola()", so it can't pass for one without a list.
QString outline(const QList<PageNode> &nodes)
{
    QStringList parts;
    for (const PageNode &node : nodes) {
        QString part = node.page.title;
        if (node.children) {
            QStringList children;
            for (const PageNode &child : *node.children) {
                // Two levels are the limit. A child with a list of its own, even an empty one,
                // turns the whole result into this marker, which matches no expected outline and
                // names the reason in the failure message.
                if (child.children)
                    return u"grandchildren present"_s;
                children << child.page.title;
            }
            part += u'(' + children.join(u' ') + u')';
        }
        parts << part;
    }
    return parts.join(u' ');
}

} // namespace

// QtTest runs the private slots as tests and first calls the slot with the suffix _data, if there
// is one, to fill the rows of its namesake. With Q_OBJECT in a .cpp file, the class also needs the
// .moc include at the end.
class TestPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localFileRoundTripsEveryField()
    {
        const LocalPage page = fullPage();
        const QJsonObject json = page.toJson();
        QCOMPARE(json.value("id").toString(), u"0B7C2E9A-3F1D-4C55-9E2A-6D1F0A8B4C21"_s);
        QCOMPARE(json.value("parentID").toString(), u"5D1E0C7A-1111-4222-8333-444455556666"_s);
        QCOMPARE(json.value("related").toArray().first().toString(), u"FFEEDDCC-BBAA-4999-8888-777766665555"_s);
        QCOMPARE(json.value("editedAt").toDouble(), 736250400.25); // seconds since 2001
        QCOMPARE(json.value("kind").toString(), u"spec"_s);
        QCOMPARE(json.value("status").toString(), u"design"_s);
        QCOMPARE(json.value("serverEditedAt").toString(), u"2024-05-01T10:00:00.123456+00:00"_s);
        // The ten keys of minimalFile(), plus kind, status and related, plus the five optionals. A
        // new key changes this count; set its field in fullPage() too, or the round trip compares
        // nothing but its default.
        QCOMPARE(json.size(), 18);

        // Through the bytes of a file, as the cache stores it.
        const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
        QCOMPARE(LocalPage::fromJson(Json::parseObject(bytes)), page);
    }

    void absentOptionalsAreLeftOutButRelatedIsWritten()
    {
        const LocalPage page = LocalPage::fromJson(minimalFile());
        QVERIFY(!page.parentID && !page.serverEditedAt && !page.number && !page.area && !page.writtenBy);
        QVERIFY(page.related.isEmpty());
        QCOMPARE(page.editedAt, someInstant);
        // An absent optional has to stay absent and not turn into null or empty text. related has
        // no such state: a missing list is read as empty and written as [], so this JSON has a key
        // that the file lacked, yet decodes to an equal page.
        const QJsonObject json = page.toJson();
        for (const char *key : {"parentID", "serverEditedAt", "number", "area", "writtenBy"})
            QVERIFY2(!json.contains(QLatin1String(key)), key);
        QCOMPARE(json.value("related"), QJsonValue(QJsonArray()));
        QCOMPARE(LocalPage::fromJson(json), page);
    }

    // A missing kind counts as doc, and a missing status follows the kind: draft for doc, concept_
    // for spec, proposed for decision. A status that is present may be kept, as published is on a
    // doc, or mapped, as done on a spec becomes launched.
    void missingKindAndStatusAreFilledThenNormalized_data()
    {
        QTest::addColumn<QJsonValue>("kind");
        QTest::addColumn<QJsonValue>("status");
        // QtTest checks the type of each streamed value against its column, so the rows convert
        // explicitly to PageKind and PageStatus.
        QTest::addColumn<PageKind>("expectedKind");
        QTest::addColumn<PageStatus>("expectedStatus");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("neither: a draft guide")
            << absent << absent << PageKind(PageKind::doc) << PageStatus(PageStatus::draft);
        QTest::newRow("spec without status: concept")
            << QJsonValue("spec") << absent << PageKind(PageKind::spec) << PageStatus(PageStatus::concept_);
        QTest::newRow("decision without status")
            << QJsonValue("decision") << absent << PageKind(PageKind::decision) << PageStatus(PageStatus::proposed);
        QTest::newRow("status without kind stays")
            << absent << QJsonValue("published") << PageKind(PageKind::doc) << PageStatus(PageStatus::published);
        QTest::newRow("old spec status done")
            << QJsonValue("spec") << QJsonValue("done") << PageKind(PageKind::spec) << PageStatus(PageStatus::launched);
        QTest::newRow("null kind counts as missing") << QJsonValue(QJsonValue::Null) << QJsonValue("ready")
                                                     << PageKind(PageKind::doc) << PageStatus(PageStatus::ready);
    }
    void missingKindAndStatusAreFilledThenNormalized()
    {
        QFETCH(QJsonValue, kind);
        QFETCH(QJsonValue, status);
        QFETCH(PageKind, expectedKind);
        QFETCH(PageStatus, expectedStatus);
        QJsonObject file = minimalFile();
        // Null is not Undefined, so the null kind row does insert its value and the decoder sees a
        // key holding null.
        if (!kind.isUndefined())
            file.insert("kind", kind);
        if (!status.isUndefined())
            file.insert("status", status);
        const LocalPage page = LocalPage::fromJson(file);
        QCOMPARE(page.kind, expectedKind);
        QCOMPARE(page.status, expectedStatus);
    }

    void badLocalFilesFailToDecode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        const QJsonValue remove(QJsonValue::Undefined);
        QTest::newRow("no id") << "id" << remove;
        QTest::newRow("no content") << "content" << remove;
        QTest::newRow("no revision") << "revision" << remove;
        QTest::newRow("title not text") << "title" << QJsonValue(5);
        QTest::newRow("revision not whole") << "revision" << QJsonValue(1.5);
        QTest::newRow("editedAt as text") << "editedAt" << QJsonValue("2024-05-01T10:00:00Z");
        // QUuid::fromString accepts braces by itself, so this row needs a decoder stricter than
        // Qt.
        QTest::newRow("braced uuid") << "productID" << QJsonValue("{a1b2c3d4-0000-4000-8000-00000000000f}");
        // Codes are case-sensitive, and an unknown one is an error; the defaults apply just to a
        // missing or null value.
        QTest::newRow("kind in capitals") << "kind" << QJsonValue("Spec");
        QTest::newRow("unknown status") << "status" << QJsonValue("archived");
        QTest::newRow("related not a list") << "related" << QJsonValue("x");
        // One bad entry fails the whole page instead of being skipped.
        QTest::newRow("related with a bad id") << "related" << QJsonValue(QJsonArray{"nope"});
        QTest::newRow("number not whole") << "number" << QJsonValue(2.5);
    }
    void badLocalFilesFailToDecode()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject file = minimalFile();
        if (value.isUndefined())
            file.remove(key);
        else
            file.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, LocalPage::fromJson(file));
    }

    void backendRowBecomesCleanLocalCopy()
    {
        // Far from the row's edited_at, so the result shows which of the two was used: the first
        // copy takes the row's time, the second falls back to this one.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1800000000000LL, Qt::UTC);
        const ServerPage row = ServerPage::fromJson(backendRow());
        const LocalPage page = LocalPage::fromServer(row, now);
        QCOMPARE(page.id, pageID);
        QVERIFY(!page.parentID);
        QCOMPARE(page.status, PageStatus(PageStatus::design)); // review, normalized for a spec
        QCOMPARE(page.editedAt, someInstant); // microseconds cut
        // The backend's text is kept to the microsecond, .250123, although editedAt holds just
        // .250.
        QCOMPARE(page.serverEditedAt, u"2024-05-01T10:00:00.250123+00:00"_s);
        // A copy from the backend starts clean at revision 0, whereas a page from newIn starts
        // dirty at revision 1.
        QVERIFY(!page.dirty);
        QCOMPARE(page.revision, 0);
        QCOMPARE(page.number, 7);
        QVERIFY(!page.area);
        QVERIFY(page.related.isEmpty());
        QCOMPARE(page.writtenBy, u"Claude"_s);
        QCOMPARE(page.content, u"# Exportar"_s);

        // Without its text, with a decision's draft and a timestamp that
        // does not parse.
        QJsonObject bare = backendRow();
        bare.remove("content");
        bare.insert("kind", "decision");
        bare.insert("status", "draft");
        bare.insert("edited_at", "ayer");
        bare.insert("related", QJsonArray{"FFEEDDCC-BBAA-4999-8888-777766665555"});
        const LocalPage other = LocalPage::fromServer(ServerPage::fromJson(bare), now);
        // A row may lack its content. QString treats null and empty as equal, so either would
        // pass.
        QCOMPARE(other.content, QString());
        QCOMPARE(other.status, PageStatus(PageStatus::draft));
        QCOMPARE(other.editedAt, now);
        // Text that can't be parsed as a time is still stored word for word.
        QCOMPARE(other.serverEditedAt, u"ayer"_s);
        QCOMPARE(other.related, QList<QUuid>{relatedID});
    }

    // kind and status are required in a row, though a local file may omit them. A malformed
    // parent_id is an error and isn't taken for "no parent", which is what null means.
    void badBackendRowsFailToDecode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        const QJsonValue remove(QJsonValue::Undefined);
        QTest::newRow("no kind") << "kind" << remove;
        QTest::newRow("no status") << "status" << remove;
        QTest::newRow("unknown kind") << "kind" << QJsonValue("epic");
        QTest::newRow("null title") << "title" << QJsonValue(QJsonValue::Null);
        QTest::newRow("no edited_at") << "edited_at" << remove;
        QTest::newRow("bad parent id") << "parent_id" << QJsonValue("0b7c2e9a");
    }
    void badBackendRowsFailToDecode()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject row = backendRow();
        if (value.isUndefined())
            row.remove(key);
        else
            row.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, ServerPage::fromJson(row));
    }

    // An empty asked leaves the status to the kind. A status that is given can still be replaced:
    // research stays on a spec, but concept_ on a decision becomes proposed. The changelog title
    // ends in a space.
    void newPagesStartDirtyWithTheKindsDefaults_data()
    {
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<std::optional<PageStatus>>("asked");
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("spec without status") << PageKind(PageKind::spec) << std::optional<PageStatus>()
                                             << PageStatus(PageStatus::concept_) << "Sin título";
        QTest::newRow("idea phase allowed")
            << PageKind(PageKind::spec) << std::optional<PageStatus>(PageStatus::research)
            << PageStatus(PageStatus::research) << "Sin título";
        QTest::newRow("decision asked as concept")
            << PageKind(PageKind::decision) << std::optional<PageStatus>(PageStatus::concept_)
            << PageStatus(PageStatus::proposed) << "Sin título";
        QTest::newRow("version") << PageKind(PageKind::changelog) << std::optional<PageStatus>()
                                 << PageStatus(PageStatus::draft) << "Versión ";
        QTest::newRow("ready guide") << PageKind(PageKind::doc) << std::optional<PageStatus>(PageStatus::ready)
                                     << PageStatus(PageStatus::ready) << "Sin título";
    }
    void newPagesStartDirtyWithTheKindsDefaults()
    {
        QFETCH(PageKind, kind);
        QFETCH(std::optional<PageStatus>, asked);
        QFETCH(PageStatus, status);
        QFETCH(QString, title);
        const LocalPage page = LocalPage::newIn(productID, std::nullopt, kind, 3, asked, std::nullopt, someInstant);
        QCOMPARE(page.status, status);
        QCOMPARE(page.title, title);
        QVERIFY(!page.id.isNull());
        QVERIFY(page.dirty);
        QCOMPARE(page.revision, 1);
        QCOMPARE(page.editedAt, someInstant);
        QVERIFY(page.slug.isEmpty() && page.content.isEmpty() && !page.isPublic && page.related.isEmpty());
        QVERIFY(!page.serverEditedAt && !page.number && !page.area && !page.writtenBy && !page.parentID);
        // The same arguments without an id must give another id on each call.
        QVERIFY(LocalPage::newIn(productID, std::nullopt, kind, 3, asked, std::nullopt, someInstant).id != page.id);
    }

    void equalityCoversBookkeeping()
    {
        const LocalPage page = fullPage();
        // Each copy differs from page in one field, so leaving that field out of the comparison
        // makes the loop fail. A new field needs a copy of its own and a larger count.
        QList<LocalPage> changed(8, page);
        changed[0].dirty = false;
        changed[1].revision += 1;
        changed[2].serverEditedAt.reset();
        changed[3].editedAt = page.editedAt.addMSecs(1);
        changed[4].related = {parentID, relatedID}; // same ids, other order
        changed[5].area = QString(); // present but empty
        // Positions are compared without tolerance: 2.25 and 2.2500001 differ.
        changed[6].position = 2.2500001;
        changed[7].writtenBy.reset();
        for (const LocalPage &other : std::as_const(changed))
            QVERIFY(other != page);
    }

    void summaryMakesAMissingSlugAndCodes()
    {
        LocalPage page = fullPage();
        page.slug.clear();
        page.title = u"Plan de lanzamiento"_s;
        QCOMPARE(page.summary().slug, u"plan-de-lanzamiento"_s);
        // An existing slug is kept even when it doesn't match the title; just an empty one is
        // derived from it.
        page.slug = u"viejo"_s;
        QCOMPARE(page.summary().slug, u"viejo"_s);

        // From here on the local variable hides the free function summary() in this method.
        const PageSummary summary = page.summary();
        QCOMPARE(summary.code(), u"S-12"_s);
        QCOMPARE(summary.related, page.related);
        QCOMPARE(summary.editedAt, page.editedAt);
        QCOMPARE(summary.parentID, page.parentID);

        PageSummary version = summary;
        version.kind = PageKind::changelog;
        version.number = 7;
        QCOMPARE(version.code(), u"V-7"_s);
        // Without a number there is no code at all, not a bare "V-".
        version.number.reset();
        QCOMPARE(version.code(), std::nullopt);
    }

    void treeHasTwoLevelsStableByPosition_data()
    {
        QTest::addColumn<QList<PageSummary>>("pages");
        QTest::addColumn<QString>("expected");

        QTest::newRow("equal positions keep the given order")
            << QList<PageSummary>{summary("A", 2), summary("B", 1), summary("C", 1)} << "B C A";

        // child needs root.id and the grandchild needs child.id, hence the named variables. The
        // row lists "Gris" and "Tarde" ahead of their parents, so the result may not depend on
        // parents coming first.
        const PageSummary root = summary("Raíz", 5);
        const PageSummary child = summary("Hija", 2, root.id);
        QTest::newRow("children sorted, grandchild nowhere")
            << QList<PageSummary>{summary("Gris", 9, child.id), summary("Tarde", 3, root.id), root, child,
                                  summary("Primera", 1)}
            << "Primera Raíz(Hija Tarde)";
        // "Huérfana" has position 0 and would come before "Sola" if a page with an unknown parent
        // were treated as a root.
        QTest::newRow("orphan nowhere, childless root has no list")
            << QList<PageSummary>{summary("Sola", 1), summary("Huérfana", 0, QUuid::createUuid())} << "Sola";
        QTest::newRow("empty") << QList<PageSummary>{} << "";

        // Enough equal positions that an unstable sort would show.
        QList<PageSummary> many;
        QStringList order;
        for (int i = 0; i < 40; ++i) {
            // Multiples of three get position 0 and the others 1, so the expected text runs 0 3 6
            // up to 39, then 1 2 4 5 up to 38. stable_partition keeps the order inside both
            // groups, as a stable sort by position does.
            many << summary(QString::number(i), i % 3 == 0 ? 0 : 1);
            order << QString::number(i);
        }
        std::stable_partition(order.begin(), order.end(), [](const QString &n) { return n.toInt() % 3 == 0; });
        QTest::newRow("many equal positions") << many << order.join(u' ');
    }
    void treeHasTwoLevelsStableByPosition()
    {
        QFETCH(QList<PageSummary>, pages);
        QFETCH(QString, expected);
        const QList<PageNode> tree = PageNode::tree(pages);
        QCOMPARE(outline(tree), expected);
        // A child list is either absent or has at least one page, so its presence alone tells that
        // a root has children.
        for (const PageNode &node : tree)
            QVERIFY(!node.children || !node.children->isEmpty());
    }
};

TAVORN_TEST_MAIN(TestPages)
#include "tst_pages.moc"
