// The sketches tab of a spec: what it shows for the versions, the comments,
// the decision and a running job; following the newest version; placing,
// saving and removing pins; starting a job; and the export for Figma.
#include "AppearancePictures.h"
#include "SketchPages.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "pages/ListEmpty.h"
#include "sketches/SketchWebView.h"
#include "sketches/SketchesState.h"
#include "sketches/SpecSketchesTab.h"
#include "ui/style/SegmentedControl.h"
#include "ui/style/StyledButton.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// One page for all versions, so a test can compare the model's HTML, or an exported file, with
// exactly what was stored. It holds no pin markup of its own.
const QString html
    = u"<html><body style=\"margin:0;background:#fff\"><h1>Pago</h1><button>Pagar</button></body></html>"_s;

// A state with the product "Alfa", its spec S-12 and a fixed clock. The members build on each
// other: `sketches` takes `f` and `spec` comes from `sketches`, and C++ initialises members in
// declaration order, so reordering them would use one before it exists.
struct Fixture
{
    test::StateFixture f;
    test::SketchPages sketches{f, f.openWithProduct(u"Alfa"_s)};
    LocalPage spec = sketches.spec(u"Pago con tarjeta"_s, 12);

    // With the clock held at noon the ages on screen stay fixed: a sketch added with 120 as its
    // last argument reads "hace 2 horas", one with 180 "hace 3 horas".
    Fixture() { f.clock.setNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)); }
    AppState &state() { return f.state; }
    // Computes the model afresh from the state without building a widget. A model taken earlier
    // does not follow the store, so the tests call this again after each change.
    SpecSketchesTabModel model(const std::optional<QUuid> &selected = std::nullopt)
    {
        return SpecSketchesTabModel::of(f.state, spec.id, selected);
    }
    // The title matters beyond display: it decides whether the empty state treats the job as
    // sketching, while `step` is the text shown as its progress.
    void job(const QString &title, const QString &step, bool running = true)
    {
        f.state.ai().setPmJob(PMJob{title, step, 0, running});
    }
    void signIn()
    {
        ClaudeCode::Status status;
        status.path = u"/usr/bin/claude"_s;
        status.loggedIn = true;
        f.state.ai().setClaudeStatus(status);
    }
};

// The pins' badges in the document `page` shows, read beside it.
int badgesIn(QWebEnginePage *page)
{
    // The script's answer arrives later through the event loop. The callback holds its own share
    // of `answer`, so one that comes after the wait has given up still writes to live memory and
    // not to a dead stack variable.
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(u"document.querySelectorAll('div[data-tavorn-pin]').length"_s,
                        QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) { *answer = value; });
    // A timeout gives -1, which no real count can equal, so it can't be mistaken for a page with
    // zero pins.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
        return -1;
    return (*answer)->toInt();
}

// Searches all descendants and returns null when there is none, so the tests also use it to check
// that a control is absent. The tab swaps controls as its state changes; look them up again after
// a change instead of keeping an old pointer.
template <typename T> T *named(QWidget &in, const QString &name)
{
    return in.findChild<T *>(name);
}

} // namespace

class SpecSketchesTabTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theEmptyStateFollowsTheJob_data()
    {
        // The rows keep two questions apart: whether the job counts as sketching, which changes
        // `title` and `detail`, and whether a job is running at all, which is `jobRunning` and
        // disables the button.
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("jobRunning");
        const QString idle = u"Tavorn dibuja las pantallas de esta spec a partir de lo que dice, lo aprendido en "
                             u"Research y el sistema de diseño de tu código en GitHub.\nGasta de tu suscripción de "
                             u"Claude: unos minutos de trabajo."_s;
        QTest::addRow("no job") << QString() << false << u"Aún no hay bocetos"_s << idle << false;
        QTest::addRow("the code download")
            << u"Bocetar"_s << true << u"Tavorn está bocetando…"_s << u"Bajando el código de GitHub…"_s << true;
        // The fixture's spec is S-12, yet a job for S-3 gives the same text: the number in the
        // job's title does not matter here.
        QTest::addRow("another spec's sketch")
            << u"Bocetar S-3"_s << true << u"Tavorn está bocetando…"_s << u"Bajando el código de GitHub…"_s << true;
        // Running but not a sketch: the idle text stays, and only `jobRunning` turns true, so the
        // button is shown but disabled.
        QTest::addRow("another kind of job")
            << u"Escribir la decisión de diseño"_s << true << u"Aún no hay bocetos"_s << idle << true;
        // The title names this very spec, but a job that no longer runs counts for nothing, so all
        // is idle again.
        QTest::addRow("a sketch job that ended")
            << u"Bocetar S-12"_s << false << u"Aún no hay bocetos"_s << idle << false;
    }
    void theEmptyStateFollowsTheJob()
    {
        QFETCH(QString, job);
        QFETCH(bool, running);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(bool, jobRunning);
        Fixture x;
        // An empty name stands for no job set at all, not for a job with an empty title.
        if (!job.isEmpty())
            x.job(job, u"Bajando el código de GitHub…"_s, running);
        const SpecSketchesTabModel model = x.model();
        QVERIFY(!model.current);
        QCOMPARE(model.emptyTitle, title);
        QCOMPARE(model.emptyDetail, detail);
        QCOMPARE(model.jobRunning, jobRunning);

        SpecSketchesTab tab(x.state(), x.spec.summary());
        QCOMPARE(tab.findChild<ListEmpty *>()->title(), title);
        auto *button = named<StyledButton>(tab, u"sketchButton"_s);
        // The button exists exactly when the idle title shows. While a sketch is being made it is
        // missing, not merely disabled.
        QCOMPARE(button != nullptr, title == u"Aún no hay bocetos"_s);
        if (button) {
            QCOMPARE(button->text(), u"Bocetar con Tavorn"_s);
            QCOMPARE(button->isEnabled(), !jobRunning);
        }
    }

    void versionsCommentsAndTheDecision()
    {
        Fixture x;
        const LocalPage v1 = x.sketches.add(x.spec, 1, test::SketchPages::drawn(html, u"- uno"_s, {}), 180);
        const LocalPage v2
            = x.sketches.add(x.spec, 2,
                             test::SketchPages::drawn(html, u"- dos"_s,
                                                      {u"- [80,1204] Tavorn: Falta el estado vacío — Fuente: spec"_s,
                                                       u"- [412,230] Tú: Botón muy abajo"_s}),
                             120);
        // The newest version has no HTML yet. It still gets a segment and is the default choice,
        // and its missing notes read "Sin notas.".
        x.sketches.add(x.spec, 3, test::SketchPages::placeholder(), 5);

        SpecSketchesTabModel model = x.model();
        // Segments run from newest to oldest, so index 0 is v3 and the v2 chosen below is index 1.
        QCOMPARE(model.segments, (QStringList{u"v3"_s, u"v2"_s, u"v1"_s}));
        QCOMPARE(model.currentIndex, 0);
        QVERIFY(!model.html);
        QCOMPARE(model.sketchTitle, u"Nueva versión"_s);
        QVERIFY(!model.sketchProminent);
        QCOMPARE(model.notes, u"Sin notas."_s);

        // The AI's comments count as comments.
        model = x.model(v2.id);
        QCOMPARE(model.currentIndex, 1);
        QCOMPARE(model.html, std::optional<QString>(html));
        QCOMPARE(model.comments.size(), 2);
        QCOMPARE(model.sketchTitle, u"Aplicar los comentarios → v3"_s);
        QVERIFY(model.sketchProminent);
        QCOMPARE(model.notes, u"- dos"_s);
        QCOMPARE(model.versionLine, u"v2 · hace 2 horas"_s);
        QVERIFY(!model.decision);

        // A version that is gone falls back to the newest.
        QCOMPARE(x.model(QUuid::createUuid()).currentIndex, 0);

        LocalPage decision = x.f.addPage(x.sketches.product.id, PageKind::decision, u"Diseño de Pago: boceto v1"_s);
        decision.number = 4;
        // The decision is tied to the spec and to the chosen version by these two ids. The title
        // plays no part: the toolbar test names its decision just "Diseño" and gets the same
        // label.
        decision.related = {x.spec.id, v1.id};
        x.f.state.store()->put(decision);
        model = x.model(v1.id);
        QCOMPARE(model.chosenTitle, u"Elegida · D-4"_s);
        // Without a number there is no "D-4" to show, so the label falls back to the plain word.
        decision.number.reset();
        x.f.state.store()->put(decision);
        QCOMPARE(x.model(v1.id).chosenTitle, u"Elegida · decisión"_s);
    }

    void theToolbarChoosesOpensAndFollowsTheNewestVersion()
    {
        Fixture x;
        const LocalPage v1 = x.sketches.add(x.spec, 1, test::SketchPages::drawn(html, u"- uno"_s, {}), 180);
        x.sketches.add(x.spec, 2, test::SketchPages::drawn(html, u"- dos"_s, {}), 60);
        LocalPage decision = x.f.addPage(x.sketches.product.id, PageKind::decision, u"Diseño"_s);
        decision.number = 4;
        decision.related = {x.spec.id, v1.id};
        x.f.state.store()->put(decision);

        SpecSketchesTab tab(x.state(), x.spec.summary());
        tab.resize(1000, 700);
        tab.show();
        auto *picker = named<SegmentedControl>(tab, u"versionPicker"_s);
        QCOMPARE(picker->segments(), (QStringList{u"v2"_s, u"v1"_s}));
        QVERIFY(named<StyledButton>(tab, u"chooseButton"_s));
        // The picker's signal is emitted directly, with no mouse involved. Index 1 of v2, v1 is
        // v1, the version the decision names, so "choose" gives way to "chosen".
        Q_EMIT picker->activated(1);
        QCOMPARE(tab.selected(), std::optional<QUuid>(v1.id));
        QTRY_VERIFY(named<StyledButton>(tab, u"chosenButton"_s));
        StyledButton *chosen = named<StyledButton>(tab, u"chosenButton"_s);
        QCOMPARE(chosen->text(), u"Elegida · D-4"_s);
        QCOMPARE(named<QLabel>(tab, u"versionLine"_s)->text(), u"v1 · hace 3 horas"_s);
        chosen->click();
        QTRY_COMPARE(x.state().selectedPageID(), std::optional<QUuid>(decision.id));

        // A new version shows by itself, even while an older one was chosen;
        // a running job replaces the toolbar's controls by its step.
        const LocalPage v3 = x.sketches.add(x.spec, 3, test::SketchPages::placeholder(), 0);
        x.job(u"Bocetar S-12"_s, u"Dibujando las pantallas…"_s);
        // v1 was selected by hand above; the arrival of v3 overrides that choice, in the model and
        // in `selected()` alike.
        QTRY_COMPARE(tab.model().current->id, v3.id);
        QCOMPARE(tab.selected(), std::optional<QUuid>(v3.id));
        QTRY_VERIFY(named<QLabel>(tab, u"jobStep"_s));
        QCOMPARE(named<QLabel>(tab, u"jobStep"_s)->text(), u"Dibujando las pantallas…"_s);
        QTRY_VERIFY(!named<StyledButton>(tab, u"sketchButton"_s));
        // v3 has no HTML, so the canvas gives way to the empty state. Its wording differs from the
        // "está bocetando…" of a spec with no versions at all.
        QCOMPARE(tab.findChild<ListEmpty *>()->title(), u"Tavorn está dibujando…"_s);
    }

    void commentsArePlacedSavedAndRemoved()
    {
        Fixture x;
        // One comment is stored from the start, so the counts below begin at 1 and the first one
        // saved by hand becomes index 1.
        const LocalPage v1 = x.sketches.add(
            x.spec, 1, test::SketchPages::drawn(html, u"- uno"_s, {u"- [10,10] Tavorn: Primero — Fuente: spec"_s}));
        SpecSketchesTab tab(x.state(), x.spec.summary());
        tab.resize(1000, 700);
        tab.show();
        QVERIFY(tab.canvas());

        // Outside comment mode a click places nothing.
        tab.clickCanvas({100, 50});
        QVERIFY(!tab.pending());
        named<StyledButton>(tab, u"commentToggle"_s)->click();
        QVERIFY(tab.commenting());
        tab.clickCanvas({100, 50});
        QCOMPARE(tab.pending(), std::optional<QPointF>(QPointF(100, 50)));
        QVERIFY(tab.commentField());
        auto *send = named<StyledButton>(tab, u"saveComment"_s);

        // Blank: "Comentar" stays off; Return closes and stores nothing.
        QTest::keyClicks(tab.commentField(), u"   "_s);
        // Three spaces count as blank, so the text is judged without its surrounding white space.
        QVERIFY(!send->isEnabled());
        QTest::keyClick(tab.commentField(), Qt::Key_Return);
        QVERIFY(!tab.pending());
        QCOMPARE(x.state().sketches().sketchComments(v1.id).size(), 1);

        // "Cancelar" keeps the text until the next click empties it.
        tab.clickCanvas({412.7, 230.2});
        QTest::keyClicks(tab.commentField(), u"Arriba"_s);
        QVERIFY(named<StyledButton>(tab, u"saveComment"_s)->isEnabled());
        named<StyledButton>(tab, u"cancelComment"_s)->click();
        QVERIFY(!tab.pending());
        QCOMPARE(tab.draftComment(), u"Arriba"_s);
        tab.clickCanvas({412.7, 230.2});
        QCOMPARE(tab.draftComment(), QString());
        QTRY_VERIFY(tab.commentField());
        QCOMPARE(tab.commentField()->text(), QString());
        // The draft is set through the tab and sent from the field: Return saves the tab's draft,
        // whichever way it got there.
        tab.setDraftComment(u"Botón muy abajo"_s);
        QTest::keyClick(tab.commentField(), Qt::Key_Return);
        QVERIFY(!tab.pending());
        // Saving ends the pending pin but not comment mode, so the next click can place another.
        QVERIFY(tab.commenting());
        QList<SketchComment> comments = x.state().sketches().sketchComments(v1.id);
        QCOMPARE(comments.size(), 2);
        // The stored position drops the fraction and does not round: the click at 412.7, 230.2
        // becomes 412,230, where rounding would give 413.
        QCOMPARE(comments[1].line(), u"- [412,230] Tú: Botón muy abajo"_s);

        // The rows follow: hovering one highlights its pin; removing the
        // first renumbers the second.
        QTRY_COMPARE(tab.findChildren<QWidget *>(u"sketchComment"_s).size(), 2);
        QWidget *second = tab.findChildren<QWidget *>(u"sketchComment"_s)[1];
        // The events are built by hand and sent straight to the row, so the result does not depend
        // on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(second, &enter);
        // Highlights count from 0, so the second row is 1.
        QCOMPARE(tab.highlighted(), std::optional<int>(1));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(second, &leave);
        QVERIFY(!tab.highlighted());
        // The first row is Tavorn's own comment: the AI's comments can be removed like the user's.
        // The one left moves from index 1 to index 0.
        tab.findChildren<QWidget *>(u"sketchComment"_s)[0]->findChild<StyledButton *>(u"deleteComment"_s)->click();
        QTRY_COMPARE(x.state().sketches().sketchComments(v1.id).size(), 1);
        QCOMPARE(x.state().sketches().sketchComments(v1.id)[0].line(), u"- [412,230] Tú: Botón muy abajo"_s);
        QTRY_COMPARE(tab.findChildren<QWidget *>(u"sketchComment"_s).size(), 1);

        // A sketch button leaves comment mode and drops the pending pin.
        tab.clickCanvas({1, 2});
        QTRY_VERIFY(named<StyledButton>(tab, u"sketchButton"_s));
        StyledButton *again = named<StyledButton>(tab, u"sketchButton"_s);
        // One comment is left on v1, so the button offers to apply it in v2.
        QCOMPARE(again->text(), u"Aplicar los comentarios → v2"_s);
        again->click();
        QVERIFY(!tab.commenting());
        QVERIFY(!tab.pending());
        // Claude Code is not signed in: the AI settings open instead.
        QVERIFY(x.state().sheets().showingAISettings());
    }

    void startNeedsAProductAndASignedInClaude()
    {
        Fixture x;
        SpecSketchesTab tab(x.state(), x.spec.summary());
        // The product is checked before the sign-in. With neither in place `start()` returns
        // without opening the settings; the same call with a product opens them.
        x.state().setSelectedProductID(std::nullopt);
        tab.start();
        QVERIFY(!x.state().sheets().showingAISettings());
        x.state().setSelectedProductID(x.sketches.product.id);
        tab.start();
        QVERIFY(x.state().sheets().showingAISettings());
    }

    void theExportWritesExactlyTheHTML_data()
    {
        QTest::addColumn<std::optional<int>>("number");
        QTest::addColumn<QString>("proposed");
        // The proposed name joins the spec's code and the version's number; a spec without a
        // number uses "Boceto" in place of the code.
        QTest::addRow("S-12") << std::optional<int>(12) << u"S-12 v3.html"_s;
        QTest::addRow("no number") << std::optional<int>() << u"Boceto v3.html"_s;
    }
    void theExportWritesExactlyTheHTML()
    {
        QFETCH(std::optional<int>, number);
        QFETCH(QString, proposed);
        Fixture x;
        LocalPage spec = x.spec;
        spec.number = number;
        // The changed number is stored before the tab is built, and the tab gets the summary of
        // this same copy, so both agree on it.
        x.f.state.store()->put(spec);
        // Versions 1 and 3 exist but not 2, so "v3" in the file name can only come from the
        // version's own number and not from a count of versions.
        x.sketches.add(spec, 1, test::SketchPages::drawn(u"<p>uno</p>"_s, u"- n"_s, {}));
        // The page also holds notes and a comment. The comparison with `html` below shows that
        // neither ends up in the exported file.
        const LocalPage v3 = x.sketches.add(spec, 3, test::SketchPages::drawn(html, u"- n"_s, {u"- [1,2] Tú: x"_s}));
        QTemporaryDir dir;
        QStringList asked;
        QStringList shown;
        int figmaOpened = 0;
        QString answer = dir.filePath(proposed);
        SpecSketchesTab tab(x.state(), spec.summary());
        tab.setSaveChooser([&](const QString &name, const QString &message) {
            asked.append(name);
            if (!message.contains(u"plugin de HTML a diseño"_s))
                return QString();
            return answer;
        });
        // Two callbacks replace the desktop: one records the file to be shown, the other counts
        // openings of Figma, so the test launches nothing real.
        tab.setDesktop({[&](const QString &path) { shown.append(path); }, [&] { ++figmaOpened; }});
        const Sketch version = x.state().sketches().ofSpec(spec.id).first();
        QCOMPARE(version.id, v3.id);
        tab.exportToFigma(version);
        QCOMPARE(asked, QStringList{proposed});
        QFile file(answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), html);
        QCOMPARE(shown, QStringList{answer});
        QCOMPARE(figmaOpened, 1);

        // Cancelled: nothing written, nothing opened.
        answer.clear();
        // The chooser reads `answer` by reference, so clearing it makes this second request come
        // back empty.
        tab.exportToFigma(version);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(figmaOpened, 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

        // A version without HTML asks nothing.
        const LocalPage drawing = x.sketches.add(spec, 4, test::SketchPages::placeholder());
        tab.exportToFigma(x.state().sketches().ofSpec(spec.id).first());
        // Two requests so far, one saved and one cancelled; the version without HTML adds none.
        QCOMPARE(asked.size(), 2);
        Q_UNUSED(drawing);
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        const test::PictureAppearance appearance;
        Fixture x;
        {
            // The inner scope destroys this tab before any version is added, so it can't follow
            // the new ones and load a page of its own.
            SpecSketchesTab empty(x.state(), x.spec.summary());
            empty.resize(1100, 640);
            QVERIFY(appearance.save(empty, u"specsketches-empty"_s));
        }
        const QString screen = u"<html><body style=\"margin:0;font:15px sans-serif;background:#fafafa;color:#222\">"
                               u"<div style=\"padding:24px\"><h2>Pagar con tarjeta</h2><p>Número de la tarjeta</p>"
                               u"<div style=\"border:1px solid #ccc;border-radius:8px;height:40px\"></div>"
                               u"<button style=\"margin-top:24px;padding:10px 24px\">Pagar 12 €</button></div>"
                               u"</body></html>"_s;
        x.sketches.add(x.spec, 1, test::SketchPages::drawn(screen, u"- uno"_s, {}), 300);
        x.sketches.add(x.spec, 2,
                       test::SketchPages::drawn(screen, u"- Un solo paso de pago.\n- El botón dice el importe."_s,
                                                {u"- [60,90] Tavorn: Falta el estado de error — Fuente: spec"_s,
                                                 u"- [120,200] Tú: El botón más grande"_s}),
                       90);
        SpecSketchesTab tab(x.state(), x.spec.summary());
        tab.resize(1100, 640);
        tab.show();
        QWebEngineView *web = tab.canvas()->findChild<QWebEngineView *>();
        QVERIFY(web);
        // The spy counts only what is emitted from here on, so it has to be in place before the
        // event loop runs and the load can finish.
        QSignalSpy loaded(web, &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(10000));
        named<StyledButton>(tab, u"commentToggle"_s)->click();
        tab.clickCanvas({200, 150});
        tab.setDraftComment(u"Más aire arriba"_s);
        // The pending point joins the two pins in the document shown.
        QWebEnginePage *page = web->page();
        // Two stored comments and the pending point make 3. The badges appear some time after the
        // click, so the count is read again until it matches.
        QTRY_COMPARE_WITH_TIMEOUT(badgesIn(page), 3, 10000);
        // The sketch's own background, once the engine has drawn the page.
        QTRY_COMPARE_WITH_TIMEOUT(tab.canvas()->grab().toImage().pixelColor(40, 300), QColor(0xfa, 0xfa, 0xfa), 10000);
        QVERIFY(appearance.save(tab, u"specsketches"_s));
    }
};

TAVORN_TEST_MAIN(SpecSketchesTabTest)

#include "tst_specsketchestab.moc"
