// The AI product manager's jobs around the runner: when a review or the daily
// search starts, what an analysis keeps, and insights taken into work on the
// board. Jobs run on scripted Claude Code programs.
#include "TavornTest.h"

#include "BlockingWait.h"
#include "ClaudeFixture.h"
#include "SessionFixture.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "platform/Dates.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// Claude Code signed in, as far as the state knows (its program never runs
// in a state without a backend).
void signInClaude(AppState &state)
{
    // The third value is the sign-in flag; automaticReview() passes false there for the signed-out
    // case.
    state.ai().setClaudeStatus(ClaudeCode::Status{u"/bin/false"_s, std::nullopt, true, std::nullopt, std::nullopt});
}

// Empty when there is no job, so comparing with QString() also checks that none was started.
QString jobTitle(const AppState &state)
{
    const auto &job = state.ai().pmJob();
    return job ? job->title : QString();
}

// Makes an insight in memory with a fresh id, for tests that hand their list straight to
// setPmInsights(). The reason matters later: acceptingAnInsight() expects it as the text of the
// new spec.
PMInsight insight(const QUuid &productID, const QString &title, std::optional<QUuid> pageID = std::nullopt)
{
    PMInsight made;
    made.id = QUuid::createUuid();
    made.productID = productID;
    made.kind = u"review"_s;
    made.title = title;
    made.reason = u"Tres personas lo han pedido."_s;
    made.pageID = pageID;
    return made;
}

// One shell line that prints a single JSON result. The text is pasted in unescaped, inside single
// quotes for the shell and double quotes for JSON, so it must contain neither; a line break is
// written as "\\n" in C++ and reaches the reader as JSON's \n.
QByteArray resultLine(const QByteArray &text, bool isError)
{
    // printf, not echo: the shell's echo would turn the JSON's "\n" into a line break.
    return "printf '%s\\n' '{\"type\":\"result\",\"subtype\":\"" + QByteArray(isError ? "error" : "success")
        + "\",\"is_error\":" + (isError ? "true" : "false") + ",\"result\":\"" + text + "\"}'\n";
}

// A signed-in state whose Claude Code is a script that prints its answer.
struct JobFixture
{
    // Declared before the session and so destroyed after it: the script's folder outlasts the
    // state that runs the script.
    QTemporaryDir dir;
    SessionFixture session;

    JobFixture()
    {
        session.start();
        session.state->setSelectedProductID(session.product.id);
    }

    AppState &state() { return *session.state; }
    PMState &pm() { return session.state->pm(); }
    UserDefaults &defaults() { return session.defaults; }

    // Replaces the script and reports it as signed in, so calling it again decides what the next
    // job hears. Lines in before run ahead of the answer and need their own line break, as in
    // "sleep 1\n".
    void answer(const QByteArray &text, bool isError = false, const QByteArray &before = {})
    {
        // cat reads standard input to its end first, so whoever writes the prompt does not meet a
        // closed pipe, and the answer comes after the whole prompt.
        const QString path
            = writeScript(dir.filePath(u"claude"_s), "cat >/dev/null\n" + before + resultLine(text, isError));
        state().ai().setClaudeStatus(ClaudeCode::Status{path, u"2.0.0"_s, true, u"claude.ai"_s, std::nullopt});
    }

    // A spec written by another device and synced here, with its number.
    PageSummary spec(const QString &title)
    {
        LocalPage page
            = SignedInBackend::newPage(session.product.id, title, u"Texto."_s, std::nullopt, 1, PageKind::spec);
        session.server.writePage(page);
        session.sync();
        // Read back from the session, because the local copy was made before the server and the
        // sync dealt with the page.
        return session.page(page.id).summary();
    }
};

} // namespace

class PMJobsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    // Runs once before the first test, so the folder is in place for every job; it lives as long
    // as the test object.
    void initTestCase() { useOwnRuntimeFolder(m_runtime); }

    // An invalid QVariant means that the setting was never stored, which counts as switched on.
    // Moves into design and build start a review; moves into launched and concept do not.
    void automaticReview_data()
    {
        QTest::addColumn<PageStatus>("status");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("claude"); // 0 unknown, 1 signed out, 2 signed in
        QTest::addColumn<bool>("starts");
        QTest::newRow("into design") << PageStatus(PageStatus::design) << QVariant() << false << 2 << true;
        QTest::newRow("into build") << PageStatus(PageStatus::build) << QVariant() << false << 2 << true;
        QTest::newRow("into launched") << PageStatus(PageStatus::launched) << QVariant() << false << 2 << false;
        QTest::newRow("into concept") << PageStatus(PageStatus::concept_) << QVariant() << false << 2 << false;
        QTest::newRow("switched off") << PageStatus(PageStatus::design) << QVariant(false) << false << 2 << false;
        // Text is not a stored false, so it does not switch the review off.
        QTest::newRow("switch not a boolean")
            << PageStatus(PageStatus::design) << QVariant(u"no"_s) << false << 2 << true;
        QTest::newRow("Claude Code signed out") << PageStatus(PageStatus::design) << QVariant() << false << 1 << false;
        QTest::newRow("paused") << PageStatus(PageStatus::design) << QVariant() << true << 2 << false;
        // Not knowing yet is treated like being signed out: no job appears, not even a failed one.
        QTest::newRow("Claude Code not looked up")
            << PageStatus(PageStatus::design) << QVariant() << false << 0 << false;
    }
    // The new status is passed as an argument and the stored spec is not moved to it, so the
    // decision rests on that argument, the settings and the sign-in.
    void automaticReview()
    {
        QFETCH(PageStatus, status);
        QFETCH(QVariant, setting);
        QFETCH(int, claude);
        StateFixture f;
        const Product p = f.openWithProduct();
        LocalPage spec = f.addPage(p.id, PageKind::spec, u"Exportar"_s);
        // The number gives the page its code, and with it the job title "Revisar S-7". The page
        // has to be put back into the store, because spec is a copy.
        spec.number = 7;
        f.state.store()->put(spec);
        // Without a setting the key stays absent, which is a different case from a stored false.
        if (setting.isValid())
            f.defaults.setValue(u"pm.autoReview"_s, setting);
        QFETCH(bool, paused);
        f.defaults.setValue(u"pm.paused"_s, paused);
        if (claude == 2)
            signInClaude(f.state);
        else if (claude == 1)
            f.state.ai().setClaudeStatus(
                ClaudeCode::Status{u"/bin/false"_s, std::nullopt, false, std::nullopt, std::nullopt});
        // The title is read right after this call, with no waiting, so the job has to be in place
        // by the time it returns.
        f.state.pm().autoReviewIfNeeded(spec.id, status);
        QFETCH(bool, starts);
        // Without a backend the runner ends the job at once with its reason.
        QCOMPARE(jobTitle(f.state), starts ? u"Revisar S-7"_s : QString());
    }

    void aReviewByHandNeedsAPageOfTheProduct()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage guide = f.addPage(p.id, PageKind::doc, u"Guía"_s);
        // An id that belongs to no page starts nothing, so there is no job to show a failure in.
        blockingWait(f.state.pm().reviewPage(QUuid::createUuid()));
        QVERIFY(!f.state.ai().pmJob());
        // Claude Code not signed in: the runner's failure shows in the job.
        f.state.ai().setClaudeStatus(ClaudeCode::Status{});
        blockingWait(f.state.pm().reviewPage(guide.id));
        // The guide has no number and so no code; its upper-case id stands in the title instead.
        // Unlike the automatic review, one asked for by hand starts a job even when signed out, so
        // that the user sees why it failed.
        QCOMPARE(jobTitle(f.state), u"Revisar "_s + Uuid::upper(guide.id));
        QCOMPARE(f.state.ai().pmJob()->error,
                 std::optional<QString>(u"Necesito Claude Code con tu sesión iniciada en este ordenador."_s));
    }

    // Each change alters one thing in a situation where the search is due. The empty change leaves
    // it as it is.
    void dailySearchIsDue_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("searches");
        QTest::newRow("never searched") << QString() << true;
        QTest::newRow("searched yesterday") << u"yesterday"_s << true;
        // A value that cannot be read as a date counts as never searched, so it cannot block the
        // search for good.
        QTest::newRow("a stored text, not a date") << u"text"_s << true;
        QTest::newRow("searched today") << u"today"_s << false;
        QTest::newRow("daily review off") << u"off"_s << false;
        QTest::newRow("Claude Code signed out") << u"signedOut"_s << false;
        QTest::newRow("no pages") << u"noPages"_s << false;
        QTest::newRow("a job running") << u"running"_s << false;
    }
    void dailySearchIsDue()
    {
        QFETCH(QString, change);
        StateFixture f;
        // A fixed morning hour keeps the cases apart: three hours earlier is 07:00 on the same
        // day. Soon after midnight the same step would land on the day before.
        f.clock.setNow(QDateTime(QDate(2025, 12, 21), QTime(10, 0)));
        const Product p = f.openWithProduct();
        if (change != u"noPages")
            f.addPage(p.id, PageKind::spec, u"Spec"_s);
        if (change != u"signedOut")
            signInClaude(f.state);
        const QString key = PMState::insightsAtKey(p.id);
        if (change == u"yesterday")
            f.defaults.setValue(key, ReferenceDate::toSeconds(f.clock.now().addDays(-1)));
        if (change == u"today")
            f.defaults.setValue(key, ReferenceDate::toSeconds(f.clock.now().addSecs(-3 * 3600)));
        if (change == u"text")
            f.defaults.setValue(key, u"ayer"_s);
        if (change == u"off")
            f.state.pm().setPmAutoDaily(false);
        // Puts another job in place under its own title.
        if (change == u"running")
            f.state.ai().beginPMJob(u"Documentar"_s);
        blockingWait(f.state.pm().dailyInsightsIfNeeded());
        QFETCH(bool, searches);
        // Compares the title instead of asking whether a job exists, since in the "running" case
        // there is one, called "Documentar", which must not be replaced.
        QCOMPARE(jobTitle(f.state) == u"Buscar avisos"_s, searches);
        // A search that failed (here: no backend) does not count as today's.
        if (change.isEmpty())
            QVERIFY(!f.defaults.contains(key));
    }

    // A review that Claude's service refused belongs to its page, in Spanish,
    // and its retry runs the same review again; a search belongs to the home.
    void failedJobsKnowWhereTheyWereAskedFor()
    {
        JobFixture f;
        const PageSummary spec = f.spec(u"Exportar"_s);
        f.answer("API Error: 400 invalid_request_error", true);
        blockingWait(f.pm().reviewPage(spec.id));
        AIState &ai = f.state().ai();
        const QString title = u"Revisar "_s + spec.code().value_or(QString());
        QCOMPARE(ai.pmJob()->title, title);
        QCOMPARE(ai.pmJob()->error,
                 std::optional<QString>(u"Claude no ha aceptado la petición de este trabajo. Vuelve a intentarlo; si "
                                        "se repite, actualiza Claude Code."_s));
        // The origin ties the failure to the reviewed page, so it can be shown there.
        QCOMPARE(ai.pmJobOrigin().screen, PMJobOrigin::page(spec.id));

        // Only the script changes before the retry. The same title afterwards shows that the same
        // review ran again, now with an answer it can use.
        f.answer("Dos comentarios.");
        ai.retryPMJob();
        // The retry is not awaited, so the test polls until the job has ended.
        QTRY_VERIFY(ai.pmJob() && !ai.pmJob()->running);
        QCOMPARE(ai.pmJob()->title, title);
        QCOMPARE(ai.pmJob()->error, std::nullopt);
        QCOMPARE(ai.pmJob()->summary, std::optional<QString>(u"Dos comentarios."_s));
        // An ended job that did not fail is not asked for again.
        ai.retryPMJob();
        QVERIFY(!ai.pmJob()->running);

        f.answer("API Error: Connection error.", true);
        blockingWait(f.pm().refreshInsights());
        QCOMPARE(ai.pmJobOrigin().screen, PMJobOrigin::home(f.session.product.id));
        // A failed search can be repeated as well, so its origin carries a retry.
        QVERIFY(ai.pmJobOrigin().retry);
    }

    // The stored day is what keeps dailyInsightsIfNeeded() from searching again, so a failed
    // search must leave the key absent.
    void aSearchMarksTheDayOnlyWhenItSucceeds()
    {
        JobFixture f;
        const QString key = PMState::insightsAtKey(f.session.product.id);
        f.answer("Fallo.", true);
        blockingWait(f.pm().refreshInsights());
        QVERIFY(!f.defaults().contains(key));
        QCOMPARE(f.state().ai().pmJob()->summary, std::nullopt);

        f.answer("Nada que añadir.");
        blockingWait(f.pm().refreshInsights());
        // An answer that brings no insights gets a fixed sentence as its summary, not the
        // program's own text.
        QCOMPARE(f.state().ai().pmJob()->summary, std::optional<QString>(u"Nada nuevo desde la última vez."_s));
        // Exact equality works because the date is taken from the fixture's clock and not from the
        // system's.
        QCOMPARE(f.pm().insightsAt(f.session.product.id), f.session.clock.now());
    }

    void analysesKeepTheirNewestTwelveReports()
    {
        JobFixture f;
        const PageSummary spec = f.spec(u"Exportar"_s);
        const QString code = *spec.code();
        // One run more than the twelve that are kept, so "Informe 1." has to drop out and "Informe
        // 2." becomes the last.
        for (int i = 1; i <= 13; ++i) {
            // Gives each report a date of its own.
            f.session.clock.advance(60s);
            // The answer ends with the spec's code in double brackets. That line is taken off the
            // summary and becomes the page: "Informe 1.\n[[code]]" gives the summary "Informe 1."
            // and the spec's id.
            f.answer("Informe " + QByteArray::number(i) + ".\\n[[" + code.toUtf8() + "]]");
            blockingWait(f.pm().runAnalysis(PMAnalysis::specAudit));
            const PMJob job = *f.state().ai().pmJob();
            QVERIFY2(!job.error, qPrintable(job.error.value_or(QString())));
            QCOMPARE(job.summary, std::optional<QString>(u"Informe %1."_s.arg(i)));
            QCOMPARE(job.pageID, std::optional<QUuid>(spec.id));
        }
        const QList<PMReport> reports = f.pm().pmReports();
        QCOMPARE(reports.size(), 12);
        QCOMPARE(reports.first().summary, u"Informe 13."_s);
        QCOMPARE(reports.last().summary, u"Informe 2."_s);
        QCOMPARE(reports.first().analysis, u"specAudit"_s);
        QCOMPARE(reports.first().date, f.session.clock.now());
        QCOMPARE(reports.first().pageID, std::optional<QUuid>(spec.id));
        // Reading the list again from the defaults must give equal reports, so what is shown and
        // what is stored agree in content and order.
        f.pm().loadReports();
        QCOMPARE(f.pm().pmReports(), reports);

        // A code of no page leaves the report without one; a failed job
        // leaves no report.
        f.answer("Sin página.\\n[[G-99]]");
        blockingWait(f.pm().runAnalysis(PMAnalysis::weekly));
        QCOMPARE(f.pm().pmReports().first().pageID, std::nullopt);
        QCOMPARE(f.state().ai().pmJob()->pageID, std::nullopt);
        f.answer("Fallo.", true);
        blockingWait(f.pm().runAnalysis(PMAnalysis::weekly));
        // The newest report is still the one before the failure.
        QCOMPARE(f.pm().pmReports().first().summary, u"Sin página."_s);
    }

    // The product selected when the analysis ends may be another: the report
    // goes to the analysed product's list alone.
    void aReportStaysWithTheProductItWasRunFor()
    {
        JobFixture f;
        const Product other = f.session.server.addProduct(u"Beta"_s);
        f.session.sync();
        const PageSummary spec = f.spec(u"Exportar"_s);
        // The pause keeps the job running long enough for the selection to change in the middle of
        // it.
        f.answer("Hecho.\\n[[" + spec.code()->toUtf8() + "]]", false, "sleep 1\n");
        auto analysis = f.pm().runAnalysis(PMAnalysis::roadmap);
        // Switching before the job runs would not test a change during the analysis.
        QTRY_VERIFY(f.state().ai().pmJob() && f.state().ai().pmJob()->running);
        f.state().setSelectedProductID(other.id);
        blockingWait(std::move(analysis), 20s);
        // PMState shows the selected product's reports, and Beta has none. The new report is
        // therefore looked for in the stored list of the analysed product.
        QVERIFY(f.pm().pmReports().isEmpty());
        const auto stored = f.defaults().string(PMState::reportsKey(f.session.product.id));
        QVERIFY(stored);
        const auto reports = PMReport::listFromData(stored->toUtf8());
        QVERIFY(reports);
        QCOMPARE(reports->size(), 1);
        QCOMPARE(reports->first().pageID, std::optional<QUuid>(spec.id));
        QVERIFY(!f.defaults().contains(PMState::reportsKey(other.id)));
    }

    // The new spec goes one past the highest top-level position: 1, 2 and 7.5 give 8.5, and with
    // no pages it gets 1.0.
    void acceptingAnInsight_data()
    {
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<double>("position");
        QTest::newRow("no page, after the highest top-level page")
            << QString() << u"Exportar a CSV"_s << QList<double>{1, 2, 7.5} << 8.5;
        QTest::newRow("no pages at all") << QString() << u"Exportar a CSV"_s << QList<double>{} << 1.0;
        // The guide and the decision both sit at 3, so the spec comes at 4.0. A decision is not
        // turned into a spec and stays as it was.
        QTest::newRow("a decision: a new spec beside it")
            << u"decision"_s << u"Exportar a CSV"_s << QList<double>{3} << 4.0;
        QTest::newRow("a page of another product") << u"elsewhere"_s << u"Exportar a CSV"_s << QList<double>{} << 1.0;
        // The prefix has 11 characters and 300 follow. Taking it off before cutting leaves 200
        // x's; cutting first would leave only 189.
        QTest::newRow("security, long: the prefix off, 200 characters")
            << QString() << u"Seguridad: "_s + QString(300, u'x') << QList<double>{} << 1.0;
    }
    void acceptingAnInsight()
    {
        QFETCH(QString, about);
        QFETCH(QString, title);
        QFETCH(QList<double>, positions);
        StateFixture f;
        const Product p = f.openWithProduct();
        for (const double position : positions)
            f.addPage(p.id, PageKind::doc, u"Guía"_s, std::nullopt, position);
        // A page with a parent, at 99. Its position must not count, or the spec would land at 100
        // instead of after the top-level pages.
        const LocalPage child = f.addPage(p.id, PageKind::doc, u"Hija"_s, QUuid::createUuid(), 99);
        std::optional<QUuid> pageID;
        std::optional<LocalPage> decision;
        if (about == u"decision") {
            decision = f.addPage(p.id, PageKind::decision, u"Usar SQLite"_s, std::nullopt, 3);
            pageID = decision->id;
        } else if (about == u"elsewhere") {
            // An id with no page in the store; the insight is then treated as if it had no page.
            pageID = QUuid::createUuid();
        }
        const PMInsight taken = insight(p.id, title, pageID);
        // The second insight has to survive, which shows that accepting removes one entry and not
        // the list.
        f.state.pm().setPmInsights({taken, insight(p.id, u"Otro"_s)});
        f.state.pm().sendToBoard(taken.id);
        // Taken just before accepting, so that the page made by it can be told from the fixture's
        // pages.
        const auto before = f.state.store()->pages().keys();

        f.state.pm().acceptInsight(taken.id, PageStatus::design);
        QList<LocalPage> made;
        for (const LocalPage &page : f.state.store()->pages()) {
            if (!before.contains(page.id))
                made.append(page);
        }
        QCOMPARE(made.size(), 1);
        const LocalPage spec = made.first();
        QCOMPARE(spec.kind, PageKind::spec);
        QCOMPARE(spec.status, PageStatus::design);
        QCOMPARE(spec.parentID, std::nullopt);
        QFETCH(double, position);
        QCOMPARE(spec.position, position);
        // The order of steps matters here too: displayTitle() removes the prefix, then the cut to
        // 200 follows.
        QCOMPARE(spec.title, taken.displayTitle().left(200));
        QCOMPARE(spec.content, u"## Por qué\n\nTres personas lo han pedido.\n"_s);
        // The spec is new on this device and still has to be sent, hence dirty and at its first
        // revision.
        QVERIFY(spec.dirty);
        QCOMPARE(spec.revision, 1);
        QVERIFY(!spec.area);
        // Compares the whole page, so any change to the decision would fail.
        if (decision)
            QCOMPARE(f.page(decision->id), *decision);
        QCOMPARE(f.page(child.id).position, 99.0);
        // Done: gone from the list and from the board.
        QCOMPARE(f.state.pm().pmInsights().size(), 1);
        QVERIFY(f.state.pm().boardInsightIDs().isEmpty());
        QVERIFY(f.defaults.stringList(PMState::boardKey(p.id)).isEmpty());
    }

    void anInsightAboutASpecMovesIt()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const LocalPage spec = f.addPage(p.id, PageKind::spec, u"Exportar"_s);
        const PMInsight about = insight(p.id, u"Exportar está listo"_s, spec.id);
        f.state.pm().setPmInsights({about});
        // Counted beforehand to show that an insight about a spec moves that spec and makes no
        // second one.
        const qsizetype pages = f.state.store()->pages().size();
        f.state.pm().acceptInsight(about.id, PageStatus::build);
        QCOMPARE(f.page(spec.id).status, PageStatus::build);
        QCOMPARE(f.state.store()->pages().size(), pages);
        QVERIFY(f.state.pm().pmInsights().isEmpty());
        // An insight no longer open changes nothing.
        f.state.pm().acceptInsight(about.id, PageStatus::design);
        QCOMPARE(f.page(spec.id).status, PageStatus::build);
    }

    void theCarouselAndTheInboxShareTheOpenInsights()
    {
        StateFixture f;
        const Product p = f.openWithProduct();
        const QList<PMInsight> open{insight(p.id, u"a"_s), insight(p.id, u"b"_s), insight(p.id, u"c"_s)};
        f.state.pm().setPmInsights(open);
        f.state.pm().sendToBoard(open[1].id);
        // Sent twice, stored once: the board keeps no duplicates.
        f.state.pm().sendToBoard(open[1].id);
        QCOMPARE(f.defaults.stringList(PMState::boardKey(p.id)), QStringList{Uuid::upper(open[1].id)});
        QCOMPARE(f.state.pm().inboxInsights(), QList<PMInsight>{open[1]});
        // The two lists split the open insights: what is on the board leaves the carousel, and the
        // rest keep their order.
        QCOMPARE(f.state.pm().carouselInsights(), (QList<PMInsight>{open[0], open[2]}));
    }
};

TAVORN_TEST_MAIN(PMJobsTest)
#include "tst_pmjobs.moc"
