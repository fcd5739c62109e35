// The columns of the board of phases as a person uses them: dragging a spec
// card to another phase and onto the folded launched strip with the mouse,
// and jotting ideas in the research column with the keyboard. Registered
// twice: under Xvfb (the X11 platform, its drag and drop and key bindings)
// and offscreen. A picture of the columns after the drags goes to the test
// output.
#include "PaintWait.h"
#include "StateFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"
#include "WindowKeys.h"
#include "pm/PMState.h"
#include "tasks/BoardCard.h"
#include "tasks/BoardColumn.h"
#include "tasks/CollapsedColumn.h"
#include "tasks/InboxCard.h"
#include "tasks/InboxColumn.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QDir>
#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// Research, Diseño and Construcción open, Lanzada folded, with the spec
// "Login con Apple" in Diseño; the columns follow the store as the board
// does.
struct PhaseWindow
{
    ThemeApplier theme;
    StateFixture f;
    Product product = f.openWithProduct();
    LocalPage login = addSpec(u"Login con Apple"_s, PageStatus::design);
    QWidget window;
    BoardColumn *research = nullptr;
    BoardColumn *design = nullptr;
    BoardColumn *build = nullptr;
    CollapsedColumn *launched = nullptr;

    PhaseWindow()
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(10);
        research = column(PageStatus::research);
        design = column(PageStatus::design);
        build = column(PageStatus::build);
        launched = new CollapsedColumn(f.state, PageStatus::launched, 0, [] {});
        for (QWidget *each : std::initializer_list<QWidget *>{research, design, build, launched})
            row->addWidget(each);
        row->addStretch(1);
        QObject::connect(&f.state, &AppState::storePagesChanged, &window, [this] { redraw(); });
        window.resize(1000, 600);
    }

    [[nodiscard]] bool open()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowExposed(&window);
    }

    LocalPage addSpec(const QString &title, PageStatus status)
    {
        LocalPage page = LocalPage::newIn(product.id, std::nullopt, PageKind::spec, 1, status, QUuid::createUuid(),
                                          f.clock.now().addSecs(-120));
        page.title = title;
        page.number = 3;
        page.content = u"- [x] Botón\n- [ ] Sesión"_s;
        f.state.store()->put(page);
        return page;
    }

    QList<PageSummary> specs(PageStatus status) const
    {
        QList<PageSummary> result;
        for (const PageSummary &page : f.state.pages()) {
            if (page.kind == PageKind::spec && page.status == status)
                result.append(page);
        }
        return result;
    }

    BoardColumn *column(PageStatus status)
    {
        return new BoardColumn(f.state, status, specs(status), {}, 240, std::nullopt, {});
    }

    void redraw()
    {
        for (BoardColumn *each : {research, design, build})
            each->setPages(specs(each->status()), {});
        launched->setCount(int(specs(PageStatus::launched).size()));
    }

    // Presses on `card`, moves past the drag distance (which starts the drag
    // and returns only once it ends) and, from within the drag, moves to
    // `to` in `target` and releases there.
    void drag(QWidget *card, QWidget *target, QPoint to)
    {
        QWindow *handle = window.windowHandle();
        const QPoint start = card->mapTo(&window, QPoint(30, 12));
        const QPoint end = target->mapTo(&window, to);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTimer::singleShot(100, handle, [handle, start, end] {
            QTest::mouseMove(handle, (start + end) / 2);
            QTimer::singleShot(100, handle, [handle, end] {
                QTest::mouseMove(handle, end);
                QTimer::singleShot(100, handle,
                                   [handle, end] { QTest::mouseRelease(handle, Qt::LeftButton, {}, end); });
            });
        });
        QTest::mouseMove(handle, start + QPoint(QApplication::startDragDistance() + 8, 4));
    }

    static void type(const QString &text) { typeText(text); }
    static void press(Qt::Key key) { pressKey(key); }
};

} // namespace

class PhaseColumnsSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCardIsDraggedToAPhaseAndOntoTheFoldedStrip()
    {
        // The offscreen platform ends a drag at once, before it reaches any
        // window; the drops themselves are tested offscreen in tst_phasecolumns.
        if (QGuiApplication::platformName() == u"offscreen"_s)
            QSKIP("the offscreen platform does not carry drags");
        PhaseWindow w;
        QVERIFY(w.open());
        QCOMPARE(w.design->cards().size(), 1);

        w.drag(w.design->card(w.login.id), w.build, QPoint(120, 300));
        QTRY_COMPARE(w.f.page(w.login.id).status, PageStatus(PageStatus::build));
        QTRY_COMPARE(w.build->cards().size(), 1);
        QVERIFY(w.design->cards().isEmpty());
        QVERIFY(!w.build->isTargeted());

        // Below the strip, on the empty part of its frame.
        w.drag(w.build->card(w.login.id), w.launched, QPoint(22, 450));
        QTRY_COMPARE(w.f.page(w.login.id).status, PageStatus(PageStatus::launched));
        QCOMPARE(w.launched->count(), 1);
        QVERIFY(waitForPaint(&w.window));
        QVERIFY(w.window.grab().save(QDir(outputDir()).filePath(u"phasecolumns-after-drags.png"_s)));
    }

    void anInsightIsDraggedFromTheInboxIntoAPhase()
    {
        if (QGuiApplication::platformName() == u"offscreen"_s)
            QSKIP("the offscreen platform does not carry drags");
        PhaseWindow w;
        PMInsight insight;
        insight.id = QUuid::createUuid();
        insight.productID = w.product.id;
        insight.kind = u"idea"_s;
        insight.title = u"Exportar a CSV"_s;
        insight.reason = u"Tres clientes lo han pedido."_s;
        w.f.state.pm().setPmInsights({insight});
        w.f.state.pm().setBoardInsightIDs({insight.id});
        auto *inbox = new InboxColumn(w.f.state, w.f.state.pm().inboxInsights());
        inbox->setFixedWidth(240);
        static_cast<QHBoxLayout *>(w.window.layout())->insertWidget(0, inbox);
        QVERIFY(w.open());

        w.drag(inbox->cards().value(0), w.design, QPoint(120, 400));
        QTRY_COMPARE(w.design->cards().size(), 2);
        QVERIFY(w.f.state.pm().inboxInsights().isEmpty());
        const auto made = std::find_if(w.design->pages().cbegin(), w.design->pages().cend(),
                                       [](const PageSummary &page) { return page.title == u"Exportar a CSV"_s; });
        QVERIFY(made != w.design->pages().cend());
        QCOMPARE(w.f.page(made->id).content, u"## Por qué\n\nTres clientes lo han pedido.\n"_s);
    }

    void ideasAreJottedWithTheKeyboard()
    {
        PhaseWindow w;
        QVERIFY(w.open());
        QVERIFY(clickAt(w.research->ideaButton()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.research->ideaField()));

        w.type(u"Exportar a CSV"_s);
        w.press(Qt::Key_Return);
        QTRY_COMPARE(w.specs(PageStatus::research).size(), 1);
        QCOMPARE(w.specs(PageStatus::research)[0].title, u"Exportar a CSV"_s);
        QVERIFY(w.research->ideaField()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.research->ideaField()));

        w.press(Qt::Key_Return);
        w.type(u"Modo oscuro"_s);
        w.press(Qt::Key_Return);
        QTRY_COMPARE(w.specs(PageStatus::research).size(), 2);
        QCOMPARE(w.research->cards().size(), 2);

        w.type(u"Algo que no guardo"_s);
        w.press(Qt::Key_Escape);
        QVERIFY(!w.research->isAdding());
        QCOMPARE(w.specs(PageStatus::research).size(), 2);
        QVERIFY(waitForPaint(&w.window));
        QVERIFY(w.window.grab().save(QDir(outputDir()).filePath(u"phasecolumns-ideas.png"_s)));
    }
};

TAVORN_TEST_MAIN(PhaseColumnsSessionTest)
#include "tst_phasecolumns_xvfb.moc"
