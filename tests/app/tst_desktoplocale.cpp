// Numbers, dates and amounts a person reads or types are Spanish whatever
// the desktop's locale: every test runs once per locale a desktop may have.
#include "TavornTest.h"
#include "TypedText.h"

#include "StateFixture.h"
#include "ai/AIState.h"
#include "ai/Money.h"
#include "ai/MonthlyCapField.h"
#include "platform/LongDate.h"
#include "platform/SkeletonDate.h"
#include "research/QuestionScreenModel.h"
#include "services/metrics/MetricsChart.h"
#include "services/metrics/MetricsRevenue.h"
#include "services/metrics/MetricsState.h"
#include "tasks/Sprint.h"

#include <unicode/locid.h>

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

// Lets a test table hold this type in a column and QFETCH read it back. The macro has to stand
// outside the namespaces and before the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

} // namespace

class DesktopLocaleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The processes run under LC_ALL=C.UTF-8; each row makes another locale
    // the default of QLocale() and of ICU, as a desktop in that locale
    // would.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("C") << u"C"_s;
        QTest::newRow("en_US") << u"en_US"_s;
        QTest::newRow("es_ES") << u"es_ES"_s;
    }

    // Runs before each test function and again before each of its rows, so the defaults are in
    // place when a test builds its fixture and widgets. Qt and ICU keep separate defaults, and
    // setting one would leave the other at the locale of the process.
    void init()
    {
        QFETCH_GLOBAL(QString, desktop);
        QLocale::setDefault(QLocale(desktop));
        // ICU calls do nothing when the status they are given already holds a failure, so it must
        // start at zero.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(desktop.toLatin1().constData()), status);
        QVERIFY(U_SUCCESS(status));
    }

    // A full stop with exactly three digits after it groups thousands, as
    // in Spanish; any other single full stop or comma is the decimal
    // separator.
    void capField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("cap");
        const std::optional<double> refused;
        QTest::newRow("comma") << u"12,50"_s << std::optional<double>(12.5);
        QTest::newRow("full stop") << u"12.50"_s << std::optional<double>(12.5);
        QTest::newRow("whole, blanks around") << u" 7 "_s << std::optional<double>(7);
        QTest::newRow("thousand") << u"1.000"_s << std::optional<double>(1000);
        QTest::newRow("grouped with decimals") << u"1.000,5"_s << std::optional<double>(1000.5);
        QTest::newRow("two groups") << u"1.234.567"_s << std::optional<double>(1234567);
        // Three digits follow the full stop, yet a lone zero cannot lead a group of thousands, so
        // this is 0.125 and not 125. In the next row four digits before the stop rule out grouping
        // in the same way.
        QTest::newRow("thousandths after zero") << u"0.125"_s << std::optional<double>(0.125);
        QTest::newRow("four digits, then three") << u"1234.500"_s << std::optional<double>(1234.5);
        // A comma is the decimal separator whatever follows it, so this is 1 and not 1000. It is
        // also why "1,000.50" is refused: its comma and its full stop would both be decimal
        // separators.
        QTest::newRow("comma before three digits") << u"1,000"_s << std::optional<double>(1);
        QTest::newRow("decimals only") << u",5"_s << std::optional<double>(0.5);
        QTest::newRow("negative stores 0") << u"-3"_s << std::optional<double>(0);
        QTest::newRow("two decimal separators") << u"1.000,5.3"_s << refused;
        QTest::newRow("short group") << u"1.00.000"_s << refused;
        QTest::newRow("two commas") << u"12,5,0"_s << refused;
        QTest::newRow("English grouping") << u"1,000.50"_s << refused;
        QTest::newRow("exponent") << u"1e3"_s << refused;
        QTest::newRow("infinite") << u"inf"_s << refused;
        QTest::newRow("words") << u"doce"_s << refused;
        QTest::newRow("empty") << u""_s << refused;
    }

    // The cap starts at 8, a value that no accepted row gives, so a refused text shows as an
    // unchanged 8. The field has to be shown first, because a child widget counts as visible only
    // when its parents are. The label keeps its text while hidden, which is why the text is
    // compared in each row.
    void capField()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, cap);
        StateFixture f;
        f.openStore();
        f.state.ai().setMonthlyCap(8);
        MonthlyCapField field(f.state);
        field.show();
        typeAndCommit(field.findChild<QLineEdit *>(u"monthlyCap"_s), typed);
        QCOMPARE(f.state.ai().monthlyCap(), cap.value_or(8));
        auto *error = field.findChild<QLabel *>(u"monthlyCapError"_s);
        QCOMPARE(error->isVisible(), !cap);
        QCOMPARE(error->text(), u"Escribe el tope como un número, por ejemplo 5 o 12,50."_s);
    }

    // What the field shows reads back as the same cap.
    void capShown()
    {
        StateFixture f;
        f.openStore();
        f.state.ai().setMonthlyCap(1500.25);
        MonthlyCapField field(f.state);
        field.show();
        auto *text = field.findChild<QLineEdit *>(u"monthlyCap"_s);
        // No full stop groups the four digits, and the comma marks the decimals. Committing this
        // text unchanged must give 1500.25 again, so that leaving the field does not alter the
        // cap.
        QCOMPARE(text->text(), u"1500,25"_s);
        typeAndCommit(text, text->text());
        QCOMPARE(f.state.ai().monthlyCap(), 1500.25);
    }

    void chartAxis()
    {
        const MetricsChart chart({{utcDay(2026, 11, 30), 12}, {utcDay(2026, 12, 7), 30}, {utcDay(2026, 12, 14), 48}});
        QCOMPARE(chart.dayLabel(0), u"30 nov"_s);
        QCOMPARE(chart.dayLabel(1), u"7 dic"_s);
        QCOMPARE(chart.dayLabel(2), u"14 dic"_s);
    }

    // The figures and the day the decision check hands to the AI.
    void decisionPrompt()
    {
        StateFixture f;
        const Product product = f.openWithProduct(u"Pizarra"_s);
        MetricsSnapshot snapshot;
        snapshot.fetchedAt = f.clock.now();
        snapshot.weeklyUsers = {{utcDay(2026, 11, 30), 40.7}, {utcDay(2026, 12, 7), 48}};
        snapshot.revenue.insert(Service::stripe, {1234.5, u"EUR"_s, {}, false});
        f.state.metrics().setMetrics({{product.id, snapshot}});
        // Users are cut to whole people, so 40.7 reads 40, while revenue is rounded half to even,
        // so 1234.5 reads 1234. A change to one of the two must leave the other as it is.
        QCOMPARE(f.state.metrics().metricsContext().value_or(QString()),
                 u"personas activas por semana (PostHog): 30 nov: 40, 7 dic: 48; Stripe: MRR 1234\u00a0€"_s);
        const QString prompt = MetricsState::checkPrompt(product.name, u"Subir el precio"_s, QUuid::createUuid(),
                                                         QDate(2026, 12, 14), {});
        QVERIFY2(prompt.contains(u"Las cifras reales de hoy (14 dic 2026) son"_s), qPrintable(prompt));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("euros") << u"EUR"_s << 24.0 << u"24\u00a0€"_s;
        // 1234.5 lies midway between 1234 and 1235, and the even one is taken. Four digits get no
        // separator, as Spanish usage groups from five.
        QTest::newRow("euros, rounded half to even") << u"EUR"_s << 1234.5 << u"1234\u00a0€"_s;
        QTest::newRow("euros, grouped from five digits") << u"EUR"_s << 12345.0 << u"12.345\u00a0€"_s;
        QTest::newRow("dollars") << u"USD"_s << 1234.6 << u"1235\u00a0$"_s;
        QTest::newRow("no code is dollars") << QString() << 24.0 << u"24\u00a0$"_s;
        QTest::newRow("other dollars keep their code") << u"CAD"_s << 24.0 << u"24\u00a0CAD"_s;
        QTest::newRow("pounds") << u"GBP"_s << 24.0 << u"24\u00a0GBP"_s;
        // A currency that is not a code is written after the number as it stands, without a symbol
        // being looked up.
        QTest::newRow("not a code") << u"puntos"_s << 24.0 << u"24 puntos"_s;
    }

    void amounts()
    {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QTEST(MetricsRevenue::money(currency, amount), "text");
    }

    // The AI's costs and the cap, as the settings write dollars.
    void dollars()
    {
        // This is the free function for costs, not MetricsRevenue::money: it keeps two decimals.
        // An amount of 0.004 would round to 0,00 and look free, so it is shown as less than one
        // cent.
        QCOMPARE(money(1234.5), u"1234,50 $"_s);
        QCOMPARE(money(0.004), u"<0,01 $"_s);
    }

    void dates()
    {
        const QDate day(2025, 12, 21);
        QCOMPARE(LongDate::format(day), u"21 de diciembre de 2025"_s);
        QCOMPARE(SkeletonDate::format(day, "yMMMd"), u"21 dic 2025"_s);
        const QString dayAndTime = LongDate::dayAndTime(QDateTime(day, QTime(12, 5)));
        QVERIFY2(dayAndTime.startsWith(u"21 dic, 12:05"_s), qPrintable(dayAndTime));

        Sprint sprint;
        sprint.startsOn = u"2026-12-01"_s;
        sprint.endsOn = u"2026-12-14"_s;
        // Both ends fall in December, so the month is written once, and the year is left out with
        // a current day in the same year.
        QCOMPARE(sprint.range(QDate(2026, 12, 5)), u"1 – 14 dic"_s);

        PageSummary conversation;
        conversation.editedAt = QDateTime(QDate(2026, 11, 30), QTime(12, 0));
        QCOMPARE(QuestionScreenModel::detail(conversation, ConversationState::planned, std::nullopt),
                 u"Por hablar · apuntada el 30 nov"_s);
    }
};

TAVORN_TEST_MAIN(DesktopLocaleTest)
#include "tst_desktoplocale.moc"
