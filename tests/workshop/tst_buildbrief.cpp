// Build briefs made from a spec (with its sketches and the decisions that
// chose them), from an analysis report and from an insight.
#include "TavornTest.h"

#include "StateFixture.h"
#include "pm/PMInsight.h"
#include "pm/PMReport.h"
#include "sketches/SketchesState.h"
#include "workshop/BuildBriefs.h"

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

// Checks the briefs by comparing their title, slug, task text and page list with literal values.
// Spec briefs are read from the app state, so the helpers first write specs, sketches and
// decisions to the store, and the tests then pass a page's summary along with that state. Report
// and insight briefs need only a value built in the test. The sketch lookup is also tested
// directly, since a spec's brief depends on which pages count as sketches and which of them a
// decision chose.
class BuildBriefTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> fixture;
    // Refreshed by init(); the page helpers file every page under its id, so they only work after
    // init() has run.
    Product product;

    // The number is set on a local copy, so put() is what brings it to the state. The same copy is
    // returned, and its summary() then carries the code: 7 gives "S-7", while nullopt gives a spec
    // without a code.
    LocalPage spec(const QString &title, std::optional<int> number)
    {
        LocalPage page = fixture->addPage(product.id, PageKind::spec, title);
        page.number = number;
        fixture->state.store()->put(page);
        return page;
    }

    // Builds a page that meets the sketch rules: prefix, sketch area, a related id and a final
    // version. For spec 7 and version 2 the title is the prefix followed by "S-7 · v2"; a spec
    // without a code puts its title there instead.
    LocalPage sketch(const LocalPage &of, int version)
    {
        LocalPage page = fixture->addPage(product.id, PageKind::doc,
                                          SketchesState::sketchPrefix + of.summary().code().value_or(of.title)
                                              + u" · v"_s + QString::number(version));
        page.area = AppState::sketchArea;
        page.related = {of.id};
        fixture->state.store()->put(page);
        return page;
    }

    // The title is the same for every decision, even one about another spec, so only the related
    // ids can tell which sketch was chosen.
    LocalPage decision(const QList<QUuid> &related)
    {
        LocalPage page = fixture->addPage(product.id, PageKind::decision, u"Diseño de Exportar a CSV: boceto v2"_s);
        page.related = related;
        fixture->state.store()->put(page);
        return page;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. Each one therefore starts
    // with its own store, which the exact sketch counts below rely on.
    void init()
    {
        fixture = std::make_unique<StateFixture>();
        product = fixture->openWithProduct();
    }

    void aSpecWithoutSketches()
    {
        const LocalPage page = spec(u"Exportar a CSV"_s, 7);
        const BuildBrief brief = BuildBriefs::forSpec(page.summary(), fixture->state);
        QCOMPARE(brief.title, u"S-7 Exportar a CSV"_s);
        QCOMPARE(brief.slug, u"s-7-exportar-a-csv"_s);
        QCOMPARE(brief.specID, std::optional<QUuid>(page.id));
        QCOMPARE(brief.pages, QList<QUuid>{page.id});
        QCOMPARE(brief.task,
                 u"Construye la spec S-7 «Exportar a CSV»: que cumpla todos sus criterios de aceptación."_s);
        // Each call makes a new id, so two briefs of the same spec are separate builds.
        QVERIFY(BuildBriefs::forSpec(page.summary(), fixture->state).id != brief.id);
    }

    // The title is trimmed of spaces and tabs; the task keeps the title as
    // written and the empty code between its two spaces.
    void aSpecWithoutNumber()
    {
        const LocalPage page = spec(u"\tExportar a CSV "_s, std::nullopt);
        const BuildBrief brief = BuildBriefs::forSpec(page.summary(), fixture->state);
        QCOMPARE(brief.title, u"Exportar a CSV"_s);
        QCOMPARE(brief.slug, u"exportar-a-csv"_s);
        QVERIFY(brief.task.startsWith(u"Construye la spec  «\tExportar a CSV »: "_s));
    }

    // Versions 3, 2 and 1 of which decision D chose 2: the spec, D and the
    // chosen sketch. A decision of another spec's sketch is not listed.
    void aSpecWithAChosenSketch()
    {
        const LocalPage page = spec(u"Exportar a CSV"_s, 7);
        const LocalPage v1 = sketch(page, 1);
        const LocalPage v2 = sketch(page, 2);
        const LocalPage v3 = sketch(page, 3);
        const LocalPage chosen = decision({page.id, v2.id});
        const LocalPage other = spec(u"Importar"_s, 8);
        // This spec has a sketch and a decision of its own, to show that the brief filters by spec
        // and doesn't take every decision in the product.
        decision({other.id, sketch(other, 1).id});
        Q_UNUSED(v1);
        Q_UNUSED(v3);

        const QList<Sketch> sketches = fixture->state.sketches().ofSpec(page.id);
        QCOMPARE(sketches.size(), 3);
        // The list comes newest version first, although the sketches were added as 1, 2, 3.
        QCOMPARE(sketches.first().version, 3);
        QCOMPARE(sketches.last().version, 1);
        QCOMPARE(fixture->state.sketches().decision(v2.id)->id, chosen.id);
        // The newest version has no decision, so the brief can't pass by simply taking the latest
        // sketch.
        QCOMPARE(fixture->state.sketches().decision(v3.id), std::nullopt);

        const BuildBrief brief = BuildBriefs::forSpec(page.summary(), fixture->state);
        // The order counts: the spec, then the decision, then the sketch it chose.
        QCOMPARE(brief.pages, (QList<QUuid>{page.id, chosen.id, v2.id}));
        QVERIFY(brief.task.endsWith(u"criterios de aceptación, siguiendo el boceto elegido y su decisión."_s));
    }

    // Only pages in the sketch area with the prefix, a related id and a
    // readable last "v<number>" are sketches.
    void whatCountsAsASketch_data()
    {
        // A version of 0 in a row means the page must not be listed as a sketch.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("related");
        QTest::addColumn<int>("version");
        QTest::newRow("a version") << u"Boceto · S-4 · v2"_s << AppState::sketchArea << true << 2;
        // The title has an earlier "v", in "vista". Only the last one is followed by the number,
        // so the version is 12.
        QTest::newRow("a v in the spec's title")
            << u"Boceto · Nueva vista · v12"_s << AppState::sketchArea << true << 12;
        QTest::newRow("research area") << u"Boceto · S-4 · v2"_s << u"Research"_s << true << 0;
        QTest::newRow("no related page") << u"Boceto · S-4 · v2"_s << AppState::sketchArea << false << 0;
        QTest::newRow("no number") << u"Boceto · S-4 · v"_s << AppState::sketchArea << true << 0;
        QTest::newRow("a space after it") << u"Boceto · S-4 · v2 "_s << AppState::sketchArea << true << 0;
        QTest::newRow("an upper-case V") << u"Boceto · S-4 · V2"_s << AppState::sketchArea << true << 0;
        QTest::newRow("no prefix") << u"S-4 · v2"_s << AppState::sketchArea << true << 0;
    }

    void whatCountsAsASketch()
    {
        QFETCH(QString, title);
        QFETCH(QString, area);
        QFETCH(bool, related);
        QFETCH(int, version);
        LocalPage page = fixture->addPage(product.id, PageKind::doc, title);
        page.area = area;
        // The related id belongs to no stored page: having one is enough to count as a sketch.
        // That is also why the test asks for all() and not for the sketches of a spec.
        if (related)
            page.related = {QUuid::createUuid()};
        fixture->state.store()->put(page);
        const QList<Sketch> sketches = fixture->state.sketches().all();
        QCOMPARE(sketches.size(), version ? 1 : 0);
        // Rows that expect no sketch stop here, because first() must not be called on an empty
        // list.
        if (version)
            QCOMPARE(sketches.first(), (Sketch{page.id, page.related.first(), version, page.editedAt}));
    }

    void aReport_data()
    {
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::newRow("security") << u"security"_s << u"Seguridad: mejoras"_s << u"analisis-seguridad"_s;
        // An analysis that isn't recognised still gives a usable brief: a general title, and a
        // slug with no suffix after "analisis".
        QTest::newRow("none of them") << u"otra"_s << u"Análisis: mejoras"_s << u"analisis"_s;
    }

    void aReport()
    {
        QFETCH(QString, analysis);
        QFETCH(QString, title);
        QFETCH(QString, slug);
        const QUuid page = QUuid::createUuid();
        const PMReport report{QUuid::createUuid(), analysis, QDateTime::currentDateTimeUtc(), u"Hay dos claves."_s,
                              page};
        const BuildBrief brief = BuildBriefs::forReport(report);
        QCOMPARE(brief.title, title);
        QCOMPARE(brief.slug, slug);
        QCOMPARE(brief.specID, std::nullopt);
        QCOMPARE(brief.pages, QList<QUuid>{page});
        // Follows the same fallback as the brief, so one expected text serves both rows.
        const QString named = report.kind() ? report.kind()->title() : u"Análisis"_s;
        QCOMPARE(brief.task,
                 u"Aplica en el código lo que propone el análisis «"_s + named
                     + u"»: Hay dos claves.\nEmpieza por lo más importante y deja fuera lo que "
                       "necesite una decisión de la persona (dilo en el PR)."_s);
        // Without a page in the report the list is empty; it doesn't hold a null id.
        QVERIFY(BuildBriefs::forReport(PMReport{QUuid::createUuid(), analysis, {}, {}, std::nullopt}).pages.isEmpty());
    }

    // The title loses the part before the colon, but the slug is made from the whole title:
    // "Seguridad: Claves…" gives "Claves…" and "seguridad-claves-…".
    void anInsight()
    {
        PMInsight insight;
        insight.title = u"Seguridad: Claves en el repositorio"_s;
        insight.reason = u"Hay un .env subido."_s;
        BuildBrief brief = BuildBriefs::forInsight(insight);
        QCOMPARE(brief.title, u"Claves en el repositorio"_s);
        QCOMPARE(brief.slug, u"seguridad-claves-en-el-repositorio"_s);
        QCOMPARE(brief.task, u"Claves en el repositorio.\nHay un .env subido."_s);
        QVERIFY(brief.pages.isEmpty());

        // The same insight is changed and used again, so its reason stays and the task grows to
        // three lines: title, reason and proposed action. This title has no colon and is kept
        // whole, and the slug turns "ó" into "o".
        insight.title = u"Falta la exportación"_s;
        insight.actionPrompt = u"Escribe la spec."_s;
        insight.pageID = QUuid::createUuid();
        brief = BuildBriefs::forInsight(insight);
        QCOMPARE(brief.slug, u"falta-la-exportacion"_s);
        QCOMPARE(brief.task, u"Falta la exportación.\nHay un .env subido.\nLo que propone Tavorn: Escribe la spec."_s);
        QCOMPARE(brief.pages, QList<QUuid>{*insight.pageID});
    }
};

TAVORN_TEST_MAIN(BuildBriefTest)
#include "tst_buildbrief.moc"
