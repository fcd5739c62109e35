// The sprint board as a person meets it in the main window: writing tasks
// with the keyboard, renaming one by double-clicking it, and scrolling a long
// backlog with the wheel. Registered twice: under Xvfb (the X11 platform, its
// key bindings and its repaints) and offscreen. Pictures of each case go to
// the test output.
#include "PaintWait.h"
#include "TasksFixture.h"
#include "TavornTest.h"
#include "WindowClicks.h"
#include "WindowKeys.h"

#include "app/AppScreen.h"
#include "tasks/BoardMode.h"
#include "tasks/SprintBoard.h"
#include "tasks/TaskColumn.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"
#include "ui/style/WrappedText.h"
#include "ui/window/MainView.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// The main window on the sprint board of a product with an open sprint.
struct BoardSession
{
    explicit BoardSession(int backlogTasks = 0, bool withSprint = true) : m_withSprint(withSprint)
    {
        if (withSprint)
            f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        for (int n = 0; n < backlogTasks; ++n)
            f.addTask(u"Tarea %1"_s.arg(n), TaskStatus::todo, n);
        BoardMode::store(f.defaults, BoardMode::sprint);
    }

    [[nodiscard]] bool open()
    {
        window = std::make_unique<MainView>(*f.state);
        window->resize(1280, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        f.state->setScreen(AppScreen::board());
        f.load();
        return QTest::qWaitFor([this] {
            return board()
                && (m_withSprint ? board()->statusColumn(TaskStatus::todo)->isVisible()
                                 : board()->noSprintPanel()->isVisible());
        });
    }

    SprintBoard *board() const { return window->findChild<SprintBoard *>(); }

    // What has the keyboard focus now, as the desktop delivers keys to it.
    static void type(const QString &text) { typeText(text); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKey(key, modifiers); }

    // As the screen shows it once what is queued ran and it repainted.
    void picture(const QString &name) const
    {
        QVERIFY(waitForPaint(window.get()));
        QVERIFY(window->grab().save(QDir(outputDir()).filePath(name + u".png"_s)));
    }

    ThemeApplier theme;
    TasksFixture f;
    std::unique_ptr<MainView> window;

private:
    bool m_withSprint;
};

} // namespace

class BoardSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "Añadir tarea" in "Por hacer", two tasks typed and sent with Return,
    // Escape leaving a third unsent (its one line shows no scroll bar); then
    // Ctrl+A and a new name on the double-clicked card.
    void tasksAreWrittenAndRenamedWithTheKeyboard()
    {
        BoardSession s;
        QVERIFY(s.open());
        TaskColumn *todo = s.board()->statusColumn(TaskStatus::todo);
        QVERIFY(clickAt(todo->addButton()));
        QTRY_COMPARE(QApplication::focusWidget(), todo->addField());
        for (const QString &title : {u"Escribir la ayuda"_s, u"Probar el pago"_s}) {
            BoardSession::type(title);
            BoardSession::press(Qt::Key_Return);
        }
        BoardSession::type(u"Sin enviar"_s);
        s.picture(u"boardsession-adding"_s);
        // One line of text does not scroll.
        QVERIFY(!todo->addField()->verticalScrollBar()->isVisible());
        BoardSession::press(Qt::Key_Escape);
        QVERIFY(!todo->isAdding());
        s.f.settle();
        QTRY_COMPARE(todo->cards().size(), 2);
        QCOMPARE(todo->cards().first()->title()->text(), u"Escribir la ayuda"_s);
        QCOMPARE(s.f.sent(u"POST"_s, u"tasks"_s).size(), 2);

        TaskCard *card = todo->cards().first();
        QVERIFY(clickAt(card, 2, QPoint(20, 12)));
        QTRY_COMPARE(QApplication::focusWidget(), card->field());
        BoardSession::press(Qt::Key_A, Qt::ControlModifier);
        BoardSession::type(u"Revisar la ayuda"_s);
        s.picture(u"boardsession-renaming"_s);
        BoardSession::press(Qt::Key_Return);
        QVERIFY(!card->isEditing());
        s.f.settle();
        QCOMPARE(s.f.task(u"Revisar la ayuda"_s).status, TaskStatus::todo);
        QTRY_COMPARE(card->title()->text(), u"Revisar la ayuda"_s);
    }

    // "Empezar 1 semana" clicked again while the backend holds the first
    // start: the buttons are busy, and one sprint is made.
    void aSecondClickOnStartMakesNoSecondSprint()
    {
        BoardSession s(0, false);
        QVERIFY(s.open());
        auto *start = s.board()->noSprintPanel()->findChild<StyledButton *>(u"startOneWeek"_s);
        auto *twoWeeks = s.board()->noSprintPanel()->findChild<StyledButton *>(u"startTwoWeeks"_s);
        s.f.server.backend.hold(u"POST /rest/v1/sprints"_s);
        QVERIFY(clickAt(start));
        QTRY_COMPARE(s.f.server.backend.heldCount(), 1);
        QVERIFY(!start->isEnabled() && !twoWeeks->isEnabled());
        QVERIFY(clickAt(start));
        QVERIFY(clickAt(twoWeeks));
        s.picture(u"boardsession-starting"_s);
        s.f.server.backend.release();
        QTRY_VERIFY(s.board()->statusColumn(TaskStatus::todo)->isVisible());
        QCOMPARE(s.f.sent(u"POST"_s, u"sprints"_s).size(), 1);
        QCOMPARE(s.f.server.backend.allRows(u"sprints"_s).size(), 1);
        QVERIFY(s.board()->findChild<StyledButton *>(u"closeSprint"_s)->isEnabled());
    }

    // The backlog makes its cards as the wheel brings its end near, and the
    // last task can be reached.
    void aLongBacklogScrollsToItsLastTask()
    {
        BoardSession s(100);
        QVERIFY(s.open());
        TaskColumn *backlog = s.board()->backlogColumn();
        QTRY_COMPARE(backlog->taskCount(), 100);

        QScrollArea *scroll = backlog->findChild<QScrollArea *>();
        QWidget *viewport = scroll->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int turn = 0; turn < 400 && backlog->cards().size() < 100; ++turn) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            // The content covers the viewport: it is what repaints.
            QVERIFY(waitForPaint(scroll->widget()));
        }
        QCOMPARE(backlog->cards().size(), 100);
        // Once laid out, the content holds every card at its full height.
        QWidget *content = scroll->widget();
        QTRY_VERIFY(content->height() >= content->heightForWidth(content->width()));
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!backlog->cards().last()->visibleRegion().isEmpty());
        QCOMPARE(backlog->cards().last()->title()->text(), u"Tarea 99"_s);
        s.picture(u"boardsession-long-backlog"_s);
    }
};

TAVORN_TEST_MAIN(BoardSessionTest)
#include "tst_boardsession_xvfb.moc"
