// The editor as a person meets it, through the real widgets of the main
// window: typing a spec to the bottom of the pane, inserting a module from
// the slash menu, changing text size and appearance, reopening the page,
// clicking a page link, a long title and the X11 key bindings. Registered
// twice: under Xvfb (the X11 platform, its key bindings and its repaints) and
// offscreen. Pictures before and after each case go to the test output.
#include "PaintWait.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowKeys.h"

#include "app/SheetRequests.h"
#include "editor/DocumentColumn.h"
#include "editor/MarkdownTextView.h"
#include "editor/PageEditorView.h"
#include "editor/text/EditorColors.h"
#include "editor/text/MarkdownDocumentLayout.h"
#include "editor/text/MarkdownTextEdit.h"
#include "model/PageLink.h"
#include "ui/style/TextSize.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/ContentPanel.h"
#include "ui/window/MainView.h"
#include "ui/window/SidebarMode.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

const QString spec = uR"(## Problema

Quien decide algo en una reunión lo olvida a la semana, y nadie encuentra por qué se decidió así: las decisiones acaban repartidas en chats, correos y notas.

## Solución

| Parte | Quién | Cuándo |
| --- | --- | --- |
| Registro | Ana | Marzo |
| **Búsqueda** | Luis | Abril |

```
decidir(tema)
```

### Tareas

- [x] Escribir el problema
- [ ] Dibujar la pantalla
- Revisar con el equipo
)"_s;

// The main window on a product with the spec open, as a person sees it.
struct EditorSession
{
    explicit EditorSession(SidebarMode mode = SidebarMode::full, const QString &title = u"Registro de decisiones"_s)
    {
        f.defaults.setValue(SidebarSettings::modeKey, SidebarMode(mode).rawValue());
        page = f.addPage(product.id, PageKind::spec, title);
        page.content = spec;
        f.state.store()->put(page);
        other = f.addPage(product.id, PageKind::doc, u"Guía de estilo"_s);
        window = std::make_unique<MainView>(f.state);
        window->resize(1100, 720);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        f.state.setSelectedPageID(page.id);
        settle();
    }

    ~EditorSession() { UserDefaults::standard().remove(TextSize::key()); }

    // The editor the content panel shows (one it replaced may still wait
    // for its deletion).
    PageEditorView *screen() const
    {
        return qobject_cast<PageEditorView *>(window->findChild<ContentPanel *>()->content());
    }
    MarkdownTextEdit *text() const { return screen()->column()->editor()->textView(); }

    // Lets layout, repaints and the background layout of the page run (in
    // small slices: on a loaded machine or a sanitizer build that takes a while).
    void settle() const
    {
        auto *layout = static_cast<MarkdownDocumentLayout *>(text()->document()->documentLayout());
        QTRY_VERIFY_WITH_TIMEOUT(layout->isComplete(), 60000);
        QVERIFY(waitForPaint(window.get()));
    }

    // What the window shows now: the screen's own pixels where the platform
    // keeps them (what a person sees, partial repaints included), else a
    // fresh rendering.
    QImage shown() const
    {
        QImage image = window->screen()->grabWindow(window->winId()).toImage();
        if (image.isNull() || image.size() != window->size() * window->devicePixelRatio())
            image = window->grab().toImage();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    void picture(const QString &name) const
    {
        const QString platform = QGuiApplication::platformName();
        QVERIFY(shown().save(outputDir() + u"/usersession-%1-%2.png"_s.arg(platform, name)));
    }

    // Typed at the end of the text, each "\n" a Return.
    void typeAtTheEnd(const QString &keys) const
    {
        text()->setFocus(Qt::OtherFocusReason);
        text()->setSelection({int(text()->text().size()), 0});
        const QStringList lines = keys.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QVERIFY(pressOn(text(), Qt::Key_Return));
            QVERIFY(typeInto(text(), lines[i]));
        }
    }

    StateFixture f;
    Product product = f.openWithProduct(u"Tavorn"_s);
    LocalPage page;
    LocalPage other;
    ThemeApplier theme;
    std::unique_ptr<MainView> window;
};

// Counts the events of one type a widget receives while it lives.
class EventCounter final : public QObject
{
public:
    EventCounter(QWidget *widget, QEvent::Type type, int &count) : m_type(type), m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
    int &m_count;
};

struct DrawnMark
{
    QRectF expected; // in window pixels, from the block geometry
    int boxStart = -1; // position of a task box's "["
};

// Where the layout says every task box and the table header are, in window
// pixels.
QList<DrawnMark> taskBoxes(const MarkdownTextEdit *text, const QWidget *window)
{
    QList<DrawnMark> marks;
    const QFontMetricsF body(const_cast<MarkdownTextEdit *>(text)->styling().metrics().bodyFont());
    const QPointF origin = text->viewport()->mapTo(window, QPoint(0, -text->verticalScrollBar()->value()));
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const LineStyle *style = LiveStyling::lineStyle(block);
        for (const Decoration &d : style ? style->decorations : QList<Decoration>()) {
            if (d.kind != Decoration::Kind::task && d.kind != Decoration::Kind::taskDone)
                continue;
            const QRectF rect = text->document()->documentLayout()->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineForTextPosition(d.start);
            const qreal baseline = rect.top() + line.y() + line.ascent();
            const QRectF box(rect.left() + line.cursorToX(d.start), baseline - body.capHeight() / 2 - 7.5, 15, 15);
            marks.append({box.translated(origin), block.position() + d.start});
        }
    }
    return marks;
}

QRectF tableHeader(const MarkdownTextEdit *text, const QWidget *window)
{
    const QPointF origin = text->viewport()->mapTo(window, QPoint(0, -text->verticalScrollBar()->value()));
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const LineStyle *style = LiveStyling::lineStyle(block);
        if (style && style->table) {
            const QRectF rect = text->document()->documentLayout()->blockBoundingRect(block);
            return QRectF(rect.left(), rect.top(), style->table->width(), rect.height()).translated(origin);
        }
    }
    return {};
}

int countPixels(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 6)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return count;
}

// The rows of a box's edges near where it should be: first and last rows
// with enough of its colours, -1 when none.
std::pair<int, int> drawnRows(const QImage &image, const QRect &box, const QList<QColor> &colours)
{
    int first = -1;
    int last = -1;
    for (int y = box.top() - 8; y <= box.bottom() + 8; ++y) {
        int count = 0;
        for (const QColor &colour : colours)
            count += countPixels(image, QRect(box.left() + 3, y, box.width() - 6, 1), colour, 20);
        if (count >= 5) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

// Every task box and the table header that the pane shows sit where the
// layout puts their lines, to within two pixels.
void checkMarksSitOnTheirLines(const EditorSession &s, const QString &when)
{
    const QImage image = s.shown();
    const Appearance appearance = s.text()->styling().appearance();
    const QList<QColor> colours{Theme::color(EditorColors::taskBox, appearance),
                                Theme::color(Theme::primaryNS, appearance)};
    const QRect pane(s.text()->viewport()->mapTo(s.window.get(), QPoint(0, 0)), s.text()->viewport()->size());
    int checked = 0;
    for (const DrawnMark &mark : taskBoxes(s.text(), s.window.get())) {
        const QRect box = mark.expected.toAlignedRect();
        if (!pane.adjusted(0, 10, 0, -10).contains(box))
            continue;
        ++checked;
        const auto [first, last] = drawnRows(image, box, colours);
        QVERIFY2(
            first >= 0 && qAbs(first - box.top()) <= 2 && qAbs(last - box.bottom()) <= 2,
            qPrintable(
                when
                + u": the box of y %1..%2 is drawn at %3..%4"_s.arg(box.top()).arg(box.bottom()).arg(first).arg(last)));
    }
    QVERIFY2(checked > 0, qPrintable(when + u": no task box in view"_s));
    const QRect header = tableHeader(s.text(), s.window.get()).toAlignedRect().adjusted(4, 4, -4, -4);
    if (pane.contains(header)) {
        const QColor headerFill = Theme::color(EditorColors::tableHeader, appearance);
        QVERIFY2(countPixels(image, header, headerFill, 3) > header.width() * header.height() / 3,
                 qPrintable(when + u": the table header is not on its row"_s));
    }
}

// The pane as the screen shows it, partial repaints included, matches a
// fresh rendering of it: nothing a change moved or restyled is left stale.
void checkPaneIsUpToDate(const EditorSession &s, const QString &when)
{
    const QRect pane(s.text()->viewport()->mapTo(s.window.get(), QPoint(0, 0)), s.text()->viewport()->size());
    const QImage shown = s.shown().copy(pane);
    const QImage fresh = s.window->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(pane);
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            stale += shown.pixel(x, y) != fresh.pixel(x, y);
    }
    if (stale > 0) {
        shown.save(outputDir() + u"/usersession-stale-%1-shown.png"_s.arg(when));
        fresh.save(outputDir() + u"/usersession-stale-%1-fresh.png"_s.arg(when));
    }
    QVERIFY2(stale == 0, qPrintable(when + u": %1 pixels differ from a fresh rendering"_s.arg(stale)));
}

// Every region a widget is asked to paint.
class PaintLog final : public QObject
{
public:
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

} // namespace

class UserSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { UserDefaults::standard().remove(Appearance::key()); }

    void marksStayOnTheirLinesThroughASession()
    {
        EditorSession s;
        s.picture(u"marks-before"_s);
        // Typing to the bottom of the pane and past it.
        for (int i = 0; i < 12; ++i) {
            // After a task item, Return starts the next one.
            s.typeAtTheEnd(i == 0 ? u"\n- [ ] Paso 0 de la prueba con algo de texto"_s
                                  : u"\nPaso %1 de la prueba con algo de texto"_s.arg(i));
            if (i % 4 == 3)
                s.typeAtTheEnd(u"\n\n## Parte %1\n\nUn parrafo que explica la parte.\n\n- [ ] Primero"_s.arg(i));
            s.settle();
            checkMarksSitOnTheirLines(s, u"typing line %1"_s.arg(i));
        }
        QVERIFY(s.text()->verticalScrollBar()->value() > 0);
        const QRect caret = s.text()->cursorRect();
        QVERIFY(caret.top() >= 0 && caret.bottom() <= s.text()->viewport()->height());
        s.picture(u"marks-typed"_s);

        // A module from the slash menu.
        s.typeAtTheEnd(u"/"_s);
        QVERIFY(pressOn(s.text(), Qt::Key_Return));
        s.settle();
        checkMarksSitOnTheirLines(s, u"module"_s);

        // A larger text size, then the other appearance: the caret stays in view.
        UserDefaults::standard().setValue(TextSize::key(), TextSize(TextSize::extraLarge).rawValue());
        s.settle();
        checkMarksSitOnTheirLines(s, u"text size"_s);
        const QRect larger = s.text()->cursorRect();
        QVERIFY(larger.top() >= 0 && larger.bottom() <= s.text()->viewport()->height());
        UserDefaults::standard().setValue(Appearance::key(), u"light"_s);
        s.settle();
        checkMarksSitOnTheirLines(s, u"appearance"_s);
        s.picture(u"marks-larger-light"_s);

        // Reopened at that size, scrolled to the middle.
        // Each editor replaced is gone before the next step, as between two
        // clicks.
        s.f.state.setSelectedPageID(s.other.id);
        QTRY_COMPARE(s.window->findChildren<PageEditorView *>().size(), 1);
        s.f.state.setSelectedPageID(s.page.id);
        QTRY_COMPARE(s.window->findChildren<PageEditorView *>().size(), 1);
        QTRY_VERIFY(s.screen()->isVisible());
        s.settle();
        QScrollBar *bar = s.text()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        s.settle();
        checkMarksSitOnTheirLines(s, u"reopened"_s);
        s.picture(u"marks-reopened"_s);

        // Clicking a drawn box ticks the task of that line.
        const QImage image = s.shown();
        const QColor outline = Theme::color(EditorColors::taskBox, Appearance::light);
        for (const DrawnMark &mark : taskBoxes(s.text(), s.window.get())) {
            const QRect box = mark.expected.toAlignedRect();
            if (!QRect(s.text()->viewport()->mapTo(s.window.get(), QPoint(0, 0)), s.text()->viewport()->size())
                     .contains(box)
                || countPixels(image, box, outline, 20) < 20)
                continue;
            QCOMPARE(s.text()->text().mid(mark.boxStart, 3), u"[ ]"_s);
            const QPoint centre = s.text()->viewport()->mapFrom(s.window.get(), box.center());
            QVERIFY(clickAt(s.text()->viewport(), 1, centre));
            QCOMPARE(s.text()->text().mid(mark.boxStart, 3), u"[x]"_s);
            s.settle();
            s.picture(u"marks-clicked"_s);
            return;
        }
        QFAIL("no open task box in view");
    }

    // Each key repaints only what it changed; the pane never keeps what a
    // marker shown or hidden, a wider table column or a code fence opened
    // and closed below the caret changed.
    void keysRepaintEverythingTheyChange()
    {
        QApplication::setCursorFlashTime(0); // a steady caret, the same in both pictures
        EditorSession s;
        MarkdownTextEdit *text = s.text();
        text->setFocus(Qt::OtherFocusReason);
        const auto at = [&](const QString &what) { return int(text->text().indexOf(what)); };
        const auto step = [&](const QString &when) {
            s.settle();
            checkPaneIsUpToDate(s, when);
        };
        step(u"opened"_s);

        text->setSelection({at(u"Problema"_s), 0});
        step(u"heading-marks-shown"_s);
        text->setSelection({at(u"semana"_s), 0});
        step(u"heading-marks-hidden"_s);
        text->setSelection({at(u" y nadie"_s), 0});
        QVERIFY(typeInto(text, u" **siempre**"_s));
        step(u"bold-typed"_s);
        text->setSelection({at(u"Ana"_s) + 3, 0});
        QVERIFY(typeInto(text, u"stasia Perez"_s));
        step(u"table-column-wider"_s);
        text->setSelection({at(u"### Tareas"_s), 0});
        QVERIFY(typeInto(text, u"```"_s));
        QVERIFY(pressOn(text, Qt::Key_Return));
        step(u"fence-opened"_s);
        for (int i = 0; i < 4; ++i)
            QVERIFY(pressOn(text, Qt::Key_Backspace));
        step(u"fence-closed"_s);
        text->setSelection({int(text->text().size()), 0});
        QVERIFY(pressOn(text, Qt::Key_Return));
        QVERIFY(typeInto(text, u"Nueva"_s));
        step(u"list-item-added"_s);
        QCOMPARE(text->text().count(u"```"_s), 2);
        QApplication::setCursorFlashTime(1000);
    }

    // A key typed into a paragraph repaints its lines: not the line above,
    // the empty line below or the heading after it, which stay as they were,
    // nor the panel and the window behind the text.
    void aKeyRepaintsOnlyTheLinesItChanges()
    {
        QApplication::setCursorFlashTime(0);
        EditorSession s;
        MarkdownTextEdit *text = s.text();
        QVERIFY(focusForKeys(text));
        text->setSelection({int(text->text().indexOf(u"semana"_s)), 0});
        s.settle();
        const auto shownRect = [&](int number) {
            const QTextBlock block = text->document()->findBlockByNumber(number);
            return text->document()->documentLayout()->blockBoundingRect(block).translated(
                0, -text->verticalScrollBar()->value());
        };
        const QRectF above = shownRect(1); // the empty line under "## Problema"
        const QRectF below = shownRect(3); // the empty line under the paragraph
        QVERIFY(above.bottom() > 0 && below.top() < text->viewport()->height());
        PaintLog viewport(text->viewport());
        PaintLog panel(s.window->findChild<ContentPanel *>());
        PaintLog window(s.window.get());
        typeText(u"x"_s);
        QVERIFY(QTest::qWaitFor([&] { return viewport.paints > 0; }));
        QVERIFY(text->text().contains(u"la xsemana"_s));
        const QRect painted = viewport.painted.boundingRect();
        QVERIFY2(painted.top() > above.center().y() && painted.bottom() < below.center().y(),
                 qPrintable(u"painted %1..%2 between lines at %3 and %4"_s.arg(painted.top())
                                .arg(painted.bottom())
                                .arg(above.center().y())
                                .arg(below.center().y())));
        // The header above may show that an edit is pending: only the
        // text's own area is looked at.
        auto *contentPanel = s.window->findChild<ContentPanel *>();
        const QRect textArea(text->viewport()->mapTo(s.window.get(), QPoint()), text->viewport()->size());
        QVERIFY(!panel.painted.translated(contentPanel->mapTo(s.window.get(), QPoint())).intersects(textArea));
        QVERIFY(!window.painted.intersects(textArea));
        QApplication::setCursorFlashTime(1000);
    }

    // A key that makes a paragraph take one more line, and the Backspace
    // that takes it back, move the lines below it without painting them
    // again; the pane still shows what a fresh rendering does.
    void aLineThatWrapsMovesTheLinesBelowIt()
    {
        QApplication::setCursorFlashTime(0);
        EditorSession s;
        MarkdownTextEdit *text = s.text();
        QVERIFY(focusForKeys(text));
        text->setSelection({int(text->text().indexOf(u"notas."_s)) + 6, 0});
        s.settle();
        const QTextBlock paragraph = text->document()->findBlockByNumber(2);
        const int lines = paragraph.layout()->lineCount();
        const auto shownRect = [&](int number) {
            const QTextBlock block = text->document()->findBlockByNumber(number);
            return text->document()->documentLayout()->blockBoundingRect(block).translated(
                0, -text->verticalScrollBar()->value());
        };
        const auto press = [&](const QString &key) {
            const int before = paragraph.layout()->lineCount();
            auto log = std::make_unique<PaintLog>(text->viewport());
            if (key == u"\b"_s)
                QVERIFY(pressOn(text, Qt::Key_Backspace));
            else
                typeText(key);
            QVERIFY(QTest::qWaitFor([&] { return log->paints > 0; }));
            // The heading below has moved, not been painted again.
            const QRect heading = shownRect(4).toAlignedRect(); // "## Solución"
            if (paragraph.layout()->lineCount() != before)
                QVERIFY2(
                    !log->painted.intersects(heading),
                    qPrintable(u"painted %1..%2 over the heading at %3..%4"_s.arg(log->painted.boundingRect().top())
                                   .arg(log->painted.boundingRect().bottom())
                                   .arg(heading.top())
                                   .arg(heading.bottom())));
        };
        for (int i = 0; i < 200 && paragraph.layout()->lineCount() == lines && !QTest::currentTestFailed(); ++i)
            press(u"x"_s);
        QCOMPARE(paragraph.layout()->lineCount(), lines + 1);
        s.settle();
        checkPaneIsUpToDate(s, u"wrapped"_s);
        s.picture(u"wrapped"_s);
        press(u"\b"_s);
        QCOMPARE(paragraph.layout()->lineCount(), lines);
        s.settle();
        checkPaneIsUpToDate(s, u"unwrapped"_s);
        QApplication::setCursorFlashTime(1000);
    }

    // Both forms: the full address and the short one the AI writes.
    void clickingAPageLinkOpensThePage_data()
    {
        QTest::addColumn<bool>("byCode");
        QTest::newRow("tavorn://page/<id>") << false;
        QTest::newRow("tavorn:<code>") << true;
    }
    void clickingAPageLinkOpensThePage()
    {
        QFETCH(bool, byCode);
        EditorSession s;
        s.other.number = 3;
        s.f.state.store()->put(s.other);
        const QString target = byCode ? u"tavorn:"_s + *s.other.summary().code() : PageLink::url(s.other.id);
        const QString link = u"Ver la [guía](%1) antes.\n\n"_s.arg(target);
        s.text()->setText(link + spec);
        s.text()->clearFocus();
        s.settle();
        s.picture(u"link-before"_s);
        QTextCursor at(s.text()->document());
        at.setPosition(9);
        const QPoint point = s.text()->cursorRect(at).center();
        QVERIFY(s.text()->linkAt(point));
        QVERIFY(clickAt(s.text()->viewport(), 1, point));
        QTRY_COMPARE(s.f.state.selectedPageID(), std::optional<QUuid>(s.other.id));
        QTRY_COMPARE(s.screen()->pageID(), s.other.id);
        s.settle();
        s.picture(u"link-after"_s);
    }

    void aLongTitleShowsWholeAndScrollsWithTheText()
    {
        const QString title
            = u"Una página con un título tan largo que ocupa más de una línea en la columna del editor"_s;
        EditorSession s(SidebarMode::full, title);
        s.picture(u"title-opened"_s);
        QPlainTextEdit *field = s.screen()->column()->titleField();
        const int oneLine = QFontMetrics(field->font()).height();
        QVERIFY2(field->height() >= 2 * oneLine, qPrintable(QString::number(field->height())));

        UserDefaults::standard().setValue(TextSize::key(), TextSize(TextSize::extraLarge).rawValue());
        s.settle();
        QVERIFY(field->height() >= 2 * QFontMetrics(field->font()).height());

        // Title, pills and text scroll as one column.
        const int before = field->mapTo(s.window.get(), QPoint(0, 0)).y();
        s.typeAtTheEnd(QString(u"Una linea mas del cuerpo.\n"_s).repeated(30));
        s.settle();
        QVERIFY(field->mapTo(s.window.get(), QPoint(0, 0)).y() < before - 100);
        s.picture(u"title-scrolled"_s);
        s.text()->setSelection({0, 0});
        s.settle();
        QCOMPARE(field->mapTo(s.window.get(), QPoint(0, 0)).y(), before);
    }

    void aPageJustTallerThanThePaneSettles_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1100 wide") << 1100;
        QTest::newRow("1280 wide") << 1280;
    }

    void aPageJustTallerThanThePaneSettles()
    {
        QFETCH(int, width);
        // Near the height where the text just fits, the scroll bar's own
        // width decides whether the text needs it: the view must settle on
        // one answer, not show and hide the bar (and lay the page out
        // again) without end.
        EditorSession s;
        QString paragraph;
        while (paragraph.size() < 1900)
            paragraph += u"Los usuarios necesitan exportar sus datos sin perder el formato; "
                         "medimos cuántos lo intentan cada semana. "_s;
        s.text()->setText(u"# Página 1\n\n## Contexto\n\n"_s + paragraph
                          + u"\n\n## Preguntas abiertas\n\n- [ ] ¿Qué formato piden más?\n"_s);
        s.window->resize(width, s.window->height());
        s.settle();
        auto *layout = static_cast<MarkdownDocumentLayout *>(s.text()->document()->documentLayout());
        QScrollBar *bar = s.text()->verticalScrollBar();
        int resizes = 0;
        EventCounter counter(s.text()->viewport(), QEvent::Resize, resizes);
        // The window height at which the text's height meets the pane's.
        const int fits = s.window->height() + int(layout->documentSize().height()) - s.text()->viewport()->height();
        for (int height = fits - 16; height <= fits + 16; ++height) {
            s.window->resize(width, height);
            s.settle();
            const int before = resizes;
            const bool shown = bar->isVisible();
            for (int turn = 0; turn < 40; ++turn)
                QCoreApplication::processEvents();
            QVERIFY2(layout->isComplete() && resizes == before && bar->isVisible() == shown,
                     qPrintable(u"window height %1 (the text fits at %2): %3 more resizes"_s.arg(height).arg(fits).arg(
                         resizes - before)));
            // Whatever it decided, no text is hidden under the pane's end.
            QCOMPARE(bar->isVisible() && bar->maximum() > 0,
                     layout->documentSize().height() > s.text()->viewport()->height());
        }
        s.picture(u"just-taller-%1"_s.arg(width));
    }

    void shortcutKeysNeverEditTheText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("full sidebar") << int(SidebarMode::full);
        QTest::newRow("icon rail") << int(SidebarMode::icons);
        QTest::newRow("hidden sidebar") << int(SidebarMode::hidden);
    }

    void shortcutKeysNeverEditTheText()
    {
        QFETCH(int, mode);
        EditorSession s{SidebarMode(SidebarMode::Value(mode))};
        s.text()->setFocus(Qt::OtherFocusReason);
        s.text()->setSelection({3, 0});
        s.picture(u"keys-before-%1"_s.arg(SidebarMode(SidebarMode::Value(mode)).rawValue()));
        // Ctrl+K is the search in the full sidebar and nothing elsewhere; the
        // other line-editing keys of X11 do nothing either.
        for (const Qt::Key key : {Qt::Key_K, Qt::Key_U, Qt::Key_D})
            QVERIFY(pressOn(s.text(), key, Qt::ControlModifier));
        QCOMPARE(s.text()->text(), spec);
        QCOMPARE(s.f.state.sheets().showingSearch(), mode == int(SidebarMode::full));
        s.f.state.sheets().setShowingSearch(false);
        // Ctrl+Y redoes, as Ctrl+Shift+Z does.
        QVERIFY(typeInto(s.text(), u"x"_s));
        QVERIFY(pressOn(s.text(), Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(s.text()->text(), spec);
        QVERIFY(pressOn(s.text(), Qt::Key_Y, Qt::ControlModifier));
        QCOMPARE(s.text()->text().mid(0, 4), u"## x"_s);
        // The title field keeps its text too.
        QPlainTextEdit *title = s.screen()->column()->titleField();
        title->setFocus(Qt::OtherFocusReason);
        title->moveCursor(QTextCursor::Start);
        QVERIFY(pressOn(title, Qt::Key_K, Qt::ControlModifier));
        QCOMPARE(title->toPlainText(), u"Registro de decisiones"_s);
        s.settle();
        s.picture(u"keys-after-%1"_s.arg(SidebarMode(SidebarMode::Value(mode)).rawValue()));
    }
};

TAVORN_TEST_MAIN(UserSessionTest)
#include "tst_usersession_xvfb.moc"
