/*
 * Calls the sign-in model directly, then checks its form, its message line and the application's
 * phase. submit(), send() and loadProviders() return work that blockingWait() runs to its end,
 * while a full code starts its own check and has to be polled for. Where a test must see the
 * moment in between, it holds an endpoint, starts the request, waits until the backend has it and
 * then releases it.
 */
#include "TavornTest.h"

#include "BlockingWait.h"
#include "DevBackend.h"
#include "app/AppState.h"
#include "app/LoginViewModel.h"
#include "app/SheetRequests.h"
#include "backend/Configuration.h"
#include "backend/SupabaseClient.h"
#include "platform/MemoryKeychain.h"
#include "platform/NetworkMonitor.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavorn;
using tavorn::test::blockingWait;

namespace {

const QString email = u"ana@example.com"_s;
const QString password = u"una-clave-larga-1"_s;

// A signed-out AppState whose client talks to the local backend, and the
// sign-in screen's model on it.
struct SignedOut
{
    // Declaration order matters: defaults needs the directory's path, and the state is given
    // defaults and keychain, so these have to exist first and outlive it.
    QTemporaryDir settingsDir;
    UserDefaults defaults{settingsDir.path() + u"/settings.json"_s};
    devbackend::DevBackend backend;
    MemoryKeychain keychain;
    std::unique_ptr<AppState> state;
    std::unique_ptr<LoginViewModel> model;
    QList<QUrl> opened;

    SignedOut()
    {
        backend.setPasswordIterations(1000);
        // QVERIFY would merely return from the constructor and leave state and model null, so a
        // failed start ends the program instead.
        if (!backend.start())
            qFatal("the local backend did not start");
        const Configuration configuration(QJsonObject{{Configuration::supabaseURLKey, backend.baseUrl().toString()},
                                                      {Configuration::supabaseAnonKeyKey, backend.anonKey()}});
        state = std::make_unique<AppState>(SupabaseClient::create(configuration, keychain), Clock::system(), defaults,
                                           keychain);
        state->setNetworkMonitorFactory([] { return std::make_unique<ManualNetworkMonitor>(); });
        // Addresses are recorded, not opened. The lambda holds this, so the fixture must stay
        // where it was built.
        state->setURLOpener([this](const QUrl &url) { opened.append(url); });
        blockingWait(state->start());
        model = std::make_unique<LoginViewModel>(*state);
    }

    // opened is declared last and would be destroyed first, while the state's opener still refers
    // to it. The model goes before the state because it was built on it.
    ~SignedOut()
    {
        model.reset();
        state.reset();
    }

    void fill(const QString &address, const QString &secret) const
    {
        model->setEmail(address);
        model->setPassword(secret);
    }

    // Any phase but signedOut counts, loading included, so this means something only once start()
    // has finished.
    bool signedIn() const { return state->phase() != AppState::Phase::signedOut; }
};

} // namespace

// The sign-in flows against the local backend, without widgets.
class LoginViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSignInIsWorkingUntilTheBackendAnswers()
    {
        SignedOut f;
        QVERIFY(f.backend.createUser(email, password));
        f.fill(u" "_s + email, password);
        // This error lives in the application state and not in the form, so submit() must reach
        // beyond the form to clear it.
        f.state->sheets().setErrorMessage(u"Una sesión anterior caducó."_s);
        f.backend.hold(u"/auth/v1/token"_s);
        // submit() runs up to its request before returning, so working can be checked right after
        // it with no turn of the event loop.
        auto running = f.model->submit();
        // Started: the errors are gone and a second submit does nothing.
        QVERIFY(f.model->form().working);
        QVERIFY(!f.model->form().canSubmit());
        QCOMPARE(f.model->message(), std::nullopt);
        // This returns although the first request is still held, and the count of one below shows
        // that no second request went out.
        blockingWait(f.model->submit());
        QTRY_COMPARE(f.backend.heldCount(), 1);
        f.backend.release();
        blockingWait(std::move(running));
        QVERIFY(!f.model->form().working);
        QVERIFY(f.signedIn());
        QCOMPARE(f.state->email(), email);
    }

    void failedRequestsAreWordedAndKeepTheForm_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << u"password"_s << u"Correo o contraseña incorrectos."_s;
        QTest::newRow("backend gone") << u"offline"_s << u"No hay conexión con el servidor."_s;
        QTest::newRow("mail rate limited") << u"mail"_s << u"Demasiados intentos. Espera un minuto."_s;
        QTest::newRow("wrong code") << u"code"_s << u"El código no es válido o ha caducado."_s;
    }

    void failedRequestsAreWordedAndKeepTheForm()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        SignedOut f;
        QVERIFY(f.backend.createUser(email, password));
        if (step == u"password"_s || step == u"offline"_s) {
            // The offline row uses the right password, so only the dropped request can make it
            // fail.
            f.fill(email, step == u"password"_s ? u"otra-clave"_s : password);
            if (step == u"offline"_s)
                f.backend.faults().dropAlways(u"/auth/v1/token"_s);
            blockingWait(f.model->submit());
            QCOMPARE(f.model->form().email, email);
            QVERIFY(f.model->form().canSubmit());
        } else if (step == u"mail"_s) {
            f.model->setEmail(email);
            f.backend.faults().rateLimitNext(u"/auth/v1/otp"_s);
            blockingWait(f.model->send());
            QVERIFY(!f.model->form().showsCodeStep());
            QVERIFY(f.model->form().canSendLink());
        } else {
            f.model->setEmail(email);
            blockingWait(f.model->send());
            QVERIFY(f.model->form().showsCodeStep());
            const QString right = f.backend.latestMailTo(email)->code;
            f.model->setCode(right == u"000000"_s ? u"111111"_s : u"000000"_s);
            // setCode() hands the test nothing to wait on, so it polls until the check it started
            // is over.
            QTRY_VERIFY(!f.model->form().verifying);
            QCOMPARE(f.model->form().code, QString()); // emptied for the next try
            QVERIFY(f.model->form().showsCodeStep());
        }
        QCOMPARE(f.model->message(), (LoginForm::Message{message, true}));
        QVERIFY(!f.signedIn());
    }

    void theSixthDigitOfTheCodeSignsInOnce()
    {
        SignedOut f;
        QVERIFY(f.backend.createUser(email, password));
        f.model->setEmail(email);
        blockingWait(f.model->send());
        QCOMPARE(*f.model->form().sentTo, email);
        const QString code = f.backend.latestMailTo(email)->code;
        f.model->setCode(code.left(5));
        QVERIFY(!f.model->form().verifying);
        f.backend.clearRequestLog();
        // With 123456 as the code this passes 123 4569, and the model keeps 123456.
        f.model->setCode(code.left(3) + u" "_s + code.mid(3) + u"9"_s); // pasted: blanks and extras dropped
        QCOMPARE(f.model->form().code, code);
        QVERIFY(f.model->form().verifying);
        f.model->setCode(code); // the field shows the kept digits back
        QTRY_VERIFY_WITH_TIMEOUT(f.signedIn(), 10000);
        // The full code was set twice, the second time while verifying was true, and may be sent
        // just once.
        QCOMPARE(f.backend.requestLog().count(u"POST"_s, u"/auth/v1/verify"_s), 1);
    }

    void aSignUpThatWaitsForItsMailSaysSo()
    {
        SignedOut f;
        // The sign-up then succeeds without a session, which is why a notice is expected and not
        // an error.
        f.backend.setAutoConfirm(false);
        f.model->toggleCreating();
        f.fill(email, password);
        blockingWait(f.model->submit());
        QVERIFY(!f.signedIn());
        QVERIFY(!f.model->form().creating); // back to signing in
        QCOMPARE(f.model->message(), (LoginForm::Message{LoginForm::confirmationNotice(email), false}));
    }

    void gitHubIsOfferedWhenTheBackendHasIt()
    {
        SignedOut f;
        blockingWait(f.model->loadProviders());
        QVERIFY(!f.model->form().showsGitHub());
        f.backend.enableProvider(u"github"_s);
        blockingWait(f.model->loadProviders());
        QVERIFY(f.model->form().showsGitHub());
        f.model->openGitHub();
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.opened.first().path().endsWith(u"/auth/v1/authorize"_s));
        QCOMPARE(f.model->message(), (LoginForm::Message{LoginForm::gitHubNotice, false}));
    }

    void aModelGoneDuringARequestIsLeftAlone()
    {
        SignedOut f;
        QVERIFY(f.backend.createUser(email, password));
        f.fill(email, password);
        f.backend.hold(u"/auth/v1/token"_s);
        auto running = f.model->submit();
        // The backend must have the request before the model is destroyed, or the test would not
        // cover a reply that arrives too late.
        QTRY_COMPARE(f.backend.heldCount(), 1);
        f.model.reset(); // the screen went away
        f.backend.release();
        // The task outlives its model, so what runs after the reply must not touch the destroyed
        // object.
        blockingWait(std::move(running));
        QTRY_VERIFY(f.signedIn()); // the sign-in itself completes
    }
};

TAVORN_TEST_MAIN(LoginViewModelTest)
#include "tst_loginviewmodel.moc"
