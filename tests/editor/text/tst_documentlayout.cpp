#include "EditorFixture.h"
#include "TavornTest.h"

#include "backend/ImageCache.h"
#include "editor/text/MarkdownDocumentLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace tavorn {

using test::EditorFixture;

namespace {

// A long page of mixed Markdown: long enough that the layout lays out only
// what is near the view, with lines that wrap, tables, code and hidden
// markup.
QString longPage()
{
    QString text;
    for (int i = 0; i < 160; ++i) {
        text += u"## Sección %1\n\n"
                "Un párrafo con **negrita**, *cursiva*, `código` y un [enlace](https://ejemplo.es/%1) que sigue "
                "y sigue un poco más, tanto que ocupa más de una línea en el editor.\n\n"
                "- Primer punto\n  - Un punto dentro\n- [ ] Tarea pendiente\n\n"
                "> Una cita.\n\n"
                "| Columna | Otra |\n| --- | --- |\n| a | **b** |\n\n"
                "```\nlet x = %1\n```\n\n---\n\n"_s.arg(i);
    }
    return text;
}

MarkdownDocumentLayout *layoutOf(EditorFixture &f)
{
    return static_cast<MarkdownDocumentLayout *>(f.view()->document()->documentLayout());
}

// Every block's height once every block is laid out, top down.
QList<qreal> heightsLaidOut(EditorFixture &f)
{
    MarkdownDocumentLayout *layout = layoutOf(f);
    QList<qreal> heights;
    for (QTextBlock block = f.view()->document()->begin(); block.isValid(); block = block.next())
        heights.append(layout->blockBoundingRect(block).height());
    return heights;
}

// The heights the page's blocks have when laid out from scratch: the same
// text in a fresh editor of the same size, with the caret in the same
// paragraph (which shows its markers), styled and laid out top down.
QList<qreal> heightsFromScratch(const EditorFixture &f)
{
    EditorFixture fresh;
    fresh.editor->setGeometry(f.editor->geometry());
    fresh.load(f.view()->text());
    fresh.view()->setSelection(f.view()->selection());
    [&] { QTRY_VERIFY_WITH_TIMEOUT(layoutOf(fresh)->isSettled(), 60000); }();
    return heightsLaidOut(fresh);
}

// Every laid-out block between first and last has the height it has from
// scratch.
void expectExactHeights(EditorFixture &f, int first, int last)
{
    MarkdownDocumentLayout *layout = layoutOf(f);
    QTRY_VERIFY_WITH_TIMEOUT(layout->isSettled(), 60000);
    QList<qreal> shown;
    for (int number = first; number <= last; ++number) {
        const QTextBlock block = f.view()->document()->findBlockByNumber(number);
        QVERIFY2(layout->isLaidOut(block), qPrintable(u"block %1 is not laid out"_s.arg(number)));
        shown.append(layout->blockBoundingRect(block).height());
    }
    const QList<qreal> scratch = heightsFromScratch(f);
    for (int number = first; number <= last; ++number)
        QVERIFY2(
            shown[number - first] == scratch[number],
            qPrintable(
                u"block %1: %2 against %3 from scratch"_s.arg(number).arg(shown[number - first]).arg(scratch[number])));
}

// The blocks the view shows now, first and last.
std::pair<int, int> shownBlocks(EditorFixture &f)
{
    const MarkdownDocumentLayout *layout = layoutOf(f);
    const int top = f.view()->verticalScrollBar()->value();
    return {layout->blockAt(top).blockNumber(), layout->blockAt(top + f.view()->viewport()->height()).blockNumber()};
}

} // namespace

class DocumentLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ImageCache::shared().setAllowLoopbackHttp(false); }

    void aLongPageIsLaidOutOnlyNearTheView()
    {
        // Far below the view a block keeps its estimate; scrolled into view
        // it is laid out, at the height it has from scratch.
        EditorFixture f;
        f.load(longPage());
        MarkdownDocumentLayout *layout = layoutOf(f);
        QVERIFY(f.view()->document()->blockCount() > MarkdownDocumentLayout::lazyBlocks);
        QTRY_VERIFY_WITH_TIMEOUT(layout->isSettled(), 60000);
        const QTextBlock last = f.view()->document()->lastBlock().previous();
        QVERIFY(!layout->isLaidOut(last));
        QVERIFY(!layout->isComplete());

        QScrollBar *bar = f.view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        f.view()->viewport()->repaint();
        const auto [first, lastShown] = shownBlocks(f);
        QVERIFY(first > 1000);
        expectExactHeights(f, first, lastShown);
    }

    void ctrlEndReachesTheLastLine()
    {
        // The estimates above it do not keep the end of a long page out of
        // view: its last line shows, with the caret on it.
        EditorFixture f;
        f.load(longPage() + u"La última línea."_s);
        QTRY_VERIFY_WITH_TIMEOUT(layoutOf(f)->isSettled(), 60000);
        QTest::keyClick(f.view(), Qt::Key_End, Qt::ControlModifier);
        f.view()->viewport()->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(layoutOf(f)->isSettled(), 60000);
        QCoreApplication::processEvents();
        QCOMPARE(f.view()->selection().location, int(f.view()->text().size()));
        const QRect caret = f.view()->cursorRect();
        QVERIFY2(f.view()->viewport()->rect().contains(caret),
                 qPrintable(u"caret at %1, view %2 high"_s.arg(caret.y()).arg(f.view()->viewport()->height())));
        QCOMPARE(shownBlocks(f).second, f.view()->document()->blockCount() - 1);
    }

    void aKeyLaysOutOnlyItsLine()
    {
        // The typed line is styled while the document reports the change:
        // the lines around it keep their layout, the page is not laid out
        // again from estimates.
        EditorFixture f;
        f.load(longPage());
        MarkdownDocumentLayout *layout = layoutOf(f);
        const int middle = int(f.view()->text().indexOf(u"que sigue"_s, f.view()->text().size() / 2));
        f.view()->setSelection({middle, 0});
        f.view()->ensureCursorVisible();
        f.view()->viewport()->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(layout->isSettled(), 60000);
        const auto [first, last] = shownBlocks(f);

        QTest::keyClick(f.view(), Qt::Key_X);

        QVERIFY(f.view()->text().mid(middle, 10) == u"xque sigue"_s);
        // It alone was laid out again: it keeps its shaped glyphs for the
        // next keys, and the line after it was not laid out in its place.
        const QTextBlock typed = f.view()->document()->findBlock(middle);
        QVERIFY(typed.layout()->cacheEnabled());
        QVERIFY(!typed.next().layout()->cacheEnabled());
        for (int number = first; number <= last; ++number) {
            const QTextBlock block = f.view()->document()->findBlockByNumber(number);
            QVERIFY2(layout->isLaidOut(block), qPrintable(u"block %1 is not laid out"_s.arg(number)));
        }
        QVERIFY(!layout->isLaidOut(f.view()->document()->lastBlock().previous()));
        expectExactHeights(f, first, last);
    }

    void changesOnALazyPage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a letter typed mid-page") << u"letter"_s;
        QTest::newRow("a line added near the top") << u"line"_s;
        QTest::newRow("a line removed") << u"removed"_s;
        QTest::newRow("many lines rewritten in place") << u"rewritten"_s;
        QTest::newRow("a narrower view") << u"width"_s;
        QTest::newRow("a restyle of every line") << u"appearance"_s;
    }

    void changesOnALazyPage()
    {
        // Whatever changed, the blocks the view shows are laid out at the
        // height they have from scratch.
        QFETCH(QString, change);
        EditorFixture f;
        f.load(longPage());
        QTextCursor cursor(f.view()->document());
        if (change == u"letter") {
            f.view()->setSelection({int(f.view()->text().size() / 2), 0});
            QTest::keyClicks(f.view(), u"xyz"_s);
        } else if (change == u"line") {
            f.view()->setSelection({3, 0});
            QTest::keyClick(f.view(), Qt::Key_Return);
        } else if (change == u"removed") {
            f.view()->replace(0, int(f.view()->text().indexOf(u'\n')) + 1, QString(), {0, 0});
        } else if (change == u"rewritten") {
            // As many lines as before, each now wrapping: more than the few
            // lines laid out at once, and no block comes or goes.
            const QString text = f.view()->text();
            qsizetype end = 0;
            for (int line = 0; line < 200; ++line)
                end = text.indexOf(u'\n', end) + 1;
            const QString longLine
                = u"Una línea que ahora es mucho más larga y ocupa dos o tres líneas del editor al ajustarse."_s;
            QString rewritten;
            for (int line = 0; line < 200; ++line)
                rewritten += longLine + u'\n';
            f.view()->replace(0, int(end), rewritten, {0, 0});
        } else if (change == u"width") {
            f.editor->setGeometry(0, 0, 320, 500);
        } else {
            f.view()->styling().restyleAll();
        }
        QTRY_VERIFY_WITH_TIMEOUT(layoutOf(f)->isSettled(), 60000);
        f.view()->viewport()->repaint();
        const auto [first, last] = shownBlocks(f);
        expectExactHeights(f, first, last);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::DocumentLayoutTest)
#include "tst_documentlayout.moc"
