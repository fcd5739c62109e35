// The engine line and the engine sheet: what each engine state shows, the
// install from a scripted install script with its progress in megabytes,
// then the look every 4 seconds until the real Claude Code says it is signed
// in, and the ways of leaving without the engine; pictures of each state.
#include "ScreenFaults.h"
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "ClaudeFixture.h"
#include "InstallScriptServer.h"
#include "StateFixture.h"
#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "services/connections/ConnectServicesView.h"
#include "services/connections/ServiceSheet.h"
#include "start/EngineLine.h"
#include "start/EngineNeededSheet.h"
#include "start/EngineSheetModel.h"
#include "ui/product/ProductSettingsSheet.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/WrappedText.h"
#include "ui/window/Sidebar.h"

#include <QDialog>
#include <QProgressBar>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace std::chrono_literals;

// Qt's meta-type system has to know these optionals before the data columns of states() can store
// them in a row and QFETCH can take them out again.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<ClaudeCode::Status>)

namespace {

// Resolves against the home folder, the same place the install script reaches through $HOME, so
// the files that test and script leave for each other are found by both.
QString home(const QString &name)
{
    return QDir::home().filePath(name);
}

// Opening for writing is enough to create an empty file, and the destructor closes it on return.
// Failure ends the run at once, because the install script would otherwise wait for a file that is
// not coming.
void touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// A missing file counts as 0 lines. That is the right answer before the first "auth status" has
// been noted, since the installed script creates the file with its first appended line.
int linesIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// The vendor's install played: the download grows to 12, 160 and 400 MB
// (sparse files, so nothing is written) as the test writes ~/step<n>; once
// the test writes ~/finish it installs a claude that is the real program,
// except that it notes every "auth status" in ~/status-checks and that its
// "auth login" returns at once, as when the browser sign-in is left open.
QByteArray installScript(const QString &realClaude)
{
    // Script and test move in lockstep: the script waits for step<n>, grows the file, then leaves
    // grown<n> to say that the new size can be read. The heredoc's delimiter is quoted, so $1, $@
    // and $HOME are written as they stand and expand when the installed program runs, not during
    // the install.
    QByteArray script = R"SH(#!/bin/bash
set -e
downloads="$HOME/.claude/downloads"
mkdir -p "$downloads"
step=1
for size in 12000000 160000000 400000000; do
  while [ ! -e "$HOME/step$step" ]; do sleep 0.02; done
  truncate -s $size "$downloads/claude"
  touch "$HOME/grown$step"
  step=$((step + 1))
done
while [ ! -e "$HOME/finish" ]; do sleep 0.02; done
mkdir -p "$HOME/.local/bin"
cat > "$HOME/.local/bin/claude" <<'PROGRAM'
#!/bin/sh
if [ "$1 $2" = "auth login" ]; then exit 0; fi
if [ "$1 $2" = "auth status" ]; then echo check >> "$HOME/status-checks"; fi
exec REAL_CLAUDE "$@"
PROGRAM
chmod +x "$HOME/.local/bin/claude"
)SH";
    // Filled in here because the quoted heredoc expands nothing. The single quotes keep a path
    // with spaces as one word for exec.
    script.replace("REAL_CLAUDE", "'" + realClaude.toUtf8() + "'");
    return script;
}

// The status of an installed program, signed in or not. Both variants carry a path and a version,
// so step 1 counts as done and the sign-in alone decides the rest.
ClaudeCode::Status found(bool loggedIn)
{
    return ClaudeCode::Status{u"/usr/local/bin/claude"_s, u"2.1.0 (Claude Code)"_s, loggedIn,
                              loggedIn ? ClaudeCode::subscriptionAuthMethod : u"none"_s, std::nullopt};
}

// A missing label comes back as a marker with its name, so the comparison fails with a readable
// message instead of following a null pointer.
QString text(const QWidget &root, const QString &name)
{
    const auto *found = root.findChild<WrappedText *>(name);
    return found ? found->text() : u"<missing %1>"_s.arg(name);
}

// Gives null when no button has this name. The callers use the result directly, so the name must
// exist in the widget they pass.
StyledButton *button(const QWidget &root, const QString &name)
{
    return root.findChild<StyledButton *>(name);
}

// One presented sheet over a shown window, counting its two endings.
struct PresentedSheet
{
    QWidget window;
    // Turns null when the dialog is deleted, which is how the tests wait for the sheet to be gone.
    // The plain sheet pointer below does not, so it must not be used after that.
    QPointer<QDialog> dialog;
    EngineNeededSheet *sheet = nullptr;
    int ready = 0;
    int skipped = 0;
    // Whether the sheet was still on screen when its action ran.
    bool shownAtReady = false;
    bool shownAtSkip = false;

    // The two actions capture this object's address, so a PresentedSheet has to stay where it was
    // built: a copy or a move would leave them counting in the old one.
    explicit PresentedSheet(AppState &state)
    {
        window.resize(800, 600);
        window.show();
        dialog = EngineNeededSheet::present(
            &window, state,
            [this] {
                ++ready;
                // Read at the moment the action runs, since the visibility may change right after.
                // The null test covers an action that runs when the dialog is already deleted.
                shownAtReady = dialog && dialog->isVisible();
            },
            [this] {
                ++skipped;
                shownAtSkip = dialog && dialog->isVisible();
            });
        sheet = dialog->findChild<EngineNeededSheet *>();
    }
};

// Expected in every row of states_data() except those with the install under way, so also after a
// failed install and once the program is there.
const QString description = u"La herramienta oficial de Anthropic. Se instala sola (unos 320 MB, un par de minutos)."_s;
const QString opensBrowser = u"Se abre claude.ai en tu navegador. Lo hace Anthropic: Tavorn nunca ve tu cuenta."_s;
// Takes the place of opensBrowser while the sign-in is waiting for the browser; the other rows
// keep the announcement.
const QString browserOpened = u"Se ha abierto claude.ai en tu navegador. Entra y vuelve: lo detecto solo."_s;

} // namespace

class EngineSheetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    // Stays null when there is no real program to hand over to. Declared after m_dir, so it is
    // destroyed before the folder it was given.
    std::unique_ptr<InstallScriptServer> m_install;

    // Nothing installed, quick limits, no terminal.
    ClaudeCode::Setup setup() const
    {
        // The single install location is the path where the install script writes its claude, so
        // the program is missing until that script has finished. Without a server the script's
        // address is empty.
        ClaudeCode::Setup setup;
        setup.locateLimit = setup.versionLimit = setup.authStatusLimit = setup.loginLimit = 20s;
        // Longer than the other limits because the script stands still between steps until the
        // test lets it go on.
        setup.installLimit = 60s;
        setup.installLocations = {home(u".local/bin/claude"_s)};
        setup.installScript = m_install ? m_install->url(u"/install.sh"_s) : QString();
        setup.openTerminal = [](const QString &) { return false; };
        return setup;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useOwnRuntimeFolder(m_runtime);
        // Nothing of the test's own shell is found as claude.
        qputenv("SHELL", writeScript(m_dir.filePath(u"shell"_s), "exit 1").toUtf8());
        // The installed claude ends by running the real program, so without one there is nothing
        // to serve. The tests that need no install still run, with m_install null.
        if (!realClaudePath().isEmpty())
            m_install = std::make_unique<InstallScriptServer>(m_dir.path(), installScript(realClaudePath()));
    }

    // Runs whether or not a server was made; unsetting a variable that does not exist does
    // nothing.
    void cleanupTestCase() { qunsetenv("CURL_CA_BUNDLE"); }

    void states_data()
    {
        // Each row must give its values in this order and with exactly these types, which Qt Test
        // checks as the row is filled. That is why the rows wrap even their empty values in S(),
        // T() and N().
        QTest::addColumn<std::optional<ClaudeCode::Status>>("status");
        QTest::addColumn<std::optional<QString>>("connecting");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<int>>("downloaded");
        QTest::addColumn<QString>("steps"); // step 1 and step 2: "1" or "✓"
        QTest::addColumn<double>("progress"); // -1: no bar
        QTest::addColumn<QString>("installText");
        QTest::addColumn<QString>("signInText");
        QTest::addColumn<QString>("button"); // empty: no button
        // Compared only when a button is expected, so the value in the "ready" row has no effect.
        QTest::addColumn<bool>("enabled");

        using S = std::optional<ClaudeCode::Status>;
        using T = std::optional<QString>;
        using N = std::optional<int>;
        // Also the text that goes with the bar: the rows with it expect progress, while
        // "Preparando…" with the same missing program expects none.
        const QString installing = u"Instalando Claude Code…"_s;
        const QString notInstalled = u"Conectar con Claude"_s;
        // Default-built, so without a path: the look has been made and found nothing. The first
        // two rows expect the same sheet for this and for no look at all.
        ClaudeCode::Status missing;
        QTest::newRow("no status yet") << S() << T() << T() << N() << u"12"_s << -1.0 << description << opensBrowser
                                       << notInstalled << true;
        QTest::newRow("not installed") << S(missing) << T() << T() << N() << u"12"_s << -1.0 << description
                                       << opensBrowser << notInstalled << true;
        QTest::newRow("installing, nothing yet") << S(missing) << T(installing) << T() << N() << u"12"_s << 0.0
                                                 << u"Empezando la descarga…"_s << opensBrowser << installing << false;
        // The bar is measured against slightly less than the 320 MB in the text. 159 / 318 is
        // exactly 0.5, whereas 159 / 320 is about 0.497 and would fall outside the 0.002 that
        // states() allows.
        QTest::newRow("installing, 159 MB")
            << S(missing) << T(installing) << T() << N(159) << u"12"_s << 0.5 << u"Descargados 159 de unos 320 MB…"_s
            << opensBrowser << installing << false;
        // Past the expected size the bar stops at 1.0, while the text goes on giving the real 400
        // MB.
        QTest::newRow("installing, 400 MB")
            << S(missing) << T(installing) << T() << N(400) << u"12"_s << 1.0 << u"Descargados 400 de unos 320 MB…"_s
            << opensBrowser << installing << false;
        // After a failure the button returns with its first label and enabled, so the person can
        // try again, and the error is shown beside the usual texts.
        QTest::newRow("install failed") << S(missing) << T()
                                        << T(u"No he podido instalarlo. Comprueba la conexión y vuelve a probar."_s)
                                        << N() << u"12"_s << -1.0 << description << opensBrowser << notInstalled
                                        << true;
        QTest::newRow("signed out") << S(found(false)) << T() << T() << N() << u"✓2"_s << -1.0 << description
                                    << opensBrowser << u"Entrar con Claude"_s << true;
        QTest::newRow("signing in") << S(found(false)) << T(u"Entra en el navegador…"_s) << T() << N() << u"✓2"_s
                                    << -1.0 << description << browserOpened << u"Entra en el navegador…"_s << false;
        // A progress text the sheet has no special case for still labels the button and disables
        // it, but brings no bar and changes neither paragraph.
        QTest::newRow("another progress text") << S(missing) << T(u"Preparando…"_s) << T() << N() << u"12"_s << -1.0
                                               << description << opensBrowser << u"Preparando…"_s << false;
        QTest::newRow("ready") << S(found(true)) << T() << T() << N() << u"✓✓"_s << -1.0 << description << opensBrowser
                               << QString() << true;
    }

    void states()
    {
        QFETCH(std::optional<ClaudeCode::Status>, status);
        QFETCH(std::optional<QString>, connecting);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<int>, downloaded);
        QFETCH(QString, steps);
        QFETCH(double, progress);
        QFETCH(QString, installText);
        QFETCH(QString, signInText);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        // The model is worked out from these four values alone, so every state can be checked
        // without a widget, a process or a clock.
        const EngineSheetModel model = EngineSheetModel::of(status, connecting, error, downloaded);
        // Packs both steps into one string to compare: installed but signed out gives "✓2",
        // nothing done gives "12".
        QCOMPARE(QString(model.installDone ? u'✓' : u'1') + (model.signInDone ? u'✓' : u'2'), steps);
        QCOMPARE(model.showsProgress, progress >= 0);
        if (model.showsProgress)
            QVERIFY2(std::abs(model.progress - progress) < 0.002, qPrintable(QString::number(model.progress)));
        QCOMPARE(model.installText, installText);
        QCOMPARE(model.signInText, signInText);
        QCOMPARE(model.showsButton, !button.isEmpty());
        // With no button expected, its label and enabled state mean nothing and are left
        // unchecked.
        if (model.showsButton) {
            QCOMPARE(model.button, button);
            QCOMPARE(model.buttonEnabled, enabled);
        }
        QCOMPARE(model.error, error);
    }

    void engineLine()
    {
        StateFixture f;
        // Built before any status is set, so the comparisons below also show that an existing line
        // follows later changes. An unknown status and a signed-out one give the same sentence;
        // only the sign-in changes it.
        EngineLine line(f.state);
        QCOMPARE(text(line, u"engineLineText"_s), u"Para pensar uso tu Claude Code; te lo pido al empezar."_s);
        f.state.ai().setClaudeStatus(found(false));
        QCOMPARE(text(line, u"engineLineText"_s), u"Para pensar uso tu Claude Code; te lo pido al empezar."_s);
        f.state.ai().setClaudeStatus(found(true));
        QCOMPARE(text(line, u"engineLineText"_s), u"Pienso con Claude Code de este ordenador, con tu suscripción."_s);
        button(line, u"engineLineSettings"_s)->click();
        QVERIFY(f.state.sheets().showingAISettings());
    }

    void theEngineLineShowsWhereTheEngineMatters_data()
    {
        QTest::addColumn<QString>("host");
        for (const char *host : {"service sheet", "connect screen", "product settings", "sidebar"})
            QTest::newRow(host) << QString::fromLatin1(host);
    }

    // Each of these shows the line once, with the whole sentence (wrapped
    // where the place is narrow), and it follows the engine's status.
    void theEngineLineShowsWhereTheEngineMatters()
    {
        QFETCH(QString, host);
        const PictureAppearance appearance(Appearance::dark);
        StateFixture f;
        const Product product = f.openWithProduct();
        // Declared after the fixture so that it is destroyed first: the view works on f.state and
        // must not outlive it.
        std::unique_ptr<QWidget> view;
        if (host == u"service sheet")
            view.reset(makeSheet(nullptr, new ServiceSheet(f.state, Service::stripe)));
        else if (host == u"connect screen")
            view = std::make_unique<ConnectServicesView>(f.state);
        else if (host == u"product settings")
            view = std::make_unique<ProductSettingsSheet>(f.state, product);
        else
            view = std::make_unique<Sidebar>(f.state);
        // The sidebar gets a narrow 240 pixels to force the sentence to wrap. The service sheet is
        // left at its own width, which is compared with 520 further down.
        if (host == u"sidebar")
            view->resize(240, 760);
        else if (host == u"connect screen")
            view->resize(1100, 1200);
        else if (host == u"product settings")
            view->adjustSize();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QList<EngineLine *> lines = view->findChildren<EngineLine *>();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first()->isVisible());
        // The same label is kept across the status change, so the second comparison proves that
        // its text was updated in place.
        auto *sentence = lines.first()->findChild<WrappedText *>(u"engineLineText"_s);
        QCOMPARE(sentence->text(), EngineLine::sentence(false));
        f.state.ai().setClaudeStatus(found(true));
        QCOMPARE(sentence->text(), EngineLine::sentence(true));
        // The new text needs more height and the layout gives it later, through the event loop, so
        // this waits instead of comparing at once.
        QTRY_VERIFY(sentence->height() >= sentence->heightForWidth(sentence->width()));
        // The lines joined with nothing between them must give back the whole sentence, so a cut
        // or shortened line fails here.
        QCOMPARE(sentence->shownLines(sentence->width()).join(QString()), EngineLine::sentence(true));
        // The longer sentence wraps: the sheet keeps its width.
        if (host == u"service sheet")
            QCOMPARE(view->width(), 520);
        // The place lays itself out again around the taller line (the
        // sidebar moves its footer up); once it has, it shows whole.
        QStringList faults;
        (void)QTest::qWaitFor([&] {
            // Each try replaces the list, so the check after the wait reports the faults of the
            // last look. The result of the wait itself can be dropped for that reason.
            faults = screenFaults(*view);
            return faults.isEmpty();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(appearance.save(*view, u"engineline-in-"_s + QString(host).replace(u' ', u'-')));
    }

    // The sheet's sentences keep 3 pixels between their lines.
    void theSheetsParagraphsAreSpaced()
    {
        StateFixture f;
        EngineNeededSheet sheet(f.state, {}, {});
        QStringList spaced;
        for (const WrappedText *paragraph : sheet.findChildren<WrappedText *>()) {
            if (paragraph->lineSpacing() == 3)
                spaced.append(paragraph->text());
        }
        // Comes before first() and last(), which need a list that is not empty; a failed
        // comparison leaves the test here.
        QCOMPARE(spaced.size(), 4);
        QVERIFY(spaced.first().startsWith(u"Uso el Claude Code de este ordenador"_s));
        QVERIFY(
            spaced.contains(EngineSheetModel::of(std::nullopt, std::nullopt, std::nullopt, std::nullopt).installText));
        QVERIFY(spaced.last().startsWith(u"No pasa nada: Tavorn funciona igual sin mí."_s));
    }

    void pictures_data()
    {
        // Five states in two appearances make ten rows, each with its own name such as "failed
        // dark".
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("stem");
        for (const QString &appearance : {u"dark"_s, u"light"_s}) {
            for (const char *stem : {"unchecked", "installing", "failed", "signedout", "signingin"})
                QTest::newRow(qPrintable(QString::fromLatin1(stem) + u' ' + appearance))
                    << appearance << QString::fromLatin1(stem);
        }
    }

    // Built without being shown, so no look at the program runs and each
    // state stays as set.
    void pictures()
    {
        const PictureAppearance appearance;
        QFETCH(QString, stem);
        StateFixture f;
        AIState &ai = f.state.ai();
        // "unchecked" has no branch: it is the state as the fixture leaves it, before any look at
        // the program.
        if (stem == u"installing") {
            ai.setClaudeStatus(ClaudeCode::Status());
            ai.setClaudeConnecting(u"Instalando Claude Code…"_s);
            ai.setClaudeDownloadedMB(120);
        } else if (stem == u"failed") {
            ai.setClaudeStatus(ClaudeCode::Status());
            ai.setClaudeConnectError(u"No he podido instalarlo. Comprueba la conexión y vuelve a probar."_s);
        } else if (stem == u"signedout") {
            ai.setClaudeStatus(found(false));
        } else if (stem == u"signingin") {
            ai.setClaudeStatus(found(false));
            ai.setClaudeConnecting(u"Entra en el navegador…"_s);
        }
        EngineNeededSheet sheet(f.state, {}, {});
        QVERIFY(appearance.save(sheet, u"enginesheet-"_s + stem));
        // One picture of the line is enough here, because it reads the same for every state
        // without a sign-in. The signed-in line has its own test below.
        EngineLine line(f.state);
        line.resize(520, line.sizeHint().height());
        if (stem == u"unchecked")
            QVERIFY(appearance.save(line, u"engineline-unchecked"_s));
    }

    void pictureOfTheReadyLine_data() { appearanceRows(); }

    void pictureOfTheReadyLine()
    {
        const PictureAppearance appearance;
        StateFixture f;
        f.state.ai().setClaudeStatus(found(true));
        EngineLine line(f.state);
        line.resize(520, line.sizeHint().height());
        QVERIFY(appearance.save(line, u"engineline-ready"_s));
    }

    // One press installs (the bar following the megabytes), the sign-in is
    // left open in the browser, and the sheet looks again every 4 seconds
    // until the real program reports the account; then it closes and its
    // ready action runs once.
    void installsAndWaitsForTheSignIn()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        // The test needs a program that starts signed out and gains its account later through
        // writeClaudeSettings(), so settings left from before would end the wait too early.
        QFile::remove(home(u".claude/settings.json"_s));
        StateFixture f;
        AIState &ai = f.state.ai();
        ai.setClaudeSetup(setup());
        // The fixture's clock may already hold timers, so the count before the sheet is the
        // baseline: one more means that the next look is scheduled, the same number means that
        // none is.
        const int timers = f.clock.activeTimerCount();
        // Has to come after setClaudeSetup(), because showing the sheet starts the first look with
        // the setup in place at that moment.
        PresentedSheet shown(f.state);
        EngineNeededSheet &sheet = *shown.sheet;
        QCOMPARE(ai.claudeWatching(), 1);
        // The first look runs as the sheet shows: nothing installed.
        QTRY_VERIFY_WITH_TIMEOUT(ai.claudeStatus().has_value(), 30'000);
        QCOMPARE(ai.claudeStatus()->path, std::nullopt);
        QCOMPARE(button(sheet, u"engineConnect"_s)->text(), u"Conectar con Claude"_s);

        button(sheet, u"engineConnect"_s)->click();
        QTRY_COMPARE(ai.claudeConnecting(), u"Instalando Claude Code…"_s);
        QVERIFY(!button(sheet, u"engineConnect"_s)->isEnabled());
        auto *bar = sheet.findChild<QProgressBar *>(u"engineInstallBar"_s);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);
        QCOMPARE(text(sheet, u"engineInstallText"_s), u"Empezando la descarga…"_s);
        // The bar's values are cut, not rounded, from a full size of 318 MB: 12 / 318 gives 37.7
        // and so 37, 160 / 318 gives 503.1 and so 503. 400 MB is past the end and stays at 1000.
        const std::pair<int, int> readings[] = {{12, 37}, {160, 503}, {400, 1000}}; // MB, bar per mille
        for (int step = 1; step <= 3; ++step) {
            touch(home(u"step%1"_s.arg(step)));
            // The script is a real process and is waited for in real time, while the size is read
            // on the fixture's clock. Moving that clock before grown<n> exists could read the old
            // size.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home(u"grown%1"_s.arg(step))), 20'000);
            f.clock.advance(500ms);
            const auto [megabytes, perMille] = readings[step - 1];
            QCOMPARE(ai.claudeDownloadedMB(), megabytes);
            QCOMPARE(bar->value(), perMille);
            QCOMPARE(text(sheet, u"engineInstallText"_s), u"Descargados %1 de unos 320 MB…"_s.arg(megabytes));
        }
        touch(home(u"finish"_s));
        // Installed; the sign-in opened and returned without an account.
        QTRY_COMPARE_WITH_TIMEOUT(ai.claudeConnecting(), std::nullopt, 60'000);
        QCOMPARE(ai.claudeConnectError(), std::nullopt);
        QVERIFY(ai.claudeStatus()->path);
        QVERIFY(!ai.claudeStatus()->loggedIn);
        QCOMPARE(button(sheet, u"engineConnect"_s)->text(), u"Entrar con Claude"_s);
        QVERIFY(!bar->isVisible());

        // The next look comes at most 4 seconds after the last one; from then
        // on every 4 seconds exactly, while still signed out.
        const QString checks = home(u"status-checks"_s);
        // Counted from here because earlier looks have already left lines in the file.
        int seen = linesIn(checks);
        QCOMPARE(f.clock.activeTimerCount(), timers + 1);
        f.clock.advance(4s);
        // The timer has fired and the look is running. No new timer exists yet, because the next
        // one starts when the look has ended, so slow looks do not overlap.
        QCOMPARE(f.clock.activeTimerCount(), timers);
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(checks), seen + 1, 30'000);
        // The new timer must be there before the clock moves again; otherwise part of the 3999 ms
        // would pass with nothing counting and the exact interval could not be checked.
        QTRY_COMPARE_WITH_TIMEOUT(f.clock.activeTimerCount(), timers + 1, 30'000);
        // One millisecond short of the interval the timer must still be waiting; the next
        // millisecond completes the 4000 and fires it.
        f.clock.advance(3999ms);
        QCOMPARE(f.clock.activeTimerCount(), timers + 1);
        f.clock.advance(1ms);
        QCOMPARE(f.clock.activeTimerCount(), timers);
        QTRY_COMPARE_WITH_TIMEOUT(linesIn(checks), seen + 2, 30'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.clock.activeTimerCount(), timers + 1, 30'000);
        QCOMPARE(shown.ready, 0);
        QVERIFY(shown.dialog->isVisible());

        // The person finishes in the browser: the next look finds the account.
        writeClaudeSettings(u"http://127.0.0.1:9"_s);
        // Read again, as two looks were noted since the last count. Exactly one more must be
        // enough to find the account.
        seen = linesIn(checks);
        f.clock.advance(4s);
        QTRY_COMPARE_WITH_TIMEOUT(shown.ready, 1, 30'000);
        // The ready action may open something of its own, so it is expected once the sheet is off
        // the screen.
        QVERIFY(!shown.shownAtReady);
        QCOMPARE(shown.skipped, 0);
        QCOMPARE(linesIn(checks), seen + 1);
        QVERIFY(ai.claudeStatus()->loggedIn);
        // The dialog is deleted a little after it is hidden. From here the sheet and bar taken
        // from it are gone too, and the rest of the test uses only the state, the clock and the
        // counters.
        QTRY_VERIFY(!shown.dialog);
        QCOMPARE(ai.claudeWatching(), 0);
        // No more looks once closed.
        QCOMPARE(f.clock.activeTimerCount(), timers);
        // Long enough for five more looks if the timer had survived, and each could have run the
        // ready action again.
        f.clock.advance(20s);
        QCOMPARE(shown.ready, 1);
        // Takes the account away again so that it does not carry over into the tests that follow.
        QFile::remove(home(u".claude/settings.json"_s));
    }

    // Opened while already signed in: closed after the first look, and the
    // ready action runs after the sheet has gone.
    void alreadySignedIn()
    {
        StateFixture f;
        ClaudeCode::Setup signedIn = setup();
        // Answers just the two questions a look asks. The pattern "--version " ends in a space
        // because the script joins $1 and an empty $2 with one.
        const QString fake
            = writeScript(m_dir.filePath(u"signed-in-claude"_s),
                          "case \"$1 $2\" in \"--version \") echo '2.1.0 (Claude Code)' ;; "
                          "\"auth status\") echo '{\"loggedIn\": true, \"authMethod\": \"claude.ai\"}' ;; esac");
        // Replaces the usual location, so the first look finds this program and neither an install
        // nor a real Claude Code is needed.
        signedIn.installLocations = {fake};
        f.state.ai().setClaudeSetup(signedIn);
        PresentedSheet shown(f.state);
        QTRY_COMPARE_WITH_TIMEOUT(shown.ready, 1, 30'000);
        QVERIFY(!shown.shownAtReady);
        QCOMPARE(shown.skipped, 0);
        QTRY_VERIFY(!shown.dialog);
        QCOMPARE(f.state.ai().claudeWatching(), 0);
    }

    void leavingWithoutTheEngine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("Seguir sin PM") << u"button"_s;
        QTest::newRow("closing the window") << u"close"_s;
    }

    // Each way out runs the skip action once and never the ready action; the
    // sheet's own ways run it before the sheet goes. The looks stop.
    void leavingWithoutTheEngine()
    {
        QFETCH(QString, how);
        StateFixture f;
        f.state.ai().setClaudeSetup(setup());
        const int timers = f.clock.activeTimerCount();
        PresentedSheet shown(f.state);
        QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus().has_value(), 30'000);
        // A look is scheduled at this point, so the count at the end shows that leaving cancelled
        // it and not merely that none was pending.
        QCOMPARE(f.clock.activeTimerCount(), timers + 1);
        if (how == u"escape") {
            QApplication::setActiveWindow(shown.dialog);
            QVERIFY(QTest::qWaitForWindowActive(shown.dialog));
            QTest::keyClick(shown.sheet, Qt::Key_Escape);
        } else if (how == u"button") {
            button(*shown.sheet, u"engineSkip"_s)->click();
        } else {
            shown.dialog->close();
        }
        // No waiting here: each of the three ways runs the skip action before its call returns.
        // The deletion of the dialog comes later and is waited for.
        QCOMPARE(shown.skipped, 1);
        // Closing the window hides the dialog first and then runs the action, so in that row it is
        // expected to be off the screen already.
        QCOMPARE(shown.shownAtSkip, how != u"close");
        QTRY_VERIFY(!shown.dialog);
        QCOMPARE(shown.ready, 0);
        QCOMPARE(f.state.ai().claudeWatching(), 0);
        QCOMPARE(f.clock.activeTimerCount(), timers);
        // Time for two more looks; neither they nor the dialog's deletion may run the skip action
        // a second time.
        f.clock.advance(10s);
        QCOMPARE(shown.skipped, 1);
    }
};

TAVORN_TEST_MAIN(EngineSheetTest)
#include "tst_enginesheet.moc"
