/*
 * Drives the Markdown editor through real key, mouse, focus and drop events and checks the text,
 * caret, undo steps, styling and layout that result. A test usually builds its own fixture, loads
 * a text in which ‸ marks the caret, sends events to the inner view and compares the outcome with
 * an expected string. The styling tests go further: after edits made by hand, at random or while a
 * long page is still being styled, they style the whole text again from scratch and compare the
 * result line by line. Styling and layout of long pages go on in the event loop, so those tests
 * must let events run before judging the final state.
 */
#include "EditorFixture.h"
#include "StyleDescription.h"
#include "TavornTest.h"

#include "backend/ImageCache.h"
#include "editor/slash/SlashMenu.h"
#include "editor/text/MarkdownDocumentLayout.h"
#include "editor/text/MarkdownStyler.h"
#include "platform/UserDefaults.h"
#include "ui/style/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRawFont>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace tavorn {

using test::EditorFixture;

namespace {

// The centre of a text position's line, in viewport coordinates.
QPoint pointOf(MarkdownTextEdit *view, int position)
{
    // A cursor made on the document, not the view's own, so asking for the place leaves the caret
    // and selection alone.
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    return view->cursorRect(cursor).center();
}

// Every block's styling as the view holds it, against the styling of the
// whole text from scratch.
void compareWithFullStyling(MarkdownTextEdit *view)
{
    // Stays empty when the view has no active blocks, so the full styling then treats no paragraph
    // as being edited.
    std::optional<MarkdownStyler::Range> active;
    if (const auto blocks = view->styling().activeBlocks()) {
        const QTextBlock first = view->document()->findBlockByNumber(blocks->first);
        const QTextBlock last = view->document()->findBlockByNumber(blocks->second);
        // Block numbers become a start and a length in characters. A block's length counts its
        // separator: with "ab\ncd\nef" and only the middle block active, this gives start 3 and
        // length 3 + 3 - 3 = 3, which is "cd" and its line break.
        active = MarkdownStyler::Range{first.position(), last.position() + last.length() - first.position()};
    }
    // No image fetched, and none allowed: as a view told nothing.
    ImageLookup images = ImageLookup::none();
    images.mayLoad = [](const QUrl &) { return false; };
    // Metrics and image width come from the view itself, so a difference can only come from how
    // the styling was reached, not from its settings.
    const MarkdownStyler styler(view->styling().metrics(), images, view->maxImageWidth());
    const auto full = styler.styleText(view->text(), active);
    const QStringList lines = view->text().split(u'\n');
    // Checked before the loop because lines[i] and full.lines[i] are indexed by block number. It
    // also shows that blocks break at "\n" alone, so a line separator or carriage return stays
    // inside its block.
    QCOMPARE(view->document()->blockCount(), lines.size());
    int i = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next(), ++i) {
        const LineStyle *held = LiveStyling::lineStyle(block);
        // A block that was never styled has no LineStyle, and the comparison below dereferences
        // it.
        QVERIFY2(held, qPrintable(u"line %1 unstyled"_s.arg(i)));
        QCOMPARE(test::describe(*held, lines[i]), test::describe(full.lines[i], lines[i]));
        QCOMPARE(bool(held->table), bool(full.lines[i].table));
    }
}

// Stands for Shift+Return in the key column, which holds a plain int. Qt key codes are positive,
// so -1 cannot clash with one; keys() must test for it before casting to Qt::Key.
constexpr int shiftReturn = -1;

} // namespace

// Qt Test runs each private slot as a test, feeding it the rows of the slot with the same name
// plus "_data" where there is one. A failed QCOMPARE or QVERIFY returns from the function it
// stands in, so the lines after it do not run.
class TextViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row.
    void init()
    {
        // No image is fetched in these tests.
        ImageCache::shared().setAllowLoopbackHttp(false);
    }

    // Each row gives a text with its caret, one key, and the text with the caret after that key.
    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");

        const int ret = Qt::Key_Return, tab = Qt::Key_Tab, back = Qt::Key_Backtab, del = Qt::Key_Backspace;
        // The new item keeps the indentation and the ")" and counts one up.
        QTest::newRow("numbered, indented") << u"  3) x‸"_s << ret << u"  3) x\n  4) ‸"_s;
        QTest::newRow("done task continues open") << u"- [x] hecho‸"_s << ret << u"- [x] hecho\n- [ ] ‸"_s;
        QTest::newRow("quote") << u"> dicho‸"_s << ret << u"> dicho\n> ‸"_s;
        QTest::newRow("text after the caret moves down") << u"- a‸b"_s << ret << u"- a\n- ‸b"_s;
        QTest::newRow("empty item ends the list") << u"uno\n  - ‸\ndos"_s << ret << u"uno\n‸\ndos"_s;
        // The caret stands before the end of the marker "- ", so the line is simply split and no
        // new marker is added.
        QTest::newRow("caret inside the marker") << u"-‸ a"_s << ret << u"-\n‸ a"_s;
        // 2147483647 is the largest signed 32-bit number, so the next item is right only if the
        // count is kept in a wider type.
        QTest::newRow("number past 32 bits") << u"2147483647. x‸"_s << ret << u"2147483647. x\n2147483648. ‸"_s;
        // This is the largest signed 64-bit number and has no successor there, so the list is not
        // continued and a plain line break is expected.
        QTest::newRow("number past the largest")
            << u"9223372036854775807. x‸"_s << ret << u"9223372036854775807. x\n‸"_s;
        // Twenty nines are more than even an unsigned 64-bit number holds, so the marker cannot be
        // read as a number; again a plain line break.
        QTest::newRow("number that does not fit")
            << u"99999999999999999999. x‸"_s << ret << u"99999999999999999999. x\n‸"_s;
        QTest::newRow("return on an empty line") << u"uno\n‸"_s << ret << u"uno\n\n‸"_s;
        QTest::newRow("return under a table") << u"| a |\n|---|\n‸"_s << ret << u"| a |\n|---|\n\n‸"_s;
        QTest::newRow("inside a code block") << u"```\n- a‸\n```"_s << ret << u"```\n- a\n‸\n```"_s;
        // Only the marker goes; the two blanks of indentation stay.
        QTest::newRow("backspace after the marker") << u"  - ‸x"_s << del << u"  ‸x"_s;
        QTest::newRow("backspace elsewhere") << u"- x‸"_s << del << u"- ‸"_s;
        QTest::newRow("tab indents an item") << u"- a‸"_s << tab << u"  - a‸"_s;
        QTest::newRow("tab on a quote inserts a tab") << u"> a‸"_s << tab << u"> a\t‸"_s;
        QTest::newRow("backtab removes a tab") << u"\t- a‸"_s << back << u"- a‸"_s;
        // Three blanks become one: a single step takes at most two.
        QTest::newRow("backtab removes two blanks") << u"   - a‸"_s << back << u" - a‸"_s;
        QTest::newRow("backtab without indentation") << u"- a‸"_s << back << u"- a‸"_s;
        const QString table = u"| a | b |\n| --- | --- |\n| c | d |"_s;
        QTest::newRow("tab to the next cell")
            << u"| a‸ | b |\n| --- | --- |\n| c | d |"_s << tab << u"| a | ‸b |\n| --- | --- |\n| c | d |"_s;
        QTest::newRow("tab skips the separator")
            << u"| a | b‸ |\n| --- | --- |\n| c | d |"_s << tab << u"| a | b |\n| --- | --- |\n| ‸c | d |"_s;
        // The new row has as many cells as the table, and the caret lands after the first blank of
        // its first cell.
        QTest::newRow("tab in the last cell appends a row") << table + u"‸"_s << tab << table + u"\n| ‸ |  |"_s;
        QTest::newRow("backtab in the first cell stays") << u"| ‸a | b |"_s << back << u"| ‸a | b |"_s;
        QTest::newRow("shift-return breaks the line") << u"uno‸dos"_s << shiftReturn << u"uno\n‸dos"_s;
        QTest::newRow("shift-return continues a list") << u"- a‸"_s << shiftReturn << u"- a\n- ‸"_s;
        const int home = Qt::Key_Home;
        // Home stops at the start of the content for bullets and tasks, but goes to the start of
        // the line for numbered items, quotes and code, as the rows below show.
        QTest::newRow("home in a task") << u"- [ ] tarea‸"_s << home << u"- [ ] ‸tarea"_s;
        QTest::newRow("home in an indented bullet") << u"  - a‸b"_s << home << u"  - ‸ab"_s;
        // From inside the marker Home moves forward, from position 1 to position 6, past "- [x] ".
        QTest::newRow("home inside the marker") << u"-‸ [x] a"_s << home << u"- [x] ‸a"_s;
        QTest::newRow("home in a numbered item") << u"1. uno‸"_s << home << u"‸1. uno"_s;
        QTest::newRow("home in a quote") << u"> dicho‸"_s << home << u"‸> dicho"_s;
        QTest::newRow("home in code") << u"```\n- a‸\n```"_s << home << u"```\n‸- a\n```"_s;
        QTest::newRow("backtab to the previous cell")
            << u"| a | b |\n|---|---|\n| c‸ | d |"_s << back << u"| a | ‸b |\n|---|---|\n| c | d |"_s;
    }

    void keys()
    {
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(QString, after);
        EditorFixture f;
        f.load(before);
        // Backtab is sent with Shift held, as Qt reports Shift+Tab from a keyboard.
        if (key == shiftReturn)
            QTest::keyClick(f.view(), Qt::Key_Return, Qt::ShiftModifier);
        else
            QTest::keyClick(f.view(), Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(f.withCaret(), after);
    }

    void taskClickThenUndoRestoresTheTextExactly()
    {
        EditorFixture f;
        // No-break spaces, a line separator and carriage returns must survive.
        const QString original = u"- [ ] tarea\u00A0uno\r\nmás\u2028texto\nfin"_s;
        f.view()->setText(original);
        // The text has 30 characters, so the caret sits at 29, in the last line and away from the
        // task. The click must leave it there.
        f.view()->setSelection({int(original.size()) - 1, 0});
        f.view()->clearFocus(); // the box is drawn where the markup is hidden
        // Lets the view take in the loss of focus before the click is aimed.
        QCoreApplication::processEvents();
        QSignalSpy changes(f.editor, &MarkdownTextView::textChanged);
        // Position 3 is the blank between the brackets of "- [ ]", so the click falls on the box.
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, pointOf(f.view(), 3));
        QCOMPARE(f.view()->text(), u"- [x] tarea\u00A0uno\r\nmás\u2028texto\nfin"_s);
        QCOMPARE(f.view()->selection(), (TextSelection{int(original.size()) - 1, 0}));
        // One click must reach the owner as one change, not as a removal followed by an insertion.
        QCOMPARE(changes.count(), 1);
        f.view()->setFocus();
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->text(), original);
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.view()->text(), u"- [x] tarea\u00A0uno\r\nmás\u2028texto\nfin"_s);
        // Undone once more so that Ctrl+Y, the other redo shortcut, has something to redo.
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.view()->text(), u"- [x] tarea\u00A0uno\r\nmás\u2028texto\nfin"_s);
    }

    void typingKeepsEveryOtherCharacter()
    {
        EditorFixture f;
        // QTextDocument::toPlainText() turns no-break spaces into blanks and U+2028 into "\n", so
        // an exact match shows that the view's text() loses neither.
        const QString original = u"a\u00A0b\r\nc\u2028d"_s;
        f.load(original + u"‸"_s);
        QTest::keyClicks(f.view(), u"xy"_s);
        QTest::keyClick(f.view(), Qt::Key_Return);
        QCOMPARE(f.view()->text(), original + u"xy\n"_s);
        // Typing merges into one undo step; the line break is its own.
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->text(), original + u"xy"_s);
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->text(), original);
    }

    void crlfTextKeepsItsLineEnds()
    {
        EditorFixture f;
        f.load(u"uno\r\ndos‸"_s);
        // The carriage return of the line end is never drawn.
        const LineStyle *first = LiveStyling::lineStyle(f.view()->document()->begin());
        // In "uno\r" the letters take positions 0 to 2 and the carriage return position 3.
        QCOMPARE(first->styleAt(3).font, CharStyle::Font::hidden);
        // End stops before it; a step right from there goes to the next line.
        f.view()->setSelection({0, 0});
        QTest::keyClick(f.view(), Qt::Key_End);
        QCOMPARE(f.withCaret(), u"uno‸\r\ndos"_s);
        QTest::keyClicks(f.view(), u"s"_s);
        QTest::keyClick(f.view(), Qt::Key_Right);
        // After the "s" the caret is at 4, before "\r\n". One step right must land on 6: stopping
        // at 5 would put it between the two characters of a single line end.
        QCOMPARE(f.withCaret(), u"unos\r\n‸dos"_s);
        // Text pasted from elsewhere takes "\n" line ends.
        QApplication::clipboard()->setText(u"a\r\nb\rc"_s);
        QTest::keyClick(f.view(), Qt::Key_V, Qt::ControlModifier);
        // Both "\r\n" and a lone "\r" arrive as "\n", while the line end already in the text keeps
        // its carriage return.
        QCOMPARE(f.withCaret(), u"unos\r\na\nb\nc‸dos"_s);
    }

    void draggedTextMovesInOneStep()
    {
        EditorFixture f;
        const QString original = u"uno dos\r\ntres"_s;
        f.load(original);
        f.view()->setSelection({0, 4}); // "uno "
        // What a drag of the selection carries: what a copy puts on the clipboard.
        QTest::keyClick(f.view(), Qt::Key_C, Qt::ControlModifier);
        // The clipboard owns this object, so its formats are copied into one the test owns, which
        // must outlive the three events that point to it.
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        auto dragged = std::make_unique<QMimeData>();
        for (const QString &format : copied->formats())
            dragged->setData(format, copied->data(format));
        QTextCursor end(f.view()->document());
        end.movePosition(QTextCursor::End);
        const QPoint at = f.view()->cursorRect(end).center();
        // Enter, move and drop are sent in the order Qt delivers them in a real drag. The proposed
        // action is a move, so the words must leave their old place as well as appear in the new
        // one.
        QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.view()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.view()->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.view()->viewport(), &drop);
        QCOMPARE(f.view()->text(), u"dos\r\ntresuno "_s);
        // The removal and the insertion must form one undo step; otherwise a single Ctrl+Z would
        // restore only half of the move.
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.view()->text(), original);
    }

    void incrementalStylingMatchesStylingFromScratch()
    {
        EditorFixture f;
        // Small pieces that open, close or break constructs spanning lines. A single fence or
        // table separator can change how the lines around it are styled, which is the hard case
        // for incremental work.
        const QStringList pieces{u"```\n"_s,
                                 u"```"_s,
                                 u"\n"_s,
                                 u"| a | b |\n"_s,
                                 u"|---|---|\n"_s,
                                 u"# T\n"_s,
                                 u"- [ ] t\n"_s,
                                 u"> q\n"_s,
                                 u"**b** "_s,
                                 u"`c`"_s,
                                 u"x"_s,
                                 u"---\n"_s,
                                 u"![i](https://x.es/i.png)\n"_s,
                                 u"|"_s,
                                 u"1. n\n"_s};
        f.load(u"inicio\n| a | b |\n|---|---|\n| c | d |\n```\ncode\n```\nfin‸"_s);
        // The fixed seed makes every run repeat the same edits, so a failing step can be
        // reproduced.
        QRandomGenerator random(7);
        for (int step = 0; step < 300; ++step) {
            const int size = int(f.view()->text().size());
            // The upper bound of bounded() is excluded, so size + 1 also allows the very end of
            // the text.
            const int at = int(random.bounded(size + 1));
            // About a third of the steps delete, a third insert through replace() and a third
            // type. An empty text never takes the deleting branch.
            if (random.bounded(3) == 0 && size > 0) {
                // Draws 1 to 12 characters but never runs past the end: with size 10, at 8 and 5
                // drawn, the length is 2. At the very end it is 0 and nothing is deleted.
                const int length = qMin(int(random.bounded(12)) + 1, size - at);
                f.view()->replace(at, length, QString(), {at, 0});
            } else if (random.bounded(2) == 0) {
                f.view()->replace(at, 0, pieces[random.bounded(int(pieces.size()))], {at, 0});
            } else {
                // Typing goes through the document's own editing path.
                f.view()->setSelection({at, 0});
                // Line breaks are taken out of the piece because Return is sent as a key of its
                // own; the piece "\n" thus types nothing before it.
                QTest::keyClicks(f.view(), QString(pieces[random.bounded(int(pieces.size()))]).remove(u'\n'));
                QTest::keyClick(f.view(), Qt::Key_Return);
            }
            compareWithFullStyling(f.view());
            // A failed check inside compareWithFullStyling() returns only from that helper, so the
            // loop must ask here to stop and report the text.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(u"after step %1 on:\n"_s.arg(step) + f.view()->text()));
        }
    }

    void textKeptInStepWithTheOwner()
    {
        EditorFixture f;
        QSignalSpy changes(f.editor, &MarkdownTextView::textChanged);
        f.editor->setText(u"# Uno\ndos"_s);
        QCOMPARE(changes.count(), 0); // from the owner: nothing written back
        // "# Uno\ndos" has 9 characters, so the caret goes to the end and typing one letter leaves
        // it at 10.
        f.view()->setSelection({9, 0});
        QTest::keyClick(f.view(), Qt::Key_S);
        QCOMPARE(changes.count(), 1);
        // The signal carries the whole new text, not just the edit.
        QCOMPARE(changes.last().first().toString(), u"# Uno\ndoss"_s);
        // The owner echoing the same text changes nothing, caret included.
        f.editor->setText(u"# Uno\ndoss"_s);
        QCOMPARE(f.view()->selection(), (TextSelection{10, 0}));
        QCOMPARE(changes.count(), 1);
    }

    void restylesOnlyWhenTheParagraphOrFocusChanges()
    {
        EditorFixture f;
        f.load(u"# Título\nun párrafo largo\notro‸"_s);
        // Attached after loading, so only the caret moves below are counted.
        QSignalSpy restyles(&f.view()->styling(), &LiveStyling::restyled);
        f.view()->setSelection({2, 0});
        QCoreApplication::processEvents();
        QCOMPARE(restyles.count(), 1);
        // Position 0 is the "#". In the paragraph being edited it is shown faint; once the focus
        // is lost it takes the hidden font, as checked at the end.
        QCOMPARE(LiveStyling::lineStyle(f.view()->document()->begin())->styleAt(0).ink, CharStyle::Ink::faint);
        f.view()->setSelection({4, 0});
        QCoreApplication::processEvents();
        QCOMPARE(restyles.count(), 1); // same paragraph
        // Losing the focus hides the markup; a menu popping up does not.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(f.view(), &popup);
        QVERIFY(f.view()->isFocused());
        f.view()->clearFocus();
        QCoreApplication::processEvents();
        QVERIFY(!f.view()->isFocused());
        QCOMPARE(LiveStyling::lineStyle(f.view()->document()->begin())->styleAt(0).font, CharStyle::Font::hidden);
    }

    void appearanceChangeRecolours()
    {
        EditorFixture f;
        f.load(u"texto‸"_s);
        // Reads the colour from the first format range of the block's layout, which is what gets
        // painted. It is looked up on every call, since restyling may replace the formats.
        const auto bodyColour
            = [&] { return f.view()->document()->begin().layout()->formats().first().format.foreground().color(); };
        f.view()->viewport()->repaint();
        QCOMPARE(bodyColour(), Theme::color(Theme::textBody, Appearance::dark));
        UserDefaults::standard().setValue(Appearance::key(), u"light"_s);
        // repaint() paints before it returns, so the new appearance must have reached the formats
        // by the time the colour is read.
        f.view()->viewport()->repaint();
        QCOMPARE(bodyColour(), Theme::color(Theme::textBody, Appearance::light));
        // The setting is shared, so it is removed for the tests that follow to find the default
        // again.
        UserDefaults::standard().remove(Appearance::key());
    }

    // Apart from "nothing", each string selects the branch of the test that disturbs the page
    // while it is only partly styled.
    void aLongPageIsStyledInTheBackground_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << u"nothing"_s;
        QTest::newRow("a letter typed above") << u"above"_s;
        QTest::newRow("a line added where styling stopped") << u"frontier"_s;
        QTest::newRow("bold typed below") << u"below"_s;
        QTest::newRow("a fence opened above") << u"fence"_s;
        QTest::newRow("a narrower view") << u"width"_s;
        QTest::newRow("scrolled to the middle") << u"scrolled"_s;
        QTest::newRow("everything restyled") << u"all"_s;
    }

    void aLongPageIsStyledInTheBackground()
    {
        // A long page shows its first lines styled at once and the rest
        // soon after; whatever changes meanwhile, every line ends up styled
        // as from scratch.
        QFETCH(QString, change);
        EditorFixture f;
        QString text;
        // Each part adds 15 line breaks, so 200 parts give 3001 blocks, just over the 3000 checked
        // below.
        for (int i = 0; i < 200; ++i)
            text += u"## Parte %1\n\nUn párrafo con **negrita** y `código`.\n\n| a | b |\n|---|---|\n| %1 | d |\n\n"
                    "```\nlet x = %1\n```\n\n- uno\n- dos\n\n"_s.arg(i);
        f.view()->setText(text);
        LiveStyling &styling = f.view()->styling();
        const int count = f.view()->document()->blockCount();
        QVERIFY(count > 3000);
        const int pending = styling.firstUnstyled();
        // The case only means something if styling has begun but not finished: the block before
        // the frontier must be styled and the last one must not.
        QVERIFY(pending > 0 && pending < count);
        QVERIFY(LiveStyling::lineStyle(f.view()->document()->findBlockByNumber(pending - 1)));
        QVERIFY(!LiveStyling::lineStyle(f.view()->document()->lastBlock()));

        const auto positionOfBlock
            = [&](int number) { return f.view()->document()->findBlockByNumber(number).position(); };
        if (change == u"above") {
            // Block 2 is the first "Un párrafo" line, and 3 characters in is just after "Un ".
            f.view()->setSelection({positionOfBlock(2) + 3, 0});
            QTest::keyClicks(f.view(), u"xyz"_s);
        } else if (change == u"frontier") {
            // One before the first unstyled block is the end of the last styled one, so the new
            // line appears exactly at the frontier.
            f.view()->setSelection({positionOfBlock(pending) - 1, 0});
            QTest::keyClick(f.view(), Qt::Key_Return);
            QTest::keyClicks(f.view(), u"Nueva"_s);
        } else if (change == u"below") {
            f.view()->setSelection({positionOfBlock(pending + 200), 0});
            QTest::keyClicks(f.view(), u"**x** "_s);
        } else if (change == u"fence") {
            // Block 4 is the first table's header. By Markdown's pairing rules a fence opened
            // above it is closed by what was the next opening fence, so code and text change
            // places all down the page.
            f.view()->setSelection({positionOfBlock(4), 0});
            QTest::keyClicks(f.view(), u"```"_s);
            QTest::keyClick(f.view(), Qt::Key_Return);
        } else if (change == u"width") {
            f.editor->setGeometry(0, 0, 260, 500);
        } else if (change == u"scrolled") {
            // What the view shows is styled before it is painted.
            QScrollBar *bar = f.view()->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
            const auto *layout = static_cast<const MarkdownDocumentLayout *>(f.view()->document()->documentLayout());
            // The block at the lower edge of the viewport. It must lie beyond the old frontier, or
            // the scroll would not test styling on demand.
            const QTextBlock shown = layout->blockAt(bar->value() + f.view()->viewport()->height());
            QVERIFY(shown.blockNumber() > pending);
            QVERIFY(LiveStyling::lineStyle(shown));
        } else if (change == u"all") {
            styling.restyleAll();
            // Checked without running the event loop: restyleAll() finishes the whole page before
            // it returns.
            QCOMPARE(styling.firstUnstyled(), f.view()->document()->blockCount());
        }
        // Runs the event loop until the frontier reaches the end. The block count is read anew on
        // each try, as some changes add lines.
        QTRY_COMPARE_WITH_TIMEOUT(styling.firstUnstyled(), f.view()->document()->blockCount(), 60000);
        compareWithFullStyling(f.view());
    }

    void aNewWidthReachesEveryTableOnceLaidOut()
    {
        // The tables take a new width lazily, as their lines are laid out:
        // once the page is laid out, every line is styled and laid out as
        // from scratch at that width.
        EditorFixture f;
        QString text;
        for (int i = 0; i < 40; ++i)
            text += u"| Columna larga %1 | Otra columna con texto | Tercera |\n| --- | --- | --- |\n| a | b | c |\n\n"
                    "Un párrafo %1 que sigue un poco más para ocupar más de una línea en el editor estrecho.\n\n"_s.arg(
                        i);
        f.load(text);
        auto *layout = static_cast<MarkdownDocumentLayout *>(f.view()->document()->documentLayout());
        // The page is fully laid out at the first width before it is narrowed, so that there are
        // old table layouts to replace.
        QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
        f.editor->setGeometry(0, 0, 260, 500);
        QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
        compareWithFullStyling(f.view());
        const qreal width = f.view()->document()->textWidth();
        // Starts below zero so that the first block passes; after it no block may begin above the
        // end of the one before, which would mean heights left over from the old width.
        qreal bottom = -1;
        for (QTextBlock block = f.view()->document()->begin(); block.isValid(); block = block.next()) {
            const QRectF rect = layout->blockBoundingRect(block);
            QVERIFY(rect.top() >= bottom);
            bottom = rect.bottom();
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                QVERIFY(block.layout()->lineAt(i).width() <= width);
        }
        // The document ends 8 below its last block.
        QCOMPARE(layout->documentSize().height(), bottom + 8);
    }

    void hiddenMarkersUseOneBlankFace()
    {
        // Laying out hidden markers reached the colour emoji font (its
        // bitmaps decoded glyph by glyph) through Qt's matching of a tiny
        // font; whatever the markers hold, they take our blank face alone,
        // and no room: the characters the face does not map (the emoji, a
        // rare ideograph) fall on its empty, zero-width .notdef.
        QVERIFY2(QFontDatabase::families().contains(u"Noto Color Emoji"_s),
                 "the colour emoji font (fonts-noto-color-emoji) is the case this test is about");
        const QFont hidden = StyleMetrics::hiddenFont();
        // QFontInfo reports the font actually matched, so a missing blank face would show up here
        // as a substitute.
        QCOMPARE(QFontInfo(hidden).family(), u"Tavorn Hidden"_s);
        QVERIFY(QRawFont::fromFont(hidden).isValid());

        EditorFixture f;
        // Mixes an emoji, common ideographs, one outside the 16-bit range and Arabic. The sizes
        // used below count UTF-16 units, so the emoji and the rare ideograph take two each.
        const QString url = u"https://ejemplo.es/🙂/漢字/𠀁/عربي"_s;
        f.load(u"texto\n[enlace](%1) y **negrita**"_s.arg(url));
        f.view()->clearFocus();
        f.view()->viewport()->repaint();
        const QTextBlock line = f.view()->document()->lastBlock();
        const int urlStart = int(line.text().indexOf(url));
        const LineStyle *style = LiveStyling::lineStyle(line);
        QVERIFY(style);
        QCOMPARE(style->styleAt(urlStart).font, CharStyle::Font::hidden);
        QStringList faces;
        qreal hiddenWidth = 0;
        // Asks for the glyphs of the address alone; the visible words on the same line use other
        // fonts.
        for (const QGlyphRun &run : line.layout()->glyphRuns(urlStart, int(url.size()))) {
            faces.append(run.rawFont().familyName());
            hiddenWidth += run.boundingRect().width();
        }
        faces.removeDuplicates();
        QCOMPARE(faces, QStringList{u"Tavorn Hidden"_s});
        QCOMPARE(hiddenWidth, 0.0);
        const QTextLine shown = line.layout()->lineForTextPosition(urlStart);
        // The caret's x must be the same before and after the address, so hidden text takes no
        // room in the line either.
        QCOMPARE(shown.cursorToX(urlStart + int(url.size())), shown.cursorToX(urlStart));
    }

    void slashTableInsertsTheBlockWithTheCaretInTheFirstCell()
    {
        EditorFixture f;
        f.load(u"‸"_s);
        QTest::keyClicks(f.view(), u"/tab"_s);
        SlashMenu *menu = f.view()->slashMenu();
        QVERIFY(menu->isShown());
        // The editor keeps the focus while the menu is shown, so further letters go on reaching
        // the text and narrowing the query.
        QVERIFY(f.view()->hasFocus());
        QCOMPARE(menu->model().items().first().id, u"table"_s);
        QTest::keyClick(f.view(), Qt::Key_Return);
        QVERIFY(!menu->isShown());
        const QString table = u"| Columna | Columna |\n| --- | --- |\n|  |  |\n"_s;
        QCOMPARE(table.size(), 44);
        QCOMPARE(f.view()->text(), table);
        // The first two lines take 22 and 14 characters, so the empty row starts at 36; two
        // further on, past "| ", is the inside of its first cell.
        QCOMPARE(f.view()->selection(), (TextSelection{38, 0}));
    }

    void slashMenuOpensAndClosesWithTheQuery()
    {
        EditorFixture f;
        PageModule module{u"resumen"_s, u"Resumen"_s, u"doc"_s, u"En pocas palabras"_s, u"Texto\n"_s};
        f.controller.modules = [module] { return QList<PageModule>{module}; };
        f.load(u"algo\n‸"_s);
        SlashMenu *menu = f.view()->slashMenu();
        QTest::keyClick(f.view(), Qt::Key_Slash);
        QVERIFY(menu->isShown());
        QCOMPARE(menu->model().items().size(), 15);
        QVERIFY(menu->model().items().first().isModule());
        QTest::keyClick(f.view(), Qt::Key_Up); // wraps to the last row
        // With 15 rows numbered 0 to 14, Up from the first row goes round to 14.
        QCOMPARE(menu->model().selection(), 14);
        // Nothing matches "/xyz", so the menu closes; deleting the three letters brings the query
        // back to "/" and the menu with it.
        QTest::keyClicks(f.view(), u"xyz"_s);
        QVERIFY(!menu->isShown());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(f.view(), Qt::Key_Backspace);
        QVERIFY(menu->isShown());
        QTest::keyClick(f.view(), Qt::Key_Escape);
        QVERIFY(!menu->isShown());
        // Escape closes the menu but leaves the typed slash in the text.
        QCOMPARE(f.view()->text(), u"algo\n/"_s);
        // In the middle of a paragraph, or inside code, it does not open.
        f.load(u"a‸b"_s);
        QTest::keyClick(f.view(), Qt::Key_Slash);
        QVERIFY(!menu->isShown());
        f.load(u"```\n‸\n```"_s);
        QTest::keyClick(f.view(), Qt::Key_Slash);
        QVERIFY(!menu->isShown());
    }

    void slashRangeLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("bare slash") << u"/‸"_s << true;
        // The longest query still accepted; one more character, in the next row, and the menu does
        // not open.
        QTest::newRow("23 after the slash") << u"/"_s + QString(23, u'a') + u"‸"_s << true;
        QTest::newRow("24 after the slash") << u"/"_s + QString(24, u'a') + u"‸"_s << false;
        QTest::newRow("text before the slash") << u"a/‸"_s << false;
        QTest::newRow("text after the caret") << u"/‸a"_s << false;
        QTest::newRow("slash on a later line") << u"x\n/ab‸\ny"_s << true;
    }

    void slashRangeLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        // The mark's index is also the caret's position once the mark is removed: in "x\n/ab‸\ny"
        // both are 5.
        const int caret = int(text.indexOf(u'‸'));
        text.remove(u'‸');
        QCOMPARE(SlashMenu::slashRange(text, {caret, 0}, {}).has_value(), opens);
    }

    void linksGoWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("url");
        // "app" expects the page signal, "outside" a call to the link opener, and "nowhere"
        // neither of the two.
        QTest::addColumn<QString>("where"); // "app", "outside" or "nowhere"
        QTest::newRow("page") << u"tavorn://page/0f0e0d0c-0000-4000-8000-000000000001"_s << u"app"_s;
        QTest::newRow("https") << u"https://a.es/x"_s << u"outside"_s;
        QTest::newRow("http") << u"http://a.es"_s << u"outside"_s;
        QTest::newRow("mail") << u"mailto:ana@a.es"_s << u"outside"_s;
        QTest::newRow("file") << u"file:///etc/passwd"_s << u"nowhere"_s;
        QTest::newRow("script") << u"javascript:alert(1)"_s << u"nowhere"_s;
        QTest::newRow("other program") << u"vscode://file/x"_s << u"nowhere"_s;
    }

    void linksGoWhereTheyBelong()
    {
        QFETCH(QString, url);
        QFETCH(QString, where);
        EditorFixture f;
        QList<QUrl> opened;
        // Records the address instead of opening it, so the test starts no browser or mail
        // program.
        f.editor->setLinkOpener([&opened](const QUrl &link) { opened.append(link); });
        QSignalSpy pages(f.editor, &MarkdownTextView::pageLinkActivated);
        f.view()->setText(u"ver [enlace](%1) ya"_s.arg(url));
        f.view()->clearFocus();
        QCoreApplication::processEvents();
        // In "ver [enlace]" position 6 is the "n", inside the link's visible words.
        const QPoint on = pointOf(f.view(), 6);
        // Makes sure the click will hit the link; without it the "nowhere" rows would also pass on
        // a click that missed.
        QVERIFY(f.view()->linkAt(on).has_value());
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, on);
        QCOMPARE(pages.count(), where == u"app" ? 1 : 0);
        QCOMPARE(opened.size(), where == u"outside" ? 1 : 0);
        QCOMPARE(f.view()->text(), u"ver [enlace](%1) ya"_s.arg(url));
    }
};

} // namespace tavorn

// The class is declared in a .cpp, so the meta-object code its Q_OBJECT needs is brought in by the
// .moc include below.
TAVORN_TEST_MAIN(tavorn::TextViewTest)
#include "tst_textview.moc"
