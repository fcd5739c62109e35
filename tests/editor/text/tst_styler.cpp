/*
 * Checks MarkdownStyler line by line, without an editor: text goes in with an optional active
 * range, and one LineStyle per line comes out. Most tests turn those styles into short
 * descriptions and compare them with expected strings; the others look directly at tables,
 * paragraphs or the list of images to load. Metrics and image lookup are fixed, so nothing is
 * downloaded and widths such as 640 or 268 alone decide whether a table or picture fits. The
 * active range stands for the caret's place: markup there is shown instead of hidden.
 */
#include "StyleDescription.h"
#include "TavornTest.h"

#include "editor/text/MarkdownStyler.h"

using namespace Qt::StringLiterals;

namespace tavorn {

using test::describe;

namespace {

// Every styler in these tests gets the same metrics, so two results differ only through the text,
// the active range, the images or the width under test.
StyleMetrics fixedMetrics()
{
    return StyleMetrics(17, {25, 21, 18});
}

// A picture of 1000 × 500 for every address ending in "loaded.png".
ImageLookup someImagesLoaded()
{
    // The first function hands out the picture and the second says whether an address still has to
    // be loaded. They test the same ending and must stay opposites, or a picture would be both
    // shown and asked for again.
    return {[](const QUrl &url) -> std::optional<QImage> {
                if (url.path().endsWith(u"loaded.png"))
                    return QImage(1000, 500, QImage::Format_RGB32);
                return std::nullopt;
            },
            [](const QUrl &url) { return !url.path().endsWith(u"loaded.png"); },
            {}};
}

// The styled text as one description per line, "|" between lines.
QString describeText(const QString &text, int activeLine, qreal maxWidth = 640)
{
    const MarkdownStyler styler(fixedMetrics(), someImagesLoaded(), maxWidth);
    const QStringList lines = text.split(u'\n');
    std::optional<MarkdownStyler::Range> active;
    // A negative line means that no line is active, and the styler then gets no range at all
    // rather than an empty one. Any other value must be the index of an existing line.
    if (activeLine >= 0) {
        int start = 0;
        for (int i = 0; i < activeLine; ++i)
            start += int(lines[i].size()) + 1;
        // The length takes in the line feed too, so an empty line still has a range of 1. On the
        // last line, which has no line feed, the range reaches one past the end of the text.
        active = MarkdownStyler::Range{start, int(lines[activeLine].size()) + 1};
    }
    const auto result = styler.styleText(text, active);
    QStringList out;
    // Relies on the styler returning as many styles as split gives lines, also for an empty last
    // line.
    for (int i = 0; i < lines.size(); ++i)
        out << describe(result.lines[i], lines[i]);
    return out.join(u" | ");
}

constexpr int noFocus = -1;

} // namespace

class StylerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the expected strings, style names joined by + stand before the characters they apply to,
    // and plain characters are left out, so an empty string means a line without any styling.
    // Paragraph values follow the ¶. A mark such as task@2+3 gives the start and the length of the
    // characters it replaces.
    void styling_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("activeLine");
        QTest::addColumn<QString>("expected");

        QTest::newRow("heading hidden markup")
            << u"# Título"_s << noFocus << u"hidden'# ' h1+strong'Título' ¶ before=14"_s;
        QTest::newRow("heading faint markup") << u"# Título"_s << 0 << u"h1+faint'# ' h1+strong'Título' ¶ before=14"_s;
        QTest::newRow("level 3") << u"### Tres"_s << noFocus << u"hidden'### ' h3+strong'Tres' ¶ before=8"_s;
        QTest::newRow("seven hashes") << u"####### x"_s << noFocus << u""_s;
        QTest::newRow("hash then letter") << u"#x"_s << noFocus << u""_s;
        QTest::newRow("bold") << u"a **b** c"_s << noFocus << u"hidden'**' bold+strong'b' hidden'**'"_s;
        QTest::newRow("bold, active") << u"a **b** c"_s << 0 << u"faint'**' bold+strong'b' faint'**'"_s;
        QTest::newRow("unbalanced bold") << u"a **b c"_s << noFocus << u""_s;
        QTest::newRow("bold italic") << u"a ***b*** c"_s << noFocus
                                     << u"hidden'***' bold+italic+strong'b' hidden'***'"_s;
        QTest::newRow("bold italic, active")
            << u"___b___ y **c**"_s << 0
            << u"faint'___' bold+italic+strong'b' faint'___' faint'**' bold+strong'c' faint'**'"_s;
        // The blanks around the italic text do not count as other content, so the line still
        // becomes a hint; the next row has real words around it and does not.
        QTest::newRow("italic alone is a hint")
            << u"  *nota*  "_s << noFocus << u"hidden'*' italic+hint'nota' hidden'*'"_s;
        QTest::newRow("italic in a sentence")
            << u"una *nota* más"_s << noFocus << u"hidden'*' italic'nota' hidden'*'"_s;
        QTest::newRow("strike") << u"~~no~~"_s << noFocus << u"hidden'~~' strike'no' hidden'~~'"_s;
        QTest::newRow("bold inside code")
            << u"`**b**`"_s << noFocus << u"hidden'`' mono+codebg+code'**b**' hidden'`'"_s;
        QTest::newRow("link") << u"ver [sitio](https://a.es) ya"_s << noFocus
                              << u"hidden'[' underline+link'sitio' hidden'](https://a.es)' → https://a.es"_s;
        QTest::newRow("link address with a blank") << u"[a](b c)"_s << noFocus << u""_s;
        QTest::newRow("quote") << u"> dicho"_s << noFocus << u"hidden'> ' secondary'dicho' ¶ indent=16/16 quote"_s;
        QTest::newRow("bullet") << u"- uno"_s << noFocus << u"clear'-' ¶ indent=0/12 bullet@0+1"_s;
        // A tab and two blanks both count as one level: this row and the next expect the same
        // indent, 22/34, and differ only in where the bullet's character lies.
        QTest::newRow("bullet under a tab")
            << u"\t- uno"_s << noFocus << u"hidden'\t' clear'-' ¶ indent=22/34 bullet@1+1"_s;
        QTest::newRow("bullet under two blanks, active")
            << u"  - uno"_s << 0 << u"hidden'  ' clear'-' ¶ indent=22/34 bullet@2+1"_s;
        QTest::newRow("open task") << u"- [ ] hacer"_s << noFocus << u"hidden'- ' clear'[ ]' ¶ indent=0/26 task@2+3"_s;
        QTest::newRow("done task") << u"- [X] hecho"_s << noFocus
                                   << u"hidden'- ' clear'[X]' strike+secondary'hecho' ¶ indent=0/26 taskDone@2+3"_s;
        QTest::newRow("ordered") << u"  3) x"_s << noFocus << u"secondary'3) '"_s;
        QTest::newRow("rule") << u"---"_s << noFocus << u"clear'---' rule@0+3"_s;
        // On the active line the rule is not drawn; its three hyphens are shown faintly so that
        // they can be edited.
        QTest::newRow("rule, active") << u"---"_s << 0 << u"faint'---'"_s;
        // The first star and blank would also make a bullet, so the rule has to win over it.
        QTest::newRow("starred rule beats the bullet") << u"* * *"_s << noFocus << u"clear'* * *' rule@0+5"_s;
        // Without a closing line the fence runs to the end of the text. Nothing inside is read as
        // Markdown: the stars, the link and the hash all stay plain code.
        QTest::newRow("unclosed fence")
            << u"```js\n**x** [a](https://b.es)\n# no"_s << noFocus
            << u"hidden'```js' collapsed code | mono+code'**x** [a](https://b.es)' ¶ indent=14/14 tail=14 code"
               u" | mono+code'# no' ¶ indent=14/14 tail=14 code"_s;
        // The active range covers just the opening line, offsets 0 to 3. That line is shown, while
        // the closing one, which starts at offset 6, stays hidden and collapsed.
        QTest::newRow("fence line being edited")
            << u"```\nx\n```\nfuera"_s << 0
            << u"mono+faint'```' ¶ indent=14/14 tail=14 code | mono+code'x' ¶ indent=14/14 tail=14 code"
               u" | hidden'```' collapsed code | "_s;
        // The third line carries a word after its backticks and still collapses like a fence line.
        // The text ends with a line feed, so there is a fourth, empty line, and that one is not
        // code.
        QTest::newRow("last line of an unclosed fence starting with backticks")
            << u"```\nx\n```js\n"_s << noFocus
            << u"hidden'```' collapsed code | mono+code'x' ¶ indent=14/14 tail=14 code | hidden'```js' collapsed code | "_s;
        QTest::newRow("fence without a line after it is text") << u"```"_s << noFocus << u""_s;
        QTest::newRow("image not loaded")
            << u"![gato](https://x.es/g.png)"_s << noFocus << u"secondary'![gato](https://x.es/g.png)'"_s;
        // The 1000 × 500 picture is scaled by 0.64 to fit 640, giving 640 × 320, and the line's
        // minimum height is 12 more than that, 332.
        QTest::newRow("image loaded") << u"![gato](https://x.es/loaded.png)"_s << noFocus
                                      << u"hidden'![gato](https://x.es/loaded.png)' ¶ min=332 image 640x320"_s;
        QTest::newRow("image loaded, being edited")
            << u"![gato](https://x.es/loaded.png)"_s << 0 << u"secondary'![gato](https://x.es/loaded.png)'"_s;
        // The picture is available here, but it replaces its markup only when it has the line to
        // itself.
        QTest::newRow("image among words")
            << u"ver ![g](https://x.es/loaded.png)"_s << noFocus << u"secondary'![g](https://x.es/loaded.png)'"_s;
    }

    void styling()
    {
        QFETCH(QString, text);
        QFETCH(int, activeLine);
        QFETCH(QString, expected);
        QCOMPARE(describeText(text, activeLine), expected);
    }

    void crlfLineEndsStyleAsLineFeeds()
    {
        // Closed fence, rule, table, heading and task: each line styled as
        // with "\n" alone, and its carriage return hidden.
        const QString lf = u"```\ncodigo\n```\nfuera\n---\n| a | b |\n|---|---|\n| c | d |\n# T\n- [ ] t\n"_s;
        QString crlf = lf;
        // Only the line ends change, so both texts have the same lines with the same indices, and
        // every line but the last gains one character at its end.
        crlf.replace(u"\n"_s, u"\r\n"_s);
        const MarkdownStyler styler(fixedMetrics(), ImageLookup::none(), 640);
        const auto expected = styler.styleText(lf, std::nullopt);
        const auto styled = styler.styleText(crlf, std::nullopt);
        const QStringList lines = lf.split(u'\n');
        QCOMPARE(styled.lines.size(), expected.lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const LineStyle &got = styled.lines[i];
            const LineStyle &want = expected.lines[i];
            // Compared character by character because the runs themselves may differ: the carriage
            // return adds a hidden one, or lengthens one that is there.
            for (int k = 0; k < lines[i].size(); ++k)
                QCOMPARE(got.styleAt(k), want.styleAt(k));
            // Index size() is where the carriage return stands. The last line is empty and has
            // none, hence the condition.
            if (i + 1 < lines.size())
                QCOMPARE(got.styleAt(int(lines[i].size())).font, CharStyle::Font::hidden);
            QCOMPARE(got.paragraph, want.paragraph);
            QCOMPARE(got.block, want.block);
            QCOMPARE(got.decorations, want.decorations);
            // The two results come from separate calls, each with table objects of its own, so
            // what is compared is whether a line has one.
            QCOMPARE(bool(got.table), bool(want.table));
        }
        QCOMPARE(styled.lines[3].block, BlockKind::none); // the fence closed
        QVERIFY(styled.lines[5].table);
    }

    void emptyTextStylesNothing()
    {
        const MarkdownStyler styler(fixedMetrics(), someImagesLoaded(), 640);
        const auto result = styler.styleText(QString(), std::nullopt);
        // An empty text still counts as one line, just as split gives one empty string.
        QCOMPARE(result.lines.size(), 1);
        QVERIFY(result.lines[0].runs.isEmpty());
        QVERIFY(result.imagesToLoad.isEmpty());
    }

    void imagesToLoadInTextOrder()
    {
        const MarkdownStyler styler(fixedMetrics(), someImagesLoaded(), 640);
        const QString text = u"![a](https://x.es/1.png)\n\n![b](https://x.es/loaded.png)\n![c](https://x.es/2.png)\n"
                             u"texto ![d](https://x.es/3.png)\n![c](https://x.es/2.png)"_s;
        // The loaded picture is left out, and so is 3.png, which shares its line with words. The
        // second mention of 2.png is kept: the list follows the text and does not remove
        // duplicates.
        const auto result = styler.styleText(text, std::nullopt);
        QCOMPARE(
            result.imagesToLoad,
            (QList<QUrl>{QUrl(u"https://x.es/1.png"_s), QUrl(u"https://x.es/2.png"_s), QUrl(u"https://x.es/2.png"_s)}));
    }

    void tableColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<QList<qreal>>("edges"); // empty: shown as monospaced text

        const QString letters = u"| a | b | c |\n|---|:--:|---|\n| d | e | f |"_s;
        // The edges are running sums, one more than there are columns. Letters of different widths
        // all give 88, so a short cell gets a minimum width: 88, 176, 264.
        QTest::newRow("three one-letter columns") << letters << 640.0 << QList<qreal>{0, 88, 176, 264};
        // A table fits while its last edge plus 4 is within the width: 264 + 4 = 268 still fits,
        // and 267 in the next row does not.
        QTest::newRow("ends exactly at the width minus 4") << letters << 268.0 << QList<qreal>{0, 88, 176, 264};
        QTest::newRow("one pixel too wide") << letters << 267.0 << QList<qreal>{};
        QTest::newRow("header and separator only")
            << u"| a | b |\n| --- | --- |"_s << 640.0 << QList<qreal>{0, 88, 176};
        // The widest row decides the number of columns, not the header: one cell there, two below,
        // so two columns.
        QTest::newRow("a longer row adds columns") << u"| a |\n|---|\n| b | c |"_s << 640.0 << QList<qreal>{0, 88, 176};
        QTest::newRow("escaped pipe stays in the cell") << u"| a \\| b |\n|---|"_s << 640.0 << QList<qreal>{0, 88};
        QTest::newRow("second line is no separator") << u"| a | b |\n| c | d |"_s << 640.0 << QList<qreal>{};
        QTest::newRow("a single line") << u"| a | b |"_s << 640.0 << QList<qreal>{};
    }

    void tableColumns()
    {
        QFETCH(QString, text);
        QFETCH(qreal, maxWidth);
        QFETCH(QList<qreal>, edges);
        const MarkdownStyler styler(fixedMetrics(), ImageLookup::none(), maxWidth);
        const auto result = styler.styleText(text, std::nullopt);
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            const LineStyle &line = result.lines[i];
            if (edges.isEmpty()) {
                QVERIFY(!line.table);
                for (const StyleRun &run : line.runs)
                    QCOMPARE(run.style.font, CharStyle::Font::mono);
            } else {
                QVERIFY(line.table);
                QCOMPARE(line.table->edges(), edges);
                // Compares the pointers, not the contents: all lines of a table share a single
                // object.
                QCOMPARE(line.table.get(), result.lines[0].table.get());
            }
        }
    }

    void widthChangesAreFoundLineByLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<bool>("changes"); // what changesWithWidth says of the first line

        const QString letters = u"| a | b | c |\n|---|:--:|---|\n| d | e | f |"_s; // 264 wide
        QTest::newRow("narrow table, wider page") << letters << 640.0 << 700.0 << false;
        QTest::newRow("narrow table, narrower page that still fits") << letters << 640.0 << 268.0 << false;
        QTest::newRow("table no longer fits") << letters << 640.0 << 267.0 << true;
        // The line is shown as monospaced text at 267, just like the one that is no table at all,
        // yet the predicate must tell them apart: this one becomes a table at 640, since 268 fits,
        // and the other never does.
        QTest::newRow("table too wide, wider page") << letters << 267.0 << 640.0 << true;
        QTest::newRow("table too wide, narrower page") << letters << 267.0 << 200.0 << false;
        QTest::newRow("table too wide, wider page still too narrow") << letters << 200.0 << 267.0 << false;
        QTest::newRow("not a table, wider page") << u"| a | b |\n| c | d |"_s << 200.0 << 640.0 << false;
        // The picture is 1000 wide and so is shrunk to the page at both widths, 640 and then 700.
        QTest::newRow("shown image") << u"![a](https://x.es/loaded.png)"_s << 640.0 << 700.0 << true;
        QTest::newRow("image not loaded") << u"![a](https://x.es/other.png)"_s << 640.0 << 300.0 << false;
        QTest::newRow("text") << u"Un párrafo con **negrita** que sigue."_s << 640.0 << 300.0 << false;
    }

    void widthChangesAreFoundLineByLine()
    {
        // A line the predicate leaves alone must style the same at both
        // widths: a restyle after a resize skips it.
        QFETCH(QString, text);
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        QFETCH(bool, changes);
        const auto styled = [&](qreal width) {
            return MarkdownStyler(fixedMetrics(), someImagesLoaded(), width).styleText(text, std::nullopt);
        };
        const auto before = styled(from);
        const auto after = styled(to);
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            // Checked in one direction for every line: a style that differs must have been
            // announced, or a resize would leave it stale. A line announced without need passes
            // here; the exact answer is checked below for the first line alone.
            if (describe(before.lines[i], lines[i]) != describe(after.lines[i], lines[i]))
                QVERIFY2(MarkdownStyler::changesWithWidth(before.lines[i], to), qPrintable(lines[i]));
        }
        QCOMPARE(MarkdownStyler::changesWithWidth(before.lines[0], to), changes);
    }

    void tableCellsAreMovedToTheirColumns()
    {
        // The empty first cell of the last row adds no width, so the blank before "c" is kerned
        // the whole way to the second column's text: 88 + 12 = 100.
        const QString text = u"| a | bb |\n|---|---|\n|  | **c** |"_s;
        const MarkdownStyler styler(fixedMetrics(), ImageLookup::none(), 640);
        const auto result = styler.styleText(text, std::nullopt);
        const QStringList lines = text.split(u'\n');
        // Header: bold and strong cells, the character before each cell kerned
        // to its column's start plus the padding.
        const qreal a = std::ceil(fixedMetrics().width(CharStyle{.bold = true}, u"a"));
        QCOMPARE(
            describe(result.lines[0], lines[0]),
            u"hidden'|' hidden+kern12' ' bold+strong'a' hidden' |' hidden+kern%1' ' bold+strong'bb' hidden' |' ¶ before=8 min=%2 after=8"_s
                .arg(12 + 88 - (12 + a))
                .arg(fixedMetrics().rowHeight()));
        // The separator line belongs to the table but takes no room: its characters are hidden and
        // the line collapses.
        QVERIFY(result.lines[1].tableSeparator);
        QCOMPARE(describe(result.lines[1], lines[1]), u"hidden'|---|---|' collapsed"_s);
        // An empty cell is skipped; the bold markup inside a cell is hidden.
        QCOMPARE(
            describe(result.lines[2], lines[2]),
            u"hidden'|  |' hidden+kern100' ' hidden'**' bold+strong'c' hidden'** |' ¶ before=8 min=%1 after=8"_s.arg(
                fixedMetrics().rowHeight()));
    }

    void activeTableShowsItsMarkdownInMonospace()
    {
        const QString text = u"| a | **b** |\n|---|---|\n| c | d |"_s;
        const MarkdownStyler styler(fixedMetrics(), ImageLookup::none(), 640);
        // The range is the header's 13 characters and its line feed. With the caret in it the
        // table is given up for its source, where bold text keeps its weight and its markers turn
        // faint instead of hidden.
        const auto result = styler.styleText(text, MarkdownStyler::Range{0, 14});
        QVERIFY(!result.lines[0].table);
        QCOMPARE(describe(result.lines[0], u"| a | **b** |"),
                 u"mono'| a | ' mono+faint'**' mono+bold+strong'b' mono+faint'**' mono' |'"_s);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::StylerTest)
#include "tst_styler.moc"
