/*
 * Runs the task state against a test backend and checks both what the lists show and which
 * requests went out. A test seeds rows through the fixture, brings them into the state with
 * load(), acts, and then looks at the lists or at the backend's rows. Creating a task and starting
 * or closing a sprint return something to wait for, while updating, moving and deleting change the
 * list at once and send in the background, so the backend's rows are read after settle(). Held
 * requests and injected faults fix the order in which answers and failures arrive.
 */
#include "BlockingWait.h"
#include "StateFixture.h"
#include "TasksFixture.h"
#include "TavornTest.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "tasks/TasksState.h"

#include "start/ProductStart.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

using test::TasksFixture;

// Keeps the order of the list, so a comparison checks the sorting as well as which tasks are
// there.
QStringList titles(const QList<PMTask> &tasks)
{
    QStringList result;
    for (const PMTask &task : tasks)
        result.append(task.title);
    return result;
}

QList<double> positions(const QList<PMTask> &tasks)
{
    QList<double> result;
    for (const PMTask &task : tasks)
        result.append(task.position);
    return result;
}

} // namespace

// Every test builds its own fixture, so rows, faults and held requests do not carry over from one
// to the next.
class TasksStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLoadFillsTheListsOfTheBoard()
    {
        TasksFixture f;
        const Sprint closed = f.addSprint(u"Sprint 1"_s, u"2026-02-16"_s, u"2026-03-01"_s, true);
        const Sprint open = f.addSprint(u"Sprint 2"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.addTask(u"Hecha antes"_s, TaskStatus::done, 1, closed.id);
        f.addTask(u"Backlog tarde"_s, TaskStatus::todo, 9);
        f.addTask(u"Backlog pronto"_s, TaskStatus::review, 2);
        f.addTask(u"Hecha fuera"_s, TaskStatus::done, 3);
        f.addTask(u"En curso"_s, TaskStatus::doing, 4, open.id);
        f.addTask(u"Por hacer"_s, TaskStatus::todo, 5, open.id);
        f.addTask(u"De otro producto"_s, TaskStatus::todo, 1, std::nullopt, f.server.addProduct(u"Beta"_s).id);
        f.load();

        // Seven tasks were added; the one of the other product stays out, because the request asks
        // for a single product_id.
        QCOMPARE(f.tasks().tasks().size(), 6);
        QCOMPARE(f.tasks().currentSprint()->id, open.id);
        // The backlog holds tasks that have no sprint and are not done: the one at position 3 is
        // missing because it is done, while one in review counts. Position decides the order, so 2
        // comes before 9 although it was added later.
        QCOMPARE(titles(f.tasks().backlogTasks()), (QStringList{u"Backlog pronto"_s, u"Backlog tarde"_s}));
        QCOMPARE(titles(f.tasks().sprintTasks(TaskStatus::todo)), QStringList{u"Por hacer"_s});
        QCOMPARE(titles(f.tasks().sprintTasks(TaskStatus::doing)), QStringList{u"En curso"_s});
        // One done task belongs to the closed sprint and the other to none, so neither shows in
        // the open sprint's column.
        QVERIFY(f.tasks().sprintTasks(TaskStatus::done).isEmpty());
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
        const auto reads = f.sent(u"GET"_s, u"tasks"_s);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().query, u"order=position&product_id=eq.%1&select=*"_s.arg(Uuid::lower(f.product.id)));
    }

    void oneUnreadableRowKeepsBothListsAsTheyWere()
    {
        TasksFixture f;
        f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.addTask(u"Leída"_s, TaskStatus::todo, 1);
        f.load();
        const QList<PMTask> tasks = f.tasks().tasks();
        const QList<Sprint> sprints = f.tasks().sprints();

        // An older backend may hold a status this app does not know.
        f.addSprint(u"Sprint 2"_s, u"2026-03-16"_s, u"2026-03-29"_s);
        f.addTask(u"Bloqueada"_s, TaskStatus::todo, 2);
        f.server.backend.writeStraight(u"UPDATE tasks SET status = 'blocked' WHERE title = ?"_s, {u"Bloqueada"_s});
        f.load();
        QCOMPARE(f.tasks().tasksError(), TasksState::readFailure);
        // The second sprint was readable, yet it does not appear either: a load replaces both
        // lists or neither, so tasks are not shown next to sprints from another load.
        QCOMPARE(f.tasks().tasks(), tasks);
        QCOMPARE(f.tasks().sprints(), sprints);

        // Offline, the same.
        f.server.backend.faults().dropAlways(u"GET /rest/v1/sprints"_s);
        // Makes the task rows readable again, so that the dropped sprints request is the one
        // reason left for the next load to fail.
        f.server.backend.writeStraight(u"UPDATE tasks SET status = 'todo'"_s);
        f.load();
        QCOMPARE(f.tasks().tasksError(), TasksState::readFailure);
        QCOMPARE(f.tasks().tasks(), tasks);
        f.server.backend.faults().clear();

        f.load();
        // A load that succeeds also clears the error the failed ones left.
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
        QCOMPARE(f.tasks().tasks().size(), 2);
        QCOMPARE(f.tasks().sprints().size(), 2);
    }

    void aNewTaskWaitsForItsRow()
    {
        TasksFixture f;
        f.load();
        // Blank titles send nothing.
        QCOMPARE(test::blockingWait(f.tasks().createTask(u" \n\t "_s, std::nullopt, false, TaskStatus::todo)),
                 std::nullopt);
        QCOMPARE(f.sent(u"POST"_s, u"tasks"_s).size(), 0);

        // 299 letters and 101 flags: the cut keeps whole flags.
        const QString flag = u"🇪🇸"_s;
        // A flag is one visible character made of two code points, or four UTF-16 units. The kept
        // title is 299 + 1 = 300 visible characters long, but 303 UTF-16 units, so a cut by size()
        // would split the flag.
        const QString title = QString(299, u'a') + flag.repeated(101);
        // The blanks around the title go before the cut. If they counted, the two leading spaces
        // would cost the title its last letter and its flag.
        const auto created
            = test::blockingWait(f.tasks().createTask(u"  "_s + title + u"\n"_s, std::nullopt, true, TaskStatus::todo));
        QVERIFY(created);
        QCOMPARE(created->title, QString(299, u'a') + flag);
        // With no tasks in the list the numbering starts at 1.
        QCOMPARE(created->position, 1.0);
        QCOMPARE(created->productID, f.product.id);
        // No open sprint: the task lands in the backlog.
        QCOMPARE(created->sprintID, std::nullopt);
        QCOMPARE(f.tasks().tasks(), QList<PMTask>{*created});
        // A new row leaves out the page and the sprint it does not have, whereas a change sends
        // them as null.
        QCOMPARE(f.sent(u"POST"_s, u"tasks"_s).last().columns,
                 (QStringList{u"position"_s, u"product_id"_s, u"status"_s, u"title"_s}));
    }

    void aNewTaskGoesAfterEveryOther()
    {
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.addTask(u"Uno"_s, TaskStatus::done, 1, sprint.id);
        f.addTask(u"Siete"_s, TaskStatus::review, 7, sprint.id);
        f.addTask(u"Dos"_s, TaskStatus::todo, 2);
        f.load();
        const auto created = test::blockingWait(f.tasks().createTask(u"Ocho"_s, std::nullopt, true, TaskStatus::doing));
        // The highest position in the whole list decides, whatever the status or sprint: 7 + 1 =
        // 8. Looking at the last task added, or at the empty doing column, would give a lower
        // number.
        QCOMPARE(created->position, 8.0);
        // The third argument asks for the open sprint. With none open the task gets no sprint, as
        // in the test above.
        QCOMPARE(created->sprintID, sprint.id);
        QCOMPARE(created->status, TaskStatus::doing);
        QCOMPARE(f.tasks().tasks().last(), *created);
        QCOMPARE(f.sent(u"POST"_s, u"tasks"_s).last().columns,
                 (QStringList{u"position"_s, u"product_id"_s, u"sprint_id"_s, u"status"_s, u"title"_s}));
    }

    // Creations waiting for the backend at once each take their own
    // position: the second does not read the list the first has not joined.
    void creationsInFlightTakeTheirOwnPositions()
    {
        TasksFixture f;
        f.addTask(u"Dos"_s, TaskStatus::todo, 2);
        f.load();
        f.server.backend.hold(u"POST /rest/v1/tasks"_s);
        auto first = f.tasks().createTask(u"Tres"_s, std::nullopt, false, TaskStatus::todo);
        auto second = f.tasks().createTask(u"Cuatro"_s, std::nullopt, false, TaskStatus::todo);
        // Both requests must have reached the backend before either is answered; otherwise the
        // first task could already be in the list when the second takes its position.
        QTRY_COMPARE(f.server.backend.heldCount(), 2);
        f.server.backend.release();
        // The list ends at 2 for both calls, so the second can get 4 only if the state also counts
        // the 3 given to the creation still on its way.
        QCOMPARE(test::blockingWait(std::move(first))->position, 3.0);
        QCOMPARE(test::blockingWait(std::move(second))->position, 4.0);
        // Once none is on its way, the list alone decides again.
        f.tasks().deleteTask(f.task(u"Cuatro"_s).id);
        f.settle();
        // With the task at 4 deleted, the highest left is 3, so 4 is given out again. A counter
        // that only grew would give 5.
        QCOMPARE(test::blockingWait(f.tasks().createTask(u"Otra"_s, std::nullopt, false, TaskStatus::todo))->position,
                 4.0);
    }

    // A second press while the first one's request is held makes nothing
    // more: one sprint started, one closed, one task from a dropped insight.
    void aSecondPressWhileTheFirstRunsDoesNothing_data()
    {
        QTest::addColumn<QString>("action");
        // The method and path of the request: the backend holds it by this text, and its two parts
        // are used to count the requests at the end.
        QTest::addColumn<QString>("request");
        QTest::newRow("start a sprint") << u"start"_s << u"POST /rest/v1/sprints"_s;
        QTest::newRow("close the sprint") << u"close"_s << u"PATCH /rest/v1/sprints"_s;
        QTest::newRow("drop an insight") << u"drop"_s << u"POST /rest/v1/tasks"_s;
    }

    void aSecondPressWhileTheFirstRunsDoesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, request);
        TasksFixture f;
        if (action == u"close"_s) {
            // Two open sprints: a second close would reach the earlier one.
            f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
            f.addSprint(u"Sprint 2"_s, u"2026-03-09"_s, u"2026-03-22"_s);
        }
        f.load();
        // The insight goes straight into the state, without a row in the backend; the drop finds
        // it there by its id.
        PMInsight insight;
        insight.id = QUuid::createUuid();
        insight.productID = f.product.id;
        insight.kind = u"idea"_s;
        insight.title = u"Exportar a CSV"_s;
        f.state->pm().setPmInsights({insight});
        // The return type is deduced, so the three calls must return the same type.
        const auto press = [&] {
            if (action == u"start"_s)
                return f.tasks().startSprint(1);
            if (action == u"close"_s)
                return f.tasks().closeSprint();
            return f.tasks().taskFromInsight(insight.id, TaskStatus::todo);
        };
        f.server.backend.hold(request);
        auto first = press();
        QTRY_COMPARE(f.server.backend.heldCount(), 1);
        // Starting and closing a sprint hold an entry in sprintChanges while their request runs.
        // Dropping an insight does not, so its second press is stopped by something else.
        QVERIFY(f.tasks().sprintChanges().isAnyHeld() == (action != u"drop"_s));
        // This has to finish while the first request is still held. A second request of the same
        // kind would be held too, and the wait could not end in the normal way.
        test::blockingWait(press());
        f.server.backend.release();
        test::blockingWait(std::move(first));
        const QStringList parts = request.split(u' ');
        QCOMPARE(f.server.requests(parts[0], parts[1]).size(), 1);
        // The entry must be given back once the request is over, or no later start or close would
        // get through.
        QVERIFY(!f.tasks().sprintChanges().isAnyHeld());
    }

    void aFailedCreationChangesNothing()
    {
        TasksFixture f;
        f.load();
        f.server.backend.faults().failNext(u"POST /rest/v1/tasks"_s, 500);
        QCOMPARE(test::blockingWait(f.tasks().createTask(u"Algo"_s, std::nullopt, false, TaskStatus::todo)),
                 std::nullopt);
        // A created task joins the list only with its answer, so after a failure there is nothing
        // to take out again, just the error to show.
        QCOMPARE(f.tasks().tasksError(), TasksState::createFailure);
        QVERIFY(f.tasks().tasks().isEmpty());
    }

    void aChangeShowsAtOnceAndSendsEveryColumn()
    {
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        const PMTask done = f.addTask(u"Hecha"_s, TaskStatus::done, 3, sprint.id);
        const PMTask review = f.addTask(u"Revisando"_s, TaskStatus::review, 4, sprint.id);
        f.load();

        f.tasks().moveToBacklog(done.id);
        f.tasks().moveToBacklog(review.id);
        // At once, before the backend has answered.
        QCOMPARE(f.task(u"Hecha"_s).status, TaskStatus::todo);
        QCOMPARE(f.task(u"Hecha"_s).sprintID, std::nullopt);
        QCOMPARE(f.task(u"Hecha"_s).position, 3.0);
        QCOMPARE(f.task(u"Revisando"_s).status, TaskStatus::review);
        QCOMPARE(titles(f.tasks().backlogTasks()), (QStringList{u"Hecha"_s, u"Revisando"_s}));
        f.settle();
        const auto updates = f.sent(u"PATCH"_s, u"tasks"_s);
        QCOMPARE(updates.size(), 2);
        // Page and sprint go out as explicit nulls. A PATCH leaves columns it does not name as
        // they are, so without sprint_id=null the row would stay in its sprint.
        QCOMPARE(updates.first().columns,
                 (QStringList{u"page_id=null"_s, u"position"_s, u"sprint_id=null"_s, u"status"_s, u"title"_s}));
        QCOMPARE(updates.first().query, u"id=eq."_s + Uuid::lower(done.id));
        QCOMPARE(f.row(u"tasks"_s, done.id).value(u"status"_s).toString(), u"todo"_s);
        QVERIFY(f.row(u"tasks"_s, done.id).value(u"sprint_id"_s).isNull());

        // Into the sprint again: the end of every list, also for a drop on
        // the column the task came from.
        f.tasks().moveTask(review.id, TaskStatus::doing);
        // The task's own position counts as well: the highest is its own 4, so it gets 5, and the
        // second drop makes that 6.
        QCOMPARE(f.task(u"Revisando"_s).position, 5.0);
        f.tasks().moveTask(review.id, TaskStatus::doing);
        QCOMPARE(f.task(u"Revisando"_s).position, 6.0);
        QCOMPARE(f.task(u"Revisando"_s).sprintID, sprint.id);
        f.settle();
        // Both moves write the same row, so the later one has to be what the backend ends up with.
        QCOMPARE(f.row(u"tasks"_s, review.id).value(u"position"_s).toDouble(), 6.0);
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
    }

    void movesWithoutAnOpenSprintChangeNothing()
    {
        TasksFixture f;
        const PMTask task = f.addTask(u"Suelta"_s, TaskStatus::todo, 1);
        f.load();
        // A move puts the task into the open sprint, so without one it does nothing. The update
        // below does nothing either, because no task has its new id.
        f.tasks().moveTask(task.id, TaskStatus::doing);
        f.tasks().updateTask(QUuid::createUuid(), [](PMTask &each) { each.title = u"Nadie"_s; });
        QCOMPARE(f.tasks().tasks(), QList<PMTask>{task});
        // With no write running, the count of requests below is final and needs no settle().
        QCOMPARE(f.tasks().runningWrites(), 0);
        QCOMPARE(f.sent(u"PATCH"_s, u"tasks"_s).size(), 0);
    }

    void aRefusedChangeShowsItsSentenceUntilTheReloadRestoresTheRow()
    {
        TasksFixture f;
        const PMTask task = f.addTask(u"Nombre viejo"_s, TaskStatus::todo, 1);
        f.load();
        f.server.backend.faults().failNext(u"PATCH /rest/v1/tasks"_s, 500);
        // Holds the reload that follows a refused change, which opens a gap between the failure
        // and the restored row in which the error can be checked.
        f.server.backend.hold(u"GET /rest/v1/tasks"_s);
        f.tasks().updateTask(task.id, [](PMTask &each) { each.title = u"Nombre nuevo"_s; });
        QCOMPARE(f.task(u"Nombre nuevo"_s).id, task.id);
        // The one held request is the reload, so by now the PATCH has been refused.
        QTRY_COMPARE(f.server.backend.heldCount(), 1);
        QCOMPARE(f.tasks().tasksError(), TasksState::changeFailure);
        QCOMPARE(f.task(u"Nombre nuevo"_s).id, task.id);

        f.server.backend.release();
        f.settle();
        QCOMPARE(f.tasks().tasks(), QList<PMTask>{task});
        // The reload that brings the old title back clears the error too, so the sentence lasts
        // only as long as the list is wrong.
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
    }

    void aRefusedChangeStaysWhenTheReloadFailsToo()
    {
        TasksFixture f;
        const PMTask task = f.addTask(u"Nombre viejo"_s, TaskStatus::todo, 1);
        f.load();
        f.server.backend.faults().failNext(u"PATCH /rest/v1/tasks"_s, 500);
        f.server.backend.faults().dropAlways(u"GET /rest/v1/tasks"_s);
        f.tasks().updateTask(task.id, [](PMTask &each) { each.title = u"Nombre nuevo"_s; });
        f.settle();
        // No rows came to replace the list, so the new title stays although the backend still has
        // the old one. The failed reload's error takes the place of changeFailure.
        QCOMPARE(f.tasks().tasks().first().title, u"Nombre nuevo"_s);
        QCOMPARE(f.tasks().tasksError(), TasksState::readFailure);
    }

    void aDeletionOfflineIsGoneUntilTheNextLoad()
    {
        TasksFixture f;
        const PMTask task = f.addTask(u"Borrada"_s, TaskStatus::todo, 1);
        f.load();
        f.server.backend.faults().dropAlways(u"DELETE /rest/v1/tasks"_s);
        f.tasks().deleteTask(task.id);
        QVERIFY(f.tasks().tasks().isEmpty());
        f.settle();
        f.server.backend.faults().clear();
        // A lost deletion sets no error, unlike a refused change.
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
        QCOMPARE(f.sent(u"DELETE"_s, u"tasks"_s).first().query, u"id=eq."_s + Uuid::lower(task.id));
        f.load();
        // The request never took effect, so the row is still in the backend and the load brings
        // the task back.
        QCOMPARE(f.tasks().tasks(), QList<PMTask>{task});

        // The fault has been cleared, so this time the deletion reaches the table.
        f.tasks().deleteTask(task.id);
        f.settle();
        QVERIFY(f.server.backend.allRows(u"tasks"_s).isEmpty());
    }

    void theCurrentSprintIsTheLatestOpenOne_data()
    {
        QTest::addColumn<QStringList>("sprints"); // name:startsOn[:closed]
        QTest::addColumn<QString>("current");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("only closed ones") << QStringList{u"1:2026-03-02:closed"_s} << QString();
        QTest::newRow("the later start") << QStringList{u"2:2026-03-16"_s, u"1:2026-03-02"_s} << u"2"_s;
        QTest::newRow("a later closed one does not count")
            << QStringList{u"1:2026-03-02"_s, u"2:2026-03-16:closed"_s} << u"1"_s;
        // Only a strictly later start replaces the sprint found so far, so a tie keeps the first
        // one.
        QTest::newRow("equal starts: the earlier in the list")
            << QStringList{u"1:2026-03-02"_s, u"2:2026-03-02"_s} << u"1"_s;
    }

    void theCurrentSprintIsTheLatestOpenOne()
    {
        QFETCH(QStringList, sprints);
        QFETCH(QString, current);
        test::StateFixture f;
        QList<Sprint> list;
        // A third part closes the sprint whatever its text is: "2:2026-03-16:closed" gives three
        // parts, "1:2026-03-02" two. The start day serves as the end day too.
        for (const QString &each : sprints) {
            const QStringList parts = each.split(u':');
            std::optional<QString> closedAt;
            if (parts.size() > 2)
                closedAt = u"2026-03-01T10:00:00Z"_s;
            list.append({QUuid::createUuid(), QUuid::createUuid(), parts[0], parts[1], parts[1], closedAt});
        }
        f.state.tasks().setSprints(list);
        const auto sprint = f.state.tasks().currentSprint();
        QCOMPARE(sprint ? sprint->name : QString(), current);
        // Without a current sprint the columns are empty; asking for one is no error.
        if (!sprint)
            QVERIFY(f.state.tasks().sprintTasks(TaskStatus::todo).isEmpty());
    }

    void startingASprintNamesItAfterTheCountSoFar()
    {
        TasksFixture f;
        f.addSprint(u"Sprint 1"_s, u"2026-02-02"_s, u"2026-02-15"_s, true);
        f.addSprint(u"Sprint 2"_s, u"2026-02-16"_s, u"2026-03-01"_s, true);
        f.addSprint(u"Sprint 3"_s, u"2026-03-02"_s, u"2026-03-08"_s, true);
        f.load();
        f.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
        test::blockingWait(f.tasks().startSprint(2));
        const Sprint two = *f.tasks().currentSprint();
        // The number is the count of all sprints plus one, closed ones included: 3 + 1 = 4.
        QCOMPARE(two.name, u"Sprint 4"_s);
        QCOMPARE(two.startsOn, u"2026-03-02"_s);
        // The argument is a number of weeks and the last day is part of the sprint: 2 March + 14 -
        // 1 = 15 March. One week from the same day ends on the 8th.
        QCOMPARE(two.endsOn, u"2026-03-15"_s);
        QCOMPARE(f.tasks().sprints().last(), two);

        // A sprint can start while another is still open; the state does not close the first.
        test::blockingWait(f.tasks().startSprint(1));
        QCOMPARE(f.tasks().sprints().last().name, u"Sprint 5"_s);
        QCOMPARE(f.tasks().sprints().last().endsOn, u"2026-03-08"_s);
        // Started the same day, the earlier one stays current.
        QCOMPARE(f.tasks().currentSprint(), two);

        f.server.backend.faults().failNext(u"POST /rest/v1/sprints"_s, 500);
        test::blockingWait(f.tasks().startSprint(1));
        QCOMPARE(f.tasks().tasksError(), TasksState::startFailure);
        // The failed start adds no sprint: three seeded and two started make five.
        QCOMPARE(f.tasks().sprints().size(), 5);
    }

    void closingASprintPutsWhatIsLeftAboveTheBacklog()
    {
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.addTask(u"Backlog 5"_s, TaskStatus::todo, 5);
        const PMTask a = f.addTask(u"A"_s, TaskStatus::todo, 11, sprint.id);
        const PMTask done = f.addTask(u"Hecha"_s, TaskStatus::done, 12, sprint.id);
        f.addTask(u"B"_s, TaskStatus::review, 13, sprint.id);
        f.addTask(u"Backlog 2"_s, TaskStatus::todo, 2);
        f.addTask(u"C"_s, TaskStatus::doing, 14, sprint.id);
        f.load();
        f.clock.setNow(QDateTime(QDate(2026, 3, 16), QTime(9, 30), Qt::UTC));

        test::blockingWait(f.tasks().closeSprint());
        QCOMPARE(f.tasks().currentSprint(), std::nullopt);
        // The closing time is the fixture clock's moment in UTC, written with a Z.
        QCOMPARE(f.tasks().sprints().first().closedAt, u"2026-03-16T09:30:00Z"_s);
        QCOMPARE(titles(f.tasks().backlogTasks()),
                 (QStringList{u"C"_s, u"B"_s, u"A"_s, u"Backlog 2"_s, u"Backlog 5"_s}));
        // Lowest backlog position 2, minus 1, gives 1 for A, the first of the sprint's unfinished
        // tasks. Each next one goes a thousandth lower: B at 0.999, C at 0.998. They land above
        // the old backlog in reverse order, and the backlog tasks keep their positions.
        QCOMPARE(positions(f.tasks().backlogTasks()), (QList<double>{1 - 2 / 1000.0, 1 - 1 / 1000.0, 1, 2, 5}));
        QCOMPARE(f.task(u"B"_s).status, TaskStatus::review);
        // Done tasks stay with the closed sprint as the record of what it finished.
        QCOMPARE(f.task(u"Hecha"_s).sprintID, sprint.id);
        QCOMPARE(f.tasks().tasks(sprint.id).size(), 0);

        f.settle();
        // One request for each of A, B and C. The done task and the two backlog tasks did not
        // change, so nothing is sent for them.
        QCOMPARE(f.sent(u"PATCH"_s, u"tasks"_s).size(), 3);
        // Closing sends just this column, so it can't overwrite the sprint's name or days.
        QCOMPARE(f.sent(u"PATCH"_s, u"sprints"_s).last().columns, QStringList{u"closed_at"_s});
        QCOMPARE(f.row(u"tasks"_s, a.id).value(u"position"_s).toDouble(), 1.0);
        QCOMPARE(f.row(u"tasks"_s, done.id).value(u"sprint_id"_s).toString(), Uuid::lower(sprint.id));
        f.load();
        QCOMPARE(f.tasks().sprints().first().closedAt.has_value(), true);
        QCOMPARE(titles(f.tasks().backlogTasks()).first(), u"C"_s);
    }

    void closingASprintWithAnEmptyBacklogStartsBelowZero()
    {
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.addTask(u"A"_s, TaskStatus::todo, 1, sprint.id);
        f.addTask(u"B"_s, TaskStatus::todo, 2, sprint.id);
        f.load();
        f.server.backend.faults().failNext(u"PATCH /rest/v1/sprints"_s, 503);
        test::blockingWait(f.tasks().closeSprint());
        // With no backlog the lowest position counts as 0, so A gets 0 - 1 = -1 and B gets -1.001.
        // The tasks move although the request for the sprint itself fails.
        QCOMPARE(positions(f.tasks().backlogTasks()), (QList<double>{-1 - 1 / 1000.0, -1}));
        // A failed close stays closed here and says nothing.
        QCOMPARE(f.tasks().currentSprint(), std::nullopt);
        f.settle();
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
    }

    void aTaskOfAPageIsFoundInAnySprint()
    {
        test::StateFixture f;
        const QUuid page = QUuid::createUuid();
        const QUuid sprint = QUuid::createUuid();
        const QUuid product = QUuid::createUuid();
        f.state.tasks().setTasks({
            {QUuid::createUuid(), product, page, sprint, u"Tarde"_s, TaskStatus::done, 4},
            {QUuid::createUuid(), product, std::nullopt, std::nullopt, u"Otra"_s, TaskStatus::todo, 1},
            {QUuid::createUuid(), product, page, std::nullopt, u"Pronto"_s, TaskStatus::todo, 2},
        });
        // Finds the page's tasks whatever their status, with or without a sprint, and sorts them
        // by position: 2 comes before 4 although the list has them the other way round.
        QCOMPARE(titles(f.state.tasks().tasks(page)), (QStringList{u"Pronto"_s, u"Tarde"_s}));
    }

    // A load whose rows were read before a task was added, renamed or
    // deleted here keeps those changes when its answer comes.
    void aLoadReadBeforeAnEditKeepsTheEdit()
    {
        TasksFixture f;
        const PMTask renamed = f.addTask(u"Nombre viejo"_s, TaskStatus::todo, 1);
        const PMTask deleted = f.addTask(u"Borrada"_s, TaskStatus::todo, 2);
        const PMTask untouched = f.addTask(u"Igual"_s, TaskStatus::todo, 3);
        f.load();
        const qsizetype reads = f.sent(u"GET"_s, u"tasks"_s).size();
        // A load reads two tables. Holding the sprints alone lets the task rows be read now, while
        // the load can't finish before the edits below.
        f.server.backend.hold(u"GET /rest/v1/sprints"_s);
        std::optional<QCoro::Task<void>> loading(f.tasks().loadTasks());
        QTRY_COMPARE(f.server.backend.heldCount(), 1);
        QTRY_COMPARE(f.sent(u"GET"_s, u"tasks"_s).size(), reads + 1); // the rows are read

        const auto created
            = test::blockingWait(f.tasks().createTask(u"Nueva"_s, std::nullopt, false, TaskStatus::todo));
        QVERIFY(created);
        f.tasks().updateTask(renamed.id, [](PMTask &task) { task.title = u"Nombre nuevo"_s; });
        f.tasks().deleteTask(deleted.id);
        f.settle();
        // All edits have been written by now, yet the rows about to arrive are older. It is not
        // enough for the state to protect changes still on their way; it must also remember those
        // that finished while the load ran.
        f.server.backend.release();
        test::blockingWait(std::move(*loading));
        // Sorted by title because only which tasks survive matters here, not their order.
        QStringList shown = titles(f.tasks().tasks());
        shown.sort();
        QCOMPARE(shown, (QStringList{u"Igual"_s, u"Nombre nuevo"_s, u"Nueva"_s}));
        // A task that was not edited comes through the merge with every field as it was.
        QCOMPARE(f.task(u"Igual"_s), untouched);

        f.load(); // and the next load agrees
        shown = titles(f.tasks().tasks());
        shown.sort();
        QCOMPARE(shown, (QStringList{u"Igual"_s, u"Nombre nuevo"_s, u"Nueva"_s}));
    }

    // The same for sprints: one started and one closed here while a load
    // whose sprint rows were already read runs are both still so after it.
    void aLoadReadBeforeASprintChangeKeepsTheChange()
    {
        TasksFixture f;
        const Sprint old = f.addSprint(u"Sprint 1"_s, u"2026-02-02"_s, u"2026-02-15"_s);
        f.load();
        f.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
        const qsizetype reads = f.sent(u"GET"_s, u"sprints"_s).size();
        // The other way round from the test above: the sprint rows are read, and the tasks keep
        // the load open.
        f.server.backend.hold(u"GET /rest/v1/tasks"_s);
        std::optional<QCoro::Task<void>> loading(f.tasks().loadTasks());
        QTRY_COMPARE(f.server.backend.heldCount(), 1);
        QTRY_COMPARE(f.sent(u"GET"_s, u"sprints"_s).size(), reads + 1); // the rows are read

        // Closing has to come first. It acts on the current sprint, which after the start would be
        // the new one with its later start day, and the old one would stay open.
        test::blockingWait(f.tasks().closeSprint());
        test::blockingWait(f.tasks().startSprint(2));
        f.settle();
        f.server.backend.release();
        test::blockingWait(std::move(*loading));
        const QList<Sprint> sprints = f.tasks().sprints();
        QCOMPARE(sprints.size(), 2);
        // The rows read earlier have this sprint open and don't know the second one. Taking them
        // as they are would reopen the first and lose the other.
        QCOMPARE(sprints.first().id, old.id);
        QCOMPARE(sprints.first().closedAt, u"2026-03-02T09:30:00Z"_s);
        QCOMPARE(f.tasks().currentSprint()->name, u"Sprint 2"_s);

        f.load(); // and the next load agrees
        QCOMPARE(f.tasks().sprints().size(), 2);
        QCOMPARE(f.tasks().currentSprint()->name, u"Sprint 2"_s);
    }

    void anotherProductStartsWithEmptyListsAndIgnoresLateAnswers()
    {
        TasksFixture f;
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2026-03-02"_s, u"2026-03-15"_s);
        f.addTask(u"De Alfa"_s, TaskStatus::todo, 7, sprint.id);
        f.load();
        const Product beta = f.server.addProduct(u"Beta"_s);
        f.sync();

        // Both reads for the first product are held, so their answers come after the switch.
        f.server.backend.hold(u"GET /rest/v1/tasks"_s);
        f.server.backend.hold(u"GET /rest/v1/sprints"_s);
        std::optional<QCoro::Task<void>> held(f.tasks().loadTasks());
        QTRY_COMPARE(f.server.backend.heldCount(), 2);
        test::blockingWait(f.state->selectProduct(beta.id));
        // The switch finishes while both reads are held, so the empty lists come from selecting
        // the product and not from an answer.
        QVERIFY(f.tasks().tasks().isEmpty());
        QVERIFY(f.tasks().sprints().isEmpty());

        const auto created
            = test::blockingWait(f.tasks().createTask(u"De Beta"_s, std::nullopt, true, TaskStatus::todo));
        // Nothing of the first product counts any more: its open sprint is not used, and its
        // position 7 would have made this one 8, not 1.
        QCOMPARE(created->productID, beta.id);
        QCOMPARE(created->sprintID, std::nullopt);
        QCOMPARE(created->position, 1.0);

        f.server.backend.release();
        test::blockingWait(std::move(*held));
        // The late answer carries the first product's task and sprint. It is dropped without an
        // error, and the task created since stays.
        QCOMPARE(f.tasks().tasks(), QList<PMTask>{*created});
        QCOMPARE(f.tasks().tasksError(), std::nullopt);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::TasksStateTest)
#include "tst_tasksstate.moc"
