/*
 * Drives the page editor over a fake server, from keystrokes, image uploads and template saves to
 * the rows the server holds and the messages the user reads. OpenPage puts a page on the server,
 * syncs it down and opens an editor on it; the tests then act on the text view or the images
 * object and compare the text, the local page and the server row. Server replies can be held,
 * dropped or released, and the clock is moved by hand, so a test picks the moment at which an
 * answer or a delayed save arrives. Sync runs must have ended before results are compared, which
 * is what sync() and settle() are for.
 */
#include "TavornTest.h"

#include "PngImage.h"
#include "SessionFixture.h"
#include "WindowClicks.h"
#include "backend/ImageCache.h"
#include "editor/DocumentColumn.h"
#include "editor/EditorHeader.h"
#include "editor/EditorImages.h"
#include "editor/MarkdownTextView.h"
#include "editor/PageEditorView.h"
#include "editor/PageImageHosts.h"
#include "editor/PageImages.h"
#include "editor/SaveTemplateSheet.h"
#include "editor/text/DecorationPainter.h"
#include "editor/text/LiveStyling.h"
#include "editor/text/MarkdownTextEdit.h"
#include "pages/PageTemplates.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainView.h"

#include <QBuffer>
#include <QHttpServer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// A signed-in session with one downloaded page "Plan" / "uno", open in its
// editor.
struct OpenPage
{
    // Member order matters: destruction runs from the bottom up, so the editor goes first, while
    // its parent window and the session state it refers to still exist. The window then has no
    // child left to delete a second time.
    SessionFixture f;
    LocalPage page;
    QWidget window;
    std::unique_ptr<PageEditorView> view;

    explicit OpenPage(PageKind kind = PageKind::doc)
    {
        // The session is started first, then the page is written to the server, and the sync
        // brings it into the local store. The editor is given just the page's id, so it can be
        // made once that sync is done.
        f.start();
        LocalPage draft = SignedInBackend::newPage(f.product.id, u"Plan"_s, u"uno"_s);
        draft.kind = kind;
        draft.status = kind.initialStatus();
        page = LocalPage::fromServer(f.server.writePage(draft), QDateTime::currentDateTimeUtc());
        f.sync();
        window.resize(1000, 600);
        view = std::make_unique<PageEditorView>(*f.state, page.id, &window);
        view->resize(1000, 600);
        window.show();
        QCoreApplication::processEvents();
        settle();
    }

    // One sync, and any pass it caused (showing a window makes the
    // application active, which asks for one) run to their end.
    void sync()
    {
        f.sync();
        settle();
    }

    // A timeout here marks the test as failed but returns from this helper alone; the calling test
    // runs on to its next check.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!f.state->syncTask(), 10000); }

    MarkdownTextEdit *text() const { return view->column()->editor()->textView(); }
    QString serverContent() const { return f.server.serverRow(page.id)->value(u"content"_s).toString(); }

    // Also serves uploads that fail: uploadsFinished ends a batch whether or not an image landed,
    // so callers check the error or the text afterwards.
    void uploadAndWait(const QList<ImagePayload> &images)
    {
        // The spy must exist before the upload starts, since a batch can end inside upload(). In
        // that case the signal is already recorded, and wait() would sit out its ten seconds for a
        // second one.
        QSignalSpy finished(&view->images(), &EditorImages::uploadsFinished);
        view->images().upload(images);
        if (finished.isEmpty())
            QVERIFY(finished.wait(10000));
        QVERIFY(!view->header()->showsUploadProgress());
    }
};

// A real, tiny picture. The name matters more than the pixels: it becomes the alt text of the
// image line and the name quoted in error messages.
ImagePayload png(const QString &name)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return *ImagePayload::fromImage(image, name);
}

} // namespace

class PageEditorBackendTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedTextReachesTheBackend()
    {
        OpenPage p;
        p.text()->setFocus();
        // Position 3 is the end of "uno", so typing " y dos" gives "uno y dos".
        p.text()->setSelection({3, 0});
        QTest::keyClicks(p.text(), u" y dos"_s);
        QCoreApplication::processEvents();
        // The edit is stored after a pause measured on the test clock, so advancing it replaces a
        // real wait. The page is then dirty, and the sync that follows sends it and clears the
        // flag.
        p.f.clock.advance(500ms);
        QVERIFY(p.f.page(p.page.id).dirty);
        p.sync();
        QCOMPARE(p.f.state->syncStatus(), SyncStatus::idle());
        QCOMPARE(p.serverContent(), u"uno y dos"_s);
        QVERIFY(!p.f.page(p.page.id).dirty);

        // Another device's edit comes back through a sync and is shown.
        LocalPage remote = p.f.page(p.page.id);
        remote.content = u"de otro equipo"_s;
        // The higher revision marks the row as newer than the local copy. That copy is no longer
        // dirty, so the incoming text meets no unsent edit.
        remote.revision += 1;
        p.f.server.writePage(remote);
        p.sync();
        QCOMPARE(p.text()->text(), u"de otro equipo"_s);
    }

    void typingInTheMainWindowReachesTheBackend()
    {
        ThemeApplier applier;
        OpenPage p(PageKind::spec);
        // Drops the fixture's own editor, so that the one inside the main window is the sole
        // editor of this page during the test.
        p.view.reset();
        MainView main(*p.f.state);
        main.resize(1200, 760);
        main.show();
        p.f.state->setSelectedPageID(p.page.id);
        QCoreApplication::processEvents();
        auto *editor = main.findChild<PageEditorView *>();
        QVERIFY(editor);
        QCOMPARE(editor->pageID(), p.page.id);
        MarkdownTextEdit *text = editor->column()->editor()->textView();
        text->setFocus();
        text->setSelection({3, 0});
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, u"- [ ] Probar con datos reales"_s);
        QCoreApplication::processEvents();
        p.f.clock.advance(500ms);
        p.sync();
        QCOMPARE(p.serverContent(), u"uno\n- [ ] Probar con datos reales"_s);
        QVERIFY(main.grab().save(outputDir() + u"/page-editor-main-window.png"_s));

        // Opening another screen closes the editor, saving at once.
        QTest::keyClicks(text, u" hoy"_s);
        QCoreApplication::processEvents();
        // The clock is not advanced after " hoy" was typed, so the stored text checked below can
        // come from the closing editor alone, not from the delayed save.
        p.f.state->show(AppScreen::ideas());
        QTRY_VERIFY(!main.findChild<PageEditorView *>());
        QCOMPARE(p.f.page(p.page.id).content, u"uno\n- [ ] Probar con datos reales hoy"_s);
    }

    void uploadedImagesLandAsImageLines()
    {
        OpenPage p;
        p.text()->setSelection({3, 0});
        p.uploadAndWait({png(u"captura [final]"_s)});
        QVERIFY(!p.view->images().uploadError());
        const QStringList lines = p.text()->text().split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"uno"_s);
        // Square brackets would break the Markdown alt text, so "captura [final]" is written as
        // "captura final".
        QVERIFY2(lines[1].startsWith(u"![captura final]("_s) && lines[1].endsWith(u".png)"_s), qPrintable(lines[1]));
        QVERIFY(lines[1].contains(u"/page-images/"_s));
    }

    // A page may hold an image address a model was talked into writing:
    // images of Tavorn's own storage show at once, one from another host is
    // not requested until the user asks to see that host's images, which is
    // then remembered for the product.
    void imagesOfAnotherHostWaitUntilAllowed()
    {
        QHttpServer elsewhere;
        int requests = 0;
        elsewhere.route(u"/gato.png"_s, [&requests] {
            ++requests;
            return QHttpServerResponse("image/png", test::pngOf(120, 60, Qt::blue));
        });
        // Port 0 lets the system pick a free port, which is then put into the image address.
        const quint16 port = elsewhere.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // The test server speaks plain http on the loopback address, which the cache has to be
        // told to accept before the page asks for its pictures.
        ImageCache::shared().setAllowLoopbackHttp(true);

        OpenPage p;
        const QUrl own = blockingWait(
            p.f.state->pageImages().uploadImage(test::pngOf(80, 40, Qt::red), u"png"_s, u"image/png"_s, p.page.id));
        // The route matches on the path, so a request carrying this query would still be counted.
        const QString other = u"http://localhost:%1/gato.png?texto=lo-que-dice-la-pagina"_s.arg(port);
        const QString content = u"![propia](%1)\n\n![ajena](%2)\n\nfin"_s.arg(own.toString(), other);
        p.text()->clearFocus();
        p.text()->setText(content);
        // The caret on the last line: the click's focus makes that line the
        // one being edited, never the placeholder's.
        p.text()->setSelection({int(content.size()), 0});
        // Blank lines are blocks too: 0 is the own image, 1 is empty, 2 is the other host's image,
        // 3 is empty and 4 is "fin".
        const QTextBlock ownLine = p.text()->document()->findBlockByNumber(0);
        const QTextBlock otherLine = p.text()->document()->findBlockByNumber(2);
        QTRY_VERIFY_WITH_TIMEOUT(LiveStyling::lineStyle(ownLine)->image, 10000);
        QVERIFY(LiveStyling::lineStyle(ownLine)->image->blockedHost.isEmpty());
        const std::optional<ImageSpan> placeholder = LiveStyling::lineStyle(otherLine)->image;
        QVERIFY(placeholder);
        // The blocked host is the bare name, without the port or the path.
        QCOMPARE(placeholder->blockedHost, u"localhost"_s);
        QCOMPARE(DecorationPainter::showImagesText(placeholder->blockedHost), u"Mostrar imágenes de localhost"_s);
        // Asked for with the own image, which has come: nothing more follows.
        QVERIFY(!QTest::qWaitFor([&] { return requests > 0; }, 300));
        // The placeholder: a box of its own colour where the picture would be.
        const QRect area = p.text()->imageArea(otherLine);
        QVERIFY(!area.isEmpty());
        const QImage shown = p.window.grab().toImage();
        QVERIFY(shown.save(outputDir() + u"/page-image-placeholder.png"_s));
        // Both points are mapped from the viewport to the window, because the picture is of the
        // whole window. One lies 6 pixels inside the box's corner, the other 20 pixels past its
        // right edge at the same height, so they differ just when the box has a colour of its own.
        const QPoint inside = p.text()->viewport()->mapTo(&p.window, area.topLeft() + QPoint(6, 6));
        const QPoint beside = p.text()->viewport()->mapTo(&p.window, area.topRight() + QPoint(20, 6));
        QVERIFY(shown.pixelColor(inside) != shown.pixelColor(beside));
        QVERIFY(clickAt(p.text()->viewport(), 1, area.center()));
        QTRY_COMPARE_WITH_TIMEOUT(requests, 1, 10000);
        // The image is tested before its host is read, since a line's style may hold no image
        // while it is being restyled.
        QTRY_VERIFY_WITH_TIMEOUT(LiveStyling::lineStyle(otherLine)->image
                                     && LiveStyling::lineStyle(otherLine)->image->blockedHost.isEmpty(),
                                 10000);
        // The size of the picture the local server sends, which shows that the real image has
        // taken the placeholder's place.
        QCOMPARE(LiveStyling::lineStyle(otherLine)->image->image.size(), QSizeF(120, 60));
        // Remembered for this product and host only.
        QVERIFY(PageImageHosts::mayLoad(*p.f.state, p.f.product.id, QUrl(u"https://localhost/otra.png"_s)));
        QVERIFY(!PageImageHosts::mayLoad(*p.f.state, QUuid::createUuid(), QUrl(other)));
        QVERIFY(!PageImageHosts::mayLoad(*p.f.state, p.f.product.id, QUrl(u"https://ejemplo.com/gato.png"_s)));
        // Allowing the host changes how the line is drawn, not the page's text.
        QCOMPARE(p.text()->text(), content);
    }

    void uploadErrors()
    {
        OpenPage p;
        ImagePayload big = png(u"imagen"_s);
        // One byte over the cap. The bytes are no picture at all, yet the message is about the
        // size.
        big.data = QByteArray(PageImages::maxImageBytes + 1, 'x');
        p.uploadAndWait({big});
        QCOMPARE(p.view->header()->uploadStatusText(), u"No se pudo subir «imagen». La imagen pesa más de 5 MB."_s);
        QCOMPARE(p.text()->text(), u"uno"_s);

        // Files: only the images are uploaded; none at all is an error.
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"foto.png"_s);
        QVERIFY(QImage(2, 2, QImage::Format_RGB32).save(picture));
        const QString notes = dir.filePath(u"notas.txt"_s);
        QFile(notes).open(QIODevice::WriteOnly);
        // The second path has an image extension but no file behind it. It is passed over without
        // an error, and the first picture still lands.
        QStringList chosen{picture, dir.filePath(u"falta.png"_s)};
        // The chooser captures the list by reference, so each later assignment to chosen decides
        // what the next chooseImage() gets.
        p.view->images().setFileChooser([&] { return chosen; });
        QSignalSpy finished(&p.view->images(), &EditorImages::uploadsFinished);
        p.view->images().chooseImage();
        // Checked before the batch ends: starting a new choice has already cleared the error of
        // the oversized image above.
        QVERIFY(!p.view->images().uploadError());
        QVERIFY(finished.wait(10000));
        QVERIFY(p.text()->text().contains(u"![foto]("_s));
        QVERIFY(!p.view->images().uploadError());

        // A file over the cap gives the same message, without being read.
        QFile huge(dir.filePath(u"enorme.png"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(PageImages::maxImageBytes + 1));
        huge.close();
        chosen = {huge.fileName()};
        p.view->images().chooseImage();
        // The spy has been counting since the first choice: foto.png was batch one, this file is
        // batch two. A failed batch is counted as well.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(p.view->header()->uploadStatusText(), u"No se pudo subir «enorme». La imagen pesa más de 5 MB."_s);
        QVERIFY(!p.text()->text().contains(u"enorme"_s));

        // With no image in the choice, the error is set before chooseImage() returns, so nothing
        // is waited for here.
        chosen = {notes};
        p.view->images().chooseImage();
        QCOMPARE(p.view->header()->uploadStatusText(), u"Formato no admitido. Usa PNG, JPG, GIF o WebP."_s);
        QVERIFY(!p.view->images().uploading());
    }

    void offlineUploadsKeepTheLastError()
    {
        OpenPage p;
        p.f.server.backend.faults().dropAlways(u"/storage/*"_s);
        // The batch goes on after a failure: a stop at the first one would leave "una" in the
        // message instead of "tres".
        p.uploadAndWait({png(u"una"_s), png(u"dos"_s), png(u"tres"_s)});
        QCOMPARE(p.view->header()->uploadStatusText(),
                 u"No se pudo subir «tres». Subir imágenes necesita conexión a internet."_s);
        QCOMPARE(p.text()->text(), u"uno"_s);
    }

    // Uploads end with the session and the product shown: the image whose
    // upload answers after a sign-out began or another product was chosen
    // lands in no page, and the images after it are not sent.
    void uploadsEndWithTheirScope_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("sign-out") << true;
        QTest::newRow("another product") << false;
    }
    void uploadsEndWithTheirScope()
    {
        QFETCH(bool, signOut);
        OpenPage p;
        // The page's product is selected explicitly, so that choosing Beta later is a real change.
        // The sync makes Beta known locally before that.
        p.f.state->setSelectedProductID(p.f.product.id);
        const Product beta = p.f.server.addProduct(u"Beta"_s);
        p.sync();
        const auto uploads = [&] {
            qsizetype count = 0;
            for (const auto &entry : p.f.server.backend.requestLog().entries())
                count += entry.path.startsWith(u"/storage/"_s) ? 1 : 0;
            return count;
        };
        // Keeps the first upload unanswered while the scope changes.
        p.f.server.backend.hold(u"POST /storage/*"_s);
        QSignalSpy finished(&p.view->images(), &EditorImages::uploadsFinished);
        p.view->images().upload({png(u"una"_s), png(u"dos"_s)});
        // Two images were given but one request is held: the second is sent after the first has
        // been answered.
        QTRY_COMPARE(p.f.server.backend.heldCount(), 1);
        std::optional<QCoro::Task<void>> signingOut;
        if (signOut) {
            // The logout is held as well, so the upload is answered while the sign-out has begun
            // but not ended.
            p.f.server.backend.hold(u"POST /auth/v1/logout"_s);
            signingOut = p.f.state->signOut(true);
            QTRY_VERIFY(p.f.server.backend.requestLog().count(u"POST"_s, u"/auth/v1/logout"_s) == 1);
        } else {
            p.f.state->setSelectedProductID(beta.id);
        }
        // Frees the upload alone; in the sign-out row the logout stays held.
        p.f.server.backend.release(u"POST /storage/*"_s);
        QVERIFY(finished.wait(10000));

        QCOMPARE(p.text()->text(), u"uno"_s);
        // Still one request: the answer to "una" did not lead to "dos" being sent.
        QCOMPARE(uploads(), 1);
        QVERIFY(!p.view->images().uploading());
        // Releases what is still held, the logout included. Without this the wait below would not
        // end, and the sign-out has to finish before the session it works on is destroyed.
        p.f.server.backend.release();
        if (signingOut)
            blockingWait(std::move(*signingOut));
    }

    void savingAsTemplate()
    {
        OpenPage p(PageKind::decision);
        p.text()->setSelection({3, 0});
        // The clock is left alone after typing, so this text is still waiting for its delayed save
        // when the sheet is opened.
        QTest::keyClicks(p.text(), u" sin guardar"_s);
        QCoreApplication::processEvents();
        p.view->saveAsTemplate();
        SaveTemplateSheet *sheet = p.view->templateSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->nameField()->text(), u"Plan"_s);
        sheet->nameField()->setText(u"  Decisión corta  "_s);
        QSignalSpy closed(sheet, &QDialog::accepted);
        sheet->saveButton()->click();
        // The click only starts the save; the sheet closes once the server has answered.
        QVERIFY(sheet->isSaving());
        QVERIFY(closed.wait(10000));
        const QList<PageTemplate> templates = p.f.state->pageTemplates().templates(PageKind::decision, false);
        QCOMPARE(templates.size(), 1);
        QCOMPARE(templates.first().name, u"Decisión corta"_s);
        QCOMPARE(templates.first().content, u"uno sin guardar"_s); // flushed first

        // The same name again warns but still saves; offline shows the error.
        QTRY_VERIFY(!p.view->templateSheet());
        p.view->saveAsTemplate();
        // The first sheet is gone by now, so the pointer has to be fetched again.
        sheet = p.view->templateSheet();
        sheet->nameField()->setText(u"Decisión corta"_s);
        QVERIFY(!sheet->duplicateWarning().isEmpty());
        p.f.server.backend.faults().dropAlways(u"/rest/v1/*"_s);
        QSignalSpy saving(sheet, &SaveTemplateSheet::savingChanged);
        sheet->save();
        QTRY_VERIFY(!sheet->isSaving());
        QCOMPARE(sheet->errorText(), u"Guardar una plantilla necesita conexión a internet."_s);
        // After a failed save the sheet stays open with the name kept, so the user can try again.
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), u"Decisión corta"_s);
    }

    void templateNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("blank") << u"   \n"_s << false;
        QTest::newRow("80") << QString(80, u'a') << true;
        QTest::newRow("81") << QString(81, u'a') << false;
        // Length is measured after trimming: 83 characters come in, 80 count.
        QTest::newRow("80 with spaces around") << u"  "_s + QString(80, u'a') + u" "_s << true;
        // The limit counts characters as a reader sees them. This emoji with its skin tone takes 4
        // UTF-16 units, so the name has 320 units but counts as 80.
        QTest::newRow("80 emoji") << QString(u"👍🏽"_s).repeated(80) << true;
    }

    void templateNameRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, canSave);
        QCOMPARE(SaveTemplateSheet::canSave(SaveTemplateSheet::trimmedName(name), false), canSave);
        // With the second argument true no name in the table can be saved, not even the valid
        // ones.
        QVERIFY(!SaveTemplateSheet::canSave(SaveTemplateSheet::trimmedName(name), true));
    }

    void templateKindWordAndDuplicates()
    {
        LocalPage page;
        page.kind = PageKind::spec;
        page.status = PageStatus::discovery;
        // The word depends on the status as well as the kind: a spec in discovery is called an
        // idea, while a proposed decision keeps its kind's own label.
        QCOMPARE(SaveTemplateSheet::kindWord(page), u"Idea"_s);
        page.kind = PageKind::decision;
        page.status = PageStatus::proposed;
        QCOMPARE(SaveTemplateSheet::kindWord(page), PageKind(PageKind::decision).label());

        PageTemplate idea;
        idea.name = u"Base"_s;
        idea.kind = PageKind::spec;
        idea.idea = true;
        // A duplicate needs the same kind and the same name, letter case included. The template's
        // idea flag does not keep it from matching.
        QVERIFY(SaveTemplateSheet::isDuplicate({idea}, PageKind::spec, u"Base"_s));
        QVERIFY(!SaveTemplateSheet::isDuplicate({idea}, PageKind::decision, u"Base"_s));
        QVERIFY(!SaveTemplateSheet::isDuplicate({idea}, PageKind::spec, u"base"_s));
    }
};

TAVORN_TEST_MAIN(PageEditorBackendTest)
#include "tst_pageeditor_backend.moc"
