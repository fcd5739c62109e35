#include "EditorFixture.h"
#include "TavornTest.h"

#include "backend/ImageCache.h"
#include "editor/text/MarkdownDocumentLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace tavorn {

using test::EditorFixture;

namespace {

// A long page of mixed Markdown: long enough that the background measures
// its heights off the main thread, with lines that wrap, tables, code and
// hidden markup.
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

// Every block's height as the background left it is the height its own
// lines give it: laying every block out moves nothing.
void expectHeightsOfTheirLines(EditorFixture &f)
{
    MarkdownDocumentLayout *layout = layoutOf(f);
    QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
    QCoreApplication::processEvents();
    const qreal height = layout->documentSize().height();
    QList<qreal> tops;
    for (QTextBlock block = f.view()->document()->begin(); block.isValid(); block = block.next())
        tops.append(layout->blockBoundingRect(block).top());
    qreal bottom = -1;
    int i = 0;
    for (QTextBlock block = f.view()->document()->begin(); block.isValid(); block = block.next(), ++i) {
        const QRectF rect = layout->blockBoundingRect(block);
        QVERIFY2(rect.top() == tops[i], qPrintable(u"block %1 moved once laid out"_s.arg(i)));
        QVERIFY(rect.top() >= bottom);
        bottom = rect.bottom();
    }
    QCOMPARE(layout->documentSize().height(), height);
}

} // namespace

class DocumentLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ImageCache::shared().setAllowLoopbackHttp(false); }

    void longPageHeightsAreMeasuredOffTheMainThread()
    {
        EditorFixture f;
        f.load(longPage());
        MarkdownDocumentLayout *layout = layoutOf(f);
        QVERIFY(f.view()->document()->blockCount() > 3000);
        QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
        // Far below the view, a block has its height but no lines yet.
        const QTextBlock last = f.view()->document()->lastBlock().previous();
        QVERIFY(!layout->isLaidOut(last));
        expectHeightsOfTheirLines(f);
        QVERIFY(layout->isLaidOut(last));
    }

    void changesWhileMeasuring_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a letter typed mid-page") << u"letter"_s;
        QTest::newRow("a line added near the top") << u"line"_s;
        QTest::newRow("a line removed") << u"removed"_s;
        QTest::newRow("many lines rewritten in place") << u"rewritten"_s;
        QTest::newRow("a narrower view") << u"width"_s;
        QTest::newRow("a restyle of every line") << u"appearance"_s;
    }

    void changesWhileMeasuring()
    {
        // Heights measured for blocks that changed, came or went since they
        // were sent are not taken; what the page ends with is exact.
        QFETCH(QString, change);
        EditorFixture f;
        f.load(longPage());
        QVERIFY(!layoutOf(f)->isComplete());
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
        expectHeightsOfTheirLines(f);
    }

    void closingWhileMeasuringLeavesNothingRunning()
    {
        // The layout waits for its measuring threads as it goes; nothing
        // they post reaches it afterwards.
        for (int round = 0; round < 3; ++round) {
            EditorFixture f;
            f.load(longPage());
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::DocumentLayoutTest)
#include "tst_documentlayout.moc"
