/*
 * Puts two devices on one backend: the state under test, started in the constructor, and the
 * server fixture's own client, through which addTask() and addSprint() insert rows. A test adds
 * rows, calls load() to bring tasks into the state, changes them there, and calls settle() before
 * it checks row(), which reads the backend's tables rather than the state's copy.
 */
#pragma once

#include "BlockingWait.h"
#include "SessionFixture.h"
#include "platform/Uuid.h"
#include "tasks/TasksState.h"

#include <QSignalSpy>
#include <QTest>

namespace tavorn::test {

using namespace Qt::StringLiterals;

// The state signed in to a local backend with one product selected, and
// tasks and sprints written to that backend as another device would.
struct TasksFixture : SessionFixture
{
    TasksFixture() { start(); }

    TasksState &tasks() const { return state->tasks(); }

    PMTask addTask(const QString &title, TaskStatus status, double position,
                   const std::optional<QUuid> &sprintID = std::nullopt, const QUuid &productID = {},
                   const std::optional<QUuid> &pageID = std::nullopt)
    {
        // A null productID stands for the fixture's own product.
        QJsonObject values{{u"product_id"_s, Uuid::lower(productID.isNull() ? product.id : productID)},
                           {u"title"_s, title},
                           {u"status"_s, status.rawValue()},
                           {u"position"_s, position}};
        // Without a sprint the column is left out of the insert altogether, not sent as null.
        if (sprintID)
            values.insert(u"sprint_id"_s, Uuid::lower(*sprintID));
        if (pageID)
            values.insert(u"page_id"_s, Uuid::lower(*pageID));
        return PMTask::fromJson(blockingWait(server.client->insert(u"tasks"_s, values)));
    }

    Sprint addSprint(const QString &name, const QString &startsOn, const QString &endsOn, bool closed = false)
    {
        QJsonObject values{{u"product_id"_s, Uuid::lower(product.id)},
                           {u"name"_s, name},
                           {u"starts_on"_s, startsOn},
                           {u"ends_on"_s, endsOn}};
        if (closed)
            values.insert(u"closed_at"_s, u"2026-02-28T18:00:00Z"_s);
        return Sprint::fromJson(blockingWait(server.client->insert(u"sprints"_s, values)));
    }

    void load() { blockingWait(tasks().loadTasks()); }

    // Waits until every background write (and the reload a failure starts)
    // has ended.
    void settle()
    {
        // With no write running there may be no further writesFinished signal, and the wait below
        // would run its full ten seconds and fail.
        if (tasks().runningWrites() == 0)
            return;
        QSignalSpy finished(&tasks(), &TasksState::writesFinished);
        // On a timeout QVERIFY records the failure and returns from settle() only; the calling
        // test function carries on.
        QVERIFY(finished.wait(10000));
    }

    QJsonObject row(const QString &table, const QUuid &id) const
    {
        for (const QJsonValue &each : server.backend.allRows(table)) {
            // Ids are compared as text, so the id takes the same lower-case form the inserts use.
            if (each.toObject().value(u"id"_s).toString() == Uuid::lower(id))
                return each.toObject();
        }
        return {};
    }

    QList<devbackend::LoggedRequest> sent(const QString &method, const QString &table) const
    {
        return server.requests(method, u"/rest/v1/"_s + table);
    }

    PMTask task(const QString &title) const
    {
        // Titles need to be unique within a test: the first match wins, and no match gives a
        // default PMTask.
        for (const PMTask &each : tasks().tasks()) {
            if (each.title == title)
                return each;
        }
        return {};
    }
};

inline QStringList taskTitles(const QList<PMTask> &tasks)
{
    QStringList result;
    for (const PMTask &task : tasks)
        result.append(task.title);
    return result;
}

} // namespace tavorn::test
