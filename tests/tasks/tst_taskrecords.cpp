/*
 * Checks how task and sprint values are read from JSON, written back and turned into day counts
 * and date labels, with no backend involved. Tests with several cases come as a pair: the slot
 * ending in _data fills a table, and the slot of the same name runs once for each row of it. Dates
 * are passed in as arguments, so the results don't depend on the day of the run. The test of the
 * spring clock change is the exception: it builds a StateFixture, because it also checks how the
 * state derives today from its clock.
 */
#include "StateFixture.h"
#include "TavornTest.h"
#include "platform/Json.h"
#include "tasks/PMTask.h"
#include "tasks/Sprint.h"
#include "tasks/TasksState.h"

#include <QDate>
#include <QJsonDocument>

#include <ctime>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Text that does not parse gives an empty object and no error, so a typo in a test's JSON shows up
// as missing keys.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Readable as it stands, with page_id null and sprint_id missing, so both forms of absence are
// covered. The failing cases below change one key of this row; if the row itself became
// unreadable, they would pass for the wrong reason.
const char *const taskRow = R"({"id": "7D3B8E2A-0C4B-4E0F-9B8E-1B2C3D4E5F60", "title": "Pantalla de pago",
    "status": "doing", "position": -2.5, "product_id": "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9",
    "page_id": null, "created_at": "2026-03-01T10:00:00+00:00"})";

// An open sprint whose ids are new on each call, so two sprints made here do not compare equal.
Sprint sprintEnding(const QString &endsOn)
{
    return {QUuid::createUuid(), QUuid::createUuid(), u"Sprint 1"_s, u"2026-03-02"_s, endsOn, std::nullopt};
}

} // namespace

class TaskRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTaskRowWithoutPageOrSprintIsABacklogTask()
    {
        const PMTask task = PMTask::fromJson(object(taskRow));
        QCOMPARE(task.title, u"Pantalla de pago"_s);
        QCOMPARE(task.status, TaskStatus::doing);
        QCOMPARE(task.position, -2.5);
        QCOMPARE(task.pageID, std::nullopt);
        QCOMPARE(task.sprintID, std::nullopt);
        // Written back, the ids are lower case and the absent ones stay out.
        const QJsonObject row = task.toJson();
        QCOMPARE(row.value(u"id"_s).toString(), u"7d3b8e2a-0c4b-4e0f-9b8e-1b2c3d4e5f60"_s);
        QVERIFY(!row.contains(u"page_id"_s));
        QVERIFY(!row.contains(u"sprint_id"_s));
        // The written row has no page_id where the first one had null, so equality shows that both
        // read the same.
        QCOMPARE(PMTask::fromJson(row), task);
    }

    void unreadableTaskRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("a status the app does not know") << u"status"_s << QJsonValue(u"blocked"_s);
        QTest::newRow("a status in capitals") << u"status"_s << QJsonValue(u"DONE"_s);
        QTest::newRow("a position as text") << u"position"_s << QJsonValue(u"1"_s);
        QTest::newRow("a null title") << u"title"_s << QJsonValue(QJsonValue::Null);
        // Undefined stands for a key that is missing, in contrast to the null in the case above.
        QTest::newRow("no product") << u"product_id"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("a sprint that is no id") << u"sprint_id"_s << QJsonValue(u"sprint-1"_s);
    }

    void unreadableTaskRows()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject row = object(taskRow);
        if (value.isUndefined())
            row.remove(key);
        else
            row.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, (void)PMTask::fromJson(row));
    }

    void aSprintWithoutClosingTimeIsOpen_data()
    {
        // Holds a piece of JSON with its own leading comma, which goes in before the closing
        // brace; an empty piece leaves the object without the key.
        QTest::addColumn<QByteArray>("closedAt");
        QTest::addColumn<bool>("open");
        QTest::newRow("no key") << QByteArray() << true;
        QTest::newRow("null") << QByteArray(R"(, "closed_at": null)") << true;
        QTest::newRow("a time") << QByteArray(R"(, "closed_at": "2026-03-16T09:30:00+00:00")") << false;
    }

    void aSprintWithoutClosingTimeIsOpen()
    {
        QFETCH(QByteArray, closedAt);
        QFETCH(bool, open);
        const QByteArray json = R"({"id": "7d3b8e2a-0c4b-4e0f-9b8e-1b2c3d4e5f60", "name": "Sprint 2",
            "product_id": "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9", "starts_on": "2026-03-02",
            "ends_on": "2026-03-15")"
            + closedAt + "}";
        const Sprint sprint = Sprint::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(!sprint.closedAt.has_value(), open);
        QCOMPARE(Sprint::fromJson(sprint.toJson()), sprint);
    }

    void daysLeftCountsCalendarDays_data()
    {
        QTest::addColumn<QString>("endsOn");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("daysLeft");
        // Today and the last day both count: on the 15th one day is left, and on the 11th 15 - 11
        // + 1 = 5. After the end the number goes on below zero.
        QTest::newRow("the last day") << u"2026-03-15"_s << QDate(2026, 3, 15) << 1;
        QTest::newRow("the day after") << u"2026-03-15"_s << QDate(2026, 3, 16) << 0;
        QTest::newRow("two days after") << u"2026-03-15"_s << QDate(2026, 3, 17) << -1;
        QTest::newRow("five days before the end") << u"2026-03-15"_s << QDate(2026, 3, 11) << 5;
        // From 28 March to 10 April is 13 days, plus one for today.
        QTest::newRow("a month away") << u"2026-04-10"_s << QDate(2026, 3, 28) << 14;
        // An end that is no plain day gives 1, as if the sprint ended today. A full timestamp is
        // refused too, although it begins with a date.
        QTest::newRow("no date") << u"pronto"_s << QDate(2026, 3, 16) << 1;
        QTest::newRow("a time instead of a day") << u"2026-03-15T00:00:00Z"_s << QDate(2026, 3, 16) << 1;
    }

    void daysLeftCountsCalendarDays()
    {
        QFETCH(QString, endsOn);
        QFETCH(QDate, today);
        QFETCH(int, daysLeft);
        QCOMPARE(sprintEnding(endsOn).daysLeft(today), daysLeft);
    }

    // The night clocks go forward is 23 hours long: counting seconds would
    // lose a day there.
    void daysLeftOverTheShortDayOfSpring()
    {
        // TZ belongs to the whole process, so it is put back before the first check: a failing
        // QCOMPARE leaves the slot at once and would keep the later tests in this zone. A null
        // value means that TZ was not set, which is why it is unset again and not set to empty.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Madrid");
        tzset();
        test::StateFixture fixture;
        fixture.clock.setNow(QDateTime(QDate(2026, 3, 29), QTime(8, 0), Qt::UTC));
        const QDate today = fixture.state.tasks().today();
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QCOMPARE(today, QDate(2026, 3, 29));
        // From the 29th to the 30th is one day, plus one for today. The two local midnights are 23
        // hours apart, which whole days of 24 hours would count as zero.
        QCOMPARE(sprintEnding(u"2026-03-30"_s).daysLeft(today), 2);
    }

    void rangeShowsTheFirstDayAloneAndTheLastWithItsMonth()
    {
        Sprint sprint = sprintEnding(u"2026-04-10"_s);
        sprint.startsOn = u"2026-03-28"_s;
        QCOMPARE(sprint.range(QDate(2026, 3, 30)), u"28 – 10 abr"_s);
        sprint.startsOn = u"mañana"_s;
        // A start that can't be read is replaced by the date passed in, hence the 30; above, the
        // readable 28 won over it.
        QCOMPARE(sprint.range(QDate(2026, 3, 30)), u"30 – 10 abr"_s);
        // Across a new year the first day keeps its month.
        Sprint newYear = sprintEnding(u"2027-01-02"_s);
        newYear.startsOn = u"2026-12-27"_s;
        QCOMPARE(newYear.range(QDate(2026, 12, 28)), u"27 dic – 2 ene"_s);
    }

    void sprintDaysAreWrittenAndReadInOneFormat()
    {
        QCOMPARE(Sprint::dayText(QDate(2026, 3, 2)), u"2026-03-02"_s);
        QCOMPARE(Sprint::readDay(u"2026-03-02"_s), QDate(2026, 3, 2));
        QCOMPARE(Sprint::readDay(u"02/03/2026"_s), std::nullopt);
        QCOMPARE(Sprint::readDay(u""_s), std::nullopt);
    }
};

} // namespace tavorn

TAVORN_TEST_MAIN(tavorn::TaskRecordsTest)
#include "tst_taskrecords.moc"
