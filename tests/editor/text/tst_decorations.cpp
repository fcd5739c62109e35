/*
 * Renders the Markdown editor and checks the result by pixel colours, geometry and the effect of a
 * click. Each test builds its own fixture, sets the text, lets pending events run and then grabs
 * an image. Regions to inspect come from cursor rectangles, so the checks follow the layout
 * instead of fixed coordinates. The images are also saved to the output directory for viewing.
 */
#include "AppearancePictures.h"
#include "EditorFixture.h"
#include "PixelCount.h"
#include "TavornTest.h"

#include "editor/slash/SlashMenu.h"
#include "editor/text/EditorColors.h"
#include "platform/UserDefaults.h"
#include "ui/style/Theme.h"

#include <QPainter>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace tavorn {

using test::countPixels;
using test::EditorFixture;

namespace {

// Covers headings, inline styles, tasks, nested and numbered lists, a quote, a table, code, a rule
// and an image. samplePagePictures selects seven characters from the first "negrita", so that word
// has to stay. The whole page must also fit its 1300-pixel window.
const QString samplePage = uR"(# Lanzamiento de la beta

Un párrafo con **negrita**, *cursiva*, `código` y un [enlace](https://ejemplo.es) al sitio.

## Tareas

- [x] Preparar la página de inicio
- [ ] Escribir el anuncio
- Revisar los precios
  - Plan gratuito
1. Primero
2. Segundo

> Lo importante es que se entienda en diez segundos.

| Plan | Precio | Usuarios |
| --- | :-: | --- |
| Gratis | 0 € | 1 |
| **Pro** | 9 € | 5 |

```swift
let beta = true
print("hola")
```

---

![captura](https://ejemplo.es/captura.png)

*Notas de la reunión del martes*
)"_s;

// A picture of 800 × 300 for the sample's image.
ImageLookup sampleImages()
{
    // A new QImage has undefined pixels; the gradient below covers its whole rectangle.
    QImage picture(800, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 800, 300);
    gradient.setColorAt(0, QColor(0x3A6FD8));
    gradient.setColorAt(1, QColor(0xE08A3C));
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    // The picture is captured by value, so the lookup outlives this function. Every address gets
    // the same picture, and the second callback always answers false.
    return {[picture](const QUrl &) { return std::optional<QImage>(picture); }, [](const QUrl &) { return false; }, {}};
}

// Gives a strip across the whole viewport, as high as the caret at that position. It is in
// viewport coordinates, so it matches an image grabbed from the viewport. For wrapped text it
// covers only the visual row holding the position.
QRect lineRect(MarkdownTextEdit *view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    const QRect caret = view->cursorRect(cursor);
    return QRect(0, caret.top(), view->viewport()->width(), caret.height());
}

} // namespace

class DecorationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test, so an appearance stored by one does not colour the next.
    void cleanup() { UserDefaults::standard().remove(Appearance::key()); }

    void codeBackgroundAndTaskBoxAreDrawnBehindTheGlyphs()
    {
        EditorFixture f;
        const QString text = u"```\nWWWW codigo\n```\n- [x] hecha\n- [ ] abierta"_s;
        f.view()->setText(text);
        // A focused text edit may draw its caret, which would add pixels to the counts.
        f.view()->clearFocus();
        QCoreApplication::processEvents();
        const QImage image = f.view()->viewport()->grab().toImage();
        image.save(test::outputDir() + u"/editor-decorations.png"_s);

        // Inside the code line: the block's fill, and the code text's bright
        // glyph pixels on top of it.
        const QRect code = lineRect(f.view(), int(text.indexOf(u"WWWW")));
        const QColor fill = Theme::color(EditorColors::codeBlockFill, Appearance::dark);
        // The fill has to match exactly, while glyph edges are blended, so the text is recognised
        // by lightness instead.
        QVERIFY(countPixels(image, code, [&](QColor c) { return c == fill; }) > 200);
        QVERIFY(countPixels(image, code, [](QColor c) { return c.lightness() > 180; }) > 20);

        // The done box is filled and carries its dark check mark; the open one
        // is only outlined; the item texts are drawn beside them.
        const QRect done = lineRect(f.view(), int(text.indexOf(u"hecha")));
        const QColor primary = Theme::color(Theme::primaryNS, Appearance::dark);
        // Cutting 600 pixels off the right leaves the left end of the strip, where the box is: in
        // a viewport 700 wide, the first 100 columns. The item text is counted separately, from
        // column 30 onwards.
        QVERIFY(countPixels(image, done.adjusted(0, 0, -600, 0), [&](QColor c) { return c == primary; }) > 60);
        QVERIFY(countPixels(image, done.adjusted(0, 0, -600, 0), [](QColor c) { return c.lightness() < 60; }) > 5);
        QVERIFY(countPixels(image, done.adjusted(30, 0, 0, 0), [](QColor c) { return c.lightness() > 100; }) > 20);
        const QRect open = lineRect(f.view(), int(text.indexOf(u"abierta")));
        // Not one pixel of the filled box's colour may appear here, which is what tells an open
        // task from a done one.
        QVERIFY(countPixels(image, open.adjusted(0, 0, -600, 0), [&](QColor c) { return c == primary; }) == 0);
        const QColor outline = Theme::color(EditorColors::taskBox, Appearance::dark);
        // A thin outline can blend with its background, so a lightness within 12 of the expected
        // one counts.
        QVERIFY(countPixels(image, open.adjusted(0, 0, -600, 0),
                            [&](QColor c) { return qAbs(c.lightness() - outline.lightness()) < 12; })
                > 20);
    }

    void slashMenuPicture()
    {
        EditorFixture f;
        f.window.resize(700, 600);
        f.editor->setGeometry(0, 0, 700, 600);
        // With auto-fill on, the window paints this colour behind the editor, so the saved picture
        // has the panel's backdrop.
        QPalette backdrop = f.window.palette();
        backdrop.setColor(QPalette::Window, Theme::color(Theme::panel));
        f.window.setPalette(backdrop);
        f.window.setAutoFillBackground(true);
        PageModule module{u"riesgos"_s, u"Riesgos"_s, u"doc"_s, u"Lo que puede salir mal"_s, u"- \n"_s};
        f.controller.modules = [module] { return QList<PageModule>{module}; };
        f.load(u"# Página\n\nUn párrafo.\n‸"_s);
        QTest::keyClick(f.view(), Qt::Key_Slash);
        QTest::keyClick(f.view(), Qt::Key_Down);
        SlashMenuView *menu = f.view()->slashMenu()->popup();
        QVERIFY(menu && menu->isVisible());
        const QRect caret = f.view()->cursorRect();
        // The caret is in viewport coordinates but the menu's geometry is compared with the
        // window's, so the point is mapped first.
        const QPoint below = f.view()->viewport()->mapTo(&f.window, caret.bottomLeft());
        QVERIFY(menu->geometry().top() >= below.y());
        QVERIFY(f.window.rect().contains(menu->geometry()));
        QCOMPARE(menu->size(), QSize(250, 360));
        QVERIFY(f.window.grab().toImage().save(test::outputDir() + u"/editor-slash-menu.png"_s));
    }

    void longPageScrolledToItsMiddle()
    {
        EditorFixture f;
        QPalette backdrop = f.window.palette();
        backdrop.setColor(QPalette::Window, Theme::color(Theme::panel));
        f.window.setPalette(backdrop);
        f.window.setAutoFillBackground(true);
        QString page;
        // A single arg() replaces all four %1 in the section, so its heading, task, table and text
        // carry the same number.
        for (int i = 0; i < 400; ++i)
            page += u"## Sección %1\n\n- [ ] tarea %1\n\n| a | b |\n|---|---|\n| %1 | x |\n\ntexto **%1**\n\n"_s.arg(i);
        f.view()->setText(page);
        f.view()->clearFocus();
        QScrollBar *bar = f.view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        // Lets the scrolled view update before it is grabbed.
        QCoreApplication::processEvents();
        const QImage image = f.view()->viewport()->grab().toImage();
        QVERIFY(image.save(test::outputDir() + u"/editor-long-page.png"_s));
        // Text and the drawn tables are there, where the layout says.
        const QTextCursor middle = f.view()->cursorForPosition(QPoint(20, 250));
        // Goes from a point to a text position and back to a rectangle. The two must agree within
        // 40 pixels, which would fail if layout and scrolling disagreed about heights far down the
        // page.
        const QRect caret = f.view()->cursorRect(middle);
        QVERIFY(qAbs(caret.center().y() - 250) < 40);
        const QColor header = Theme::color(EditorColors::tableHeader, Appearance::dark);
        QVERIFY(countPixels(image, image.rect(), [&](QColor c) { return c == header; }) > 500);
        QVERIFY(countPixels(image, image.rect(), [](QColor c) { return c.lightness() > 200; }) > 200);
        // Clicking a box there toggles that box.
        const int box = int(page.indexOf(u"[ ]"_s, middle.position()));
        QTextCursor at(f.view()->document());
        // One past the bracket puts the caret rectangle inside the box, so the click lands on it.
        at.setPosition(box + 1);
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, f.view()->cursorRect(at).center());
        // Toggling swaps a space for an x and keeps the length, so the same index still finds the
        // box.
        QCOMPARE(f.view()->text().mid(box, 3), u"[x]"_s);
    }

    void samplePagePictures_data() { test::appearanceRows(); }

    void samplePagePictures()
    {
        // Declared before the fixture, so it exists while the editor is built and is destroyed
        // after it.
        const test::PictureAppearance appearance;
        EditorFixture f;
        // Tall enough for the whole sample. The last check reads a pixel 5 from the right edge and
        // 10 from the bottom, where a scroll bar or overflowing content would cover the panel
        // colour.
        f.window.resize(720, 1300);
        f.editor->setGeometry(0, 0, 720, 1300);
        QPalette backdrop = f.window.palette();
        backdrop.setColor(QPalette::Window, Theme::color(Theme::panel));
        f.window.setPalette(backdrop);
        f.window.setAutoFillBackground(true);
        // Set before the text, so the image line finds its picture when first styled. The second
        // callback does nothing, so no download is started from here.
        f.view()->styling().setImages(sampleImages(), [](const QUrl &, QObject *, std::function<void()>) {});
        f.view()->setText(samplePage);
        // A selection in the first paragraph shows its markup faintly.
        f.view()->setSelection({int(samplePage.indexOf(u"negrita")), 7});
        QCoreApplication::processEvents();
        const QImage image = f.window.grab().toImage();
        QVERIFY(appearance.save(image, u"editor-sample"_s));
        // Everything fits: no scroll bar over the backdrop.
        QCOMPARE(image.pixelColor(715, 1290), Theme::color(Theme::panel));
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::DecorationsTest)
#include "tst_decorations.moc"
