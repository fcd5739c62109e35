// The AI settings sheet on screen: opened from the main window with the real
// Claude Code signed in, each engine state, the cap field, the key steps and
// the plan usage card, with pictures in both appearances.
#include "TavornTest.h"
#include "TypedText.h"

#include "AnthropicStub.h"
#include "AppearancePictures.h"
#include "ClaudeFixture.h"
#include "ServiceStubs.h"
#include "StateFixture.h"
#include "ai/AISettingsSheet.h"
#include "ai/AIState.h"
#include "ai/AnthropicKeySteps.h"
#include "ai/ClaudeUsageRing.h"
#include "ai/ClaudeUsageView.h"
#include "ai/PMJobRow.h"
#include "app/AppState.h"
#include "app/SheetRequests.h"
#include "pm/PMState.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/window/MainView.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

// After BlockingWait.h (by way of the fixtures): its own detail namespace
// would hide the one BlockingWait names.
#include "WindowClicks.h"

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;
using namespace tavorn::servicestubs;
using namespace std::chrono_literals;

namespace {

QString text(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    return label ? label->text() : u"<missing %1>"_s.arg(name);
}

StyledButton *button(const QWidget &root, const QString &name)
{
    return root.findChild<StyledButton *>(name);
}

ClaudeCode::Status found(bool loggedIn)
{
    ClaudeCode::Status status;
    status.path = u"/usr/local/bin/claude"_s;
    status.version = u"2.0.1 (Claude Code)"_s;
    status.loggedIn = loggedIn;
    status.authMethod = loggedIn ? ClaudeCode::subscriptionAuthMethod : u"none"_s;
    status.email = u"ana@example.com"_s;
    return status;
}

} // namespace

class AISettingsSheetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:

    // The main window opens the sheet; its first check finds the real
    // program signed in and the engine turns green.
    void opensFromTheMainWindowSignedIn()
    {
        TAVORN_REQUIRE_REAL_CLAUDE();
        writeClaudeSettings(u"http://127.0.0.1:9"_s);
        StateFixture f;
        ClaudeCode::Setup setup;
        setup.installLocations = {realClaudePath()};
        f.state.ai().setClaudeSetup(setup);
        f.openWithProduct();
        MainView view(f.state);
        view.resize(900, 700);
        view.show();
        f.state.sheets().setShowingAISettings(true);
        QDialog *dialog = nullptr;
        for (SheetPresenter *presenter : view.presenters()) {
            if (presenter->name() == u"aiSettings"_s)
                dialog = presenter->dialog();
        }
        QVERIFY(dialog);
        auto *sheet = dialog->findChild<AISettingsSheet *>();
        QVERIFY(sheet);
        QCOMPARE(f.state.ai().claudeWatching(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(text(*sheet, u"engineTitle"_s), u"Claude Code · conectado"_s, 40000);
        QVERIFY(text(*sheet, u"engineSubtitle"_s).endsWith(u" · api_key_helper"_s));
        QVERIFY(button(*sheet, u"engineCheck"_s)->isVisible());
        QVERIFY(!button(*sheet, u"engineConnect"_s)->isVisible());
        button(*sheet, u"closeAISettings"_s)->click();
        QTRY_VERIFY(!f.state.sheets().showingAISettings());
        QCOMPARE(f.state.ai().claudeWatching(), 0);
    }

    void engineStates_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("connectButton");
        struct State
        {
            const char *stem;
            QString title;
            QString connectButton;
        };
        const QString notInstalled = u"Claude Code no está instalado"_s;
        const QList<State> states{
            {"unchecked", notInstalled, u"Conectar con Claude"_s},
            {"signedout", u"Claude Code sin sesión"_s, u"Entrar con Claude"_s},
            {"ready", u"Claude Code · conectado"_s, QString()},
            {"installing", notInstalled, u"Descargando Claude Code… 42 MB"_s},
            {"failed", notInstalled, u"Conectar con Claude"_s},
        };
        for (const QString &appearance : {u"dark"_s, u"light"_s}) {
            for (const State &state : states) {
                const QString stem = QString::fromLatin1(state.stem);
                QTest::newRow(qPrintable(stem + u' ' + appearance))
                    << appearance << stem << state.title << state.connectButton;
            }
        }
    }

    // Built without being shown, so no check of the program runs and each
    // state stays as set.
    void engineStates()
    {
        const PictureAppearance appearance;
        QFETCH(QString, stem);
        StateFixture f;
        f.openWithProduct();
        AIState &ai = f.state.ai();
        if (stem == u"signedout")
            ai.setClaudeStatus(found(false));
        else if (stem == u"ready")
            ai.setClaudeStatus(found(true));
        else if (stem == u"installing")
            ai.setClaudeConnecting(u"Descargando Claude Code… 42 MB"_s);
        else if (stem == u"failed")
            ai.setClaudeConnectError(u"No se pudo descargar Claude Code."_s);
        AISettingsSheet sheet(f.state);
        QTEST(text(sheet, u"engineTitle"_s), "title");
        QFETCH(QString, connectButton);
        StyledButton *connect = button(sheet, u"engineConnect"_s);
        QCOMPARE(connect->isVisibleTo(&sheet), !connectButton.isEmpty());
        if (!connectButton.isEmpty())
            QCOMPARE(connect->text(), connectButton);
        QCOMPARE(connect->isEnabled(), stem != u"installing");
        if (stem == u"failed")
            QCOMPARE(text(sheet, u"engineSubtitle"_s), u"No se pudo descargar Claude Code."_s);
        QVERIFY(appearance.save(sheet, u"aisettings-"_s + stem));
    }

    // "Comprobar" is busy while the check the shown sheet started runs, so a
    // press never only joins a check begun before it: once that one ends, a
    // press runs the program again.
    void checkWaitsForTheRunningCheck()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(u"checks"_s);
        const QString go = dir.filePath(u"go"_s);
        StateFixture f;
        f.openWithProduct();
        AIState &ai = f.state.ai();
        ai.setClaudeStatus(found(true));
        ai.setClaudeSetup(scriptedClaude(dir.path(), true,
                                         "echo >> '" + log.toUtf8() + "'; while [ ! -e '" + go.toUtf8()
                                             + "' ]; do sleep 0.02; done"));
        AISettingsSheet sheet(f.state);
        sheet.show();
        StyledButton *check = button(sheet, u"engineCheck"_s);
        QTRY_VERIFY(QFile::exists(log));
        QVERIFY(ai.claudeStatusReading());
        QVERIFY(check->isVisible());
        QVERIFY(!check->isEnabled());
        QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        QTRY_VERIFY(check->isEnabled());
        check->click();
        QTRY_VERIFY(!ai.claudeStatusReading());
        QFile checks(log);
        QVERIFY(checks.open(QIODevice::ReadOnly));
        QCOMPARE(checks.readAll().count('\n'), 2);
    }

    // A running job shows in the sheet while it exists; "Abrir" closes the
    // sheet first.
    void jobRowFollowsTheJob()
    {
        StateFixture f;
        AISettingsSheet sheet(f.state);
        QVERIFY(!sheet.findChild<PMJobRow *>());
        PMJob job;
        job.running = true;
        job.step = u"Leyendo el código…"_s;
        f.state.ai().setPmJob(job);
        auto *row = sheet.findChild<PMJobRow *>();
        QVERIFY(row);
        QCOMPARE(text(*row, u"pmJobCost"_s), u"Coste de este trabajo: 0,00 $"_s);
        job.dollars = 0.004;
        f.state.ai().setPmJob(job);
        QCOMPARE(sheet.findChild<PMJobRow *>(), row);
        QCOMPARE(text(*row, u"pmJobCost"_s), u"Coste de este trabajo: <0,01 $"_s);
        f.state.ai().setPmJob(std::nullopt);
        QVERIFY(!sheet.findChild<PMJobRow *>());
    }

    // The code-folder button asks from the stored folder and keeps what was
    // chosen; a cancelled choice changes nothing.
    void codeFolder()
    {
        StateFixture f;
        const Product product = f.openWithProduct();
        AISettingsSheet sheet(f.state);
        QList<std::optional<QString>> starts;
        std::optional<QString> answer = u"/home/ana/tienda"_s;
        sheet.setFolderChooser([&](const std::optional<QString> &start) {
            starts << start;
            return answer;
        });
        StyledButton *folder = button(sheet, u"codeFolder"_s);
        QCOMPARE(folder->text(), u"Elegir la carpeta del código…"_s);
        folder->click();
        QCOMPARE(f.state.pm().repoFolder(product.id), u"/home/ana/tienda"_s);
        QCOMPARE(folder->text(), u"Código: tienda"_s);
        answer.reset();
        folder->click();
        QCOMPARE(starts, (QList<std::optional<QString>>{std::nullopt, u"/home/ana/tienda"_s}));
        QCOMPARE(f.state.pm().repoFolder(product.id), u"/home/ana/tienda"_s);
    }

    // The switches show the product manager's settings each time the sheet
    // comes on screen and store them through it at once.
    void switchesStoreAtOnce()
    {
        StateFixture f;
        f.state.pm().setPmPaused(true);
        AISettingsSheet sheet(f.state);
        auto *paused = sheet.findChild<QCheckBox *>(u"pm.paused"_s);
        auto *daily = sheet.findChild<QCheckBox *>(u"pm.autoDaily"_s);
        auto *review = sheet.findChild<QCheckBox *>(u"pm.autoReview"_s);
        QVERIFY(paused && paused->isChecked());
        QVERIFY(daily && daily->isChecked());
        QVERIFY(review && review->isChecked());
        QSignalSpy changes(&f.state.pm(), &PMState::pmAutoDailyChanged);
        daily->click();
        QVERIFY(!f.state.pm().pmAutoDaily());
        QCOMPARE(f.defaults.boolean(u"pm.autoDaily"_s), std::optional<bool>(false));
        QCOMPARE(changes.size(), 1);
        f.state.pm().setPmAutoReview(false);
        sheet.show();
        QVERIFY(!review->isChecked());
        sheet.hide();
        QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus(), 15000);
    }

    // "Repasar ahora" needs Claude Code, a product and no job running, and
    // starts the search of insights.
    void reviewNow()
    {
        StateFixture f;
        AISettingsSheet sheet(f.state);
        StyledButton *now = button(sheet, u"reviewNow"_s);
        QCOMPARE(now->toolTip(), u"Prepara ahora los avisos del producto elegido"_s);
        f.state.ai().setClaudeStatus(found(true));
        QVERIFY(!now->isEnabled()); // no product
        f.openWithProduct();
        QVERIFY(now->isEnabled());
        f.state.ai().beginPMJob(u"Documentar"_s);
        QVERIFY(!now->isEnabled());
        f.state.ai().changePMJob(1, [](PMJob &job) { job.running = false; });
        QVERIFY(now->isEnabled());
        f.state.ai().setClaudeStatus(found(false));
        QVERIFY(!now->isEnabled());
        f.state.ai().setClaudeStatus(found(true));
        now->click();
        // Without a backend the search ends at once with the runner's reason.
        QTRY_COMPARE(f.state.ai().pmJob()->title, u"Buscar avisos"_s);
        QCOMPARE(f.state.ai().pmJob()->error, std::optional<QString>(u"Sin conexión con Tavorn."_s));
    }

    // The key is checked against the Anthropic stand-in: a refused key and an
    // address that does not answer each say why, and nothing is stored.
    void keyStepsCheckTheKey()
    {
        ServiceStubs stubs;
        QVERIFY(stubs.start());
        stubs.anthropic().setApiKey(u"sk-ant-bueno"_s);
        StateFixture f;
        f.openStore();
        const QString account = AIState::anthropicAccount(f.userID);
        f.state.ai().setAnthropicAPI(AnthropicAPI::at(stubs.baseUrl(u"anthropic"_s).toString() + u"/v1"_s));
        AnthropicKeySteps steps(f.state);
        auto *key = steps.findChild<QLineEdit *>(u"anthropicKey"_s);
        auto *error = steps.findChild<QLabel *>(u"keyError"_s);
        auto tryKey = [&](const QString &typed) {
            key->clear();
            QTest::keyClicks(key, typed);
            button(steps, u"connectKey"_s)->click();
            QTRY_VERIFY(button(steps, u"connectKey"_s)->text() == u"Conectar"_s);
        };
        tryKey(u"sk-ant-malo"_s);
        QCOMPARE(error->text(), u"Anthropic no acepta esa clave. Comprueba que la has copiado entera."_s);
        QCOMPARE(key->text(), u"sk-ant-malo"_s);
        QCOMPARE(f.keychain.load(account), std::nullopt);
        QCOMPARE(f.state.ai().anthropicKeyHint(), std::nullopt);

        f.state.ai().setAnthropicAPI(AnthropicAPI::at(u"http://127.0.0.1:9/v1"_s));
        tryKey(u"sk-ant-bueno"_s);
        QCOMPARE(error->text(), u"No se puede conectar con el servidor."_s);
        QCOMPARE(f.keychain.load(account), std::nullopt);

        f.state.ai().setAnthropicAPI(AnthropicAPI::at(stubs.baseUrl(u"anthropic"_s).toString() + u"/v1"_s));
        tryKey(u"sk-ant-bueno"_s);
        QVERIFY(key->text().isEmpty());
        QCOMPARE(f.keychain.load(account), QByteArray("sk-ant-bueno"));
        QCOMPARE(f.state.ai().anthropicKeyHint(), std::optional<QString>(u"…ueno"_s));
    }

    // A desktop whose keychain refuses the key: it works until the app
    // quits, and the sheet where it was typed says it will not be remembered.
    void aKeyTheKeychainRefuses()
    {
        ServiceStubs stubs;
        QVERIFY(stubs.start());
        stubs.anthropic().setApiKey(u"sk-ant-bueno"_s);
        StateFixture f;
        f.openStore();
        f.keychain.setRefusing(true);
        f.state.ai().setAnthropicAPI(AnthropicAPI::at(stubs.baseUrl(u"anthropic"_s).toString() + u"/v1"_s));
        AISettingsSheet sheet(f.state);
        sheet.show();
        sheet.findChild<QToolButton *>(u"advancedKey"_s)->click();
        auto *steps = sheet.findChild<AnthropicKeySteps *>();
        QTest::keyClicks(steps->findChild<QLineEdit *>(u"anthropicKey"_s), u"sk-ant-bueno"_s);
        button(*steps, u"connectKey"_s)->click();
        QTRY_VERIFY(f.state.ai().anthropicKeyHint());
        QCOMPARE(f.state.ai().anthropicKey(), std::optional<QString>(u"sk-ant-bueno"_s));
        QVERIFY(f.state.ai().pmReady());
        auto *note = sheet.findChild<QLabel *>(u"keyNotRemembered"_s);
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(),
                 u"Este ordenador no tiene un llavero que funcione: Tavorn usará la clave hasta que lo "
                 u"cierres, pero no la recordará."_s);

        // A keychain that keeps it says nothing.
        button(sheet, u"disconnectKey"_s)->click();
        f.keychain.setRefusing(false);
        steps = sheet.findChild<AnthropicKeySteps *>();
        QTest::keyClicks(steps->findChild<QLineEdit *>(u"anthropicKey"_s), u"sk-ant-bueno"_s);
        button(*steps, u"connectKey"_s)->click();
        QTRY_VERIFY(f.state.ai().anthropicKeyHint());
        QVERIFY(!sheet.findChild<QLabel *>(u"keyNotRemembered"_s)->isVisible());
    }

    // No key: the steps; a stored key: the key line and the cap field.
    // "12,5" stores 12.5, "abc" is refused and stores nothing.
    void keyAndCap()
    {
        StateFixture f;
        f.openStore();
        AISettingsSheet sheet(f.state);
        sheet.show();
        sheet.findChild<QToolButton *>(u"advancedKey"_s)->click();
        auto *steps = sheet.findChild<AnthropicKeySteps *>();
        QVERIFY(steps && steps->isVisible());
        auto *key = steps->findChild<QLineEdit *>(u"anthropicKey"_s);
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QVERIFY(!button(*steps, u"connectKey"_s)->isEnabled());
        QTest::keyClicks(key, u" \t"_s);
        QVERIFY(!button(*steps, u"connectKey"_s)->isEnabled());
        QTest::keyClicks(key, u"sk-ant-x "_s);
        QVERIFY(button(*steps, u"connectKey"_s)->isEnabled());

        f.state.ai().setAnthropicKeyHint(u"…abcd"_s);
        QVERIFY(!sheet.findChild<AnthropicKeySteps *>());
        QCOMPARE(text(sheet, u"keyLine"_s), u"Clave …abcd · este mes 0,00 $ de 5,00 $"_s);
        auto *cap = sheet.findChild<QLineEdit *>(u"monthlyCap"_s);
        QVERIFY(cap && cap->isVisible());
        QCOMPARE(cap->text(), u"5"_s);
        typeAndCommit(cap, u"12,5"_s);
        QCOMPARE(f.state.ai().monthlyCap(), 12.5);
        QCOMPARE(text(sheet, u"keyLine"_s), u"Clave …abcd · este mes 0,00 $ de 12,50 $"_s);
        typeAndCommit(cap, u"abc"_s);
        QCOMPARE(f.state.ai().monthlyCap(), 12.5);
        QVERIFY(sheet.findChild<QLabel *>(u"monthlyCapError"_s)->isVisible());
        typeAndCommit(cap, u"20"_s);
        QVERIFY(!sheet.findChild<QLabel *>(u"monthlyCapError"_s)->isVisible());
        QCOMPARE(f.state.ai().monthlyCap(), 20.0);

        button(sheet, u"disconnectKey"_s)->click();
        QVERIFY(sheet.findChild<AnthropicKeySteps *>());
        sheet.hide();
        QCOMPARE(f.state.ai().claudeWatching(), 0);
        // The look at Claude Code that showing it started ends first.
        QTRY_VERIFY_WITH_TIMEOUT(f.state.ai().claudeStatus(), 15000);
    }

    void usageCard_data() { appearanceRows(); }
    void usageCard()
    {
        const PictureAppearance appearance;
        StateFixture f;
        ClaudeUsageView empty(f.state);
        empty.resize(540, empty.sizeHint().height());
        QVERIFY(!empty.findChild<QLabel *>(u"usageRead"_s));
        QVERIFY(appearance.save(empty, u"aiusage-none"_s));

        const QDateTime now = f.state.clock().now();
        ClaudeUsage usage;
        usage.fiveHour = ClaudeUsage::Window{0.72, now.addSecs(3 * 3600)};
        usage.week = ClaudeUsage::Window{0.93, now.addDays(3)};
        usage.checkedAt = now.addSecs(-300);
        f.state.ai().setClaudeUsage(usage);
        ClaudeUsageView card(f.state);
        card.resize(540, card.sizeHint().height());
        QCOMPARE(card.findChildren<QWidget *>(u"usageBar"_s).size(), 2);
        QStringList percents;
        for (const QLabel *label : card.findChildren<QLabel *>(u"usagePercent"_s))
            percents << label->text();
        QCOMPARE(percents, (QStringList{u"72 %"_s, u"93 %"_s}));
        QVERIFY(appearance.save(card, u"aiusage-card"_s));

        ClaudeUsage weekly;
        weekly.week = usage.week;
        weekly.checkedAt = usage.checkedAt;
        f.state.ai().setClaudeUsage(weekly);
        QCOMPARE(card.findChildren<QWidget *>(u"usageBar"_s).size(), 1);
        QVERIFY(card.findChild<QLabel *>(u"usageRead"_s));
        ClaudeUsageView compact(f.state, true);
        compact.resize(360, compact.sizeHint().height());
        QVERIFY(appearance.save(compact, u"aiusage-compact"_s));

        // A sign-in that never sends readings says so instead of promising one.
        f.state.ai().setClaudeUsage(std::nullopt);
        f.state.ai().setClaudeStatus(
            ClaudeCode::Status{u"/bin/false"_s, u"1.0"_s, true, u"api_key_helper"_s, std::nullopt});
        ClaudeUsageView never(f.state, true);
        never.setFixedWidth(344);
        never.adjustSize();
        QCOMPARE(never.findChild<QLabel *>(u"usageUnknown"_s)->text(), AIState::noUsageReadings);
        QVERIFY(appearance.save(never, u"aiusage-never"_s));
    }

    // In the ring's popover "Actualizar" stands clear of the title; a click
    // on it asks Claude Code and says why no reading came, the popover open.
    void updatingFromThePopover()
    {
        StateFixture f;
        QTemporaryDir dir;
        const QString marker = dir.filePath(u"probed"_s);
        const QString program
            = writeScript(dir.filePath(u"claude"_s), "touch '" + marker.toUtf8() + "'\necho '{\"type\":\"result\"}'");
        f.state.ai().setClaudeStatus(
            ClaudeCode::Status{program, u"1.0"_s, true, ClaudeCode::subscriptionAuthMethod, std::nullopt});
        QWidget window;
        window.resize(700, 500);
        auto *ring = new ClaudeUsageRing(f.state, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(clickAt(ring->findChild<StyledButton *>()));
        QVERIFY(ring->showing());
        auto *view = window.findChild<ClaudeUsageView *>();
        QWidget *title = view->findChild<QLabel *>(u"usageTitle"_s);
        StyledButton *update = view->findChild<StyledButton *>(u"usageUpdate"_s);
        const auto inWindow
            = [&window](const QWidget *widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
        QVERIFY2(!inWindow(title).intersects(inWindow(update)),
                 qPrintable(u"%1 %2"_s.arg(inWindow(title).right()).arg(inWindow(update).left())));
        QVERIFY(inWindow(view).contains(inWindow(update)));

        QVERIFY(clickAt(update));
        QVERIFY(ring->showing());
        QTRY_VERIFY(QFile::exists(marker));
        QTRY_VERIFY(view->findChild<QLabel *>(u"usageNote"_s));
        QCOMPARE(view->findChild<QLabel *>(u"usageNote"_s)->text(),
                 u"Claude Code no ha mandado ninguna lectura de tus límites. Vuelve a probar en un rato."_s);
        QVERIFY(ring->showing());
    }

    // The ring's help follows the 5-hour window; pressed, it opens the
    // compact card and pressed again closes it.
    void ring()
    {
        StateFixture f;
        QWidget window;
        window.resize(500, 400);
        auto *ring = new ClaudeUsageRing(f.state, &window);
        window.show();
        auto *press = ring->findChild<StyledButton *>();
        QCOMPARE(press->toolTip(), u"Uso de tu plan de Claude"_s);
        ClaudeUsage usage;
        usage.fiveHour = ClaudeUsage::Window{0.424, f.state.clock().now()};
        f.state.ai().setClaudeUsage(usage);
        QCOMPARE(press->toolTip(), u"Uso de tu plan de Claude: 42 % de las 5 horas"_s);
        press->click();
        QVERIFY(ring->showing());
        QVERIFY(window.findChild<ClaudeUsageView *>());
        press->click();
        QVERIFY(!ring->showing());
    }
};

TAVORN_TEST_MAIN(AISettingsSheetTest)
#include "tst_aisettingssheet.moc"
