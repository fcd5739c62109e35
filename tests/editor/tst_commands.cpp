#include "EditorFixture.h"
#include "TavornTest.h"

#include "editor/slash/SlashMenuModel.h"
#include "editor/text/ImagePayload.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tavorn {

using test::EditorFixture;

namespace {

const PageModule risks{u"riesgos"_qs, u"Riesgos"_qs, u"exclamationmark.triangle"_qs, u"Lo que puede salir mal"_qs,
                       u"- Riesgo\n- Otro\n"_qs};

} // namespace

class CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrapAndLinks_data()
    {
        QTest::addColumn<QString>("before"); // "«»" mark the selection, "‸" the caret
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        QTest::newRow("wrap a word") << u"una «palabra» más"_qs << u"wrap"_qs << u"una **«palabra»** más"_qs;
        QTest::newRow("wrap nothing") << u"a‸b"_qs << u"wrap"_qs << u"a**‸**b"_qs;
        QTest::newRow("wrap twice adds markers") << u"**«x»**"_qs << u"wrap"_qs << u"****«x»****"_qs;
        QTest::newRow("link without text or selection") << u"ver ‸"_qs << u"link"_qs << u"ver [texto](«https://»)"_qs;
        QTest::newRow("link from the selection") << u"«sitio» web"_qs << u"link"_qs << u"[sitio](«https://») web"_qs;
        QTest::newRow("link with a given text") << u"a‸"_qs << u"named link"_qs << u"a[Inicio](https://a.es)‸"_qs;
        QTest::newRow("image after text")
            << u"texto‸"_qs << u"image"_qs << u"texto\n![gato](https://a.es/g%201.png)\n‸"_qs;
        QTest::newRow("image at a line start")
            << u"uno\n‸"_qs << u"image"_qs << u"uno\n![gato](https://a.es/g%201.png)\n‸"_qs;
    }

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
            length = int(text.indexOf(u'»')) - start - 1;
            text.remove(u'«').remove(u'»');
        } else {
            start = int(text.indexOf(u'‸'));
            text.remove(u'‸');
        }
        f.view()->setText(text);
        f.view()->setSelection({start, length});
        if (command == u"wrap")
            f.controller.wrap(u"**"_qs);
        else if (command == u"link")
            f.controller.insertLink();
        else if (command == u"named link")
            f.controller.insertLink(u"Inicio"_qs, u"https://a.es"_qs);
        else
            f.controller.insertImage(u"gato"_qs, QUrl(u"https://a.es/g 1.png"_qs));
        QString shown = f.view()->text();
        const TextSelection at = f.view()->selection();
        if (at.length > 0)
            shown.insert(at.end(), u'»').insert(at.location, u'«');
        else
            shown.insert(at.location, u'‸');
        QCOMPARE(shown, after);
        QVERIFY(f.view()->hasFocus());
    }

    void moduleSections_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("atCursor");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty page") << u"‸"_qs << true << u"## Riesgos\n- Riesgo‸\n- Otro\n"_qs;
        QTest::newRow("before the next section")
            << u"# T\nun pá‸rrafo\n### sub\n## Otra\nx"_qs << true
            << u"# T\nun párrafo\n### sub\n\n## Riesgos\n- Riesgo‸\n- Otro\n\n## Otra\nx"_qs;
        QTest::newRow("on an empty line")
            << u"uno\n‸\ndos"_qs << true << u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n\ndos"_qs;
        QTest::newRow("at the end after one break")
            << u"uno\n‸"_qs << false << u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n"_qs;
        QTest::newRow("after a blank line") << u"uno\n\n‸"_qs << false << u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n"_qs;
        QTest::newRow("already there: caret to its heading")
            << u"‸## Riesgos\nalgo"_qs << true << u"## Riesgos‸\nalgo"_qs;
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

    void slashItemsThatAskForMore()
    {
        EditorFixture f;
        QSignalSpy images(&f.controller, &MarkdownEditorController::imageRequested);
        f.load(u"uno\n‸"_qs);
        QTest::keyClicks(f.view(), u"/imag"_qs);
        QTest::keyClick(f.view(), Qt::Key_Return);
        QCOMPARE(f.withCaret(), u"uno\n‸"_qs);
        QCOMPARE(images.count(), 1);
        // A module item inserts its section where the slash was.
        f.controller.modules = [] { return QList<PageModule>{risks}; };
        QTest::keyClicks(f.view(), u"/ries"_qs);
        QTest::keyClick(f.view(), Qt::Key_Tab);
        QCOMPARE(f.withCaret(), u"uno\n\n## Riesgos\n- Riesgo‸\n- Otro\n"_qs);
        // Offered no more once the page has it.
        f.view()->setSelection({int(f.view()->text().size()), 0});
        QTest::keyClick(f.view(), Qt::Key_Slash);
        QVERIFY(!f.view()->slashMenu()->model().items().first().isModule());
    }

    void filterIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("keyword with an accent") << u"viñ"_qs << QStringList{u"list"_qs};
        QTest::newRow("upper case without accent") << u"TITULO 2"_qs << QStringList{u"h2"_qs};
        QTest::newRow("accent in the query") << u"  códi "_qs << QStringList{u"code"_qs};
        QTest::newRow("tabla") << u"tabla"_qs << QStringList{u"table"_qs};
        QTest::newRow("module by its description") << u"salir mal"_qs << QStringList{u"module-riesgos"_qs};
        QTest::newRow("nothing") << u"xyz"_qs << QStringList{};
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

    void imagePayloads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("extension"); // empty: no payload
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << u"foto.jpeg"_qs << u"jpg"_qs << u"image/jpeg"_qs;
        QTest::newRow("jpg") << u"Foto de portada.JPG"_qs << u"jpg"_qs << u"image/jpeg"_qs;
        QTest::newRow("png") << u"captura.png"_qs << u"png"_qs << u"image/png"_qs;
        QTest::newRow("webp") << u"a.webp"_qs << u"webp"_qs << u"image/webp"_qs;
        QTest::newRow("pdf") << u"doc.pdf"_qs << QString() << QString();
        QTest::newRow("unknown") << u"x.qqq"_qs << QString() << QString();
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
        out.close();
        const auto payload = ImagePayload::fromFile(path);
        QCOMPARE(payload.has_value(), !extension.isEmpty());
        if (payload) {
            QCOMPARE(payload->fileExtension, extension);
            QCOMPARE(payload->contentType, type);
            QCOMPARE(payload->name, QFileInfo(file).completeBaseName());
            QCOMPARE(payload->data, QByteArray("bytes"));
        }
        QVERIFY(!ImagePayload::fromFile(dir.filePath(u"missing.png"_qs)));
    }

    void contextMenuOffersModules()
    {
        EditorFixture f;
        f.load(u"## Riesgos\nalgo‸"_qs);
        std::unique_ptr<QMenu> plain(f.view()->contextMenu(QPoint(5, 5)));
        QVERIFY(plain->actions().first()->text() != u"Añadir módulo");
        PageModule other{u"otro"_qs, u"Otro"_qs, u"doc"_qs, u"Algo más"_qs, u"x\n"_qs};
        f.controller.modules = [other] { return QList<PageModule>{risks, other}; };
        std::unique_ptr<QMenu> menu(f.view()->contextMenu(QPoint(5, 5)));
        QAction *add = menu->actions().first();
        QCOMPARE(add->text(), u"Añadir módulo"_qs);
        QVERIFY(menu->actions().at(1)->isSeparator());
        const QList<QAction *> modules = add->menu()->actions();
        QCOMPARE(modules.size(), 2);
        QVERIFY(modules[0]->isChecked());
        QCOMPARE(modules[0]->toolTip(), u"Ya está en la página: clic para ir a él"_qs);
        QVERIFY(!modules[1]->isChecked());
        QCOMPARE(modules[1]->toolTip(), u"Algo más"_qs);
        // Undo follows this view's own history.
        QAction *undo = nullptr;
        for (QAction *action : menu->actions())
            undo = action->objectName() == u"edit-undo" ? action : undo;
        QVERIFY(undo && !undo->isEnabled());
        modules[1]->trigger();
        QCOMPARE(f.view()->text(), u"## Riesgos\nalgo\n\n## Otro\nx\n"_qs);
        std::unique_ptr<QMenu> after(f.view()->contextMenu(QPoint(5, 5)));
        for (QAction *action : after->actions()) {
            if (action->objectName() == u"edit-undo") {
                QVERIFY(action->isEnabled());
                action->trigger();
            }
        }
        QCOMPARE(f.view()->text(), u"## Riesgos\nalgo"_qs);
    }

    void pastedImagesGoToTheOwner()
    {
        EditorFixture f;
        f.load(u"texto‸"_qs);
        QSignalSpy pasted(f.editor, &MarkdownTextView::imagesPasted);
        auto *data = new QMimeData;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data->setImageData(picture);
        QApplication::clipboard()->setMimeData(data);
        f.view()->paste();
        QCOMPARE(pasted.count(), 1);
        const auto payloads = pasted.first().first().value<QList<ImagePayload>>();
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().name, u"imagen"_qs);
        QCOMPARE(payloads.first().contentType, u"image/png"_qs);
        QCOMPARE(f.view()->text(), u"texto"_qs);
        // Rich text arrives as its plain text.
        auto *rich = new QMimeData;
        rich->setHtml(u"<b>negrita</b>"_qs);
        rich->setText(u"negrita"_qs);
        QApplication::clipboard()->setMimeData(rich);
        f.view()->paste();
        QCOMPARE(f.withCaret(), u"textonegrita‸"_qs);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::CommandsTest)
#include "tst_commands.moc"
