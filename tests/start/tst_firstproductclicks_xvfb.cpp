// The first-product screen as a person clicks it, at the smallest window the
// app allows and at a large one: each click is sent to the window at the
// button's position, the whole screen shows (both start cards and the
// question whole, every button reachable), and each button does what it
// says against the local backend. So do the buttons of the sheets it opens:
// the AI settings, the interview and GitHub's connection, typed into
// through the window's keyboard.
#include "BackendFixture.h"
#include "ClaudeFixture.h"
#include "GitHubServices.h"
#include "PaintWait.h"
#include "ScreenFaults.h"
#include "TavornTest.h"
#include "WindowClicks.h"
#include "WindowKeys.h"

#include "agents/AgentAccessSheet.h"
#include "ai/AIState.h"
#include "ai/AnthropicKeySteps.h"
#include "app/RootView.h"
#include "app/SheetRequests.h"
#include "github/GitHubFeature.h"
#include "pm/PMState.h"
#include "services/connections/ConnectionsState.h"
#include "start/ProductForm.h"
#include "start/ProductFormModel.h"
#include "start/ProjectState.h"
#include "ui/style/StyledButton.h"
#include "ui/style/ThemeApplier.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

// The world one row runs in: a backend fixture, a fake GitHub, a scripted claude and the real root
// window over them. A row builds its own, so nothing a click creates or switches is carried into
// the next row.
struct FirstProductWindow
{
    // Everything the screen depends on is in place before open() shows the window. The phase is
    // set last of the state, since needsProduct is what brings up the form the tests wait for.
    explicit FirstProductWindow(QSize size)
    {
        // The status and the setup must name the same script: the path is the first install
        // location, so that list can't be empty here.
        const ClaudeCode::Setup setup = claudeHere();
        ClaudeCode::Status status;
        status.path = setup.installLocations.first();
        status.loggedIn = true;
        status.authMethod = ClaudeCode::subscriptionAuthMethod;
        f.state->ai().setClaudeStatus(status);
        f.state->ai().setClaudeSetup(setup);
        // Keeps each address the app asks to open, so no browser starts and a row can look at it
        // afterwards. The lambda holds this object's pointer, so the window has to stay where it
        // was built.
        f.state->setURLOpener([this](const QUrl &url) { opened.append(url); });
        f.state->github().setEndpoints(gitHub.endpoints());
        // Stores the token and login that the connection row relies on: it types this same token
        // and then waits for this login.
        gitHub.load(QJsonObject{{u"token"_s, u"ghp_prueba"_s}, {u"login"_s, u"octo"_s}});
        f.state->setPhase(AppState::Phase::needsProduct);
        root.resize(size);
    }

    // A claude signed in with a subscription: it leaves a mark when its
    // sign-in is checked, and answers a question with a reading of the
    // plan's limits.
    ClaudeCode::Setup claudeHere() const
    {
        // The touch command leaves the mark at claudeChecked(). The second piece is an arm of a
        // shell case: arguments starting with -p get one line of JSON, with a quarter of the
        // five-hour window used. The quotes around the path keep it one word if it holds spaces.
        return scriptedClaude(scripts.path(), true, "touch '" + claudeChecked().toUtf8() + "'",
                              "-p*) echo '{\"type\": \"rate_limit_event\", \"rate_limit_info\": {\"unifiedWindows\": "
                              "{\"five_hour\": {\"utilization\": 0.25, \"resetsAt\": 1900000000}}}}' ;; ");
    }

    // Gives just the path. The file is there once the script's sign-in check has run, and a row
    // removes it to see a new check.
    QString claudeChecked() const { return scripts.filePath(u"checked"_s); }

    [[nodiscard]] bool open()
    {
        // Showing comes first, then activation, then the wait: a field in a window that isn't
        // active doesn't report focus, and the blank-start row asks for it.
        root.show();
        QApplication::setActiveWindow(&root);
        return QTest::qWaitForWindowExposed(&root);
    }

    // Null until the root has built the form, so the tests wait on this before they use the rest.
    ProductForm *form() const { return root.findChild<ProductForm *>(); }

    // Looks inside the form and not the whole root, because a sheet can hold a button of the same
    // name: engineLineSettings is on this screen and on the GitHub sheet too.
    StyledButton *button(const QString &name) const
    {
        ProductForm *shown = form();
        return shown ? shown->findChild<StyledButton *>(name) : nullptr;
    }

    // The first product in the store, or nothing while it is empty. The rows here need no more, as
    // each makes at most one.
    std::optional<Product> created()
    {
        const QList<Product> products = f.store().products();
        return products.isEmpty() ? std::nullopt : std::optional(products.first());
    }

    // The order of these members matters, for they are destroyed from the last up. The root goes
    // before the state it refers to, and the state goes before the list its URL opener writes to
    // and the GitHub it was pointed at.
    QTemporaryDir scripts;
    GitHubServices gitHub;
    QList<QUrl> opened;
    // Written by noteSwitch before the click and read by switchFlipped after it; the other rows
    // leave it alone.
    bool switchWas = false;
    BackendFixture f;
    ThemeApplier theme;
    RootView root{*f.state};
    QTemporaryDir folder;
};

// One row of the first table. An empty before means no preparation. The test calls done again and
// again until it is true or time runs out, so it must look without changing anything.
struct FirstProductCase
{
    QString button;
    std::function<void(FirstProductWindow &)> before;
    std::function<bool(FirstProductWindow &)> done;
};

// The keys double as row names: the data slot lists them and the test looks its case up by the
// same text.
const QHash<QString, FirstProductCase> &cases()
{
    static const QHash<QString, FirstProductCase> table{
        {u"Tengo un producto"_s,
         {u"existingCard"_s,
          {},
          [](FirstProductWindow &w) {
              // Both halves are needed: the product alone could exist with no sheet asked for, and
              // the sheet must be GitHub's.
              return w.created() && w.f.state->sheets().connecting() == std::optional<Service>(Service::github);
          }}},
        {u"Tengo una idea"_s,
         {u"ideaCard"_s,
          {},
          [](FirstProductWindow &w) {
              return w.created() && w.created()->name == ProjectState::unnamedIdea
                  && w.f.state->sheets().showingInterview();
          }}},
        {u"¿No está en GitHub? Elige una carpeta"_s,
         {u"folderLink"_s,
          [](FirstProductWindow &w) {
              // Answers in place of a folder dialog, which would wait for a person. It returns
              // this window's temporary folder, whatever folder it is offered first.
              w.form()->setFolderChooser(
                  [&w](const std::optional<QString> &) { return std::optional<QString>(w.folder.path()); });
          },
          [](FirstProductWindow &w) { return w.created().has_value(); }}},
        {u"Empezar en blanco, escribiendo yo"_s,
         {u"blankLink"_s,
          {},
          [](FirstProductWindow &w) {
              // The field can be found while it is hidden, so being there proves nothing; it has
              // to be visible and ready for typing.
              auto *name = w.form()->findChild<QLineEdit *>(u"productName"_s);
              return name && name->isVisible() && name->hasFocus();
          }}},
        {u"Crear"_s,
         {u"createProduct"_s,
          [](FirstProductWindow &w) {
              // Takes the form to its blank start through the model, since the button under test
              // is Crear and not the link that leads to it. The name goes in before the test waits
              // for the button to be enabled.
              w.form()->model().chooseBlank();
              w.form()->findChild<QLineEdit *>(u"productName"_s)->setText(u"Mi app"_s);
          },
          [](FirstProductWindow &w) { return w.created() && w.created()->name == u"Mi app"_s; }}},
        {u"Ajustes"_s,
         {u"engineLineSettings"_s,
          {},
          [](FirstProductWindow &w) {
              // The request in the state and the sheet on the screen are checked apart, so a
              // request that never becomes a visible sheet fails the row.
              const auto *sheet = w.root.findChild<QWidget *>(u"aiSettingsSheet"_s);
              return w.f.state->sheets().showingAISettings() && sheet && sheet->isVisible();
          }}},
    };
    return table;
}

// The shown widget of type T in any window: each sheet is a window of its
// own.
template <typename T> T *shown(const QString &name = QString())
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // findChildren gives what is inside a window and not the window itself, so a name must
        // belong to a widget within it. An empty name takes the first visible T, and null means
        // none is showing.
        for (T *each : window->findChildren<T *>()) {
            if (each->isVisible() && (name.isEmpty() || each->objectName() == name))
                return each;
        }
    }
    return nullptr;
}

// The buttons of a shown sheet a person can press now.
QStringList pressableButtons(const QWidget &sheet)
{
    // A button without an object name gives an empty string here, which no row holds, so the table
    // check fails on it too.
    QStringList names;
    for (const QAbstractButton *each : sheet.findChildren<QAbstractButton *>()) {
        if (each->isVisible() && each->isEnabled())
            names.append(each->objectName());
    }
    names.sort();
    return names;
}

// A button of a sheet the first-product screen opens, and how the test sees
// it did what it says.
struct SheetButtonCase
{
    QString opener; // the first-product button that opens the sheet
    QString sheet; // the sheet's object name
    QString button;
    // Prepares the open sheet and says whether that worked; false fails the row before its button
    // is clicked.
    std::function<bool(FirstProductWindow &, QWidget &sheet)> before;
    std::function<bool(FirstProductWindow &)> done;
};

const QString aiSettings = u"aiSettingsSheet"_s;
const QString interview = u"interviewSheet"_s;
const QString gitHub = u"serviceSheet"_s;

// A switch of the AI settings, and the setting it keeps.
struct Switch
{
    QString name;
    // The getter to call on the state's PMState. With the name, which is also the check box's
    // object name, it lets one pair of functions serve the three switches.
    bool (PMState::*value)() const;
};

// Its state before the click, the other one after it: on the screen and in
// the setting.
std::function<bool(FirstProductWindow &, QWidget &)> noteSwitch(Switch which)
{
    // The switch is captured by value because this function lives on in the static table. It fails
    // if the box and the setting already disagree, as a later flip would then prove little.
    return [which](FirstProductWindow &w, QWidget &) {
        w.switchWas = (w.f.state->pm().*which.value)();
        return shown<QCheckBox>(which.name)->isChecked() == w.switchWas;
    };
}

std::function<bool(FirstProductWindow &)> switchFlipped(Switch which)
{
    return [which](FirstProductWindow &w) {
        // Needs noteSwitch to have run first. With the setting off before the click, switchWas is
        // false, now is true, and both the box and the setting must read true.
        const bool now = !w.switchWas;
        return shown<QCheckBox>(which.name)->isChecked() == now && (w.f.state->pm().*which.value)() == now;
    };
}

const Switch autoReview{u"pm.autoReview"_s, &PMState::pmAutoReview};
const Switch autoDaily{u"pm.autoDaily"_s, &PMState::pmAutoDaily};
const Switch paused{u"pm.paused"_s, &PMState::pmPaused};

// Built on the first call, when the names and switches above already have their values. Besides
// giving the rows, it is the list of buttons each sheet is allowed to have.
const QHash<QString, SheetButtonCase> &sheetCases()
{
    static const QHash<QString, SheetButtonCase> table{
        {u"Ajustes: Comprobar"_s,
         {u"engineLineSettings"_s, aiSettings, u"engineCheck"_s,
          [](FirstProductWindow &w, QWidget &) {
              // A mark from an earlier check would satisfy the row before the click did anything,
              // so it is removed, and failing to remove it fails the row.
              return !QFile::exists(w.claudeChecked()) || QFile::remove(w.claudeChecked());
          },
          [](FirstProductWindow &w) { return QFile::exists(w.claudeChecked()); }}},
        {u"Ajustes: Revisar al pasar a «En revisión»"_s,
         {u"engineLineSettings"_s, aiSettings, u"pm.autoReview"_s, noteSwitch(autoReview), switchFlipped(autoReview)}},
        {u"Ajustes: Repasar el producto una vez al día"_s,
         {u"engineLineSettings"_s, aiSettings, u"pm.autoDaily"_s, noteSwitch(autoDaily), switchFlipped(autoDaily)}},
        {u"Ajustes: Pausar a Tavorn"_s,
         {u"engineLineSettings"_s, aiSettings, u"pm.paused"_s, noteSwitch(paused), switchFlipped(paused)}},
        {u"Ajustes: Avanzado: clave de API"_s,
         {u"engineLineSettings"_s,
          aiSettings,
          u"advancedKey"_s,
          {},
          [](FirstProductWindow &) { return shown<AnthropicKeySteps>() != nullptr; }}},
        {u"Ajustes: Conectar… (otras IA)"_s,
         {u"engineLineSettings"_s,
          aiSettings,
          u"connectOthers"_s,
          {},
          [](FirstProductWindow &) { return shown<AgentAccessSheet>() && !shown<QWidget>(aiSettings); }}},
        {u"Ajustes: Actualizar (los límites de uso)"_s,
         {u"engineLineSettings"_s,
          aiSettings,
          u"usageUpdate"_s,
          {},
          [](FirstProductWindow &) { return shown<QLabel>(u"usageRead"_s) != nullptr; }}},
        {u"Ajustes: Cerrar"_s,
         {u"engineLineSettings"_s,
          aiSettings,
          u"closeAISettings"_s,
          {},
          [](FirstProductWindow &w) {
              return !w.f.state->sheets().showingAISettings() && !shown<QWidget>(aiSettings);
          }}},
        {u"Entrevista: Enviar"_s,
         {u"ideaCard"_s, interview, u"interviewSend"_s,
          [](FirstProductWindow &, QWidget &sheet) {
              // Runs before the test waits for the button to be enabled, so a send button that
              // needs text has it by then.
              return typeInto(sheet.findChild<QWidget *>(u"interviewDraft"_s), u"Reservas de pistas de pádel"_s);
          },
          [](FirstProductWindow &) {
              // Looks just in the person's own messages, so the same words left in the draft or
              // repeated in a reply don't count as sent.
              for (const auto *message : shown<QWidget>(interview)->findChildren<QWidget *>(u"personMessage"_s)) {
                  const auto *text = message->findChild<QLabel *>(u"messageText"_s);
                  if (text && text->text().contains(u"Reservas de pistas de pádel"_s))
                      return true;
              }
              return false;
          }}},
        {u"Entrevista: Cerrar"_s,
         {u"ideaCard"_s,
          interview,
          u"interviewClose"_s,
          {},
          [](FirstProductWindow &w) { return !w.f.state->sheets().showingInterview() && !shown<QWidget>(interview); }}},
        {u"GitHub: Crear un token en GitHub"_s,
         {u"existingCard"_s,
          gitHub,
          u"tokenPage"_s,
          {},
          [](FirstProductWindow &w) {
              // Exactly one address, so a click that opens the page twice fails. Only the end of
              // the path is compared, which leaves the host and the query free.
              return w.opened.size() == 1 && w.opened.first().path().endsWith(u"/personal-access-tokens/new"_s);
          }}},
        {u"GitHub: Conectar"_s,
         {u"existingCard"_s, gitHub, u"saveToken"_s,
          [](FirstProductWindow &, QWidget &sheet) {
              return typeInto(sheet.findChild<QLineEdit *>(u"token"_s), u"ghp_prueba"_s);
          },
          [](FirstProductWindow &w) { return w.f.state->connections().gitHubLogin() == u"octo"_s; }}},
        {u"GitHub: Ajustes"_s,
         {u"existingCard"_s,
          gitHub,
          u"engineLineSettings"_s,
          {},
          [](FirstProductWindow &) { return shown<QWidget>(aiSettings) != nullptr; }}},
        {u"GitHub: Listo"_s,
         {u"existingCard"_s,
          gitHub,
          u"done"_s,
          {},
          [](FirstProductWindow &w) { return !w.f.state->sheets().connecting() && !shown<QWidget>(gitHub); }}},
    };
    return table;
}

} // namespace

// Two tables, each run at both sizes: 6 buttons of the screen make 12 rows, and 14 buttons of its
// sheets make 28.
class FirstProductClicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void aClickOnEachButtonDoesWhatItSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // A QHash has no fixed order, so the names are sorted to keep the rows in the same order
        // from run to run.
        QStringList names = cases().keys();
        names.sort();
        // The smallest window the app allows, and a large one.
        for (const QSize size : {QSize(820, 520), QSize(1440, 960)}) {
            for (const QString &name : names)
                QTest::addRow("%s, %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
        }
    }

    void aClickOnEachButtonDoesWhatItSays()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // value() returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the test.
        const FirstProductCase &c = cases().value(name);
        FirstProductWindow w(size);
        QVERIFY(w.open());
        QTRY_VERIFY(w.form());
        if (c.before)
            c.before(w);
        StyledButton *button = w.button(c.button);
        QVERIFY2(button, "no such button");
        QTRY_VERIFY(button->isVisible() && button->isEnabled());
        // In the small window the button may lie below what is showing. The click goes to a
        // position in the window, so the button's centre has to be in view first.
        scrollTo(button);
        QTRY_VERIFY(centreShown(button, &w.root));
        QVERIFY(waitForPaint(button)); // as a person sees it: laid out and painted
        // Looked at before the click, because the click may cover this screen or replace it.
        const QStringList faults = screenFaults(w.root);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        QVERIFY2(clickAt(button), "the clicked button was deleted inside its own click");
        // Waits instead of checking once, since creating a product goes through the backend and
        // ends after the click has returned.
        QTRY_VERIFY(c.done(w));
        // A sheet the button opened shows whole too.
        const QStringList sheetFaults = shownSheetFaults();
        QVERIFY2(sheetFaults.isEmpty(), qPrintable(sheetFaults.join(u'\n')));
    }

    // Each sheet the screen opens: every button a person can press there is
    // in the table below, and each does what it says when clicked.
    void theSheetsButtonsDoWhatTheySay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QStringList names = sheetCases().keys();
        names.sort();
        for (const QSize size : {QSize(820, 520), QSize(1440, 960)}) {
            for (const QString &name : names)
                QTest::addRow("%s, %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
        }
    }

    void theSheetsButtonsDoWhatTheySay()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const SheetButtonCase &c = sheetCases().value(name);
        FirstProductWindow w(size);
        QVERIFY(w.open());
        QTRY_VERIFY(w.form());
        StyledButton *opener = w.button(c.opener);
        QTRY_VERIFY(opener && opener->isVisible() && opener->isEnabled());
        scrollTo(opener);
        QTRY_VERIFY(centreShown(opener, &w.root));
        QVERIFY(clickAt(opener));
        QWidget *sheet = nullptr;
        // The search stores what it finds, so when the wait succeeds the pointer is the sheet that
        // was just seen visible.
        QVERIFY2(QTest::qWaitFor([&] { return (sheet = shown<QWidget>(c.sheet)) != nullptr; }),
                 "the sheet never showed");
        QVERIFY(waitForPaint(sheet));

        // Compares the sheet as it opens, before the row prepares it. For GitHub's sheet the list
        // is tokenPage, saveToken, engineLineSettings and done; any other button that can be
        // pressed there fails every row of that sheet until it gets a row of its own.
        QStringList inTable;
        for (const SheetButtonCase &each : sheetCases()) {
            if (each.sheet == c.sheet && each.opener == c.opener)
                inTable.append(each.button);
        }
        for (const QString &button : pressableButtons(*sheet))
            QVERIFY2(inTable.contains(button), qPrintable(u"a button no row clicks: "_s + button));

        if (c.before)
            QVERIFY(c.before(w, *sheet));
        QAbstractButton *button = nullptr;
        // Several widgets may share the name, so hidden ones are passed over; if more than one is
        // visible, the last is clicked.
        for (QAbstractButton *each : sheet->findChildren<QAbstractButton *>(c.button)) {
            if (each->isVisible())
                button = each;
        }
        QVERIFY2(button, "no such button");
        QTRY_VERIFY(button->isEnabled());
        scrollTo(button);
        // Measured against the sheet's own window, not the root, because that is the window the
        // person is clicking in.
        QTRY_VERIFY(centreShown(button, sheet->window()));
        QVERIFY(waitForPaint(button));
        const QStringList faults = screenFaults(*sheet->window());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        QVERIFY2(clickAt(button), "the clicked button was deleted inside its own click");
        QTRY_VERIFY(c.done(w));
        // What the click added shows whole once it is laid out.
        QStringList sheetFaults;
        (void)QTest::qWaitFor([&] {
            // Asks again until no fault is left. The wait's result is dropped on purpose: the
            // check below fails with the last list, which says what was wrong.
            sheetFaults = shownSheetFaults();
            return sheetFaults.isEmpty();
        });
        QVERIFY2(sheetFaults.isEmpty(), qPrintable(sheetFaults.join(u'\n')));
    }
};

TAVORN_TEST_MAIN(FirstProductClicksTest)
#include "tst_firstproductclicks_xvfb.moc"
