// Sketch pages: which pages are sketches, the HTML and notes they hold, and
// their comment pins read from and written to the page's Markdown.
#include "TavornTest.h"

#include "StateFixture.h"
#include "sketches/SketchPage.h"
#include "sketches/SketchesState.h"

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Pages are put straight into a store and read back through SketchesState, while the parsing and
// writing rules are also tried on plain strings through SketchPage and SketchComment. A pin's path
// is a Markdown line, a SketchComment, and a line again, and the tests fix what each step drops,
// trims or refuses. No model or backend takes part. Each test opens a store of its own with one
// product, so lists such as all() hold only the pages that test made.
const QString drawn = u"## Pantallas\n\n```html\n<html><body>Hola</body></html>\n```\n\n"
                      "## Notas de Tavorn\n\n- Una pantalla\n- El estado vacío\n\n"
                      "## Comentarios\n\n- [10,20] Tavorn: Falta el estado vacío — Fuente: spec\n"_s;

} // namespace

// The helpers build pages from the few fields that matter to sketches, and the slots ending in
// _data feed the tests of the same name row by row.
class SketchPagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StateFixture> fixture;
    Product product;

    // addPage() takes only a kind and a title, so the other fields are set on the returned copy,
    // which is then put back under the same id. The result equals what the store was given.
    LocalPage page(const QString &title, const std::optional<QString> &area, const QList<QUuid> &related,
                   const QString &content = {}, PageKind kind = PageKind::doc)
    {
        LocalPage page = fixture->addPage(product.id, kind, title);
        page.area = area;
        page.related = related;
        page.content = content;
        fixture->state.store()->put(page);
        return page;
    }

    // Stores the page twice: page() knows no number, so the spec is put again once it has one.
    LocalPage spec(const QString &title, int number)
    {
        LocalPage spec = page(title, std::nullopt, {}, {}, PageKind::spec);
        spec.number = number;
        fixture->state.store()->put(spec);
        return spec;
    }

    // The related id belongs to no page: the text of a sketch can be read and written without its
    // spec.
    LocalPage sketchPage(const QString &content)
    {
        return page(u"Boceto · S-4 · v1"_s, AppState::sketchArea, {QUuid::createUuid()}, content);
    }

    // Reads the store afresh, as a page returned by the helpers doesn't follow later writes.
    QString contentOf(const QUuid &id) const { return fixture->page(id).content; }

private Q_SLOTS:
    void init()
    {
        // Replaces the fixture of the test before, and with it all pages that one stored.
        fixture = std::make_unique<StateFixture>();
        product = fixture->openWithProduct();
    }

    void whichPagesAreSketches_data()
    {
        QTest::addColumn<QString>("title");
        // A null string stands for a page without an area.
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("related");
        QTest::addColumn<int>("version"); // 0: not a sketch

        QTest::newRow("a version") << u"Boceto · S-4 · v2"_s << u"Bocetos"_s << true << 2;
        // The title has other v's before its version, so the number must come from the end: 12.
        QTest::newRow("a spec title with v") << u"Boceto · Ver vídeos · v12"_s << u"Bocetos"_s << true << 12;
        QTest::newRow("research area") << u"Boceto · S-4 · v2"_s << u"Research"_s << true << 0;
        QTest::newRow("no area") << u"Boceto · S-4 · v2"_s << QString() << true << 0;
        QTest::newRow("no related ids") << u"Boceto · S-4 · v2"_s << u"Bocetos"_s << false << 0;
        QTest::newRow("no number") << u"Boceto · S-4 · v"_s << u"Bocetos"_s << true << 0;
        // The title is taken as it is, not trimmed, so the space after the 2 stops it from being a
        // version.
        QTest::newRow("a space after it") << u"Boceto · S-4 · v2 "_s << u"Bocetos"_s << true << 0;
        QTest::newRow("upper-case V") << u"Boceto · S-4 · V2"_s << u"Bocetos"_s << true << 0;
        QTest::newRow("no prefix") << u"S-4 · v2"_s << u"Bocetos"_s << true << 0;
    }

    void whichPagesAreSketches()
    {
        QFETCH(QString, title);
        QFETCH(QString, area);
        QFETCH(bool, related);
        QFETCH(int, version);
        const QUuid specID = QUuid::createUuid();
        // Two related ids, of which the first is taken as the spec; the second must not matter.
        const LocalPage sketch = page(title, area.isNull() ? std::nullopt : std::optional(area),
                                      related ? QList<QUuid>{specID, QUuid::createUuid()} : QList<QUuid>());
        // The store holds this one page, so the list has either this sketch or nothing.
        const QList<Sketch> sketches = fixture->state.sketches().all();
        if (version == 0) {
            QVERIFY(sketches.isEmpty());
            return;
        }
        QCOMPARE(sketches, (QList<Sketch>{Sketch{sketch.id, specID, version, sketch.editedAt}}));
    }

    // Highest version first, per spec; a spec that is gone keeps its sketches
    // but leaves the sketched specs.
    void versionsAndSketchedSpecs()
    {
        const LocalPage older = spec(u"Apuntar gastos"_s, 4);
        const LocalPage newer = spec(u"Exportar"_s, 5);
        // An id that no page has, as if the spec had been deleted.
        const QUuid gone = QUuid::createUuid();
        const LocalPage v1 = page(u"Boceto · S-4 · v1"_s, AppState::sketchArea, {older.id});
        const LocalPage v3 = page(u"Boceto · S-4 · v3"_s, AppState::sketchArea, {older.id});
        LocalPage other = page(u"Boceto · S-5 · v1"_s, AppState::sketchArea, {newer.id});
        // page() takes no edit time, so it is set on the copy and the page put again.
        other.editedAt = fixture->clock.now();
        fixture->state.store()->put(other);
        const LocalPage orphan = page(u"Boceto · S-9 · v2"_s, AppState::sketchArea, {gone});

        const QList<Sketch> ofOlder = fixture->state.sketches().ofSpec(older.id);
        QCOMPARE(ofOlder.size(), 2);
        QCOMPARE(ofOlder.at(0).id, v3.id);
        QCOMPARE(ofOlder.at(1).id, v1.id);
        // The list across specs also goes by version: v3 stands before the orphan's v2 and both
        // v1s.
        QCOMPARE(fixture->state.sketches().all().first().id, v3.id);
        QCOMPARE(fixture->state.sketches().ofSpec(gone).size(), 1);

        const QList<SketchedSpec> specs = fixture->state.sketches().sketchedSpecs();
        // Three specs have sketches, but the one without a page can't be listed, which leaves two.
        QCOMPARE(specs.size(), 2);
        QCOMPARE(specs.at(0).spec, newer.summary());
        QCOMPARE(specs.at(0).latest.id, other.id);
        QCOMPARE(specs.at(0).count, 1);
        QCOMPARE(specs.at(1).spec.id, older.id);
        // `latest` is the highest version and `count` how many there are: for S-4, v3 and 2, since
        // v2 doesn't exist.
        QCOMPARE(specs.at(1).latest.id, v3.id);
        QCOMPARE(specs.at(1).count, 2);
        Q_UNUSED(orphan);
    }

    void html_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("html"); // null: none

        QTest::newRow("drawn") << drawn << u"<html><body>Hola</body></html>"_s;
        QTest::newRow("placeholder") << SketchPage::placeholder << QString();
        // The result is the text between the fences, without the line breaks next to them, and
        // reading stops at the first closed block.
        QTest::newRow("only the first block")
            << u"```html\n<p>uno</p>\n```\n## Otra\n```html\n<p>dos</p>\n```\n"_s << u"<p>uno</p>"_s;
        // A fence that never closes gives no HTML, so a half-written drawing isn't shown in part.
        QTest::newRow("not closed") << u"## Pantallas\n```html\n<p>uno</p>"_s << QString();
        // A block of blanks counts as none, not as an empty drawing.
        QTest::newRow("empty") << u"```html\n  \n```"_s << QString();
    }

    void html()
    {
        QFETCH(QString, content);
        QFETCH(QString, html);
        // The column can't hold an optional, so a null string is turned into "no HTML" here.
        QCOMPARE(SketchPage::html(content), html.isNull() ? std::nullopt : std::optional(html));
    }

    void pageReads()
    {
        const LocalPage sketch = sketchPage(drawn);
        QCOMPARE(fixture->state.sketches().sketchHTML(sketch.id), std::optional(u"<html><body>Hola</body></html>"_s));
        // The notes come without their heading and without the blank lines around them.
        QCOMPARE(fixture->state.sketches().sketchNotes(sketch.id), u"- Una pantalla\n- El estado vacío"_s);
        // The fields in order: index, x, y, whether Tavorn wrote it, text and source.
        QCOMPARE(fixture->state.sketches().sketchComments(sketch.id),
                 (QList<SketchComment>{{0, 10, 20, true, u"Falta el estado vacío"_s, u"spec"_s}}));
        const QUuid missing = QUuid::createUuid();
        QCOMPARE(fixture->state.sketches().sketchHTML(missing), std::nullopt);
        QCOMPARE(fixture->state.sketches().sketchNotes(missing), QString());
        QVERIFY(fixture->state.sketches().sketchComments(missing).isEmpty());
        // The text and the point are good, so only the missing page can stop this. It is ignored
        // and must not create a page.
        fixture->state.sketches().addSketchComment(u"hola"_s, 1, 2, missing);
        QVERIFY(!fixture->state.store()->pages().contains(missing));
    }

    // Lines of one section, in order; pins are numbered among the lines read.
    void readingPins()
    {
        // Read leniently: indented lines, a doubled comma, a missing author and exponents such as
        // 1.5e2 all give pins. Refused are a single number, words, hexadecimal, a space inside a
        // number, an unclosed bracket, and values that are not finite or don't fit. 1e400 is too
        // big for a double; 1e19 is a valid double but lies past the 64-bit limit of about
        // 9.22e18.
        const QString section = u"## Comentarios\n\n"
                                "- [10,20] Tú: hola\n"
                                "texto suelto\n"
                                "  - [30,40] Tavorn: revisa esto — Fuente: spec\t\n"
                                "- [10,,20] Tú: a\n"
                                "- [10] Tú: a\n"
                                "- [a,b] Tú: a\n"
                                "- [5,5] sin autor\n"
                                "- [5,5] Nota: algo\n"
                                "- [1.5e2, -.5] Tú: números\n"
                                "- [inf,1] Tú: infinito\n"
                                "- [nan,1] Tú: nan\n"
                                "- [1e400,1] Tú: desborda\n"
                                "- [1e19,1] Tú: no cabe\n"
                                "- [0x10,1] Tú: hexadecimal\n"
                                "- [1 2,3] Tú: espacio\n"
                                "- [1,2 Tú: sin cierre\n"_s;
        // Refused lines take no index: "revisa esto" has 1 although a loose line stands before it.
        // An unknown author such as "Nota" is dropped from the text, and the pin counts as a
        // person's.
        const QList<SketchComment> expected{
            {0, 10, 20, false, u"hola"_s, std::nullopt}, {1, 30, 40, true, u"revisa esto"_s, u"spec"_s},
            {2, 10, 20, false, u"a"_s, std::nullopt},    {3, 5, 5, false, u"sin autor"_s, std::nullopt},
            {4, 5, 5, false, u"algo"_s, std::nullopt},   {5, 150, -0.5, false, u"números"_s, std::nullopt},
        };
        // Text before the section is skipped and the next level-2 heading ends it, so the pin at
        // [9,9] is left out.
        QCOMPARE(SketchPage::comments(u"# Boceto\n\n"_s + section + u"\n## Otra\n- [9,9] Tú: fuera"_s), expected);
        // The number shown to people is the index plus one.
        QCOMPARE(expected.at(1).number(), 2);
    }

    void writingLines_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("byTavorn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source"); // null: none
        QTest::addColumn<QString>("line");

        // Fractions are cut off, not rounded: 412.7 becomes 412.
        QTest::newRow("person") << 412.7 << 230.2 << false << u"Botón muy abajo"_s << QString()
                                << u"- [412,230] Tú: Botón muy abajo"_s;
        QTest::newRow("AI with a source") << 80.0 << 1204.0 << true << u"Falta el estado vacío"_s << u"spec"_s
                                          << u"- [80,1204] Tavorn: Falta el estado vacío — Fuente: spec"_s;
        // Cutting goes towards zero, so -3.6 gives -3 and not -4, and -0.4 gives a plain 0 without
        // a sign.
        QTest::newRow("negative") << -3.6 << -0.4 << false << u"x"_s << QString() << u"- [-3,0] Tú: x"_s;
        // Brackets, commas and colons in the text stay as typed.
        QTest::newRow("nothing escaped") << 1.0 << 2.0 << false << u"a] b, c: d"_s << QString()
                                         << u"- [1,2] Tú: a] b, c: d"_s;
    }

    void writingLines()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, byTavorn);
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, line);
        // The index is no part of the line: a pin's place in the section is what numbers it.
        const SketchComment comment{0, x, y, byTavorn, text, source.isNull() ? std::nullopt : std::optional(source)};
        QCOMPARE(comment.line(), line);
    }

    // Added pins come back at whole coordinates, on one line each, last.
    void addingPins()
    {
        const LocalPage sketch = sketchPage(drawn);
        AppState &state = fixture->state;
        // Adding must raise this page's count once per pin, so the value before is kept to compare
        // with.
        const int reloadsBefore = state.remoteChanges().value(sketch.id);
        state.sketches().addSketchComment(u"Botón muy abajo"_s, 412.7, 230.2, sketch.id);
        // A pin has to fit on one line: "\n" and "\r\n" each become one space and the space at the
        // end goes, which gives "un salto de línea".
        state.sketches().addSketchComment(u"un\nsalto\r\nde línea "_s, -3.6, 7, sketch.id);
        // The text is written unchanged, but its ending looks just like a source, so reading it
        // back splits it into "nota" and "mía".
        state.sketches().addSketchComment(u"nota — Fuente: mía"_s, 5, 6, sketch.id);
        QVERIFY(contentOf(sketch.id).endsWith(u"## Comentarios\n\n"
                                              "- [10,20] Tavorn: Falta el estado vacío — Fuente: spec\n"
                                              "- [412,230] Tú: Botón muy abajo\n"
                                              "- [-3,7] Tú: un salto de línea\n"
                                              "- [5,6] Tú: nota — Fuente: mía\n"_s));
        // Read from the Markdown, not from the values passed in, so the fractions are gone: x is
        // 412, not 412.7.
        const QList<SketchComment> pins = state.sketches().sketchComments(sketch.id);
        QCOMPARE(pins.size(), 4);
        QCOMPARE(pins.at(1), (SketchComment{1, 412, 230, false, u"Botón muy abajo"_s, std::nullopt}));
        QCOMPARE(pins.at(2).x, -3.0);
        QCOMPARE(pins.at(3), (SketchComment{3, 5, 6, false, u"nota"_s, u"mía"_s}));
        QCOMPARE(state.remoteChanges().value(sketch.id), reloadsBefore + 3);
        QVERIFY(fixture->page(sketch.id).dirty);
    }

    void pinsThatChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("x");

        // Every character here is blank, so nothing is left once the text is trimmed.
        QTest::newRow("blank text") << u"  \n \t "_s << 1.0;
        QTest::newRow("infinite") << u"hola"_s << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << u"hola"_s << std::numeric_limits<double>::quiet_NaN();
        // Finite, but too large for a 64-bit whole number, which the written coordinate has to
        // fit.
        QTest::newRow("past 64 bits") << u"hola"_s << 1e19;
    }

    void pinsThatChangeNothing()
    {
        QFETCH(QString, text);
        QFETCH(double, x);
        const LocalPage sketch = sketchPage(drawn);
        // The y of 2 is valid in every row, so only the row's own text or x can be the cause.
        fixture->state.sketches().addSketchComment(text, x, 2, sketch.id);
        // The whole content is compared: a refused pin must not even tidy the section.
        QCOMPARE(contentOf(sketch.id), drawn);
    }

    // The section is replaced up to the next level-2 heading, or appended to
    // the trimmed text; lines that are not pins go.
    void writingTheSection_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("written");

        // The line breaks at the end are trimmed first, so exactly one blank line stands before
        // the new heading however many there were.
        QTest::newRow("no section") << u"## Pantallas\n\nTavorn está dibujando…\n\n\n"_s
                                    << u"## Pantallas\n\nTavorn está dibujando…\n\n## Comentarios\n\n- [1,2] Tú: a\n"_s;
        // "### Sub" is a level-3 heading and so belongs to the section: it goes with the old pin
        // and the loose line. What follows from "## Después" stays as it was, with no line break
        // added at its end.
        QTest::newRow("a heading after it")
            << u"## Comentarios\n\n- [7,7] Tú: viejo\nsuelto\n### Sub\n\n## Después\n\ntexto"_s
            << u"## Comentarios\n\n- [1,2] Tú: a\n\n## Después\n\ntexto"_s;
        // Writing looks for the heading in its exact case. This one isn't matched, so it stays and
        // a second section is appended.
        QTest::newRow("lower-case heading")
            << u"## comentarios\n- [7,7] Tú: viejo"_s
            << u"## comentarios\n- [7,7] Tú: viejo\n\n## Comentarios\n\n- [1,2] Tú: a\n"_s;
    }

    void writingTheSection()
    {
        QFETCH(QString, content);
        QFETCH(QString, written);
        // The pin at 1.9, 2.1 is written as [1,2], so these rows also pass through the cutting of
        // fractions.
        QCOMPARE(SketchPage::withComments(content, {{0, 1.9, 2.1, false, u"a"_s, std::nullopt}}), written);
    }

    // Reading accepts the heading in either case, while writing matches only "## Comentarios". The
    // one old pin is read, joined by the new one, and both go into an appended section; the old
    // section stays, so the next read finds 1 + 2 = 3 pins.
    void aLowerCaseHeadingShowsItsPinsTwiceAfterAWrite()
    {
        const LocalPage sketch = sketchPage(u"## comentarios\n- [7,7] Tú: viejo"_s);
        QCOMPARE(fixture->state.sketches().sketchComments(sketch.id).size(), 1);
        fixture->state.sketches().addSketchComment(u"nuevo"_s, 1, 1, sketch.id);
        const QList<SketchComment> pins = fixture->state.sketches().sketchComments(sketch.id);
        QCOMPARE(pins.size(), 3);
        QCOMPARE(pins.at(0).text, u"viejo"_s);
        QCOMPARE(pins.at(1).text, u"viejo"_s);
        QCOMPARE(pins.at(2).text, u"nuevo"_s);
    }

    void removingPins()
    {
        const LocalPage sketch
            = sketchPage(u"## Comentarios\n\n- [1,1] Tú: uno\n- [2,2] Tú: dos\n- [3,3] Tú: tres\n"_s);
        // Taken from a fresh read, so its index is the one the page gives it now.
        const SketchComment first = fixture->state.sketches().sketchComments(sketch.id).first();
        fixture->state.sketches().deleteSketchComment(first, sketch.id);
        const QList<SketchComment> pins = fixture->state.sketches().sketchComments(sketch.id);
        QCOMPARE(pins.size(), 2);
        // The pins left are numbered anew on reading: "dos" was 2 and is now 1. A SketchComment
        // kept from before a removal no longer matches its place.
        QCOMPARE(pins.at(0).number(), 1);
        QCOMPARE(pins.at(0).text, u"dos"_s);
        QCOMPARE(pins.at(1).number(), 2);
        // An empty list empties the section but keeps its heading, so later pins have a section to
        // go into.
        fixture->state.sketches().setSketchComments({}, sketch.id);
        QCOMPARE(contentOf(sketch.id), u"## Comentarios\n\n\n"_s);
    }
};

TAVORN_TEST_MAIN(SketchPagesTest)
#include "tst_sketchpages.moc"
