/*
 * Puts requests for sheets into the application state and checks that the main window shows a
 * matching dialog, and that closing or answering the dialog clears the request again. Tests reach
 * a dialog by its presenter's name through a small window helper, then act on it with reject(), a
 * button click or a key press and read the state or the store back. The fixture is declared before
 * the window in each test that shows one, so the view goes away before the state it was built on.
 * Other tests skip the window and call the alert text, search, launch argument and review timer
 * code directly, the last on a clock moved by hand.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/LaunchArguments.h"
#include "app/SheetRequests.h"
#include "pm/ReviewTimer.h"
#include "ui/style/SheetPresenter.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindowAlerts.h"
#include "ui/window/MainWindowSheets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

using Set = std::function<void(AppState &)>;
using IsSet = std::function<bool(const AppState &)>;

// A shown main view over the fixture's state. Declare it after the fixture: locals are destroyed
// in reverse order, and the view must not outlive the state it was given.
struct Window
{
    explicit Window(StateFixture &f) : view(f.state)
    {
        // Sized before it is shown, so sheets asked for earlier are placed over a window that
        // already has its size. 900 points leave room around the widest sheet measured here, 720.
        view.resize(900, 600);
        view.show();
    }
    // The destructor body runs before the members are destroyed, so the view is still whole when
    // it hides.
    ~Window() { view.hide(); }

    // Searches the view's presenters for an exact name and gives null when none has it.
    SheetPresenter *presenter(const QString &name) const
    {
        for (SheetPresenter *p : view.presenters()) {
            if (p->name() == name)
                return p;
        }
        return nullptr;
    }
    // The name must be that of an existing presenter, since the result is used unchecked. A null
    // dialog from a presenter that exists means its sheet is not up, which is how the tests tell a
    // closed sheet.
    QDialog *dialog(const QString &name) const { return presenter(name)->dialog(); }
    // Null both when no dialog is up and when the dialog is not a message box.
    QMessageBox *box(const QString &name) const { return qobject_cast<QMessageBox *>(dialog(name)); }

    MainView view;
};

// Matches the whole visible text and gives null when no button has it. Callers click the result at
// once, so they compare the button texts first.
QAbstractButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Sorted because QMessageBox lays its buttons out by role and platform style, not in a fixed
// order. Expected lists must therefore be written in sorted order too.
QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data, where there is one. Each test makes its own StateFixture, so no request carries
// over to the next.
class MainWindowSheetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every sheet set before the window appears shows when it does, window
    // modal; closing it clears what asked for it.
    void sheetsSetBeforeTheWindowAppear_data()
    {
        // A row carries the presenter's name with a setter and a getter, so one test body serves
        // both plain flags and optional values. A new sheet needs a row here whose name is exactly
        // its presenter's.
        QTest::addColumn<QString>("name");
        QTest::addColumn<Set>("set");
        QTest::addColumn<IsSet>("isSet");
        QTest::newRow("connecting") << u"connecting"_s
                                    << Set([](AppState &s) { s.sheets().setConnecting(Service(Service::vercel)); })
                                    << IsSet([](const AppState &s) { return s.sheets().connecting().has_value(); });
        QTest::newRow("agent access") << u"agentAccess"_s
                                      << Set([](AppState &s) { s.sheets().setShowingAgentAccess(true); })
                                      << IsSet([](const AppState &s) { return s.sheets().showingAgentAccess(); });
        QTest::newRow("AI settings") << u"aiSettings"_s
                                     << Set([](AppState &s) { s.sheets().setShowingAISettings(true); })
                                     << IsSet([](const AppState &s) { return s.sheets().showingAISettings(); });
        QTest::newRow("build") << u"build"_s << Set([](AppState &s) {
            BuildBrief brief;
            brief.id = QUuid::createUuid();
            s.sheets().setBuildBrief(brief);
        }) << IsSet([](const AppState &s) { return s.sheets().buildBrief().has_value(); });
        QTest::newRow("interview") << u"interview"_s << Set([](AppState &s) { s.sheets().setShowingInterview(true); })
                                   << IsSet([](const AppState &s) { return s.sheets().showingInterview(); });
        QTest::newRow("request change") << u"requestChange"_s
                                        << Set([](AppState &s) { s.sheets().setShowingRequestChange(true); })
                                        << IsSet([](const AppState &s) { return s.sheets().showingRequestChange(); });
        QTest::newRow("document with AI")
            << u"documentWithAI"_s << Set([](AppState &s) { s.sheets().setShowingDocumentWithAI(true); })
            << IsSet([](const AppState &s) { return s.sheets().showingDocumentWithAI(); });
        QTest::newRow("search") << u"search"_s << Set([](AppState &s) { s.sheets().setShowingSearch(true); })
                                << IsSet([](const AppState &s) { return s.sheets().showingSearch(); });
        QTest::newRow("error") << u"errorMessage"_s << Set([](AppState &s) { s.sheets().setErrorMessage(u"Fallo"_s); })
                               << IsSet([](const AppState &s) { return s.sheets().errorMessage().has_value(); });
    }
    void sheetsSetBeforeTheWindowAppear()
    {
        QFETCH(QString, name);
        QFETCH(Set, set);
        QFETCH(IsSet, isSet);
        StateFixture f;
        f.openWithProduct();
        set(f.state);
        // Built after the request is set, so the view has to act on the state as it finds it. A
        // view that only listened for later changes would show nothing here.
        Window w(f);
        QDialog *dialog = w.dialog(name);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), w.view.window());
        // The error alert is a QMessageBox and is left out of the frameless and placement checks.
        if (name != u"errorMessage"_s) {
            // A sheet of the window: no title bar or window buttons of its
            // own, over the window's centre (the palette over its top). Shown
            // with the window, it is placed before the test platform adds
            // its 2-point frame around the window.
            QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
            const QRect window = w.view.window()->geometry();
            // QRect centres are whole numbers: a 720-point sheet at x 90 over a 900-point window
            // at x 0 gives (90 + 809) / 2 = 449 and (0 + 899) / 2 = 449, a difference of 0.
            QVERIFY2(qAbs(dialog->geometry().center().x() - window.center().x()) <= 2,
                     qPrintable(u"%1+%2 over %3+%4"_s.arg(dialog->geometry().x())
                                    .arg(dialog->width())
                                    .arg(window.x())
                                    .arg(window.width())));
            QVERIFY(dialog->geometry().top() >= window.top() - 2);
            // A sheet taller than the window is held to the top bound alone. Centred, one of 700
            // points over 600 would start 50 above the window, well past the 2 allowed.
            if (name != u"search"_s && dialog->height() <= window.height())
                QVERIFY(qAbs(dialog->geometry().center().y() - window.center().y()) <= 2);
        }
        // reject() is also what Escape calls on a dialog. The checks that follow run without an
        // event loop turn, so the request has to be cleared and the presenter emptied before it
        // returns. The dialog pointer is not used again, as closing may have destroyed it.
        dialog->reject();
        QVERIFY(!isSet(f.state));
        QVERIFY(!w.dialog(name));
        set(f.state); // asked again: shown again
        QVERIFY(w.dialog(name));
        if (name == u"aiSettings"_s) // its look at Claude Code ends before the test
            QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus(), 15000);
    }

    void clearingTheRequestClosesAndAnotherValueReplaces()
    {
        StateFixture f;
        Window w(f);
        f.state.sheets().setShowingAISettings(true);
        // A QPointer, because closing may delete the dialog at once, later or not at all. The
        // check after closing accepts a dialog that is gone as well as one merely hidden.
        const QPointer<QDialog> settings = w.dialog(u"aiSettings"_s);
        QVERIFY(settings && settings->isVisible());
        f.state.sheets().setShowingAISettings(false);
        QVERIFY(!w.dialog(u"aiSettings"_s));
        QVERIFY(!settings || !settings->isVisible());
        // The look at Claude Code can go on after its sheet has closed, so the test waits for a
        // status before moving on.
        QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus(), 15000);

        f.state.sheets().setConnecting(Service(Service::github));
        const QPointer<QDialog> github = w.dialog(u"connecting"_s);
        // Set while the first sheet is still up, with no empty value in between, so the presenter
        // has to notice that the value changed and not just that there is one.
        f.state.sheets().setConnecting(Service(Service::figma));
        QVERIFY(w.dialog(u"connecting"_s));
        // If the first dialog was deleted, its pointer reads null and this holds because the line
        // above found a live one. If it still exists, the two must be different objects.
        QVERIFY(w.dialog(u"connecting"_s) != github.data());
        QVERIFY(!github || !github->isVisible());
        // Replacing is not closing: the request stands.
        QCOMPARE(f.state.sheets().connecting(), std::optional<Service>(Service::figma));
    }

    void newProductSheetBelongsToTheWindow()
    {
        StateFixture f;
        Window w(f);
        // This request is kept by the view itself, not by the sheet requests in the state, yet it
        // goes through a presenter and is cleared by reject() in the same way.
        w.view.setShowingNewProduct(true);
        QDialog *sheet = w.dialog(u"newProduct"_s);
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), 720);
        sheet->reject();
        QVERIFY(!w.view.showingNewProduct());
    }

    // "Algo ha fallado" shows the message as written, with the one button
    // "Vale", which clears it; it comes back only with another error.
    void errorAlert()
    {
        StateFixture f;
        Window w(f);
        // Holds a tag and a line break on purpose: read as rich text, the tag would vanish into
        // bold type and the user would not see the message as written.
        const QString message = u"No se pudo guardar <b>Pagos</b>.\nInténtalo otra vez."_s;
        f.state.sheets().setErrorMessage(message);
        QMessageBox *box = w.box(u"errorMessage"_s);
        QVERIFY(box);
        QCOMPARE(box->text(), u"Algo ha fallado"_s);
        QCOMPARE(box->informativeText(), message);
        // informativeText() returns the string whether or not its tags are rendered, so the
        // label's own format has to be checked. QMessageBox has no getter for that label, hence
        // the search by the object name Qt gives it.
        auto *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        QCOMPARE(buttonTexts(box), QStringList{u"Vale"_s});

        button(box, u"Vale"_s)->click();
        QCOMPARE(f.state.sheets().errorMessage(), std::nullopt);
        QVERIFY(!w.dialog(u"errorMessage"_s));
        // Looks again after pending events have run, to catch an alert brought back by a queued
        // update.
        QCoreApplication::processEvents();
        QVERIFY(!w.dialog(u"errorMessage"_s));

        // The box is looked up afresh, since the earlier pointer may belong to a deleted dialog.
        f.state.sheets().setErrorMessage(u"Otro"_s);
        QCOMPARE(w.box(u"errorMessage"_s)->informativeText(), u"Otro"_s);
    }

    void pictures_data() { appearanceRows(); }
    void pictures()
    {
        // Declared first, so it is in place before any widget is built and is destroyed after
        // them.
        const PictureAppearance appearance;
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage page = f.addPage(p.id, PageKind::spec, u"Pagos con tarjeta"_s);
        Window w(f);
        f.state.sheets().setPageToDelete(page.summary());
        QVERIFY(appearance.save(*w.dialog(u"pageToDelete"_s), u"sheet-delete"_s));
        // The delete request still stands at this point, so two presenters hold a request at the
        // same time.
        f.state.sheets().setShowingAISettings(true);
        QVERIFY(appearance.save(*w.dialog(u"aiSettings"_s), u"sheet-aisettings"_s));
        QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus(), 15000);
    }

    void deleteConfirmationMessages_data()
    {
        QTest::addColumn<bool>("withSubpage");
        QTest::addColumn<QString>("message");
        QTest::newRow("with a subpage") << true << u"También se borrarán sus subpáginas. No se puede deshacer."_s;
        QTest::newRow("alone") << false << u"No se puede deshacer."_s;
    }
    // Needs no window: the text is worked out from the page's summary and the list of pages alone.
    void deleteConfirmationMessages()
    {
        QFETCH(bool, withSubpage);
        QFETCH(QString, message);
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage page = f.addPage(p.id, PageKind::spec, u"Pagos"_s);
        if (withSubpage)
            f.addPage(p.id, PageKind::doc, u"Hija"_s, page.id);
        // A child of the same id in another product does not count.
        f.addPage(QUuid::createUuid(), PageKind::doc, u"Ajena"_s, withSubpage ? std::nullopt : std::optional(page.id));
        // In the row "alone" the page of the other product names this page's id as its parent, so
        // a check that matched parent ids without the product would wrongly announce subpages.
        const AlertText text = deleteConfirmationText(page.summary(), f.state.pages());
        QCOMPARE(text.title, u"¿Borrar «Pagos»?"_s);
        QCOMPARE(text.message, message);
    }

    void deleteConfirmationDeletesOrNot_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("delete") << u"Borrar página"_s << true;
        QTest::newRow("cancel") << u"Cancelar"_s << false;
    }
    void deleteConfirmationDeletesOrNot()
    {
        QFETCH(QString, choice);
        QFETCH(bool, deleted);
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage page = f.addPage(p.id, PageKind::spec, u"Pagos"_s);
        const LocalPage child = f.addPage(p.id, PageKind::doc, u"Hija"_s, page.id);
        Window w(f);
        f.state.sheets().setPageToDelete(page.summary());
        QMessageBox *box = w.box(u"pageToDelete"_s);
        QCOMPARE(box->text(), u"¿Borrar «Pagos»?"_s);
        QCOMPARE(box->informativeText(), u"También se borrarán sus subpáginas. No se puede deshacer."_s);
        // The inner parentheses keep the comma of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(buttonTexts(box), (QStringList{u"Borrar página"_s, u"Cancelar"_s}));
        QCOMPARE(box->buttonRole(button(box, u"Borrar página"_s)), QMessageBox::DestructiveRole);
        button(box, choice)->click();
        // Both choices clear the request, so the same page can be asked about again. What differs
        // is the store, where the child must share its parent's fate: both gone after deleting,
        // both kept after cancelling.
        QCOMPARE(f.state.sheets().pageToDelete(), std::nullopt);
        QCOMPARE(f.state.store()->pages().contains(page.id), !deleted);
        QCOMPARE(f.state.store()->pages().contains(child.id), !deleted);
    }

    // A page of another product: the palette closes, the product switches,
    // the page opens.
    // Ctrl+K drops a palette over the main window, not a window of its own.
    void searchIsAPaletteOverTheWindow()
    {
        StateFixture f;
        f.openWithProduct();
        Window w(f);
        // The window is already up when the palette is asked for, so the bounds are tighter than
        // for sheets that appear along with it: wholly inside the window and at most 1 point off
        // centre.
        f.state.sheets().setShowingSearch(true);
        QDialog *palette = w.dialog(u"search"_s);
        QVERIFY(palette && palette->isVisible());
        QVERIFY(palette->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(palette->windowModality(), Qt::WindowModal);
        const QRect window = w.view.window()->geometry();
        QVERIFY2(window.contains(palette->geometry()),
                 qPrintable(u"%1 %2"_s.arg(palette->width()).arg(window.width())));
        QVERIFY(qAbs(palette->geometry().center().x() - window.center().x()) <= 1);
        // Compares the palette's top edge, not its centre, with the window's middle, so a tall
        // palette passes as long as it starts in the upper half.
        QVERIFY(palette->geometry().top() < window.center().y());
    }

    // A sheet that is a dialog of its own (a research or product sheet) is
    // presented as the window's sheets are.
    void aDialogOfItsOwnBecomesASheet()
    {
        StateFixture f;
        f.openWithProduct();
        Window w(f);
        auto *dialog = new QDialog(&w.view);
        dialog->setFixedSize(300, 200);
        // Must come before open(): Qt hides a visible widget whose window flags change, and a new
        // modality takes effect only when the widget is next shown.
        presentAsSheet(dialog);
        dialog->open();
        QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        const QRect window = w.view.window()->geometry();
        // Retries because the dialog may be moved into place only after open() returns. Once x has
        // settled, y is checked without waiting.
        QTRY_VERIFY(qAbs(dialog->geometry().center().x() - window.center().x()) <= 1);
        QVERIFY(qAbs(dialog->geometry().center().y() - window.center().y()) <= 1);
        // Deleting it takes it off its parent's list of children, so the view does not delete it
        // twice. If a check above fails and returns early, the view frees it instead.
        delete dialog;
    }

    // Calls the palette's two outcomes directly, without a window. Choosing a page must close the
    // search and move the selection to the page's product; cancelling must close it and leave the
    // selection alone.
    void searchOpensPagesOfAnyProduct()
    {
        StateFixture f;
        const Product alfa = StateFixture::makeProduct(u"Alfa"_s);
        const Product beta = StateFixture::makeProduct(u"Beta"_s);
        f.openStore({alfa, beta});
        f.state.setSelectedProductID(alfa.id);
        const LocalPage page = f.addPage(beta.id, PageKind::decision, u"Precio"_s);
        f.state.sheets().setShowingSearch(true);
        pageSearchSelected(f.state, page.summary());
        QVERIFY(!f.state.sheets().showingSearch());
        // Retried because the page may open only after the switch of product has run through the
        // event loop. The product is compared once the page is there.
        QTRY_COMPARE(f.state.selectedPageID(), std::optional(page.id));
        QCOMPARE(f.state.selectedProductID(), std::optional(beta.id));

        f.state.sheets().setShowingSearch(true);
        pageSearchCancelled(f.state);
        QVERIFY(!f.state.sheets().showingSearch());
        QCOMPARE(f.state.selectedPageID(), std::optional(page.id));
    }

    void shortcuts()
    {
        StateFixture f;
        Window w(f);
        // Key shortcuts fire only in the active window, so the test activates the view and waits
        // for it before sending keys.
        QApplication::setActiveWindow(&w.view);
        QVERIFY(QTest::qWaitForWindowActive(&w.view));

        QTest::keyClick(&w.view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f.state.sheets().showingRequestChange()); // no product
        f.openWithProduct();
        QTest::keyClick(&w.view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.state.sheets().showingRequestChange());
        // The sheet is window modal and blocks input to the view, so it has to go, and the view be
        // activated again, before the next shortcut can arrive.
        w.dialog(u"requestChange"_s)->reject();

        QApplication::setActiveWindow(&w.view);
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        QCOMPARE(w.view.sidebarMode(), SidebarMode::full);
        QTest::keyClick(&w.view, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(w.view.sidebarMode(), SidebarMode::hidden);
    }

    void launchArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("testBuild");
        QTest::addColumn<bool>("withProduct");
        QTest::addColumn<QList<bool>>("expected"); // agent access, AI settings, document with AI
        // The first entry stands for the program name, as in a real argument list.
        const QStringList all{u"tavorn"_s, LaunchArguments::connectAI, LaunchArguments::aiSettings,
                              LaunchArguments::documentWithAI};
        QTest::newRow("test build, all") << all << true << true << QList<bool>{true, true, true};
        QTest::newRow("release build ignores them") << all << false << true << QList<bool>{false, false, false};
        QTest::newRow("documenting needs a product") << all << true << false << QList<bool>{true, true, false};
        // Nothing may open here: an argument that only begins like a known one, or holds it as a
        // part, does not count.
        QTest::newRow("whole arguments only") << QStringList{u"tavorn"_s, u"--conectar-ia=1"_s, u"--ajustes"_s} << true
                                              << true << QList<bool>{false, false, false};
    }
    void launchArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, testBuild);
        QFETCH(bool, withProduct);
        QFETCH(QList<bool>, expected);
        StateFixture f;
        if (withProduct)
            f.openWithProduct();
        // Works on the state alone, so the flags can be read back without a window. Without a
        // product the first two requests are still set and only the document one stays off.
        MainView::applyLaunchArguments(f.state, arguments, testBuild);
        QCOMPARE((QList<bool>{f.state.sheets().showingAgentAccess(), f.state.sheets().showingAISettings(),
                              f.state.sheets().showingDocumentWithAI()}),
                 expected);
    }

    // Claude Code looked up while unknown, the data loaded, the daily review
    // asked for at once and then every 1,800 s; paused, the loop wakes but
    // asks nothing; another product starts it all again.
    void reviewLoop()
    {
        StateFixture f;
        const Product alfa = StateFixture::makeProduct(u"Alfa"_s);
        const Product beta = StateFixture::makeProduct(u"Beta"_s);
        f.openStore({alfa, beta});
        f.state.setSelectedProductID(alfa.id);

        QStringList calls;
        bool paused = false;
        // Makes a step that notes its name and finishes. QCoro tasks start running when called and
        // this one never suspends, so the name is in the list before the call returns and the test
        // can compare right after start(). The inner lambda copies the name because the outer
        // parameter is gone by the time the step runs.
        auto record = [&calls](QString name) {
            return [&calls, name]() -> QCoro::Task<void> {
                calls << name;
                co_return;
            };
        };
        ReviewSteps steps;
        steps.claudeStatusKnown = [&f] { return f.state.ai().claudeStatus().has_value(); };
        // Only records the call and leaves the status unset, so the state still counts as unknown
        // until the test sets one itself.
        steps.refreshClaudeStatus = record(u"claude"_s);
        steps.loadPMData = record(u"load"_s);
        steps.pmPaused = [&paused] { return paused; };
        steps.dailyInsightsIfNeeded = record(u"daily"_s);
        ReviewTimer timer(f.state, steps);

        timer.start();
        QCOMPARE(calls, (QStringList{u"claude"_s, u"load"_s, u"daily"_s}));
        calls.clear();
        // One second short of the period, then the last second: 1,799 + 1 = 1,800 pins the exact
        // moment of the wake. Only the daily step comes back; the lookup and the load belong to
        // the start of a sequence.
        f.clock.advance(1799s);
        QVERIFY(calls.isEmpty());
        f.clock.advance(1s);
        QCOMPARE(calls, QStringList{u"daily"_s});

        calls.clear();
        paused = true;
        f.clock.advance(1800s);
        QVERIFY(calls.isEmpty());
        paused = false;
        // The paused wake must have begun another sleep of 1,800 s, or nothing would be recorded
        // here.
        f.clock.advance(1800s);
        QCOMPARE(calls, QStringList{u"daily"_s});

        // Mid-sleep, another product: its own sequence at once, the old
        // sleep forgotten.
        calls.clear();
        f.clock.advance(600s);
        // With a status known, the new product's sequence skips the lookup and starts with the
        // load.
        f.state.ai().setClaudeStatus(ClaudeCode::Status{});
        f.state.setSelectedProductID(beta.id);
        QCOMPARE(calls, (QStringList{u"load"_s, u"daily"_s}));
        calls.clear();
        // The old sleep had run 600 s, so it would have ended now, at 600 + 1,200 = 1,800. Silence
        // shows it was dropped. The next 600 s complete 1,800 counted from the switch, and the new
        // sequence asks.
        f.clock.advance(1200s);
        QVERIFY(calls.isEmpty());
        f.clock.advance(600s);
        QCOMPARE(calls, QStringList{u"daily"_s});

        calls.clear();
        timer.stop();
        // Two whole periods, so a sleep left running would have shown itself.
        f.clock.advance(3600s);
        QVERIFY(calls.isEmpty());
        QCOMPARE(f.clock.activeTimerCount() > 0 && timer.isRunning(), false);
    }

    // A product switch while the data still loads: the old sequence stops
    // there and never asks for its daily review.
    void reviewLoopAbandonsAStaleLoad()
    {
        StateFixture f;
        const Product alfa = StateFixture::makeProduct(u"Alfa"_s);
        const Product beta = StateFixture::makeProduct(u"Beta"_s);
        f.openStore({alfa, beta});
        f.state.setSelectedProductID(alfa.id);
        f.state.ai().setClaudeStatus(ClaudeCode::Status{});

        QStringList calls;
        ManualClock &clock = f.clock;
        ReviewSteps steps;
        steps.claudeStatusKnown = [] { return true; };
        steps.refreshClaudeStatus = []() -> QCoro::Task<void> { co_return; };
        steps.loadPMData = [&calls, &f, &clock]() -> QCoro::Task<void> {
            // Read before the sleep, so the entry names the product whose sequence made the call,
            // even if the selection changes while it waits.
            const QString product = f.state.selectedProduct()->name;
            calls << u"load "_s + product;
            // Keeps the load suspended for 10 s of manual time, which gives the test a gap in
            // which to switch products.
            co_await clock.sleep(10s);
        };
        steps.pmPaused = [] { return false; };
        steps.dailyInsightsIfNeeded = [&calls, &f]() -> QCoro::Task<void> {
            // Names the product selected at the moment of the call. A stale Alfa sequence that got
            // this far would therefore write a second "daily Beta", not "daily Alfa".
            calls << u"daily "_s + f.state.selectedProduct()->name;
            co_return;
        };
        ReviewTimer timer(f.state, steps);
        timer.start();
        f.state.setSelectedProductID(beta.id);
        // Both loads began at the same clock time, so both sleeps end here and both sequences may
        // resume. Only Beta's may go on to its daily review.
        f.clock.advance(10s);
        QTRY_COMPARE(calls, (QStringList{u"load Alfa"_s, u"load Beta"_s, u"daily Beta"_s}));
        // The retrying comparison stops at the first match, so a stray fourth entry could still be
        // on its way. Running the pending events and counting again catches it.
        QCoreApplication::processEvents();
        QCOMPARE(calls.size(), 3);
    }
};

// The class uses Q_OBJECT inside a source file, so moc's output has to be included here, after the
// class it refers to.
TAVORN_TEST_MAIN(MainWindowSheetsTest)
#include "tst_mainwindowsheets.moc"
