// What the workshop screen and the request-change sheet show and allow,
// decided without widgets.
#include "TavornTest.h"

#include "StateFixture.h"
#include "ai/AIState.h"
#include "workshop/RequestChangeModel.h"
#include "workshop/WorkshopBarModel.h"
#include "workshop/WorkshopChatModel.h"
#include "workshop/WorkshopDiffLines.h"
#include "workshop/WorkshopSpecLines.h"
#include "workshop/WorkshopState.h"

#include <limits>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

using SpecKind = WorkshopSpecLines::Line::Kind;
using EntryKind = WorkshopChatEntry::Kind;

namespace {

// Gives a record with only the page link, folder, branch and base filled in; a test sets further
// fields itself. The branch is the same text as `own` in pullRequestAddress_data, and the rows
// about "this branch" hold only while the two agree.
Workshop workshopOf(const QUuid &specID)
{
    Workshop workshop;
    workshop.specID = specID;
    workshop.folder = u"/tmp/w"_s;
    workshop.branch = u"tavorn/s-7-exportar-a-csv"_s;
    workshop.base = u"HEAD"_s;
    return workshop;
}

// The argument is a fraction of the plan, so 0.375 is shown as 38 %. It fills only the first
// window and leaves the second, which the "week only" row uses, unset.
ClaudeUsage usageAt(double used)
{
    return ClaudeUsage{ClaudeUsage::Window{used, {}}, std::nullopt, {}};
}

} // namespace

// Qt Test calls a `name_data` slot first and then runs `name` once for each row it added. The
// class has no fields, so nothing carries over from one row or test to the next.
class WorkshopModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usageFigure_data()
    {
        // A row's values must have exactly the column's type, because Qt Test checks the type as
        // each one is streamed in. That is why the rows wrap plain values in std::optional.
        QTest::addColumn<std::optional<ClaudeUsage>>("usage");
        QTest::addColumn<std::optional<QString>>("shown");
        const auto text = [](const QString &s) { return std::optional<QString>(s); };
        // 0.375 × 100 = 37.5, which must round to 38 and not be cut to 37.
        QTest::newRow("0.375") << std::optional(usageAt(0.375)) << text(u"◔ 38 % de tu plan"_s);
        // 0.005 × 100 = 0.5. Rounding halves to the nearest even number would also turn 37.5 into
        // 38 but would give 0 here, so this row is the one that pins halves going up.
        QTest::newRow("half a percent rounds up") << std::optional(usageAt(0.005)) << text(u"◔ 1 % de tu plan"_s);
        QTest::newRow("full") << std::optional(usageAt(1)) << text(u"◔ 100 % de tu plan"_s);
        QTest::newRow("no usage") << std::optional<ClaudeUsage>() << std::optional<QString>();
        // The figure comes from the first window alone: a fallback to the second would show 50 %
        // here.
        QTest::newRow("week only") << std::optional(ClaudeUsage{std::nullopt, ClaudeUsage::Window{0.5, {}}, {}})
                                   << std::optional<QString>();
        // NaN has no whole number to round to, so no text is expected instead of a meaningless
        // percentage.
        QTest::newRow("not a number") << std::optional(usageAt(std::numeric_limits<double>::quiet_NaN()))
                                      << std::optional<QString>();
        // The value is finite, but 1e302 per cent fits no integer type, and converting it would be
        // undefined behaviour. The expected answer is no figure at all.
        QTest::newRow("too large to round") << std::optional(usageAt(1e300)) << std::optional<QString>();
    }
    void usageFigure()
    {
        QFETCH(std::optional<ClaudeUsage>, usage);
        QFETCH(std::optional<QString>, shown);
        QCOMPARE(WorkshopBarModel::usageText(usage), shown);
    }

    void pullRequestAddress_data()
    {
        QTest::addColumn<std::optional<QString>>("workshopPR");
        QTest::addColumn<std::optional<QUrl>>("buildPR");
        QTest::addColumn<std::optional<QString>>("buildBranch");
        QTest::addColumn<QString>("shown"); // empty: "Subir y abrir PR"
        const QUrl build(u"https://github.com/o/r/pull/3"_s);
        const std::optional<QString> own(u"tavorn/s-7-exportar-a-csv"_s);
        // With both addresses present and both acceptable, the workshop's number 9 must win over
        // the build's number 3.
        QTest::newRow("workshop's own first") << std::optional(u"https://github.com/o/r/pull/9"_s)
                                              << std::optional(build) << own << u"https://github.com/o/r/pull/9"_s;
        QTest::newRow("the build's, on this branch")
            << std::optional<QString>() << std::optional(build) << own << u"https://github.com/o/r/pull/3"_s;
        // This branch merely starts with the workshop's branch name, so the names have to be
        // compared whole; a prefix test would offer the pull request of another branch.
        QTest::newRow("the build's, on another branch") << std::optional<QString>() << std::optional(build)
                                                        << std::optional(u"tavorn/s-7-exportar-a-csv-2"_s) << QString();
        // Without a branch to compare, the build's address counts as belonging elsewhere.
        QTest::newRow("the build's, branch unknown")
            << std::optional<QString>() << std::optional(build) << std::optional<QString>() << QString();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QUrl>() << own << QString();
        // An optional that holds an empty string must act like one that holds nothing.
        QTest::newRow("empty text") << std::optional(QString()) << std::optional<QUrl>() << own << QString();
        // Free text like this has no scheme or host, so it gives no button target.
        QTest::newRow("no address") << std::optional(u"ver el PR"_s) << std::optional<QUrl>() << own << QString();
        // The settings file is outside data: only a web page is opened.
        QTest::newRow("a file") << std::optional(u"file:///home/ana/.bashrc"_s) << std::optional<QUrl>() << own
                                << QString();
        // The build's address is acceptable here and on the right branch, yet nothing is shown: a
        // workshop address that is refused does not fall back to the build's. Only a missing one
        // does, as in the row for this branch above.
        QTest::newRow("a program's scheme")
            << std::optional(u"vscode://file/etc/passwd"_s) << std::optional(build) << own << QString();
        QTest::newRow("plain http") << std::optional(u"http://github.com/o/r/pull/9"_s) << std::optional<QUrl>() << own
                                    << QString();
        // The build's address goes through the same filter as the workshop's own; a matching
        // branch does not exempt it.
        QTest::newRow("a build's that is no web page")
            << std::optional<QString>() << std::optional(QUrl(u"javascript:alert(1)"_s)) << own << QString();
        // A test build's GitHub is the stand-in, on plain http at loopback.
        QTest::newRow("on the configured site")
            << std::optional(u"http://127.0.0.1:8123/github/o/r/pull/4"_s) << std::optional<QUrl>() << own
            << u"http://127.0.0.1:8123/github/o/r/pull/4"_s;
        // Host and port match the configured site, but the path is not under /github, so the
        // exception for plain http must take the path into account.
        QTest::newRow("http beside the configured site")
            << std::optional(u"http://127.0.0.1:8123/other/o/r/pull/4"_s) << std::optional<QUrl>() << own << QString();
    }
    void pullRequestAddress()
    {
        QFETCH(std::optional<QString>, workshopPR);
        QFETCH(std::optional<QUrl>, buildPR);
        QFETCH(std::optional<QString>, buildBranch);
        QFETCH(QString, shown);
        Workshop workshop = workshopOf(QUuid::createUuid());
        workshop.prURL = workshopPR;
        // The same configured site is passed for every row. The "plain http" row is therefore
        // refused because its address lies outside that site, not because no site was set.
        const std::optional<QUrl> url
            = WorkshopBarModel::pullRequestOf(workshop, buildPR, buildBranch, QUrl(u"http://127.0.0.1:8123/github"_s));
        QCOMPARE(url ? url->toString() : QString(), shown);
    }

    // The bar of a spec, of a requested change, of a page of another
    // product, and with this or another workshop's turn running.
    void bar()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        // The number and status are set on the local page and reach the state through put(); the
        // bar is built from the state and the workshop's specID, not from this variable.
        LocalPage spec = f.addPage(product.id, PageKind::spec, u"Exportar a CSV"_s);
        spec.number = 7;
        spec.status = PageStatus::build;
        f.state.store()->put(spec);
        // It has the same page kind as the spec above. What differs is the quoted first line of
        // its content and that no number or status is set here; the bar must then give no code and
        // the badge "Cambio".
        LocalPage change = f.addPage(product.id, PageKind::spec, u"El botón en verde"_s);
        change.content = u"> Cambio pedido a Tavorn.\n\nEl botón en verde\n"_s;
        f.state.store()->put(change);
        f.state.ai().setClaudeUsage(usageAt(0.375));

        WorkshopBarModel model = WorkshopBarModel::of(f.state, workshopOf(spec.id));
        QCOMPARE(model.code, u"S-7"_s);
        QCOMPARE(model.title, u"Exportar a CSV"_s);
        // Compared with the status's own label, so rewording that label does not break this test.
        QCOMPARE(model.badge, PageStatus(PageStatus::build).label());
        QCOMPARE(model.branch, u"tavorn/s-7-exportar-a-csv"_s);
        QCOMPARE(model.usage, std::optional(u"◔ 38 % de tu plan"_s));
        QVERIFY(!model.running);
        QVERIFY(!model.pullRequest);

        model = WorkshopBarModel::of(f.state, workshopOf(change.id));
        QCOMPARE(model.code, QString());
        QCOMPARE(model.badge, u"Cambio"_s);

        // A fresh UUID matches no stored page. The bar must still be built, with a placeholder
        // title and an empty code and badge.
        model = WorkshopBarModel::of(f.state, workshopOf(QUuid::createUuid()));
        QCOMPARE(model.title, u"Sin título"_s);
        QCOMPARE(model.code, QString());
        QCOMPARE(model.badge, QString());

        // One workshop is marked as running, and both bars are then built again: the flag must
        // show for that ID and stay off for the other, so testing merely whether some turn runs
        // would fail here.
        f.state.workshop().setWorkshopRunning(spec.id);
        QVERIFY(WorkshopBarModel::of(f.state, workshopOf(spec.id)).running);
        QVERIFY(!WorkshopBarModel::of(f.state, workshopOf(change.id)).running);
    }

    void specLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<SpecKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accent");
        // The accent belongs to this one heading text; the other rows, including another heading,
        // expect false.
        QTest::newRow("decided heading") << u"## Decidido mientras se construye"_s << SpecKind::heading
                                         << u"Decidido mientras se construye"_s << true;
        // The hash signs and the trailing spaces both go, and the heading's level leaves no trace
        // in the expected result.
        QTest::newRow("other heading") << u"### Criterios  "_s << SpecKind::heading << u"Criterios"_s << false;
        // Indentation and the task marker are removed, but the inline `**` stays in the text.
        QTest::newRow("indented done task")
            << u"  - [x] Exporta **todo**"_s << SpecKind::doneTask << u"Exporta **todo**"_s << false;
        QTest::newRow("upper-case done") << u"- [X] Listo"_s << SpecKind::doneTask << u"Listo"_s << false;
        QTest::newRow("open task") << u"- [ ] Falta"_s << SpecKind::openTask << u"Falta"_s << false;
        // Unlike a task's marker, which disappears, the dash is replaced by "• " within the text
        // itself.
        QTest::newRow("bullet") << u"- Un **punto**"_s << SpecKind::bullet << u"• Un **punto**"_s << false;
        QTest::newRow("asterisk is plain") << u"* otro"_s << SpecKind::plain << u"* otro"_s << false;
        // Even a plain line loses its leading tab, while its number is kept as ordinary text.
        QTest::newRow("numbered is plain") << u"\t1. uno"_s << SpecKind::plain << u"1. uno"_s << false;
    }
    void specLine()
    {
        QFETCH(QString, line);
        QFETCH(SpecKind, kind);
        QFETCH(QString, text);
        QFETCH(bool, accent);
        const WorkshopSpecLines::Line shown = WorkshopSpecLines::specLine(line);
        QCOMPARE(shown.kind, kind);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.accent, accent);
    }

    void specLinesDropBlankOnes()
    {
        // Lines holding only spaces or tabs count as blank, so this input gives an empty list and
        // not a list of empty strings.
        QCOMPARE(WorkshopSpecLines::lines(u"\n  \n\t\n"_s), QList<QString>());
        // Lines that survive keep their own spaces, as in "  - dos "; trimming happens later, in
        // specLine.
        QCOMPARE(WorkshopSpecLines::lines(u"# Uno\n\n  - dos \n \ntres"_s),
                 (QList<QString>{u"# Uno"_s, u"  - dos "_s, u"tres"_s}));
    }

    // An empty reply shows no bubble, a reply with steps only its steps, and
    // a reply's steps come before its words; the progress row only while
    // this workshop's turn runs; the note last.
    void chatEntries()
    {
        // The four messages cover the cases in turn: the person's text, a reply with steps only, a
        // reply with both, and an empty reply.
        Workshop workshop = workshopOf(QUuid::createUuid());
        workshop.messages
            = {Workshop::Message(false, u"Hazlo"_s), Workshop::Message(true, QString(), {u"$ ls"_s}),
               Workshop::Message(true, u"Hecho"_s, {u"Editando a.txt"_s}), Workshop::Message(true, QString())};
        QList<WorkshopChatEntry> entries = WorkshopChatModel::entries(workshop, true, u"Pensando…"_s, u"Guardado"_s);
        QList<EntryKind> kinds;
        for (const WorkshopChatEntry &entry : entries)
            kinds.append(entry.kind);
        // Traced by message: one bubble, one steps entry, steps then a bubble, and nothing for the
        // empty reply. Progress and note follow, making six. A mismatch ends the test here, so the
        // indexes below are reached only with this exact order.
        QCOMPARE(kinds,
                 (QList<EntryKind>{EntryKind::bubble, EntryKind::steps, EntryKind::steps, EntryKind::bubble,
                                   EntryKind::progress, EntryKind::note}));
        QVERIFY(!entries[0].fromTavorn);
        QCOMPARE(entries[1].steps, QStringList{u"$ ls"_s});
        QCOMPARE(entries[2].steps, QStringList{u"Editando a.txt"_s});
        QCOMPARE(entries[3].text, u"Hecho"_s);
        QCOMPARE(entries[4].text, u"Pensando…"_s);

        // The progress text is still passed, but without a running turn it gives no row, and an
        // unset note gives none either: six entries become four.
        entries = WorkshopChatModel::entries(workshop, false, u"Pensando…"_s, std::nullopt);
        QCOMPARE(entries.size(), 4);
    }

    void sending_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("anyRunning");
        QTest::addColumn<bool>("can");
        // Surrounding whitespace does not prevent sending; a draft made only of whitespace does.
        QTest::newRow("text") << u"  hola \n"_s << false << true;
        QTest::newRow("blank") << u" \n\t "_s << false << false;
        QTest::newRow("a turn runs") << u"hola"_s << true << false;
    }
    void sending()
    {
        QFETCH(QString, draft);
        QFETCH(bool, anyRunning);
        QFETCH(bool, can);
        QCOMPARE(WorkshopChatModel::canSend(draft, anyRunning), can);
    }

    void changesHeader()
    {
        // Zero files drops the count altogether, one takes the singular, and larger counts take
        // the plural.
        QCOMPARE(WorkshopDiffLines::header(0), u"CAMBIOS"_s);
        QCOMPARE(WorkshopDiffLines::header(1), u"CAMBIOS · 1 archivo"_s);
        QCOMPARE(WorkshopDiffLines::header(3), u"CAMBIOS · 3 archivos"_s);
    }

    void diffLines()
    {
        // The four lines before `@@` must be left out; `---` and `+++` would otherwise pass for a
        // removed and an added line.
        const QString diff = u"diff --git a/a.txt b/a.txt\nindex 1..2 100644\n--- a/a.txt\n+++ b/a.txt\n"
                             "@@ -1,2 +1,2 @@\n uno\n-dos\n+tres\n\n\\ No newline at end of file\n"_s;
        const QList<WorkshopDiffLines::Line> lines = WorkshopDiffLines::lines(diff);
        // The flag is true just for the removed and added lines. An empty line becomes a single
        // space, which happens twice: for the blank line in the middle and for the empty piece
        // after the final newline.
        const QList<WorkshopDiffLines::Line> expected = {{u"@@ -1,2 +1,2 @@"_s, Theme::accent, false},
                                                         {u" uno"_s, Theme::textFaint, false},
                                                         {u"-dos"_s, Theme::red, true},
                                                         {u"+tres"_s, Theme::green, true},
                                                         {u" "_s, Theme::textFaint, false},
                                                         {u"\\ No newline at end of file"_s, Theme::textFaint, false},
                                                         {u" "_s, Theme::textFaint, false}};
        QCOMPARE(lines, expected);
        QCOMPARE(WorkshopDiffLines::lines(QString()).size(), 1); // one blank line
    }

    void requestChange_data()
    {
        using Status = std::optional<ClaudeCode::Status>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QUuid>>("running");
        QTest::addColumn<Status>("claude");
        QTest::addColumn<bool>("doNow");
        QTest::addColumn<bool>("backlog");
        QTest::addColumn<bool>("promises");
        // The two statuses differ only in the third field, so any difference between their rows
        // comes from being signed in.
        const Status signedIn = ClaudeCode::Status{u"/usr/bin/claude"_s, u"2"_s, true, {}, {}};
        const Status signedOut = ClaudeCode::Status{u"/usr/bin/claude"_s, u"2"_s, false, {}, {}};
        QTest::newRow("ready") << u"Cambia el texto"_s << std::optional<QUuid>() << signedIn << true << true << true;
        // Blank text blocks both actions, yet the help still makes its promise, because it depends
        // on Claude Code's status and not on the text.
        QTest::newRow("blank") << u" \n "_s << std::optional<QUuid>() << signedIn << false << false << true;
        // A running turn blocks only doing it now; the request can still go to the backlog.
        QTest::newRow("a turn runs") << u"x"_s << std::optional(QUuid::createUuid()) << signedIn << false << true
                                     << true;
        QTest::newRow("signed out") << u"x"_s << std::optional<QUuid>() << signedOut << false << true << false;
        // An unset status must give the same results as a signed-out one.
        QTest::newRow("no Claude Code") << u"x"_s << std::optional<QUuid>() << Status() << false << true << false;
    }
    void requestChange()
    {
        using Status = std::optional<ClaudeCode::Status>;
        QFETCH(QString, text);
        QFETCH(std::optional<QUuid>, running);
        QFETCH(Status, claude);
        QFETCH(bool, doNow);
        QFETCH(bool, backlog);
        QFETCH(bool, promises);
        const RequestChangeModel model = RequestChangeModel::of(text, running, claude);
        QCOMPARE(model.canDoNow, doNow);
        QCOMPARE(model.canAddToBacklog, backlog);
        QCOMPARE(model.doNowHelp,
                 promises ? u"La tarjeta va a Construcción y Tavorn se pone ya, en una rama aparte"_s
                          : u"Necesito Claude Code con tu sesión iniciada en este ordenador"_s);
    }

    void requestIsTrimmed()
    {
        QCOMPARE(RequestChangeModel::of(u"  Cambia el texto de bienvenida \n"_s, {}, {}).request,
                 u"Cambia el texto de bienvenida"_s);
        // Only the ends are trimmed: the line break between the two words has to survive.
        QCOMPARE(RequestChangeModel::of(u"uno\ndos\n"_s, {}, {}).request, u"uno\ndos"_s);
    }
};

TAVORN_TEST_MAIN(WorkshopModelsTest)
#include "tst_workshopmodels.moc"
