// Claude plan usage: readings from rate_limit_event lines, the probe, the
// percentages shown.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "ai/ClaudeUsageProbe.h"

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Takes the members that go inside the unifiedWindows braces, so several windows are given
// separated by commas.
QByteArray usageLine(const QByteArray &windows)
{
    return "{\"type\":\"rate_limit_event\",\"rate_limit_info\":{\"unifiedWindows\":{" + windows + "}}}";
}

// The same instant as the 1767225600 written in the event lines, so parsed windows can be compared
// with it directly.
const QDateTime resets = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);

} // namespace

// The tests go from the rounding of one window, through parsing and storing a reading, to a probe
// run by a scripted program and the refresh that AIState makes of it.
class ClaudeUsageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void percent_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<int>("percent");
        // 0.005 is 0.5 percent and gives 1, while 0.0049 below is 0.49 percent and gives 0.
        QTest::newRow("half rounds away from zero") << 0.005 << 1;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("0.42") << 0.42 << 42;
        QTest::newRow("just under a half") << 0.0049 << 0;
        // Use beyond the allowance is shown as it is, not held at 100.
        QTest::newRow("over the allowance") << 1.2 << 120;
    }

    void percent()
    {
        QFETCH(double, used);
        QFETCH(int, percent);
        // The extra parentheses keep the comma inside the braces from being read as a separator
        // between the macro's arguments.
        QCOMPARE((ClaudeUsage::Window{used, resets}.percent()), percent);
    }

    void firstUsableReading()
    {
        // The first line has no usable window (no resetsAt), the second only the
        // five-hour one; the third is never read.
        const QByteArray output = "{\"type\":\"system\",\"session_id\":\"s\"}\n\n"
            + usageLine("\"five_hour\":{\"utilization\":0.9},\"seven_day\":{\"resetsAt\":1}") + "\n"
            + usageLine("\"five_hour\":{\"utilization\":0.25,\"resetsAt\":1767225600}") + "\n"
            + usageLine("\"seven_day\":{\"utilization\":0.5,\"resetsAt\":1767225600}") + "\n";
        const std::optional<ClaudeUsage> usage = ClaudeCode::firstUsage(output);
        QVERIFY(usage);
        QCOMPARE(usage->fiveHour, (ClaudeUsage::Window{0.25, resets}));
        // Readings are not merged across lines: the weekly window of the third line must not
        // appear in the result of the second.
        QVERIFY(!usage->week);
        // Lines without a reading, JSON or not, end in an empty result and not in an error.
        QVERIFY(!ClaudeCode::firstUsage("{\"type\":\"result\"}\nnot json\n"));
    }

    void storedDatesCountFrom2001()
    {
        const auto usage = ClaudeUsage::fromEvent(
            QJsonDocument::fromJson(
                usageLine(
                    "\"five_hour\":{\"utilization\":0.1,\"resetsAt\":1767225600},\"seven_day\":{\"utilization\":1,\"resetsAt\":1767225600.5}"))
                .object(),
            resets);
        QVERIFY(usage);
        const QJsonObject stored = usage->toJson();
        // 978,307,200 seconds lie between 1970 and 2001.
        QCOMPARE(stored["fiveHour"]["resetsAt"].toDouble(), 1767225600.0 - 978307200.0);
        QCOMPARE(ClaudeUsage::fromJson(stored), *usage);
        // The fraction in 1767225600.5 survives as 500 ms.
        QCOMPARE(usage->week->resetsAt, resets.addMSecs(500));
    }

    void probe()
    {
        QTemporaryDir dir;
        // Records its arguments and working folder next to itself, then prints one usage line
        // followed by a result line, as a stream of single-line JSON objects.
        const QString program
            = writeScript(dir.filePath(u"claude"_s),
                          recordInvocation + "pwd > \"$dir/pwd\"\necho '"
                              + usageLine("\"seven_day\":{\"utilization\":0.7,\"resetsAt\":1767225600}")
                              + "'\necho '{\"type\":\"result\",\"result\":\"ok\"}'");
        const std::optional<ClaudeUsage> usage = blockingWait(ClaudeCode::checkUsage(program));
        QVERIFY(usage && usage->week);
        QCOMPARE(usage->week->percent(), 70);
        // The full list is compared in order, so adding, dropping or moving a flag of the probe
        // means changing this test as well.
        QCOMPARE(readArguments(dir.filePath(u"args"_s)),
                 (QStringList{u"-p"_s, u"responde solo: ok"_s, u"--model"_s, u"haiku"_s, u"--output-format"_s,
                              u"stream-json"_s, u"--verbose"_s, u"--strict-mcp-config"_s, u"--max-turns"_s, u"1"_s}));
        QFile pwd(dir.filePath(u"pwd"_s));
        QVERIFY(pwd.open(QIODevice::ReadOnly));
        // Both sides are made canonical, because the temporary folder may be reached through a
        // symbolic link and pwd can then print another spelling of it.
        QCOMPARE(QFileInfo(QString::fromUtf8(pwd.readAll().trimmed())).canonicalFilePath(),
                 QFileInfo(QDir::tempPath()).canonicalFilePath());

        const QString silent = writeScript(dir.filePath(u"silent"_s), "echo '{\"type\":\"result\"}'");
        // A run that reports no usage and a program that cannot be started both give an empty
        // result, so a caller cannot tell them apart from it.
        QVERIFY(!blockingWait(ClaudeCode::checkUsage(silent)));
        QVERIFY(!blockingWait(ClaudeCode::checkUsage(dir.filePath(u"missing"_s))));
    }

    void refreshOnTheState()
    {
        StateFixture f;
        // Its window is the five-hour one while the probe reports the weekly one, so the old and
        // the new reading cannot be confused.
        const ClaudeUsage old{ClaudeUsage::Window{0.1, resets}, std::nullopt, resets};
        f.state.ai().setClaudeUsage(old);
        QTemporaryDir dir;
        const QByteArray marker = dir.filePath(u"probed"_s).toUtf8();
        // Answers the version, sign-in and probe calls by their first argument. The probe branch
        // creates the marker file, whose existence then tells whether a probe ran.
        const QString program
            = writeScript(dir.filePath(u"claude"_s),
                          "case \"$1\" in\n"
                          "--version) echo '1.0 (Claude Code)';;\n"
                          "auth) echo '{\"authMethod\":\"none\"}';;\n"
                          "-p) touch '"
                              + marker + "'; echo '"
                              + usageLine("\"seven_day\":{\"utilization\":0.7,\"resetsAt\":1767225600}") + "';;\nesac");
        ClaudeCode::Setup setup;
        setup.installLocations = {program};
        f.state.ai().setClaudeSetup(setup);

        // Signed out: the status is read, no probe runs, the old reading stays.
        blockingWait(f.state.ai().refreshClaudeUsage());
        QCOMPARE(f.state.ai().claudeStatus()->authMethod, u"none"_s);
        QVERIFY(!QFile::exists(QString::fromUtf8(marker)));
        QCOMPARE(f.state.ai().claudeUsage(), old);

        // Signed in: a fresh reading replaces it, and is saved.
        f.state.ai().setClaudeStatus(ClaudeCode::Status{program, u"1.0"_s, true, u"api_key_helper"_s, std::nullopt});
        // The script would still answer "none" if asked about the sign-in again, so a probe that
        // runs here shows that the status set by hand is the one used.
        blockingWait(f.state.ai().refreshClaudeUsage());
        QVERIFY(QFile::exists(QString::fromUtf8(marker)));
        QCOMPARE(f.state.ai().claudeUsage()->week->percent(), 70);
        // Reads the reading back from the stored settings, which shows that the refresh saved it
        // as well as changing the state.
        QCOMPARE(ClaudeUsage::saved(f.defaults), f.state.ai().claudeUsage());
    }
};

TAVORN_TEST_MAIN(ClaudeUsageTest)
#include "tst_claudeusage.moc"
