// The first choice on an empty home: what it shows for each engine state,
// the AI choices that wait for the engine sheet and run once it reports
// ready, the ways of declining, and the empty home that hosts it.
#include "AppearancePictures.h"
#include "ClaudeFixture.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "home/EmptyProductHome.h"
#include "platform/Uuid.h"
#include "pm/PMState.h"
#include "start/StartChoice.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"
#include "ui/style/WrappedText.h"

#include <QDialog>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

namespace {

// Without an installation the path stays empty, but the result is still a status: status(false,
// false) says that a check found nothing, which differs from having no status yet.
ClaudeCode::Status status(bool installed, bool loggedIn)
{
    ClaudeCode::Status result;
    if (installed)
        result.path = u"/usr/local/bin/claude"_s;
    result.loggedIn = loggedIn;
    return result;
}

// Aborts when the button is missing, so a test can click the result directly.
StyledButton *button(const QWidget &root, const QString &name)
{
    auto *found = root.findChild<StyledButton *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

// A paragraph's text, spaced 3 pixels between its lines.
QString paragraph(const QWidget &root, const QString &name)
{
    // Problems come back as text, for instance "<missing connectLine>", so the caller's comparison
    // fails and prints the cause instead of aborting the whole run.
    const auto *found = root.findChild<WrappedText *>(name);
    if (!found)
        return u"<missing %1>"_s.arg(name);
    if (found->lineSpacing() != 3)
        return u"<%1 spaced %2>"_s.arg(name).arg(found->lineSpacing());
    return found->text();
}

// An empty home on a shown window, for one product of the fixture.
struct ShownChoice
{
    // The choice is a child of this window, which deletes it, so the plain pointer beside it must
    // not be deleted.
    QWidget window;
    StartChoice *choice;
    // Counts how often the choice was declined; a count also catches a callback that runs twice
    // for one click.
    int skipped = 0;

    ShownChoice(AppState &state, const Product &product)
    {
        window.resize(760, 420);
        choice = new StartChoice(
            state, product, [this] { ++skipped; }, &window);
        // There is no layout, so the choice gets its place by hand, inside the window with a
        // margin of 20 on each side.
        choice->setGeometry(20, 20, 720, 380);
        window.show();
    }
};

} // namespace

class StartChoiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both folders belong to the test object, so the scripts written into them stay available for
    // every test.
    QTemporaryDir m_runtime;

    // A claude on this computer that answers "signed in" (or not) at once.
    ClaudeCode::Setup fakeClaude(bool loggedIn) const
    {
        ClaudeCode::Setup setup;
        // Each limit is shorter than the 30 seconds the tests wait, so a stuck command ends before
        // the test gives up.
        setup.locateLimit = setup.versionLimit = setup.authStatusLimit = setup.loginLimit = 20s;
        // Reports failure without opening anything, so no terminal window appears during a run.
        setup.openTerminal = [](const QString &) { return false; };
        // The quotes are escaped twice: once for C++ and once for the double-quoted echo in the
        // script, which then prints plain JSON such as {"loggedIn": true}.
        const QByteArray answer = loggedIn ? "{\\\"loggedIn\\\": true, \\\"authMethod\\\": \\\"claude.ai\\\"}"
                                           : "{\\\"loggedIn\\\": false, \\\"authMethod\\\": \\\"none\\\"}";
        // Each answer has a file of its own, so making one fake never changes what the other says.
        const QString path = m_dir.filePath(loggedIn ? u"signed-in"_s : u"signed-out"_s);
        // The script matches its first two arguments joined by a space. With "--version" alone the
        // second is empty, which is why that pattern ends in a space.
        setup.installLocations = {writeScript(path,
                                              "case \"$1 $2\" in \"--version \") echo '2.1.0 (Claude Code)' ;; "
                                              "\"auth status\") echo \""
                                                  + answer + "\" ;; esac")};
        return setup;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useOwnRuntimeFolder(m_runtime);
        // A shell that fails at once, so whatever asks SHELL for help gets no answer from the
        // user's own setup and the results do not depend on the computer.
        qputenv("SHELL", writeScript(m_dir.filePath(u"shell"_s), "exit 1").toUtf8());
    }

    void connectBlockFollowsTheEngine_data()
    {
        QTest::addColumn<int>("engine"); // 0 no status, 1 installed signed out, 2 installing 12 MB, 3 failed, 4 ready
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("connect");
        QTest::addColumn<bool>("engineLine");
        // Shared by the first two rows: before any status and when signed out the line is the
        // same, and only the button's text tells them apart.
        const QString plain
            = u"Pienso con tu Claude Code y tu suscripción (Pro o Max). Se instala solo y entras en claude.ai."_s;
        QTest::newRow("no status yet") << 0 << plain << u"Conectar con Claude"_s << false;
        QTest::newRow("signed out") << 1 << plain << u"Entrar con Claude"_s << false;
        QTest::newRow("installing") << 2 << u"Instalando Claude Code: 12 de unos 320 MB…"_s
                                    << u"Instalando Claude Code…"_s << false;
        QTest::newRow("install failed") << 3 << u"No he podido instalarlo. Comprueba la conexión y vuelve a probar."_s
                                        << u"Conectar con Claude"_s << false;
        QTest::newRow("ready") << 4 << QString() << QString() << true;
    }

    void connectBlockFollowsTheEngine()
    {
        QFETCH(int, engine);
        QFETCH(QString, line);
        QFETCH(QString, connect);
        QFETCH(bool, engineLine);
        StateFixture f;
        const Product product = f.openWithProduct();
        AIState &ai = f.state.ai();
        if (engine == 1)
            ai.setClaudeStatus(status(true, false));
        if (engine == 2) {
            // The connecting text becomes the button's label, while the megabytes go into the line
            // above it: 12 gives "12 de unos 320 MB".
            ai.setClaudeConnecting(u"Instalando Claude Code…"_s);
            ai.setClaudeDownloadedMB(12);
        }
        // After a failure only the line changes; the button goes back to its first wording and
        // stays enabled, so the user can try again.
        if (engine == 3)
            ai.setClaudeConnectError(u"No he podido instalarlo. Comprueba la conexión y vuelve a probar."_s);
        if (engine == 4)
            ai.setClaudeStatus(status(true, true));
        // Built after the engine state is set, so this checks what the choice shows from the start
        // and not how it follows a change.
        ShownChoice shown(f.state, product);
        QWidget *block = shown.choice->findChild<QWidget *>(u"connectBlock"_s);
        QCOMPARE(block->isVisible(), engine != 4);
        // When ready the block is hidden, so the empty texts in that row are not compared.
        if (engine != 4) {
            QCOMPARE(paragraph(*shown.choice, u"connectLine"_s), line);
            QCOMPARE(button(*shown.choice, u"connectClaude"_s)->text(), connect);
            QCOMPARE(button(*shown.choice, u"connectClaude"_s)->isEnabled(), engine != 2);
        }
        // The line may be missing or merely hidden while the engine is not ready; either counts as
        // not shown, and the null check comes first.
        QCOMPARE(shown.choice->findChild<QWidget *>(u"engineLine"_s) != nullptr
                     && shown.choice->findChild<QWidget *>(u"engineLine"_s)->isVisible(),
                 engineLine);
    }

    // Ready: every choice runs at once. A job running disables the two AI
    // buttons, never the folder link.
    void choicesRunAtOnceWhenReady()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        f.state.ai().setClaudeStatus(status(true, true));
        ShownChoice shown(f.state, product);
        shown.choice->setFolderChooser(
            [](const std::optional<QString> &) { return std::optional<QString>(u"/tmp/tienda"_s); });
        button(*shown.choice, u"interview"_s)->click();
        QVERIFY(f.state.sheets().showingInterview());
        // The mark is kept per product, under its id in upper case; a key built with the usual
        // lower-case text would not be found.
        QCOMPARE(f.defaults.boolean(u"newProduct.started."_s + Uuid::upper(product.id)), std::optional<bool>(true));
        // This product has no repository connected, so documenting from code first asks to connect
        // GitHub.
        button(*shown.choice, u"documentFromCode"_s)->click();
        QCOMPARE(f.state.sheets().connecting(), std::optional<Service>(Service::github));
        button(*shown.choice, u"choiceFolder"_s)->click();
        QCOMPARE(f.state.pm().repoFolder(product.id), std::optional<QString>(u"/tmp/tienda"_s));
        // Checked after all three choices, so none of them may have opened the engine sheet.
        QVERIFY(!shown.choice->engineSheet());

        PMJob job;
        job.title = u"Documentar Alfa"_s;
        job.running = true;
        // Set while the choice is already on screen, so the buttons have to follow the change
        // without being rebuilt.
        f.state.ai().setPmJob(job);
        QVERIFY(!button(*shown.choice, u"documentFromCode"_s)->isEnabled());
        QVERIFY(!button(*shown.choice, u"interview"_s)->isEnabled());
        QVERIFY(button(*shown.choice, u"choiceFolder"_s)->isEnabled());
        QCOMPARE(button(*shown.choice, u"documentFromCode"_s)->toolTip(),
                 u"Conecta su repo de GitHub y documento lo que ya existe"_s);
    }

    // Not ready: the idea waits behind the engine sheet and runs once the
    // sheet has found Claude Code signed in and closed.
    void theIdeaWaitsForTheEngine()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        // Set before the choice exists and with no status yet, so the click finds the engine not
        // ready and the sheet's check gets its answer from this script.
        f.state.ai().setClaudeSetup(fakeClaude(true));
        ShownChoice shown(f.state, product);
        button(*shown.choice, u"interview"_s)->click();
        QVERIFY(shown.choice->engineSheet());
        QVERIFY(shown.choice->hasPending());
        // Nothing may be written while the choice only waits, or declining afterwards would leave
        // the product marked as started.
        QVERIFY(!f.defaults.contains(u"newProduct.started."_s + Uuid::upper(product.id)));
        // The sheet runs the script as a real process, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(f.state.sheets().showingInterview(), 30'000);
        QCOMPARE(f.defaults.boolean(u"newProduct.started."_s + Uuid::upper(product.id)), std::optional<bool>(true));
        QTRY_VERIFY(!shown.choice->engineSheet());
        QVERIFY(!shown.choice->hasPending());
        // Closing after success must not be taken for declining, although both close the sheet.
        QCOMPARE(shown.skipped, 0);
    }

    // Going on without the engine drops the waiting choice and declines;
    // the close button declines at once, without a sheet.
    void decliningWritesNothingOfTheChoice()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        f.state.ai().setClaudeSetup(fakeClaude(false));
        ShownChoice shown(f.state, product);
        button(*shown.choice, u"interview"_s)->click();
        // A QPointer becomes null when its dialog is deleted, which lets the later wait see the
        // sheet go without touching freed memory.
        QPointer<QDialog> sheet = shown.choice->engineSheet();
        QVERIFY(sheet);
        // Waits until the check has given its signed-out answer, so the skip is pressed in a
        // settled state and not halfway through.
        QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus().has_value(), 30'000);
        button(*sheet, u"engineSkip"_s)->click();
        // Compared without waiting: declining takes effect within the click, even though the sheet
        // itself may go later.
        QCOMPARE(shown.skipped, 1);
        QVERIFY(!shown.choice->hasPending());
        QTRY_VERIFY(!sheet);
        QVERIFY(!f.defaults.contains(u"newProduct.started."_s + Uuid::upper(product.id)));
        QVERIFY(!f.state.sheets().showingInterview());

        // With no choice waiting, this goes straight to the callback and the count rises from 1 to
        // 2.
        button(*shown.choice, u"skipChoice"_s)->click();
        QCOMPARE(shown.skipped, 2);
        QVERIFY(!shown.choice->engineSheet());
    }

    // The empty home drops the choice for good once declined.
    void theEmptyHomeRemembersTheDecline()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        f.state.ai().setClaudeStatus(status(true, true));
        // Held by pointer so that a second home can be built on the same state, as happens when
        // the product is opened again.
        auto home = std::make_unique<EmptyProductHome>(f.state, product);
        home->show();
        QVERIFY(home->findChild<StartChoice *>());
        button(*home, u"skipChoice"_s)->click();
        // The button pressed sits inside the choice being removed, so its deletion may have to
        // wait for the event loop.
        QTRY_VERIFY(!home->findChild<StartChoice *>());
        QCOMPARE(f.defaults.boolean(u"pm.withoutPM."_s + Uuid::upper(product.id)), std::optional<bool>(true));
        // The new home shares nothing with the first but the state, so the missing choice has to
        // come from the stored mark.
        home = std::make_unique<EmptyProductHome>(f.state, product);
        QVERIFY(!home->findChild<StartChoice *>());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<bool>("ready");
        for (const Appearance appearance : Appearance::allCases()) {
            // Every appearance gets two rows, and its name goes into the row's name to keep the
            // rows distinct.
            QTest::newRow(qPrintable(appearance.rawValue() + u" not ready"_s)) << appearance.rawValue() << false;
            QTest::newRow(qPrintable(appearance.rawValue() + u" ready"_s)) << appearance.rawValue() << true;
        }
    }

    void pictures()
    {
        QFETCH(bool, ready);
        // Created before the home, so the widgets are built with the appearance already in place.
        const PictureAppearance appearance;
        StateFixture f;
        const Product product = f.openWithProduct(u"Idea sin nombre"_s);
        // Both cases set a status: the picture of the engine not ready shows a check that found
        // nothing, not one still to be made.
        if (ready)
            f.state.ai().setClaudeStatus(status(true, true));
        else
            f.state.ai().setClaudeStatus(status(false, false));
        EmptyProductHome home(f.state, product);
        home.resize(900, 640);
        home.show();
        // The two engine states are saved under different names, so one picture does not replace
        // the other.
        QVERIFY(appearance.save(home, ready ? u"firstchoice-ready"_s : u"firstchoice"_s));
    }
};

TAVORN_TEST_MAIN(StartChoiceTest)
#include "tst_startchoice.moc"
