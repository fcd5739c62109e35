/*
 * Tests the sprint board from its drag payloads and column arithmetic up to whole sessions with
 * mouse and keyboard. Tests of local behaviour fill an AppState directly, while those that care
 * about what gets saved run against a test server and compare its rows with the state. Views
 * redraw some time after the state changes and writes reach the server later still, so checks
 * either force a redraw, retry until a value arrives, or settle the fixture first. Drops are made
 * by sending Qt drag events or by calling the column's drop function, so no system drag is needed.
 */
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "StateFixture.h"
#include "TasksFixture.h"
#include "TavornTest.h"
#include "pages/ListText.h"
#include "platform/Uuid.h"
#include "pm/PMInsightsCard.h"
#include "pm/PMState.h"
#include "tasks/BoardMode.h"
#include "tasks/BoardPayload.h"
#include "tasks/BoardView.h"
#include "tasks/InboxCard.h"
#include "tasks/InboxColumn.h"
#include "tasks/SprintBoard.h"
#include "tasks/SprintInbox.h"
#include "tasks/TaskColumn.h"
#include "tasks/TasksState.h"
#include "ui/style/GrowingTextField.h"
#include "ui/style/SegmentedControl.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/WrappedText.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::TasksFixture;

// The ids are fixed so that payload strings can be written out in full in the expectations. They
// contain hex letters, which is what makes the upper and lower case rows differ.
const QUuid sprintID = QUuid(u"5f0c4e1a-8d1b-4c63-9a52-6a4ad2f3b101"_s);
const QUuid taskA = QUuid(u"0d9a7a3e-2b4f-4f6e-8a10-3c5e7b9d1f21"_s);
const QUuid taskB = QUuid(u"7b1e2c3d-4f5a-4b6c-9d7e-8f9a0b1c2d32"_s);

// A state without backend holding an open sprint with A (to do) in it and
// B in the backlog.
struct BoardState
{
    // Declared before `product`, whose initializer calls it: members are initialized in
    // declaration order.
    test::StateFixture f;
    Product product = f.openWithProduct();

    BoardState()
    {
        // Sprint and tasks are set straight into TasksState, with no request to wait for. The
        // positions matter later: 4 is the highest, so a task moved to the end gets 5.
        f.state.tasks().setSprints(
            {{sprintID, product.id, u"Sprint 3"_s, u"2026-03-02"_s, u"2026-03-15"_s, std::nullopt}});
        f.state.tasks().setTasks({
            {taskA, product.id, std::nullopt, sprintID, u"A"_s, TaskStatus::todo, 4},
            {taskB, product.id, std::nullopt, std::nullopt, u"B"_s, TaskStatus::done, 2},
        });
    }

    // Looks the task up afresh and returns a copy, so a test sees the state as it is after the
    // last change. An unknown id gives a default PMTask instead of failing.
    PMTask task(const QUuid &id) const
    {
        for (const PMTask &each : f.state.tasks().tasks()) {
            if (each.id == id)
                return each;
        }
        return {};
    }
};

// Lists the menu in order, with a dash for a separator, so one comparison covers the entries,
// their order and their grouping.
QStringList menuEntries(TaskCard &card)
{
    QMenu menu;
    card.fillMenu(menu);
    QStringList entries;
    for (QAction *action : menu.actions())
        entries.append(action->isSeparator() ? u"—"_s : action->text());
    return entries;
}

// Finds an entry by its exact visible text. The result is null when there is none, and the callers
// here trigger it without checking, so a changed label stops the test there.
QAction *menuAction(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A plain-text drop on a column, as the desktop delivers it.
bool dropText(QWidget *target, const QString &text)
{
    // The events keep a pointer to this data and do not own it; it has to outlive both sendEvent
    // calls.
    QMimeData data;
    data.setText(text);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Qt sends no drop to a widget that refused the drag on entering, so the helper stops here as
    // well. A false result therefore means refused at either step.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// An open insight of the product, sent to the board, loaded into the state.
QUuid addBoardInsight(TasksFixture &f, const QString &kind, const QString &title,
                      const QString &reason = u"Porque sí."_s, const std::optional<QUuid> &pageID = std::nullopt)
{
    // The row goes in through the server's client, as one made elsewhere would. The status is not
    // given, and the tests rely on the new insight being open.
    QJsonObject values{{u"product_id"_s, Uuid::lower(f.product.id)},
                       {u"kind"_s, kind},
                       {u"title"_s, title},
                       {u"reason"_s, reason},
                       {u"action_label"_s, u"Hacerlo"_s},
                       {u"action_prompt"_s, u"Hazlo."_s}};
    if (pageID)
        values.insert(u"page_id"_s, Uuid::lower(*pageID));
    // The server chooses the id, so it is read back from the inserted row. The parse result is
    // dereferenced unchecked: a row without a valid id breaks the helper.
    const QJsonObject row = test::blockingWait(f.server.client->insert(u"pm_insights"_s, values));
    const QUuid id = *Uuid::parse(row.value(u"id"_s).toString());
    // The ids of insights on the board are kept in the defaults under a key for the product. The
    // new one is appended to the list, so calling this helper several times gathers several
    // insights.
    QStringList board = f.defaults.stringList(PMState::boardKey(f.product.id));
    board.append(Uuid::upper(id));
    f.defaults.setValue(PMState::boardKey(f.product.id), board);
    // Loading comes last, once both the row and the board id are in place, and is waited for, so
    // the caller can build its view at once.
    test::blockingWait(f.state->pm().loadPMData());
    return id;
}

// Reads the status from the table row and not from PMState. The two can differ for a moment after
// a change, which is why most callers retry.
QString insightStatus(TasksFixture &f, const QUuid &id)
{
    return f.row(u"pm_insights"_s, id).value(u"status"_s).toString();
}

// Sends one key event per character to the field, so its own key handling runs, unlike
// setPlainText, which replaces the text in one go.
void type(QWidget *field, const QString &text)
{
    QTest::keyClicks(field, text);
}

} // namespace

// Tests that need a state build their own fixture, so nothing carries over from one to the next
// and they can run alone or in any order.
class SprintBoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The prefix tells the kinds apart: tasks and insights carry one, a page is the bare id. The
    // last check matters most, as a task's payload must not be read as a page although it ends in
    // a valid id.
    void payloadsNameWhatIsDragged()
    {
        QCOMPARE(BoardPayload::task(taskA), u"tarea:0D9A7A3E-2B4F-4F6E-8A10-3C5E7B9D1F21"_s);
        QCOMPARE(BoardPayload::insight(taskA), u"aviso:0D9A7A3E-2B4F-4F6E-8A10-3C5E7B9D1F21"_s);
        QCOMPARE(BoardPayload::page(taskA), u"0D9A7A3E-2B4F-4F6E-8A10-3C5E7B9D1F21"_s);
        QCOMPARE(BoardPayload::pageID(BoardPayload::page(taskA)), taskA);
        QCOMPARE(BoardPayload::pageID(BoardPayload::task(taskA)), std::nullopt);
    }

    // Rows for the parsing of payloads. The id may be in either case, but the prefix must match
    // exactly and nothing may surround the id, not even a space, a line break or braces.
    void dropsOnASprintColumn_data()
    {
        const QString upper = taskA.toString(QUuid::WithoutBraces).toUpper();
        const QString lower = taskB.toString(QUuid::WithoutBraces);
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<QString>("column"); // a status, or empty for the backlog
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("statusOfA");
        QTest::addColumn<bool>("bInBacklog");
        QTest::newRow("a task in upper case")
            << QStringList{u"tarea:"_s + upper} << u"doing"_s << true << u"doing"_s << true;
        QTest::newRow("a task in lower case on the backlog")
            << QStringList{u"tarea:"_s + lower} << QString() << true << u"todo"_s << true;
        QTest::newRow("the prefix in capitals")
            << QStringList{u"TAREA:"_s + upper} << u"doing"_s << false << u"todo"_s << true;
        QTest::newRow("a capital letter")
            << QStringList{u"Tarea:"_s + upper} << u"doing"_s << false << u"todo"_s << true;
        QTest::newRow("a trailing space")
            << QStringList{u"tarea:"_s + upper + u" "_s} << u"doing"_s << false << u"todo"_s << true;
        QTest::newRow("a trailing line break")
            << QStringList{u"tarea:"_s + upper + u"\n"_s} << u"doing"_s << false << u"todo"_s << true;
        QTest::newRow("braces") << QStringList{u"tarea:{"_s + upper + u"}"_s} << u"doing"_s << false << u"todo"_s
                                << true;
        QTest::newRow("a bare page id") << QStringList{upper} << u"doing"_s << false << u"todo"_s << true;
        QTest::newRow("nothing") << QStringList() << u"doing"_s << false << u"todo"_s << true;
        // A has position 4 and B 2. Dropped in this order, A goes to 5 and B to 6, because the
        // highest position is taken again after the first move.
        QTest::newRow("two tasks, in order")
            << QStringList{u"tarea:"_s + upper, u"tarea:"_s + lower} << u"review"_s << true << u"review"_s << false;
        // A malformed string is skipped and does not spoil the rest: one valid payload is enough
        // for the drop to be accepted.
        QTest::newRow("one valid and one malformed")
            << QStringList{u"tarea:x"_s, u"tarea:"_s + upper} << u"review"_s << true << u"review"_s << true;
        // Accepted although nothing moves: the result tells that a payload was well formed, not
        // that its task exists.
        QTest::newRow("a task nobody has")
            << QStringList{BoardPayload::task(QUuid::createUuid())} << u"done"_s << true << u"todo"_s << true;
    }

    // Runs one row on a fresh board. A's status and B's place are checked even for refused drops,
    // to show that these leave the tasks as they were.
    void dropsOnASprintColumn()
    {
        QFETCH(QStringList, strings);
        QFETCH(QString, column);
        QFETCH(bool, accepted);
        QFETCH(QString, statusOfA);
        QFETCH(bool, bInBacklog);
        BoardState board;
        // No status stands for the backlog, the same convention TaskColumn::drop uses.
        const std::optional<TaskStatus> status = column.isEmpty() ? std::nullopt : TaskStatus::fromRawValue(column);
        QCOMPARE(TaskColumn::drop(board.f.state, status, strings), accepted);
        QCOMPARE(board.task(taskA).status.rawValue(), statusOfA);
        QCOMPARE(!board.task(taskB).sprintID.has_value(), bInBacklog);
        if (statusOfA == u"review"_s && !bInBacklog) {
            // Moved in list order: each to the end of every list.
            QCOMPARE(board.task(taskA).position, 5.0);
            QCOMPARE(board.task(taskB).position, 6.0);
        }
    }

    // The sprint gives five columns, the backlog and four statuses, and waiting insights add one
    // more. Five times 225.6 is 1128, which leaves 72 of the 1200 for the space around and between
    // them.
    void columnsShareTheBoardWidth_data()
    {
        QTest::addColumn<bool>("inbox");
        QTest::addColumn<bool>("sprint");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("width");
        QTest::newRow("a running sprint") << false << true << 5 << 225.6;
        // A sixth of 1200 is 200 even before any spacing, so the minimum of 220 applies. Six such
        // columns take 1320, more than the board is wide.
        QTest::newRow("insights waiting: raised to 220") << true << true << 6 << 220.0;
        QTest::newRow("no sprint: capped at 320") << false << false << 2 << 320.0;
    }

    void columnsShareTheBoardWidth()
    {
        QFETCH(bool, inbox);
        QFETCH(bool, sprint);
        QFETCH(int, columns);
        QFETCH(double, width);
        QCOMPARE(SprintBoardModel::columnCount(inbox, sprint), columns);
        // Compared with a tolerance, since 225.6 has no exact binary form and the division may
        // differ in the last digit.
        QVERIFY(qFuzzyCompare(SprintBoardModel::columnWidth(1200, columns), width));
    }

    // The count includes today, so 1 is the last day itself and 0 is the day after the end.
    // Negative counts read the same as 0, and red starts at 0, not on the last day.
    void daysLeftAreTold_data()
    {
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("5") << 5 << u"quedan 5 días"_s << false;
        QTest::newRow("2") << 2 << u"quedan 2 días"_s << false;
        QTest::newRow("1") << 1 << u"último día"_s << false;
        QTest::newRow("0") << 0 << u"terminado"_s << true;
        QTest::newRow("-3") << -3 << u"terminado"_s << true;
    }

    void daysLeftAreTold()
    {
        QFETCH(int, daysLeft);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QCOMPARE(SprintBoardModel::daysLeftText(daysLeft), text);
        QCOMPARE(SprintBoardModel::daysLeftColor(daysLeft), red ? Theme::red : Theme::textFaint);
    }

    // Six tasks are in the sprint, three to do, one in progress and two done, which gives 2 of 6
    // done and 4 that would return to the backlog.
    void theHeaderCountsTheSprintsTasks()
    {
        BoardState board;
        QList<PMTask> tasks;
        const QList<TaskStatus> statuses{TaskStatus::todo,  TaskStatus::todo, TaskStatus::todo,
                                         TaskStatus::doing, TaskStatus::done, TaskStatus::done};
        for (const TaskStatus status : statuses)
            tasks.append({QUuid::createUuid(), board.product.id, std::nullopt, sprintID, u"T"_s, status, 1});
        // A done task outside the sprint. Were it counted, the header would say 3 of 7.
        tasks.append(
            {QUuid::createUuid(), board.product.id, std::nullopt, std::nullopt, u"Fuera"_s, TaskStatus::done, 1});
        board.f.state.tasks().setTasks(tasks);
        // Set before the model is built, because the days left come from the clock. From 11 to 15
        // March is five days with both ends counted.
        board.f.clock.setNow(QDateTime(QDate(2026, 3, 11), QTime(12, 0), Qt::UTC));
        const SprintBoardModel model = SprintBoardModel::of(board.f.state);
        QCOMPARE(model.sprint->name, u"Sprint 3"_s);
        QCOMPARE(SprintBoardModel::progressToolTip(model.sprint->done, model.sprint->total), u"2 de 6 tareas hechas"_s);
        QCOMPARE(model.sprint->daysLeft, u"quedan 5 días"_s);
        const AlertText close = SprintBoardModel::closeConfirmation(board.f.state);
        QCOMPARE(close.title, u"¿Cerrar Sprint 3?"_s);
        QCOMPARE(close.message, u"Lo que no está hecho (4) vuelve al backlog, arriba del todo."_s);

        board.f.state.tasks().setTasks({});
        // The model is a snapshot, so it is built again after the tasks change. An empty sprint
        // must give 0 of 0, and its closing message is the one for finished work, as nothing is
        // left over.
        const SprintBoardModel empty = SprintBoardModel::of(board.f.state);
        QCOMPARE(SprintBoardModel::progressToolTip(empty.sprint->done, empty.sprint->total), u"0 de 0 tareas hechas"_s);
        QCOMPARE(SprintBoardModel::closeConfirmation(board.f.state).message, u"Está todo hecho."_s);
        // With no sprint there is no name to put in the question, and the title falls back to a
        // general one.
        board.f.state.tasks().setSprints({});
        QCOMPARE(SprintBoardModel::closeConfirmation(board.f.state).title, u"¿Cerrar el sprint?"_s);
    }

    // Follows one task through three situations: in the sprint, in the backlog with a sprint open,
    // and in the backlog with none. The middle entry of the menu changes each time and is absent
    // in the last.
    void aCardsMenuDependsOnItsColumn()
    {
        BoardState board;
        SprintBoard view(board.f.state);
        TaskCard *inSprint = view.statusColumn(TaskStatus::todo)->card(taskA);
        QVERIFY(inSprint);
        QCOMPARE(menuEntries(*inSprint),
                 (QStringList{u"Cambiar el nombre"_s, u"Devolver al backlog"_s, u"—"_s, u"Borrar la tarea"_s}));
        // A done task out of any sprint is on no list: back in the backlog
        // it is to do again.
        QVERIFY(!view.backlogColumn()->card(taskB));
        board.f.state.tasks().moveToBacklog(taskA);
        // Redraws at once so the test need not wait for the view to follow the state. The card is
        // then looked up again in its new column, and the earlier pointer is not used any more.
        view.redrawNow();
        TaskCard *inBacklog = view.backlogColumn()->card(taskA);
        QVERIFY(inBacklog);
        QCOMPARE(menuEntries(*inBacklog),
                 (QStringList{u"Cambiar el nombre"_s, u"Meter en el sprint"_s, u"—"_s, u"Borrar la tarea"_s}));
        QMenu menu;
        inBacklog->fillMenu(menu);
        // Entering the sprint sets both fields: the sprint's id and the status to do, which is the
        // column where the card will appear.
        menuAction(menu, u"Meter en el sprint"_s)->trigger();
        QCOMPARE(board.task(taskA).sprintID, sprintID);
        QCOMPARE(board.task(taskA).status, TaskStatus::todo);

        board.f.state.tasks().moveToBacklog(taskA);
        // Without an open sprint there is nowhere to move the task, so the entry is left out of
        // the menu.
        board.f.state.tasks().setSprints({});
        view.redrawNow();
        QCOMPARE(menuEntries(*view.backlogColumn()->card(taskA)),
                 (QStringList{u"Cambiar el nombre"_s, u"—"_s, u"Borrar la tarea"_s}));
        QMenu last;
        view.backlogColumn()->card(taskA)->fillMenu(last);
        menuAction(last, u"Borrar la tarea"_s)->trigger();
        // The one left is B, which no column shows but the state still holds.
        QVERIFY(board.f.state.tasks().tasks().size() == 1);
    }

    // Covers the three cases of the spec line: a page with a number gives S-3 and the title, one
    // without gives the title alone, and an id not found among the pages gives no spec.
    void aCardShowsItsSpecAndStrikesDoneTasks()
    {
        BoardState board;
        LocalPage numbered = board.f.addPage(board.product.id, PageKind::spec, u"Pago con tarjeta"_s);
        numbered.number = 3;
        numbered.area = u"Pagos"_s;
        // Stored again with its number and area before the pages are read below, since the
        // summaries are copied into the hash at that point.
        board.f.state.store()->put(numbered);
        const LocalPage plain = board.f.addPage(board.product.id, PageKind::spec, u"Sin número"_s);
        QHash<QUuid, PageSummary> pages;
        for (const PageSummary &page : board.f.state.pages())
            pages.insert(page.id, page);
        PMTask task{taskA, board.product.id, numbered.id, std::nullopt, u"A"_s, TaskStatus::done, 1};
        TaskCard::Model model = TaskCard::Model::of(task, false, pages);
        QCOMPARE(model.specText, u"S-3 · Pago con tarjeta"_s);
        QCOMPARE(model.specArea, u"Pagos"_s);
        task.pageID = plain.id;
        QCOMPARE(TaskCard::Model::of(task, false, pages).specText, u"Sin número"_s);
        task.pageID = QUuid::createUuid();
        QCOMPARE(TaskCard::Model::of(task, false, pages).specID, std::nullopt);

        TaskCard card(board.f.state, model);
        QVERIFY(card.title()->textFont().strikeOut());
        // The card was never shown, so isVisible would be false for its children. isVisibleTo asks
        // whether the button would appear if the card did.
        QVERIFY(card.findChild<StyledButton *>(u"taskSpec"_s)->isVisibleTo(&card));
    }

    // Walks through the ways of ending a rename with Return: unchanged text and blank text both
    // leave the title as A, and a long text is cut.
    void renamingKeepsBlankAndUnchangedTitles()
    {
        BoardState board;
        SprintBoard view(board.f.state);
        TaskCard *card = view.statusColumn(TaskStatus::todo)->card(taskA);
        QTest::mouseDClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        GrowingTextField *field = card->field();
        QVERIFY(card->isEditing());
        QCOMPARE(card->draft(), u"A"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!card->isEditing());
        card->beginEditing();
        // Spaces and a line break count as blank, so trimming must come before the check for an
        // empty title.
        field->setPlainText(u"   \n "_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(board.task(taskA).title, u"A"_s);

        card->beginEditing();
        // 400 characters go in and 300 are kept: the title is shortened, not refused.
        field->setPlainText(QString(400, u'x'));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(board.task(taskA).title, QString(300, u'x'));
    }

    // New tasks start in the backlog or as to do. The later statuses are reached by moving a task,
    // so their columns offer no way to add one.
    void onlyTheBacklogAndToDoColumnsAddTasks()
    {
        BoardState board;
        SprintBoard view(board.f.state);
        QVERIFY(view.backlogColumn()->hasAddControl());
        QVERIFY(view.statusColumn(TaskStatus::todo)->hasAddControl());
        for (const TaskStatus status : {TaskStatus::doing, TaskStatus::review, TaskStatus::done})
            QVERIFY(!view.statusColumn(status)->hasAddControl());
        QCOMPARE(view.backlogColumn()->addButton()->toolTip(), u"Apuntar una tarea en el backlog"_s);
        QCOMPARE(view.statusColumn(TaskStatus::todo)->addButton()->toolTip(), u"Apuntar una tarea en este sprint"_s);
    }

    void theAddFieldRefusesBlanksAndForgetsOnEscape()
    {
        TasksFixture f;
        f.load();
        SprintBoard view(*f.state);
        view.resize(1200, 700);
        view.show();
        TaskColumn *backlog = view.backlogColumn();
        QTest::mouseClick(backlog->addButton(), Qt::LeftButton);
        QVERIFY(backlog->isAdding());
        GrowingTextField *field = backlog->addField();
        // Focus may arrive after the click has been handled, so this retries. The keys below are
        // sent to the field directly, but the later focus check needs it to have had focus first.
        QTRY_VERIFY(field->hasFocus());
        type(field, u"   "_s);
        QVERIFY(!backlog->saveButton()->isEnabled());
        // Return on a blank text clears the field but keeps it open and focused, so the person can
        // go on typing.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QString());
        QVERIFY(backlog->isAdding());
        QVERIFY(field->hasFocus());
        type(field, u"Escribir la ayuda"_s);
        QVERIFY(backlog->saveButton()->isEnabled());
        // Escape closes the field and drops the draft. Opening it again shows an empty one, and no
        // POST means that neither the blank nor the abandoned text became a task.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!backlog->isAdding());
        QTest::mouseClick(backlog->addButton(), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(f.sent(u"POST"_s, u"tasks"_s).size(), 0);
    }

    // A real drop of a card's payload on "En curso" writes the task there,
    // after every other task.
    void aDroppedTaskMovesToTheEndOfItsColumn()
    {
        // The target column is empty and the highest position, 9, belongs to a task in review. The
        // dropped task gets 10, so the end is taken over all the tasks and not within the column.
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        const PMTask task = f.addTask(u"Arrastrada"_s, TaskStatus::todo, 3, sprint.id);
        f.addTask(u"Última"_s, TaskStatus::review, 9, sprint.id);
        f.load();
        SprintBoard view(*f.state);
        view.resize(1200, 700);
        view.show();
        TaskColumn *doing = view.statusColumn(TaskStatus::doing);
        QVERIFY(dropText(doing, u"tarea:"_s + task.id.toString(QUuid::WithoutBraces).toUpper()));
        QCOMPARE(f.task(u"Arrastrada"_s).status, TaskStatus::doing);
        QTRY_VERIFY(doing->card(task.id));
        // The state changes before the write is finished. Settling first makes the row below the
        // saved one.
        f.settle();
        const QJsonObject row = f.row(u"tasks"_s, task.id);
        QCOMPARE(row.value(u"status"_s).toString(), u"doing"_s);
        QCOMPARE(row.value(u"position"_s).toDouble(), 10.0);
        // Files and other types are not the boards' to take.
        QVERIFY(!dropText(doing, Uuid::upper(task.id)));
    }

    // A long backlog makes its cards in batches as it is scrolled, while its
    // count and its drops know every task.
    void aLongColumnMakesCardsAsItIsScrolled()
    {
        BoardState b;
        QList<PMTask> tasks;
        // Positions run from 0 to 99, so the order is known and the last task is the last to get a
        // card.
        for (int n = 0; n < 100; ++n)
            tasks.append({QUuid::createUuid(), b.product.id, std::nullopt, std::nullopt, u"Tarea %1"_s.arg(n),
                          TaskStatus::todo, double(n)});
        b.f.state.tasks().setTasks(tasks);
        SprintBoard view(b.f.state);
        view.resize(1200, 700);
        view.show();
        TaskColumn *backlog = view.backlogColumn();
        QTRY_COMPARE(backlog->taskCount(), 100);
        QCOMPARE(backlog->cards().size(), TaskColumn::batchSize);
        QCOMPARE(backlog->findChild<ListText *>(u"columnCount"_s)->text(), u"100"_s);
        // The column knows the task though it has no card for it yet. Code that needs to know
        // whether a task is here must ask holds, because card gives null for those further down.
        QVERIFY(backlog->holds(tasks.last().id));
        QVERIFY(!backlog->card(tasks.last().id));

        QScrollBar *bar = backlog->findChild<QScrollArea *>()->verticalScrollBar();
        // Each trip to the bottom makes one more batch. Two trips reach 100 as long as batchSize
        // is between 34 and 50; outside that range the expected counts here have to change too.
        for (const qsizetype made : {2 * TaskColumn::batchSize, qsizetype(100)}) {
            // The maximum is read again on each round, because the new cards make the content
            // taller.
            bar->setValue(bar->maximum());
            QTRY_COMPARE(backlog->cards().size(), made);
        }
        QCOMPARE(backlog->cards().last()->title()->text(), u"Tarea 99"_s);

        // A task leaving the top keeps as many cards made.
        b.f.state.tasks().moveTask(tasks.first().id, TaskStatus::doing);
        // The redraw keeps the 99 cards already made. Going back to the first batch would make the
        // list shorter under a person who has scrolled down.
        QTRY_COMPARE(backlog->taskCount(), 99);
        QCOMPARE(backlog->cards().size(), 99);
    }

    // The mode lives in the defaults. With nothing stored it is the board of phases, and a click
    // on the second segment stores the other mode and swaps the board at once.
    void theBoardFollowsTheMode()
    {
        test::StateFixture f;
        f.openWithProduct();
        BoardView view(f.state);
        QCOMPARE(view.mode(), BoardMode::phases);
        QVERIFY(!qobject_cast<SprintBoard *>(view.board()));
        auto *picker = view.findChild<SegmentedControl *>();
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->segmentRect(1).center());
        QCOMPARE(f.defaults.string(BoardMode::settingKey), u"sprint"_s);
        QVERIFY(qobject_cast<SprintBoard *>(view.board()));
        // A value that names no mode reads as phases, so a stray setting still leaves a usable
        // board.
        f.defaults.setValue(BoardMode::settingKey, u"kanban"_s);
        QCOMPARE(view.mode(), BoardMode::phases);
    }

    void aNewUsersFirstSprint_data() { test::appearanceRows(); }

    // Tried as a person new to the board: start a week, write two tasks,
    // finish one by dragging it to "Hecho", close the sprint.
    void aNewUsersFirstSprint()
    {
        const test::PictureAppearance appearance;
        TasksFixture f;
        f.clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::UTC));
        // Stored before the view is made, so that it opens with the sprint board and the pointer
        // taken below stays good for the whole session.
        BoardMode::store(f.defaults, BoardMode::sprint);
        BoardView screen(*f.state);
        screen.resize(1200, 640);
        screen.show();
        auto *board = qobject_cast<SprintBoard *>(screen.board());
        QVERIFY(board);
        // Waits for the first load of the tasks, so the picture shows an empty board that has
        // finished loading.
        QTRY_COMPARE(f.sent(u"GET"_s, u"tasks"_s).size(), 1);
        QVERIFY(appearance.save(screen, u"sprintboard-empty"_s));

        QTest::mouseClick(board->findChild<StyledButton *>(u"startOneWeek"_s), Qt::LeftButton);
        QTRY_VERIFY(f.tasks().currentSprint());
        // A week started on the 9th ends on the 15th: seven days with both ends counted, which is
        // also the seven days left checked further down.
        QCOMPARE(f.tasks().currentSprint()->endsOn, u"2026-03-15"_s);
        QTRY_VERIFY(board->statusColumn(TaskStatus::todo)->isVisible());
        QVERIFY(!board->noSprintPanel()->isVisible());

        TaskColumn *todo = board->statusColumn(TaskStatus::todo);
        QTest::mouseClick(todo->addButton(), Qt::LeftButton);
        type(todo->addField(), u"Preparar la portada"_s);
        QTest::keyClick(todo->addField(), Qt::Key_Return);
        QTRY_COMPARE(todo->cards().size(), 1);
        // The field is still open after Return, so the second task is typed without pressing the
        // button again. Its title has tags in it to show that cards print the text as written.
        type(todo->addField(), u"Escribir la ayuda <b>ya</b>"_s);
        QTest::mouseClick(todo->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(todo->cards().size(), 2);
        QCOMPARE(todo->cards().last()->title()->text(), u"Escribir la ayuda <b>ya</b>"_s);

        // Fetched after the card exists, because the drop needs the id the task was given when it
        // was made.
        const PMTask first = f.task(u"Preparar la portada"_s);
        QVERIFY(dropText(board->statusColumn(TaskStatus::done), BoardPayload::task(first.id)));
        QTRY_COMPARE(board->statusColumn(TaskStatus::done)->cards().size(), 1);
        QCOMPARE(board->findChild<QWidget *>(u"sprintProgress"_s)->toolTip(), u"1 de 2 tareas hechas"_s);
        QCOMPARE(board->findChild<QLabel *>(u"sprintDaysLeft"_s)->text(), u"quedan 7 días"_s);
        f.settle();
        QVERIFY(appearance.save(screen, u"sprintboard-running"_s));

        QTest::mouseClick(board->findChild<StyledButton *>(u"closeSprint"_s), Qt::LeftButton);
        // The click has returned with the box still open, so the box does not block and can be
        // inspected and answered from here.
        QMessageBox *confirm = board->closeConfirmation();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), u"¿Cerrar Sprint 1?"_s);
        QCOMPARE(confirm->informativeText(), u"Lo que no está hecho (1) vuelve al backlog, arriba del todo."_s);
        QPushButton *close = nullptr;
        // The button is found by its text, as the message box hands out its buttons without saying
        // what they are for.
        for (QAbstractButton *button : confirm->buttons()) {
            if (button->text() == u"Cerrar sprint"_s)
                close = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!f.tasks().currentSprint());
        QTRY_VERIFY(board->noSprintPanel()->isVisible());
        // The unfinished task is back in the backlog; the finished one is not shown there.
        QCOMPARE(board->backlogColumn()->cards().size(), 1);
        f.settle();
        QTRY_VERIFY(!f.row(u"sprints"_s, f.tasks().sprints().first().id).value(u"closed_at"_s).isNull());
        QVERIFY(appearance.save(screen, u"sprintboard-closed"_s));
    }

    // The prefix before the colon is dropped from the task's title. The task takes the status of
    // the column and joins the open sprint, while the insight becomes done and leaves the inbox.
    void anInsightDroppedOnAColumnBecomesATask()
    {
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.load();
        const QUuid security = addBoardInsight(f, u"review"_s, u"Seguridad: Claves en el repositorio"_s);
        const QUuid idea = addBoardInsight(f, u"idea"_s, u"Exportar a CSV"_s);
        SprintBoard view(*f.state);
        QVERIFY(view.model().showsInbox);

        QVERIFY(TaskColumn::drop(*f.state, TaskStatus::review, {BoardPayload::insight(security)}));
        QTRY_COMPARE(insightStatus(f, security), u"done"_s);
        const PMTask task = f.task(u"Claves en el repositorio"_s);
        QCOMPARE(task.status, TaskStatus::review);
        QCOMPARE(task.sprintID, sprint.id);
        QCOMPARE(f.state->pm().inboxInsights().size(), 1);

        // On the backlog, with no status; an insight no longer open does nothing.
        QVERIFY(TaskColumn::drop(*f.state, std::nullopt, {BoardPayload::insight(idea)}));
        QTRY_COMPARE(insightStatus(f, idea), u"done"_s);
        QCOMPARE(f.task(u"Exportar a CSV"_s).sprintID, std::nullopt);
        // A second drop of the same insight is accepted, as its payload is well formed, but makes
        // no further task: the count stays at two.
        QVERIFY(TaskColumn::drop(*f.state, std::nullopt, {BoardPayload::insight(idea)}));
        QCOMPARE(f.tasks().tasks().size(), 2);
        // The model the view holds is from its last drawing. It is redrawn before asking again
        // whether the inbox is shown.
        view.redrawNow();
        QVERIFY(!view.model().showsInbox);
    }

    void anInsightStaysWhenItsTaskCannotBeMade()
    {
        TasksFixture f;
        f.load();
        const QUuid id = addBoardInsight(f, u"urgent"_s, u"Caída del pago"_s);
        // Makes the next creation of a task fail with a server error; the insight itself was added
        // before this, so it is not affected.
        f.server.backend.faults().failNext(u"POST /rest/v1/tasks"_s, 500);
        // The insight must be marked done only after its task exists. In the other order, a
        // failure here would lose both: no task, and nothing left in the inbox.
        test::blockingWait(f.tasks().taskFromInsight(id, TaskStatus::todo));
        QCOMPARE(f.tasks().tasksError(), TasksState::createFailure);
        QCOMPARE(f.state->pm().inboxInsights().size(), 1);
        QCOMPARE(insightStatus(f, id), u"open"_s);
    }

    // Titles and reasons may contain tags, and these must appear as typed. The part before the
    // colon, Seguridad, becomes the label and is taken off the title.
    void theInboxesShowTheInsightsAsWritten()
    {
        TasksFixture f;
        f.load();
        addBoardInsight(f, u"urgent"_s, u"Seguridad: Claves <b>expuestas</b>"_s, u"Una razón <i>larga</i>"_s);
        addBoardInsight(f, u"idea"_s, u"Exportar"_s);
        addBoardInsight(f, u"review"_s, u"Revisar textos"_s);
        SprintBoard board(*f.state);
        SprintInbox *inbox = board.inbox();
        QCOMPARE(inbox->count(), 3);
        QCOMPARE(inbox->findChild<QWidget *>(u"inboxHeader"_s)->toolTip(), SprintInbox::headerToolTip);
        QWidget *first = inbox->entryWidgets().first();
        QCOMPARE(first->findChild<QLabel *>(u"insightTitle"_s)->text(), u"Claves <b>expuestas</b>"_s);
        QCOMPARE(first->findChild<QLabel *>(u"insightTitle"_s)->textFormat(), Qt::PlainText);
        // A tooltip may be read as rich text, so the reason is turned back from HTML before
        // comparing. If it had not been escaped, the tags would vanish here and the text would
        // read Una razón larga.
        QCOMPARE(QTextDocumentFragment::fromHtml(first->toolTip()).toPlainText(), u"Una razón <i>larga</i>"_s);
        QCOMPARE(PMInsightsCard::label(f.state->pm().inboxInsights().first()), u"Seguridad"_s);
    }

    void dismissingTheLastInsightTakesTheInboxAway()
    {
        TasksFixture f;
        f.load();
        const QUuid id = addBoardInsight(f, u"review"_s, u"Revisar la ayuda"_s);
        SprintBoard board(*f.state);
        board.resize(1200, 600);
        board.show();
        QVERIFY(board.inbox()->isVisible());
        // A second view on the same state, the inbox of the board of phases. Dismissing in this
        // one has to reach the sprint board through the state they share.
        InboxColumn phases(*f.state, f.state->pm().inboxInsights());
        phases.resize(240, 400);
        phases.show();
        InboxCard *card = phases.cards().first();
        QVERIFY(!card->dismissButton()->isVisible());
        // The dismiss button appears when the pointer enters the card. The event is made by hand
        // so that the test does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(card, &enter);
        QVERIFY(card->dismissButton()->isVisible());
        QCOMPARE(card->dismissButton()->toolTip(), InboxCard::dismissToolTip);
        QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
        // The state drops the insight at once, within the click. The other board hides its inbox a
        // little later and the row changes last, so those two checks retry.
        QVERIFY(f.state->pm().inboxInsights().isEmpty());
        QTRY_VERIFY(!board.inbox()->isVisible());
        QTRY_COMPARE(insightStatus(f, id), u"dismissed"_s);
    }
};

} // namespace tavorn

// Q_OBJECT stands in a class defined in this source file, so the code moc generates for it has to
// be included here, after the class.
TAVORN_TEST_MAIN(tavorn::SprintBoardTest)
#include "tst_sprintboard.moc"
