/*
 * Drives the editor's commands through a view built by EditorFixture and compares the outcome as
 * plain text, with the selection or caret drawn into the string as marks. Where a test has a
 * `_data` partner, Qt Test runs that first to fill a table, then runs the test once per row,
 * fetching the columns by name. Rows build their own fixture or model, so text, undo history and
 * modules do not carry over from one to the next. The system clipboard is the exception, since it
 * is shared by the whole process, so the paste test sets it before each paste.
 */
#include "EditorFixture.h"
#include "TavornTest.h"

#include "editor/slash/SlashMenuModel.h"
#include "editor/text/ImagePayload.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tavorn {

using test::EditorFixture;

namespace {

// The sample module used throughout. Its first text gives the slash item id "module-riesgos", the
// second becomes the "## Riesgos" heading that also decides whether a page already has the module,
// the fourth is searched by the slash filter, and the last is the body placed under the heading.
const PageModule risks{u"riesgos"_s, u"Riesgos"_s, u"exclamationmark.triangle"_s, u"Lo que puede salir mal"_s,
                       u"- Riesgo\n- Otro\n"_s};

} // namespace

class CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows hold the marked text before and after one command. A row with a selection uses the pair
    // of marks and a row without one uses the caret mark, because the test picks its parsing by
    // whether "«" occurs.
    void wrapAndLinks_data()
    {
        QTest::addColumn<QString>("before"); // "«»" mark the selection, "‸" the caret
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        QTest::newRow("wrap a word") << u"una «palabra» más"_s << u"wrap"_s << u"una **«palabra»** más"_s;
        QTest::newRow("wrap nothing") << u"a‸b"_s << u"wrap"_s << u"a**‸**b"_s;
        // Wrapping does not toggle: a selection that already stands between markers gets a second
        // pair around it, and the same word stays selected.
        QTest::newRow("wrap twice adds markers") << u"**«x»**"_s << u"wrap"_s << u"****«x»****"_s;
        QTest::newRow("link without text or selection") << u"ver ‸"_s << u"link"_s << u"ver [texto](«https://»)"_s;
        QTest::newRow("link from the selection") << u"«sitio» web"_s << u"link"_s << u"[sitio](«https://») web"_s;
        QTest::newRow("link with a given text") << u"a‸"_s << u"named link"_s << u"a[Inicio](https://a.es)‸"_s;
        // The image takes a line of its own, so a break is added in front when the caret is not at
        // a line start. The space in the address is written as %20, since a bare space would end a
        // Markdown target.
        QTest::newRow("image after text")
            << u"texto‸"_s << u"image"_s << u"texto\n![gato](https://a.es/g%201.png)\n‸"_s;
        QTest::newRow("image at a line start")
            << u"uno\n‸"_s << u"image"_s << u"uno\n![gato](https://a.es/g%201.png)\n‸"_s;
    }

    // Turns the marks into a real selection, runs the command, then draws the marks back into the
    // result so that text and selection are checked in one comparison.
    void wrapAndLinks()
    {
        QFETCH(QString, before);
        QFETCH(QString, command);
        QFETCH(QString, after);
        EditorFixture f;
        QString text = before;
        int start = int(text.indexOf(u'«'));
        int length = 0;
        if (start >= 0) {
            // The opening mark takes up one index, hence the extra 1. In "una «palabra» más" the
            // marks are at 4 and 12, which gives a length of 12 - 4 - 1 = 7, and start 4 is still
            // right once the marks are gone.
            length = int(text.indexOf(u'»')) - start - 1;
            text.remove(u'«').remove(u'»');
        } else {
            start = int(text.indexOf(u'‸'));
            text.remove(u'‸');
        }
        f.view()->setText(text);
        f.view()->setSelection({start, length});
        // The last branch catches whatever is not named above it, so a new command needs its own
        // branch or its rows would insert an image.
        if (command == u"wrap")
            f.controller.wrap(u"**"_s);
        else if (command == u"link")
            f.controller.insertLink();
        else if (command == u"named link")
            f.controller.insertLink(u"Inicio"_s, u"https://a.es"_s);
        else
            f.controller.insertImage(u"gato"_s, QUrl(u"https://a.es/g 1.png"_s));
        QString shown = f.view()->text();
        const TextSelection at = f.view()->selection();
        // The closing mark goes in first. Inserting the opening one first would push the end of
        // the selection one place to the right.
        if (at.length > 0)
            shown.insert(at.end(), u'»').insert(at.location, u'«');
        else
            shown.insert(at.location, u'‸');
        QCOMPARE(shown, after);
        QVERIFY(f.view()->hasFocus());
    }

    // Rows cover where a module's section lands and how many line breaks surround it. In the rows
    // that insert a section the caret ends after its first body line, ready for more typing.
    void moduleSections_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("atCursor");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty page") << u"‸"_s << true << u"## Riesgos\n- Riesgo‸\n- Otro\n"_s;
        // The section goes in after the current "##" part and not at the caret. "### sub" is
        // deeper and stays with that part, so the insertion point is just before "## Otra", with a
        // blank line on both sides.
        QTest::newRow("before the next section")
            << u"# T\nun pá‸rrafo\n### sub\n## Otra\nx"_s << true
            << u"# T\nun párrafo\n### sub\n\n## Riesgos\n- Riesgo‸\n- Otro\n\n## Otra\nx"_s;
        QTest::newRow("on an empty line")
            << u"uno\n‸\ndos"_s << true << u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n\ndos"_s;
        // Without atCursor the section is appended at the end. One break is already there, so a
        // single one is added to make the blank line; the next row already has two and gets none.
        QTest::newRow("at the end after one break")
            << u"uno\n‸"_s << false << u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n"_s;
        QTest::newRow("after a blank line") << u"uno\n\n‸"_s << false << u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n"_s;
        QTest::newRow("already there: caret to its heading")
            << u"‸## Riesgos\nalgo"_s << true << u"## Riesgos‸\nalgo"_s;
    }

    void moduleSections()
    {
        QFETCH(QString, before);
        QFETCH(bool, atCursor);
        QFETCH(QString, after);
        EditorFixture f;
        f.load(before);
        f.controller.insert(risks, atCursor);
        QCOMPARE(f.withCaret(), after);
    }

    // Inserting a module that the page has changes no text. The caret moves to the end of its
    // heading and the heading is highlighted for a moment.
    void aModuleAlreadyThereIsShownBriefly()
    {
        EditorFixture f;
        f.load(u"intro\n## Riesgos\nalgo‸"_s);
        f.controller.insert(risks, true);
        QCOMPARE(f.withCaret(), u"intro\n## Riesgos‸\nalgo"_s);
        // "intro\n" takes 6 characters and "## Riesgos" 10, so the highlight covers the heading
        // without its line break.
        QCOMPARE(f.view()->findIndicator(), std::optional<TextSelection>(TextSelection{6, 10}));
        QCOMPARE(f.view()->extraSelections().size(), 1);
        // The highlight goes away by itself. QTRY_VERIFY keeps the event loop running until it
        // does, which a plain QVERIFY would not, and the extra selection that paints it must go
        // with it.
        QTRY_VERIFY(!f.view()->findIndicator());
        QVERIFY(f.view()->extraSelections().isEmpty());
    }

    // Types into the view with real key events, so the slash menu opens, filters and accepts as it
    // does for a user. The steps build on each other's text and must stay in this order.
    void slashItemsThatAskForMore()
    {
        EditorFixture f;
        QSignalSpy images(&f.controller, &MarkdownEditorController::imageRequested);
        f.load(u"uno\n‸"_s);
        QTest::keyClicks(f.view(), u"/imag"_s);
        QTest::keyClick(f.view(), Qt::Key_Return);
        // Accepting the item takes the typed "/imag" out again, and the image is merely requested
        // through the signal: nothing is inserted until someone answers it.
        QCOMPARE(f.withCaret(), u"uno\n‸"_s);
        QCOMPARE(images.count(), 1);
        // A module item inserts its section where the slash was.
        f.controller.modules = [] { return QList<PageModule>{risks}; };
        QTest::keyClicks(f.view(), u"/ries"_s);
        QTest::keyClick(f.view(), Qt::Key_Tab);
        QCOMPARE(f.withCaret(), u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n"_s);
        // Offered no more once the page has it.
        f.view()->setSelection({int(f.view()->text().size()), 0});
        // The text ends in a line break, so the caret set above stands on an empty line when the
        // slash is typed.
        QTest::keyClick(f.view(), Qt::Key_Slash);
        QVERIFY(!f.view()->slashMenu()->model().items().first().isModule());
    }

    // Expected ids are compared as a complete list, so a row fails on an extra match or another
    // order as well as on a missing one.
    void filterIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("keyword with an accent") << u"viñ"_s << QStringList{u"list"_s};
        QTest::newRow("upper case without accent") << u"TITULO 2"_s << QStringList{u"h2"_s};
        // Blanks around the query are ignored, and an accent in the query is treated like one in
        // the keyword.
        QTest::newRow("accent in the query") << u"  códi "_s << QStringList{u"code"_s};
        QTest::newRow("tabla") << u"tabla"_s << QStringList{u"table"_s};
        QTest::newRow("module by its description") << u"salir mal"_s << QStringList{u"module-riesgos"_s};
        QTest::newRow("nothing") << u"xyz"_s << QStringList{};
    }

    void filterIgnoresCaseAndAccents()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        SlashMenuModel model;
        model.setModules({risks});
        model.setQuery(query);
        QStringList found;
        for (const SlashItem &item : model.items())
            found << item.id;
        QCOMPARE(found, ids);
    }

    // File names with the extension and content type expected for them. The extension is
    // normalised: both "jpeg" and "JPG" come out as "jpg".
    void imagePayloads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("extension"); // empty: no payload
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << u"foto.jpeg"_s << u"jpg"_s << u"image/jpeg"_s;
        QTest::newRow("jpg") << u"Foto de portada.JPG"_s << u"jpg"_s << u"image/jpeg"_s;
        QTest::newRow("png") << u"captura.png"_s << u"png"_s << u"image/png"_s;
        QTest::newRow("webp") << u"a.webp"_s << u"webp"_s << u"image/webp"_s;
        QTest::newRow("pdf") << u"doc.pdf"_s << QString() << QString();
        QTest::newRow("unknown") << u"x.qqq"_s << QString() << QString();
    }

    void imagePayloads()
    {
        QFETCH(QString, file);
        QFETCH(QString, extension);
        QFETCH(QString, type);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("bytes");
        // Closing flushes the content before it is read back by path. These bytes are no picture,
        // so the extension and type expected below can come just from the file name.
        out.close();
        const auto payload = ImagePayload::fromFile(path);
        QCOMPARE(payload.has_value(), !extension.isEmpty());
        if (payload) {
            QCOMPARE(payload->fileExtension, extension);
            QCOMPARE(payload->contentType, type);
            // The payload is named after the file without its last extension: "Foto de
            // portada.JPG" gives "Foto de portada".
            QCOMPARE(payload->name, QFileInfo(file).completeBaseName());
            QCOMPARE(payload->data, QByteArray("bytes"));
        }
        QVERIFY(!ImagePayload::fromFile(dir.filePath(u"missing.png"_s)));
    }

    // Pins the limit from both sides: one byte over still gives a payload, so the caller can name
    // the file it turns down, but with no data; exactly largestUpload bytes is accepted.
    void imageFileOverTheCapIsNotRead()
    {
        QTemporaryDir dir;
        QFile big(dir.filePath(u"enorme.png"_s));
        // resize() sets the length without the test having to build a buffer of that size.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(ImagePayload::largestUpload + 1));
        big.close();
        const auto payload = ImagePayload::fromFile(big.fileName());
        QVERIFY(payload && payload->tooLarge);
        QVERIFY(payload->data.isEmpty());
        QCOMPARE(payload->name, u"enorme"_s);
        QFile fits(dir.filePath(u"justo.png"_s));
        QVERIFY(fits.open(QIODevice::WriteOnly) && fits.resize(ImagePayload::largestUpload));
        fits.close();
        QVERIFY(!ImagePayload::fromFile(fits.fileName())->tooLarge);
    }

    void contextMenuOffersModules()
    {
        EditorFixture f;
        f.load(u"## Riesgos\nalgo‸"_s);
        // contextMenu() hands over a new menu that the caller must delete, hence the unique_ptr.
        // No module provider is set yet, so the module entry must be absent.
        std::unique_ptr<QMenu> plain(f.view()->contextMenu(QPoint(5, 5)));
        QVERIFY(plain->actions().first()->text() != u"Añadir módulo");
        PageModule other{u"otro"_s, u"Otro"_s, u"doc"_s, u"Algo más"_s, u"x\n"_s};
        // `other` is captured by value because the controller keeps the function and calls it
        // whenever it needs the list; `risks` has namespace scope and needs no capture.
        f.controller.modules = [other] { return QList<PageModule>{risks, other}; };
        std::unique_ptr<QMenu> menu(f.view()->contextMenu(QPoint(5, 5)));
        QAction *add = menu->actions().first();
        QCOMPARE(add->text(), u"Añadir módulo"_s);
        QVERIFY(menu->actions().at(1)->isSeparator());
        const QList<QAction *> modules = add->menu()->actions();
        QCOMPARE(modules.size(), 2);
        // A check marks a module the page already has, and its tool tip offers to go there. The
        // unchecked one shows its own description instead.
        QVERIFY(modules[0]->isChecked());
        QCOMPARE(modules[0]->toolTip(), u"Ya está en la página: clic para ir a él"_s);
        QVERIFY(!modules[1]->isChecked());
        QCOMPARE(modules[1]->toolTip(), u"Algo más"_s);
        // Undo follows this view's own history.
        QAction *undo = nullptr;
        // Keeps the entry with this object name, or leaves undo null when there is none, which the
        // check below reports. Loading the page must not count as a step to undo.
        for (QAction *action : menu->actions())
            undo = action->objectName() == u"edit-undo" ? action : undo;
        QVERIFY(undo && !undo->isEnabled());
        modules[1]->trigger();
        QCOMPARE(f.view()->text(), u"## Riesgos\nalgo\n\n## Otro\nx\n"_s);
        std::unique_ptr<QMenu> after(f.view()->contextMenu(QPoint(5, 5)));
        for (QAction *action : after->actions()) {
            if (action->objectName() == u"edit-undo") {
                QVERIFY(action->isEnabled());
                // A single undo has to take back the heading, the body and the blank line
                // together. Were the entry missing, nothing would be undone and the last
                // comparison would fail.
                action->trigger();
            }
        }
        QCOMPARE(f.view()->text(), u"## Riesgos\nalgo"_s);
    }

    void pastedImagesGoToTheOwner()
    {
        EditorFixture f;
        f.load(u"texto‸"_s);
        QSignalSpy pasted(f.editor, &MarkdownTextView::imagesPasted);
        // setMimeData() takes ownership of the object, so it is made with new and must not be
        // deleted here. The same holds for the rich text below.
        auto *data = new QMimeData;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data->setImageData(picture);
        QApplication::clipboard()->setMimeData(data);
        f.view()->paste();
        QCOMPARE(pasted.count(), 1);
        const auto payloads = pasted.first().first().value<QList<ImagePayload>>();
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().name, u"imagen"_s);
        QCOMPARE(payloads.first().contentType, u"image/png"_s);
        // The view just reports the picture through its signal and leaves the text as it was;
        // inserting a link is up to whoever receives the payload.
        QCOMPARE(f.view()->text(), u"texto"_s);
        // Rich text arrives as its plain text.
        auto *rich = new QMimeData;
        rich->setHtml(u"<b>negrita</b>"_s);
        rich->setText(u"negrita"_s);
        QApplication::clipboard()->setMimeData(rich);
        f.view()->paste();
        QCOMPARE(f.withCaret(), u"textonegrita‸"_s);
    }
};

} // namespace tavorn

// The class with Q_OBJECT is defined in this .cpp file, so moc's output has to be included after
// it, or its meta-object code would be missing at link time.
TAVORN_TEST_MAIN(tavorn::CommandsTest)
#include "tst_commands.moc"
