/*
 * Tests the task list under a spec page against a backend fixture. Each test writes specs and
 * tasks to the fixture, builds the section on the shared state and then reads its model, clicks
 * its toggles or types in its field. Changes are checked on both ends: at once in the local tasks,
 * and after settling or waiting in what was sent to the server. Specs go through `uploadedSpec`
 * first, because tasks refer to their page by its id.
 */
#include "TavornTest.h"

#include "TasksFixture.h"
#include "pages/SpecTasksModel.h"
#include "pages/SpecTasksSection.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SubmitField.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

const QString tasksPath = u"/rest/v1/tasks"_s;

// Writes the page straight to the server and then syncs, so the local state learns of it as of any
// remote page. The id returned is that of the server's row, ready to be given to tasks and to the
// section.
QUuid uploadedSpec(TasksFixture &f, const QString &title)
{
    LocalPage page = SignedInBackend::newPage(f.product.id, title, {}, std::nullopt, 1, PageKind::spec);
    const ServerPage row = f.server.writePage(page);
    f.sync();
    return row.id;
}

// Flattens each row to one string so that order, done mark and sprint status are compared
// together: a task in review within a sprint reads "Construir [En revisión]".
QStringList rowTexts(const SpecTasksModel &model)
{
    QStringList texts;
    for (const auto &row : model.rows)
        texts.append(row.title + (row.done ? u" ✓"_s : QString())
                     + (row.sprintStatus ? u" ["_s + *row.sprintStatus + u']' : QString()));
    return texts;
}

} // namespace

class SpecTasksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSpecWithoutTasks()
    {
        TasksFixture f;
        const QUuid spec = uploadedSpec(f, u"Pagos"_s);
        // Belongs to no page, so it must appear neither in the rows nor in the count.
        f.addTask(u"De otra página"_s, TaskStatus::todo, 1);
        f.load();
        SpecTasksSection section(*f.state, spec);
        // Without tasks the count is absent, not "0/0".
        QVERIFY(!section.model().count);
        QVERIFY(section.model().rows.isEmpty());
        QCOMPARE(section.field()->placeholderText(), u"Añadir tarea…"_s);
    }

    void countsMarksAndToggles()
    {
        TasksFixture f;
        const QUuid spec = uploadedSpec(f, u"Pagos"_s);
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2024-04-29"_s, u"2024-05-12"_s);
        // Given with positions 1, 3 and 2, so the expected row order shows sorting by position and
        // not by creation.
        f.addTask(u"Diseñar"_s, TaskStatus::done, 1, std::nullopt, {}, spec);
        f.addTask(u"Construir"_s, TaskStatus::review, 3, sprint.id, {}, spec);
        f.addTask(u"Probar"_s, TaskStatus::todo, 2, std::nullopt, {}, spec);
        f.load();

        SpecTasksSection section(*f.state, spec);
        // One of three: the task in review does not count as done.
        QCOMPARE(section.model().count, u"1/3"_s);
        // Just the task in a sprint carries a status text; the others are in the backlog and show
        // none.
        QCOMPARE(rowTexts(section.model()), (QStringList{u"Diseñar ✓"_s, u"Probar"_s, u"Construir [En revisión]"_s}));
        QCOMPARE(section.model().rows[0].toggleHelp, u"Marcar como por hacer"_s);
        QCOMPARE(section.model().rows[2].toggleHelp, u"Marcar como hecha"_s);

        // In review becomes done.
        static_cast<StyledButton *>(section.toggles()[2])->click();
        // Checked before anything settles: the section shows the new state without waiting for the
        // server.
        QCOMPARE(section.model().count, u"2/3"_s);
        QCOMPARE(f.task(u"Construir"_s).status, TaskStatus(TaskStatus::done));
        // Done goes back to todo.
        static_cast<StyledButton *>(section.toggles()[0])->click();
        QCOMPARE(f.task(u"Diseñar"_s).status, TaskStatus(TaskStatus::todo));
        QCOMPARE(section.model().count, u"1/3"_s);
        // Lets the pending writes finish, so that the server's row can be compared with the local
        // change.
        f.settle();
        QCOMPARE(f.row(u"tasks"_s, f.task(u"Construir"_s).id).value(u"status"_s).toString(), u"done"_s);
    }

    void returnAddsATaskToTheBacklog()
    {
        TasksFixture f;
        const QUuid spec = uploadedSpec(f, u"Pagos"_s);
        // With a sprint available, the empty `sprintID` below shows that new tasks go to the
        // backlog by rule and not for lack of a sprint.
        const Sprint sprint = f.addSprint(u"Sprint 1"_s, u"2024-04-29"_s, u"2024-05-12"_s);
        Q_UNUSED(sprint);
        f.load();
        SpecTasksSection section(*f.state, spec);
        QTest::keyClicks(section.field(), u"  Escribir las pruebas  "_s);
        QTest::keyClick(section.field(), Qt::Key_Return);
        QCOMPARE(section.field()->text(), QString()); // at once
        // The field empties right away but the row appears later, so this has to wait. The task is
        // then found by its title without the blanks typed around it.
        QTRY_COMPARE(section.model().rows.size(), 1);
        const PMTask task = f.task(u"Escribir las pruebas"_s);
        QCOMPARE(task.pageID, std::optional<QUuid>(spec));
        QVERIFY(!task.sprintID);
        QCOMPARE(task.status, TaskStatus(TaskStatus::todo));

        // Blanks alone create nothing.
        const qsizetype posts = f.sent(u"POST"_s, u"tasks"_s).size();
        QTest::keyClicks(section.field(), u"   "_s);
        QTest::keyClick(section.field(), Qt::Key_Return);
        QCOMPARE(section.field()->text(), QString());
        // Gives a creation that was merely queued the chance to show up before counting.
        QCoreApplication::processEvents();
        QCOMPARE(f.sent(u"POST"_s, u"tasks"_s).size(), posts);
    }

    void tasksAreLoadedOnlyWhileTheListIsEmpty()
    {
        TasksFixture f;
        const QUuid first = uploadedSpec(f, u"Pagos"_s);
        const QUuid second = uploadedSpec(f, u"Avisos"_s);
        f.addTask(u"Diseñar"_s, TaskStatus::todo, 1, std::nullopt, {}, first);
        // The task so far exists on the server alone, which is what makes the first section load.
        QVERIFY(f.tasks().tasks().isEmpty());
        // Requests made during the setup are left out by comparing with this number.
        const qsizetype reads = f.sent(u"GET"_s, u"tasks"_s).size();
        {
            SpecTasksSection section(*f.state, first);
            QTRY_COMPARE(section.model().rows.size(), 1);
        }
        QCOMPARE(f.sent(u"GET"_s, u"tasks"_s).size(), reads + 1);
        // This spec has no tasks of its own, yet nothing is read: what matters is whether the
        // shared list is empty, not whether this page's part of it is.
        SpecTasksSection other(*f.state, second);
        QCoreApplication::processEvents();
        QCOMPARE(f.sent(u"GET"_s, u"tasks"_s).size(), reads + 1);
    }
};

TAVORN_TEST_MAIN(SpecTasksTest)
#include "tst_spectasks.moc"
