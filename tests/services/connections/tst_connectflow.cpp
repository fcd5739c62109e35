// The two-step connection flow without widgets: what each face shows, the
// list loads (and the stale ones dropped), and every control's action.
#include "BlockingWait.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "ai/AIState.h"
#include "app/SheetRequests.h"
#include "platform/Error.h"
#include "services/connections/ConnectFlowModel.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavorn;
using Face = ConnectFlowFace;

namespace {

// Holds a load or an action until opened.
class Gate final : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // An emission resumes only the coroutines already waiting for it and is not remembered, so a
    // test must start the load or action before it opens the gate.
    void opened();
};

// The first two fields get the same text. Rows made without a choose function are only looked at
// in these tests, not picked.
ConnectFlowChoice choice(const QString &title, std::function<QCoro::Task<void>()> choose = {})
{
    return {title, title, std::nullopt, false, std::move(choose)};
}

// A load that answers `list` once the gate opens, counting its answers.
std::function<QCoro::Task<QList<ConnectFlowChoice>>()> heldLoad(Gate &gate, QList<ConnectFlowChoice> list,
                                                                int *answered = nullptr)
{
    // The gate and the counter are held by reference and must outlive the load. Captures live in
    // the function object and not in the coroutine, so that object has to stay alive too while the
    // load is suspended.
    return [&gate, list, answered]() -> QCoro::Task<QList<ConnectFlowChoice>> {
        co_await qCoro(&gate, &Gate::opened);
        // Counting just before the return tells a test that a late answer is on its way, even when
        // the model then drops it and shows no change.
        if (answered)
            ++*answered;
        co_return list;
    };
}

// There is nothing to wait for, so the rows are already in the model when setParameters() returns
// and tests can compare them at once.
std::function<QCoro::Task<QList<ConnectFlowChoice>>()> loadOf(QList<ConnectFlowChoice> list)
{
    return [list]() -> QCoro::Task<QList<ConnectFlowChoice>> { co_return list; };
}

std::function<QCoro::Task<void>()> failing(const QString &message)
{
    return [message]() -> QCoro::Task<void> {
        throw Error(message);
        // This line is not reached, but it makes the lambda a coroutine. Without it the error
        // would be thrown by the call itself instead of arriving when the task is awaited.
        co_return;
    };
}

// The base case has an empty list that loads at once, no existing link, no typed-name action and
// an account that is required. Tests change only the fields they are about.
ConnectFlowParameters repositories(std::optional<QString> account)
{
    ConnectFlowParameters parameters;
    parameters.service = Service::vercel;
    parameters.account = std::move(account);
    parameters.thing = u"el repositorio"_s;
    parameters.load = loadOf({});
    return parameters;
}

QStringList titles(const ConnectFlowModel &model)
{
    QStringList list;
    for (const ConnectFlowChoice &each : model.flowState().choices)
        list.append(each.title);
    return list;
}

} // namespace

// The first three tests call Face::of() directly, which works out what is shown from parameters
// and state alone. The others drive a ConnectFlowModel: setParameters() starts a list load when
// the account changes, and the actions are coroutines whose outcome is read from flowState(),
// face() and the application state. Gates hold a load or action halfway, so a test can look at the
// state in between and choose the order in which answers arrive.
class ConnectFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faces()
    {
        // The fields down to hint are the input; those from connectedView on are the expected
        // face.
        struct Row
        {
            const char *name;
            bool accountOptional;
            bool account;
            bool connected;
            bool changing;
            bool loading;
            int choices;
            bool manualOnly;
            bool hint;
            // What shows.
            bool connectedView;
            const char16_t *accountTitle;
            Face::AccountStep step;
            bool pickEnabled;
            Face::ListPart list;
            bool hintShown;
        };
        using S = Face::AccountStep;
        using L = Face::ListPart;
        // Neighbouring rows differ in the fields that decide a rule. Picking needs an account or
        // an optional one. Loading hides the two rows already there. An empty list shows its line
        // unless only typed names are accepted, while manualOnly does not hide rows that exist.
        // The hint is set in two cases but shows only where there is an account. A link shows the
        // connected view until changing is set, which brings back the list.
        const Row rows[] = {
            {"no account", false, false, false, false, false, 0, false, false, false, u"Conecta tu cuenta", S::token,
             false, L::nothing, false},
            {"optional, no account", true, false, false, false, false, 0, false, true, false, u"Tu cuenta (opcional)",
             S::token, true, L::nothing, false},
            {"empty list", false, true, false, false, false, 0, false, true, false, u"Conecta tu cuenta", S::account,
             true, L::emptyLine, true},
            {"typed name only", false, true, false, false, false, 0, true, false, false, u"Conecta tu cuenta",
             S::account, true, L::nothing, false},
            {"loading over rows", false, true, false, false, true, 2, false, false, false, u"Conecta tu cuenta",
             S::account, true, L::loading, false},
            {"rows", false, true, false, false, false, 2, true, false, false, u"Conecta tu cuenta", S::account, true,
             L::rows, false},
            {"linked", false, true, true, false, false, 2, false, false, true, u"Conecta tu cuenta", S::account, true,
             L::rows, false},
            {"changing the link", false, true, true, true, false, 2, false, false, false, u"Conecta tu cuenta",
             S::account, true, L::rows, false},
        };
        for (const Row &row : rows) {
            ConnectFlowParameters parameters = repositories(row.account ? std::optional(u"@ana"_s) : std::nullopt);
            parameters.accountOptional = row.accountOptional;
            parameters.manualOnly = row.manualOnly;
            // An unlinked row leaves connected unset instead of giving it an empty name.
            if (row.connected)
                parameters.connected = u"ana/alfa"_s;
            if (row.hint)
                parameters.missingHint = ConnectFlowParameters::MissingHint{u"¿No sale?"_s, u"Añádelo"_s, QUrl()};
            ConnectFlowState state;
            state.changing = row.changing;
            state.loading = row.loading;
            for (int i = 0; i < row.choices; ++i)
                state.choices.append(choice(u"r%1"_s.arg(i)));
            const Face face = Face::of(parameters, state);
            // The row's name is passed as the message of every check below, since a failure inside
            // the loop would not otherwise tell which case broke.
            const QByteArray name = row.name;
            QVERIFY2(face.connectedView == row.connectedView, name);
            QVERIFY2(face.accountTitle == QStringView(row.accountTitle), name);
            QVERIFY2(face.accountStep == row.step, name);
            QVERIFY2(face.pickEnabled == row.pickEnabled, name);
            QVERIFY2(face.list == row.list, name);
            QVERIFY2(face.hint == row.hintShown, name);
            // The title does not vary with the case: it is "Elige " followed by the parameters'
            // thing.
            QVERIFY2(face.pickTitle == u"Elige el repositorio"_s, name);
        }
        const Face empty = Face::of(repositories(u"@ana"_s), {});
        QCOMPARE(empty.emptyLine, u"No encuentro el repositorio en esta cuenta."_s);
    }

    void accountFormAndOneClick()
    {
        ConnectFlowParameters parameters = repositories(std::nullopt);
        parameters.oneClick = []() -> QCoro::Task<void> { co_return; };
        QVERIFY(Face::of(parameters, {}).oneClick);
        // A form takes the place of the token step and hides the one-click button, though oneClick
        // is still set. The null widget is enough because the face depends on a form being given,
        // not on what it returns.
        parameters.accountForm = [] { return static_cast<QWidget *>(nullptr); };
        const Face form = Face::of(parameters, {});
        QCOMPARE(form.accountStep, Face::AccountStep::form);
        QVERIFY(!form.oneClick);
    }

    // Spaces count for the token; only spaces and tabs are blank for the
    // typed name, and working disables both and the rows.
    void buttonsAndAccountLine()
    {
        ConnectFlowParameters parameters = repositories(std::nullopt);
        parameters.manual = [](QString) -> QCoro::Task<void> { co_return; };
        ConnectFlowState state;
        state.token = u"   "_s;
        state.manualText = u" \t "_s;
        Face face = Face::of(parameters, state);
        // Three spaces enable the token button but not the typed-name button beside it, as the two
        // fields have different ideas of blank.
        QVERIFY(face.tokenButtonEnabled);
        QVERIFY(!face.manualButtonEnabled);
        // The row for a typed name shows because a manual action was given.
        QVERIFY(face.manualRow);
        QCOMPARE(face.accountLine, u"Falta conectar tu cuenta en este ordenador para ver los datos."_s);
        QVERIFY(face.accountLineWarns);
        state.manualText = u"\n"_s;
        // A line break is not among the characters ignored here, so it alone enables the button.
        QVERIFY(Face::of(parameters, state).manualButtonEnabled);
        state.working = true;
        face = Face::of(parameters, state);
        QVERIFY(!face.tokenButtonEnabled && !face.manualButtonEnabled && !face.rowsEnabled);

        // The state is still working from the step above; the account line does not depend on
        // that. An optional account changes the sentence and removes the warning.
        parameters.accountOptional = true;
        face = Face::of(parameters, state);
        QCOMPARE(face.accountLine, u"Sin cuenta en este ordenador (vale para repositorios públicos)."_s);
        QVERIFY(!face.accountLineWarns);
        // A connected account wins over the optional wording, which is still switched on, and
        // brings the symbol and the way to disconnect.
        parameters.account = u"@ana"_s;
        face = Face::of(parameters, state);
        QCOMPARE(face.accountLine, u"Cuenta de este ordenador: @ana"_s);
        QCOMPARE(face.accountLineSymbol, u"person.crop.circle"_s);
        QVERIFY(face.accountLineDisconnects);
    }

    void listLoadsForEachAccount()
    {
        test::StateFixture f;
        ConnectFlowModel model(f.state);
        Gate gate;
        ConnectFlowParameters parameters = repositories(u"@ana"_s);
        parameters.load = heldLoad(gate, {choice(u"ana/alfa"_s), choice(u"ana/beta"_s)});
        model.setParameters(parameters);
        // The load starts inside setParameters() and loading is set before it returns, without a
        // turn of the event loop.
        QVERIFY(model.flowState().loading);
        QCOMPARE(model.face().list, Face::ListPart::loading);
        Q_EMIT gate.opened();
        QTRY_COMPARE(titles(model), (QStringList{u"ana/alfa"_s, u"ana/beta"_s}));
        QVERIFY(!model.flowState().loading);

        // The same account again loads nothing; "Cambiar" shows the list as loaded.
        int loads = 0;
        parameters.load = [&loads]() -> QCoro::Task<QList<ConnectFlowChoice>> {
            ++loads;
            co_return QList<ConnectFlowChoice>{};
        };
        // The load function and the link differ from before but the account does not, and it is
        // the account that decides whether to load. The counter would show a call to the new
        // function.
        parameters.connected = u"ana/alfa"_s;
        model.setParameters(parameters);
        model.change();
        QCOMPARE(loads, 0);
        // change() opens the list over the link, still with the two rows of the first load.
        QCOMPARE(model.face().list, Face::ListPart::rows);
    }

    void aFailedLoadKeepsTheRows()
    {
        test::StateFixture f;
        ConnectFlowModel model(f.state);
        ConnectFlowParameters parameters = repositories(u"@ana"_s);
        parameters.load = loadOf({choice(u"ana/alfa"_s)});
        model.setParameters(parameters);
        // A different account is what makes the second setParameters() load again.
        parameters.account = u"@otra"_s;
        parameters.load = []() -> QCoro::Task<QList<ConnectFlowChoice>> {
            throw Error(u"GitHub no acepta el permiso."_s);
            co_return QList<ConnectFlowChoice>{};
        };
        model.setParameters(parameters);
        // The row of the earlier account stays on screen together with the error; only a
        // successful answer replaces the rows.
        QCOMPARE(titles(model), QStringList{u"ana/alfa"_s});
        QCOMPARE(model.flowState().error, u"GitHub no acepta el permiso."_s);
        QVERIFY(!model.flowState().loading);
    }

    // A load for an account that was replaced meanwhile lands on nothing.
    void aStaleReloadIsIgnored()
    {
        test::StateFixture f;
        ConnectFlowModel model(f.state);
        Gate first, second;
        int firstAnswered = 0;
        ConnectFlowParameters parameters = repositories(u"@ana"_s);
        // The counter is needed because a dropped answer leaves no other trace to wait for.
        parameters.load = heldLoad(first, {choice(u"ana/alfa"_s)}, &firstAnswered);
        model.setParameters(parameters);
        parameters.account = u"@bea"_s;
        parameters.load = heldLoad(second, {choice(u"bea/beta"_s)});
        model.setParameters(parameters);
        // The newer load answers first. If the model took answers simply as they came, the older
        // one would then overwrite bea's row.
        Q_EMIT second.opened();
        QTRY_COMPARE(titles(model), QStringList{u"bea/beta"_s});
        Q_EMIT first.opened();
        QTRY_COMPARE(firstAnswered, 1);
        // The counter rises before the answer reaches the model. This turn of the event loop gives
        // the model the chance to act on it, without which the next check could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(titles(model), QStringList{u"bea/beta"_s});
        QVERIFY(!model.flowState().loading);

        // Cleared while loading: nothing stays loading, the late answer is dropped.
        Gate third;
        int thirdAnswered = 0;
        parameters.account = u"@carla"_s;
        parameters.load = heldLoad(third, {choice(u"carla/gamma"_s)}, &thirdAnswered);
        model.setParameters(parameters);
        QVERIFY(model.flowState().loading);
        // Removing the account ends the loading state at once, although the load itself is still
        // waiting at its gate.
        parameters.account.reset();
        model.setParameters(parameters);
        QVERIFY(!model.flowState().loading);
        Q_EMIT third.opened();
        QTRY_COMPARE(thirdAnswered, 1);
        QCoreApplication::processEvents();
        // Neither carla's late row nor bea's earlier one is left once there is no account.
        QVERIFY(titles(model).isEmpty());
    }

    // "Usar otra" empties the list before the section drops the account.
    void useAnotherEmptiesTheListAtOnce()
    {
        test::StateFixture f;
        ConnectFlowModel model(f.state);
        int forgotten = 0;
        ConnectFlowParameters parameters = repositories(u"@ana"_s);
        parameters.load = loadOf({choice(u"ana/alfa"_s)});
        // The callback only counts and leaves the parameters alone, so the emptied list must be
        // the work of the model itself.
        parameters.disconnectAccount = [&forgotten] { ++forgotten; };
        model.setParameters(parameters);
        QCOMPARE(titles(model).size(), 1);
        model.useAnotherAccount();
        QCOMPARE(forgotten, 1);
        QVERIFY(titles(model).isEmpty());
        // The account is still set, which proves that the list was not emptied through a new
        // setParameters() call.
        QCOMPARE(model.parameters().account, u"@ana"_s);
    }

    void tokenIsSentAsTypedAndKeptOnFailure()
    {
        test::StateFixture f;
        ConnectFlowModel model(f.state);
        QStringList sent;
        bool refuse = true;
        ConnectFlowParameters parameters = repositories(std::nullopt);
        // The first attempt is refused and the second accepted through the same function, with
        // each token recorded as it arrives.
        parameters.connectAccount = [&](QString token) -> QCoro::Task<void> {
            sent.append(token);
            if (refuse)
                throw Error(u"Vercel ya no acepta el permiso de este ordenador."_s);
            co_return;
        };
        model.setParameters(parameters);
        model.setToken(u"  tok "_s);
        // saveToken() ends normally even when the connection throws; the message goes to
        // flowState().error instead of to the caller.
        test::blockingWait(model.saveToken());
        // The text stays in the field with its spaces, so a second attempt needs no retyping.
        QCOMPARE(model.flowState().token, u"  tok "_s);
        QCOMPARE(model.flowState().error, u"Vercel ya no acepta el permiso de este ordenador."_s);
        QVERIFY(!model.flowState().working);
        refuse = false;
        test::blockingWait(model.saveToken());
        // Both attempts got the same untrimmed text, the second one from the field that had been
        // kept.
        QCOMPARE(sent, (QStringList{u"  tok "_s, u"  tok "_s}));
        // Success clears the field and the error of the attempt before.
        QVERIFY(model.flowState().token.isEmpty());
        QVERIFY(!model.flowState().error);
    }

    void pickingLinksAndShowsTheScreen()
    {
        test::StateFixture f;
        f.openWithProduct();
        ConnectFlowModel model(f.state);
        Gate gate;
        QStringList linked;
        ConnectFlowParameters parameters = repositories(u"@ana"_s);
        // Row 0 fails at once; row 1 waits at the gate and records the link only after it opens.
        parameters.load = loadOf(
            {choice(u"no"_s, failing(u"No se ha podido unir."_s)), choice(u"ana/alfa"_s, [&]() -> QCoro::Task<void> {
                 co_await qCoro(&gate, &Gate::opened);
                 linked.append(u"ana/alfa"_s);
             })});
        parameters.connected = u"ana/vieja"_s;
        model.setParameters(parameters);
        // A link already exists, so the list has to be opened over it before a row can be picked.
        model.change();
        f.state.sheets().setConnecting(Service::vercel);

        test::blockingWait(model.pick(0));
        QCOMPARE(model.flowState().error, u"No se ha podido unir."_s);
        // A failed pick leaves everything open for another try: the list stays over the old link
        // and the sheet is still up.
        QVERIFY(model.flowState().changing);
        QCOMPARE(f.state.sheets().connecting(), Service::vercel);

        // The task runs at once as far as the gate, which lets the checks below see the working
        // state: rows disabled and the earlier error cleared.
        QCoro::Task<void> pick = model.pick(1);
        QVERIFY(model.flowState().working);
        QVERIFY(!model.face().rowsEnabled);
        QVERIFY(!model.flowState().error);
        // The gate must open before the wait below, or the pick could not finish.
        Q_EMIT gate.opened();
        test::blockingWait(std::move(pick));
        QCOMPARE(linked, QStringList{u"ana/alfa"_s});
        QVERIFY(!model.flowState().changing && !model.flowState().working);
        // Success closes the sheet and opens the service's own screen, on top of ending the
        // change.
        QCOMPARE(f.state.sheets().connecting(), std::nullopt);
        QCOMPARE(f.state.screen(), AppScreen::service(Service::vercel));
    }

    // The sheet may close while a link is being made: the link still ends
    // by showing its screen, and GitHub shows Home while the product manager
    // works.
    void aLinkEndsAfterTheFlowHasGone()
    {
        test::StateFixture f;
        f.openWithProduct();
        PMJob job;
        // The running job is what decides the screen at the end of this test.
        job.running = true;
        f.state.ai().setPmJob(job);
        // The model is created on the heap so that it can be deleted in the middle of a link.
        auto *model = new ConnectFlowModel(f.state);
        Gate gate;
        ConnectFlowParameters parameters = repositories(u"@ana"_s);
        parameters.service = Service::github;
        parameters.manual = [&gate](QString) -> QCoro::Task<void> { co_await qCoro(&gate, &Gate::opened); };
        model->setParameters(parameters);
        model->setManualText(u"ana/alfa"_s);
        f.state.sheets().setConnecting(Service::github);
        // The task is kept in a variable of the test, so it outlives the model and can still be
        // awaited.
        QCoro::Task<void> link = model->connectManual();
        // The link is now suspended at the gate. From here on it must finish without its model,
        // and the results are read from the application state alone.
        delete model;
        Q_EMIT gate.opened();
        test::blockingWait(std::move(link));
        QCOMPARE(f.state.sheets().connecting(), std::nullopt);
        // The sheet is closed as after any link, but with the job running GitHub leads to Home and
        // not to its own screen.
        QCOMPARE(f.state.screen(), AppScreen::home());
    }
};

TAVORN_TEST_MAIN(ConnectFlowTest)
#include "tst_connectflow.moc"
