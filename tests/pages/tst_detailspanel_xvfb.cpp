// The details panel as a person meets it in the main window: Ctrl+. hides
// and shows it, and pictures of a spec in design in both appearances.
// Registered twice: under Xvfb (X11 key handling and repaints) and offscreen.
#include "PaintWait.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowKeys.h"

#include "AppearancePictures.h"
#include "app/SheetRequests.h"
#include "editor/PageEditorView.h"
#include "pages/DetailsPanel.h"
#include "platform/Uuid.h"
#include "pm/PMComment.h"
#include "pm/PMCommentsSection.h"
#include "pm/PMState.h"
#include "ui/style/ThemeApplier.h"
#include "ui/window/MainView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// The two headings give the module list something to mark and the open checkbox gives a task. The
// sentence in that checkbox is quoted by the comment made below, so the two must stay the same.
const QString specText = uR"(## Problema

Quien paga una suscripción no sabe cuándo se le cobrará la siguiente vez.

## Criterios de aceptación

- [ ] El aviso llega tres días antes
)"_s;

// A main window with one spec open whose panel has something in many of its sections. The store is
// filled first, then the window is built and shown, and only then is the page selected, so the
// panel finds its data ready.
struct PanelSession
{
    PanelSession()
    {
        page = f.addPage(product.id, PageKind::spec, u"Avisos de cobro"_s);
        page.status = PageStatus::design;
        page.number = 12;
        page.area = u"Cobros"_s;
        page.content = specText;
        page.dirty = true;
        // Without a server edit time the page counts as never uploaded, so its versions section
        // has no history to show.
        page.serverEditedAt.reset();
        const LocalPage decision = f.addPage(product.id, PageKind::decision, u"Avisar por correo"_s);
        page.related = {decision.id};
        f.state.store()->put(page);
        LocalPage guide = f.addPage(product.id, PageKind::doc, u"Cómo funcionan los cobros"_s);
        guide.content = u"Ver [avisos](tavorn://page/"_s + Uuid::lower(page.id) + u")"_s;
        f.state.store()->put(guide);
        PMComment comment;
        comment.id = QUuid::createUuid();
        comment.pageID = page.id;
        comment.quote = u"El aviso llega tres días antes"_s;
        comment.body = u"¿Y si el cobro falla? Di qué ve la persona."_s;
        f.state.pm().setPmComments({{page.id, {comment}}});

        window = std::make_unique<MainView>(f.state);
        window->resize(1180, 760);
        window->show();
        // Key presses go to the active window, and a bare X server may have no window manager to
        // make one active.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        f.state.setSelectedPageID(page.id);
        // The editor view exists only once the selection has been handled, so screen() can be null
        // for a while.
        QTRY_VERIFY(screen());
        QVERIFY(waitForPaint(window.get()));
    }

    PageEditorView *screen() const { return window->findChild<PageEditorView *>(); }

    // Prefers the real pixels on the screen. If the platform gives none, or an image of another
    // size, the window is painted into an image instead; at a pixel ratio of 2, a window of 1180
    // by 760 must give 2360 by 1520.
    QImage shown() const
    {
        QImage image = window->screen()->grabWindow(window->winId()).toImage();
        if (image.isNull() || image.size() != window->size() * window->devicePixelRatio())
            image = window->grab().toImage();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The order matters: product is made from f, and window comes last so that it is destroyed
    // first, while the state it refers to still exists.
    StateFixture f;
    Product product = f.openWithProduct(u"Tavorn"_s);
    LocalPage page;
    ThemeApplier theme;
    std::unique_ptr<MainView> window;
};

} // namespace

class DetailsPanelSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ctrlPeriodHidesAndShowsThePanel()
    {
        PanelSession s;
        QVERIFY(s.screen()->showsDetails());
        pressKey(Qt::Key_Period, Qt::ControlModifier);
        // The key travels through the event queue, so the state is waited for. Once it has
        // changed, the screen must agree at once.
        QTRY_VERIFY(!s.f.state.sheets().showingDetails());
        QVERIFY(!s.screen()->showsDetails());
        pressKey(Qt::Key_Period, Qt::ControlModifier);
        QTRY_VERIFY(s.f.state.sheets().showingDetails());
        QVERIFY(s.screen()->showsDetails());
        QVERIFY(s.screen()->detailsPanel()->isVisible());
    }

    // The product manager's comments are one of the panel's sections.
    void thePanelShowsTheCommentsOnThePage()
    {
        PanelSession s;
        const auto *comments = s.screen()->detailsPanel()->findChild<PMCommentsSection *>();
        QVERIFY(comments);
        QStringList texts;
        for (const QLabel *label : comments->findChildren<QLabel *>()) {
            // A comment's body is rich text (its page links open their page).
            QTextDocument shown;
            shown.setHtml(label->text());
            // A rich text label returns its markup from text(), so it is turned into plain words
            // before comparing; other labels are taken as they are.
            texts.append(label->textFormat() == Qt::RichText ? shown.toPlainText() : label->text());
        }
        QVERIFY2(texts.contains(u"¿Y si el cobro falla? Di qué ve la persona."_s), qPrintable(texts.join(u" | "_s)));
    }

    void picture_data() { appearanceRows(); }

    void picture()
    {
        // Declared before the session, so it is there when the window is built and outlives it.
        const PictureAppearance appearance;
        PanelSession s;
        QVERIFY(waitForPaint(s.window.get()));
        // The platform's name goes into the file names, so the X11 and offscreen runs do not
        // overwrite each other's pictures.
        const QString platform = QGuiApplication::platformName();
        QVERIFY(appearance.save(s.shown(), u"detailspanel-"_s + platform));
        // The whole column, also what is scrolled out of sight.
        QVERIFY(appearance.save(*s.screen()->detailsPanel()->widget(), u"detailspanel-column-"_s + platform));
    }
};

TAVORN_TEST_MAIN(DetailsPanelSessionTest)
#include "tst_detailspanel_xvfb.moc"
