/*
 * Checks the hand-written inline scanners against regular expressions that state the same rules,
 * then checks that styling whole texts stays fast and well-formed. Each Reference pairs a scanner
 * with its pattern; both results are turned into text by describe and compared, first on chosen
 * lines and then on random ones. The timing test compares hostile lines with ordinary prose on the
 * same machine, and the fuzz test counts the line styles returned for arbitrary input.
 */
#include "Fuzz.h"
#include "TavornTest.h"

#include "editor/text/InlineSpans.h"
#include "editor/text/MarkdownStyler.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// The rules written as backtracking patterns: right, but quadratic on
// unclosed openers. The scanners must find exactly what these find.
struct Reference
{
    const char *name;
    const char *pattern;
    QList<InlineSpan> (*scan)(QStringView);
    bool twoParts = false; // links and images: a text and an address

    // With Unicode properties on, \w and \s also cover letters such as é and blanks such as the
    // no-break space, not just ASCII; the random lines contain both.
    QRegularExpression expression() const
    {
        return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
    }
};

const QList<Reference> &references()
{
    // In the first three patterns group 1 is the marker and group 2 the text, which ends at the
    // first closer that fits. The lookarounds in the emphasis pattern refuse markers that touch a
    // word character or another marker on the outside, so snake_case stays plain.
    static const QList<Reference> list{
        {"strong", R"((\*\*|__)(?=\S)(.+?)(?<=\S)\1)", InlineSpans::strong},
        {"emphasis", R"((?<![*_\w])([*_])(?=[^\s*_])(.+?)(?<=[^\s*_])\1(?![*_\w]))", InlineSpans::emphasis},
        {"strike", R"((~~)(?=\S)(.+?)(?<=\S)~~)", InlineSpans::strike},
        {"links", R"((?<!!)\[([^\]\n]+)\]\(([^)\s]+)\))", InlineSpans::links, true},
        {"images", R"(!\[([^\]\n]*)\]\(([^)\s]+)\))", InlineSpans::images, true},
    };
    return list;
}

QList<InlineSpan> referenceSpans(const QRegularExpression &pattern, const QString &text, bool twoParts)
{
    QList<InlineSpan> spans;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The group numbers depend on the pattern. For a marker pair the inner text is group 2 and
        // the second part stays 0-0; for links and images group 1 is the text and group 2 the
        // address.
        InlineSpan span{m.capturedStart(0),
                        m.capturedEnd(0),
                        m.capturedStart(twoParts ? 1 : 2),
                        m.capturedEnd(twoParts ? 1 : 2),
                        0,
                        0};
        if (twoParts) {
            span.secondStart = m.capturedStart(2);
            span.secondEnd = m.capturedEnd(2);
        }
        spans.append(span);
    }
    return spans;
}

QString describe(const QList<InlineSpan> &spans)
{
    QStringList out;
    for (const InlineSpan &s : spans)
        out << u"%1-%2 (%3-%4) (%5-%6)"_s.arg(s.start)
                   .arg(s.end)
                   .arg(s.firstStart)
                   .arg(s.firstEnd)
                   .arg(s.secondStart)
                   .arg(s.secondEnd);
    return out.join(u", ");
}

// Random short lines over the characters the rules care about.
QString randomLine(QRandomGenerator &random)
{
    // The last two pieces take two UTF-16 units each, so a scanner that steps over half a
    // surrogate pair or counts characters instead of units is caught.
    static const QStringList pieces{u"*"_s, u"_"_s, u"~"_s, u"["_s,  u"]"_s, u"("_s,      u")"_s,    u"!"_s,
                                    u"a"_s, u"b"_s, u" "_s, u"\n"_s, u"é"_s, u"\u00a0"_s, u"🙂"_s, u"𝐀"_s};
    QString line;
    const int length = int(random.bounded(1, 20));
    for (int i = 0; i < length; ++i)
        line += pieces[int(random.bounded(pieces.size()))];
    return line;
}

// Styles one line and returns the time it took, the best of three.
double bestMilliseconds(const MarkdownStyler &styler, const QString &text)
{
    // Taking the fastest run discards delays caused by other work on the machine.
    double best = 1e12;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        (void)styler.styleText(text, MarkdownStyler::Range{0, int(text.size())});
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

class InlineSpansTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findWhatThePatternsFind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("strong and emphasis") << u"**a** *b* __c__ _d_"_s;
        QTest::newRow("markers inside words") << u"snake_case_name a*b*c"_s;
        QTest::newRow("nested markers") << u"***a*** **a*b** *a**b*"_s;
        QTest::newRow("white space at the edges") << u"* a* *a * ** a** ~~ a~~"_s;
        // An image may have an empty text but a link may not, so ![](c) is found and [](f) is not.
        // The blank in ( h) rules out that address, and in !![i](j) the image starts at the second
        // mark.
        QTest::newRow("links and images") << u"[a](b) ![](c) ![d](e) [](f) [g]( h) !![i](j)"_s;
        QTest::newRow("line breaks") << u"*a\nb* [a\n](b) [a](b\n)"_s;
        // The bold 𝐀 is a letter, so it blocks the emphasis on either side of it; the emoji is
        // not, and may stand inside the underscores. Both need the whole surrogate pair to be
        // read.
        QTest::newRow("letters outside the basic plane") << u"𝐀*b* *b*𝐀 _🙂_"_s;
    }

    void findWhatThePatternsFind()
    {
        QFETCH(QString, text);
        for (const Reference &reference : references())
            QCOMPARE(describe(reference.scan(text)),
                     describe(referenceSpans(reference.expression(), text, reference.twoParts)));
    }

    // Random lines, each scanner against its pattern.
    void agreeWithThePatternsOnRandomLines()
    {
        // A fixed seed gives the same lines on every run, so a failure can be repeated.
        QRandomGenerator random(19);
        for (const Reference &reference : references()) {
            const QRegularExpression pattern = reference.expression();
            for (int i = 0; i < 20'000; ++i) {
                const QString line = randomLine(random);
                const QString found = describe(reference.scan(line));
                const QString expected = describe(referenceSpans(pattern, line, reference.twoParts));
                if (found != expected)
                    QFAIL(qPrintable(u"%1 on \"%2\": %3, expected %4"_s.arg(QString::fromUtf8(reference.name), line,
                                                                            found, expected)));
            }
        }
    }

    // A line of 300,000 characters of openers that never close styles in
    // about the time of ordinary text of that length, not quadratically
    // longer (it took minutes).
    void longLinesOfOpenersStyleInLinearTime_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("emphasis") << u"*a "_s;
        QTest::newRow("underscores") << u"_a "_s;
        QTest::newRow("strong") << u"**a "_s;
        QTest::newRow("strike") << u"~~a "_s;
        QTest::newRow("links") << u"[a"_s;
        QTest::newRow("link addresses") << u"[a](b"_s;
        QTest::newRow("images") << u"![a]("_s;
    }

    void longLinesOfOpenersStyleInLinearTime()
    {
        QFETCH(QString, unit);
        constexpr int length = 300'000;
        // One copy more than the division gives, then cut to length: for a unit of 3 characters,
        // 100,001 copies make 300,003, cut to 300,000.
        const QString openers = unit.repeated(length / unit.size() + 1).left(length);
        const QString ordinary
            = u"Una línea corriente con **negrita** y *cursiva*. "_s.repeated(length / 50 + 1).left(length);
        const MarkdownStyler styler(StyleMetrics(17, {25, 21, 18}), ImageLookup::none(), 640);
        // The limit scales with the speed of the machine, and the fixed 50 ms absorbs jitter when
        // the ordinary text is quick: 20 ms allows 130.
        const double budget = 4 * bestMilliseconds(styler, ordinary) + 50;
        const double taken = bestMilliseconds(styler, openers);
        QVERIFY2(taken <= budget, qPrintable(u"%1 ms, budget %2 ms"_s.arg(taken).arg(budget)));
    }

    // The fuzz harness of the styler: any text styles, one style per line.
    void anyTextStyles()
    {
        const MarkdownStyler styler(StyleMetrics(17, {25, 21, 18}), ImageLookup::none(), 640);
        test::Fuzzer fuzzer({"# T\n\n- [ ] a\n1. b\n> c\n\n```\ncode\n```\n| a | b |\n|---|:-:|\n| 1 | 2 |\n",
                             "**a** *b* ~~c~~ `d` [e](https://e.es) ![f](https://f.es/a.png)\n---\n"},
                            {"*",     "**", "_",  "~~", "`",        "```",          "|",
                             "|---|", "[",  "](", ")",  "![",       "\n",           "# ",
                             "- ",    "> ", "\t", "\r", "\xc2\xa0", "\xe2\x80\xa8", "\xf0\x9f\x99\x82"});
        fuzzer.run([&](const QByteArray &input) {
            const QString text = QString::fromUtf8(input);
            // The active position comes from the input itself, so a failing input reproduces it,
            // and the remainder keeps it inside the text. ASCII input gives 0; "é*a" has 4 bytes
            // and 3 units, which gives 1.
            const qsizetype active = text.isEmpty() ? 0 : qsizetype(input.size()) % text.size();
            const auto result = styler.styleText(text, MarkdownStyler::Range{int(active), 1});
            if (result.lines.size() != text.count(u'\n') + 1)
                QFAIL(qPrintable(u"%1 line styles for %2 lines"_s.arg(result.lines.size()).arg(text.count(u'\n') + 1)));
        });
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::InlineSpansTest)
#include "tst_inlinespans.moc"
