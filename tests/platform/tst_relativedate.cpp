/*
 * Checks the Spanish wording RelativeDate::format() gives for a date as seen from a given moment.
 * Each row pairs a date with its text, and that moment is fixed, so the results don't depend on
 * the day the test runs.
 */
#include "TavornTest.h"

#include "platform/RelativeDate.h"

using namespace Qt::StringLiterals;

using namespace tavorn;

class RelativeDateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The largest calendar unit that is not zero, named where Spanish has a
    // name for it.
    void format_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // format() builds this same moment again. The two must stay equal, since the rows are
        // offsets from this one and are read against that one.
        const QDateTime now(QDate(2025, 3, 15), QTime(12, 0));
        QTest::newRow("same moment") << now << u"ahora"_s;
        QTest::newRow("seconds") << now.addSecs(-30) << u"hace 30 segundos"_s;
        QTest::newRow("one minute") << now.addSecs(-60) << u"hace 1 minuto"_s;
        QTest::newRow("minutes, not rounded up") << now.addSecs(-10 * 60 - 59) << u"hace 10 minutos"_s;
        QTest::newRow("hours") << now.addSecs(-3 * 3600) << u"hace 3 horas"_s;
        // 71,999 seconds are 19 h 59 min 59 s, and only whole hours count.
        QTest::newRow("just under 20 hours") << now.addSecs(-20 * 3600 + 1) << u"hace 19 horas"_s;
        QTest::newRow("20 hours") << now.addSecs(-20 * 3600) << u"hace 20 horas"_s;
        QTest::newRow("one day") << now.addDays(-1) << u"ayer"_s;
        QTest::newRow("23 hours is hours") << now.addSecs(-23 * 3600) << u"hace 23 horas"_s;
        QTest::newRow("two days") << now.addDays(-2) << u"anteayer"_s;
        QTest::newRow("nine days") << now.addDays(-9) << u"la semana pasada"_s;
        QTest::newRow("three weeks") << now.addDays(-21) << u"hace 3 semanas"_s;
        QTest::newRow("one month") << now.addMonths(-1) << u"el mes pasado"_s;
        // Two months back is 15 January and three days more 12 January: two whole months, with the
        // spare days dropped.
        QTest::newRow("two months") << now.addMonths(-2).addDays(-3) << u"hace 2 meses"_s;
        // 400 days back is 9 February 2024, one whole year and some weeks.
        QTest::newRow("a year and more") << now.addDays(-400) << u"el año pasado"_s;
        QTest::newRow("years") << now.addYears(-5) << u"hace 5 años"_s;
        QTest::newRow("ahead") << now.addSecs(2 * 3600) << u"dentro de 2 horas"_s;
        QTest::newRow("no date") << QDateTime() << QString();
    }
    void format()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        const QDateTime now(QDate(2025, 3, 15), QTime(12, 0));
        // The invalid date must give an empty text. It is left out of the second comparison.
        QCOMPARE(RelativeDate::format(date, now), text);
        // The same moments written in another zone.
        if (date.isValid())
            QCOMPARE(RelativeDate::format(date.toUTC(), now.toUTC()), text);
    }
};

TAVORN_TEST_MAIN(RelativeDateTest)
#include "tst_relativedate.moc"
