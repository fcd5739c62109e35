// The App Store key form and the Google Play account form, with their
// models against tavorn-services, and the GitHub one-click sign-in through
// the device flow of GitHub's stand-in.
#include "AppearancePictures.h"
#include "BlockingWait.h"
#include "GitHubServices.h"
#include "KeyPairs.h"
#include "ReleaseServices.h"
#include "StateFixture.h"
#include "TavornTest.h"

#include "github/GitHubFeature.h"
#include "platform/DetachedTask.h"
#include "services/connections/AppStoreKeyForm.h"
#include "services/connections/AppStoreKeyFormModel.h"
#include "services/connections/ConnectionsState.h"
#include "services/connections/GitHubSignIn.h"
#include "services/connections/PlayAccountForm.h"
#include "services/connections/PlayAccountFormModel.h"
#include "services/connections/WarningLine.h"
#include "ui/style/StyledButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::servicestubs;
using test::blockingWait;

namespace {

// Returns the full path of the file it wrote, so a caller can hand it straight to a model.
// WriteOnly truncates, so a name used again in the same directory replaces the earlier content.
// The QFile closes as it goes out of scope, which flushes its buffer before the caller reads the
// path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    // A short write counts as a failure too. qFatal aborts the whole run, so no test goes on with
    // a missing or half-written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(name));
    return file.fileName();
}

const QString issuer = u"69a6de70-0000-47e3-e053-5b8c7c11a4d1"_s;

// The form on a sheet-wide page, as the connection sheet shows it.
struct Page
{
    // Held by value and made the form's parent through the layout, so the form is deleted together
    // with the page. A form given to Page must therefore come from new and must not be used after
    // the Page is gone.
    QWidget page;
    explicit Page(QWidget *form)
    {
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(form);
        // The stretch takes any spare height, so the form stays at the top at its natural size.
        column->addStretch(1);
        // The height is worked out once, here. A form that grows later, for example by an error
        // line, needs the page resized again by the test.
        page.resize(520, page.sizeHint().height());
    }
};

} // namespace

class ConnectFormsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    test::KeyPair m_ec;

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the key is generated a single time
    // and is ready for the data-driven rows as well.
    void initTestCase() { m_ec = test::KeyPair::make(u"EC"_s); }

    // The ID is taken only from a name with the exact, case-sensitive prefix: AuthKey_ABC123.p8
    // gives ABC123, while authkey_XYZ.p8 leaves what was typed.
    void aKeyFileFillsTheKeyIDFromItsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyID");
        QTest::newRow("AuthKey_ prefix") << u"AuthKey_ABC123.p8"_s << u"ABC123"_s;
        QTest::newRow("another name") << u"clave.p8"_s << u"TYPED"_s;
        QTest::newRow("prefix in lower case") << u"authkey_XYZ.p8"_s << u"TYPED"_s;
    }
    void aKeyFileFillsTheKeyIDFromItsName()
    {
        QFETCH(QString, name);
        QFETCH(QString, keyID);
        test::StateFixture f;
        AppStoreKeyFormModel model(f.state);
        // Typed before the file is chosen, so a row can tell an ID that was replaced from one that
        // was left alone.
        model.setKeyID(u"TYPED"_s);
        model.chooseFile(write(m_files, name, m_ec.privatePem));
        QCOMPARE(model.keyID(), keyID);
        QCOMPARE(model.fileLabel(), name);
        QCOMPARE(model.privateKey(), QString::fromUtf8(m_ec.privatePem));
        QCOMPARE(model.error(), std::nullopt);
    }

    // A choice is all or nothing: a file that fails the check changes the error and leaves both
    // the file and the key ID as they were.
    void aFileWithoutAKeyKeepsTheEarlierChoice()
    {
        test::StateFixture f;
        AppStoreKeyFormModel model(f.state);
        const QString good = write(m_files, u"AuthKey_ABC123.p8"_s, m_ec.privatePem);
        model.chooseFile(good);
        // Three ways to fail: a readable file with another kind of PEM header, a path that does
        // not exist, and a directory. The first has a name with the AuthKey_ prefix, so the key ID
        // check below would catch an ID taken from the name before the content was checked.
        for (const QString &bad : {write(m_files, u"AuthKey_OTHER.p8"_s, "-----BEGIN CERTIFICATE-----"),
                                   m_files.filePath(u"missing.p8"_s), m_files.path()}) {
            model.chooseFile(bad);
            QCOMPARE(model.error(), u"Ese archivo no parece una clave .p8."_s);
            QCOMPARE(model.file(), good);
            QCOMPARE(model.keyID(), u"ABC123"_s);
        }
        model.chooseFile(good); // a valid file clears the error
        QCOMPARE(model.error(), std::nullopt);
    }

    void connectWaitsForAllThreeValues()
    {
        test::StateFixture f;
        AppStoreKeyFormModel model(f.state);
        QVERIFY(!model.canConnect());
        model.chooseFile(write(m_files, u"AuthKey_ABC123.p8"_s, m_ec.privatePem));
        // Only blanks and a tab: an issuer of nothing but white space counts as empty.
        model.setIssuerID(u" \t "_s);
        QVERIFY(!model.canConnect());
        model.setIssuerID(issuer);
        QVERIFY(model.canConnect());
        // The ID came from the file name, yet clearing it by hand blocks connecting again. The
        // model looks at the present values, not at whether a file was chosen.
        model.setKeyID(QString());
        QVERIFY(!model.canConnect());
    }

    // A refused key keeps every value for another try; an accepted one is
    // stored and its text dropped from the form.
    void connectingTheKey()
    {
        test::StateFixture f;
        f.clock.setNow(QDateTime::currentDateTimeUtc()); // the stand-in checks the token's expiry
        test::ReleaseServices services;
        f.state.connections().setEndpoints(services.endpoints());
        services.stub<AppStoreStub>().setFixture({{u"issuerID"_s, issuer},
                                                  {u"keyID"_s, u"ABC123"_s},
                                                  {u"publicKey"_s, QString::fromUtf8(m_ec.publicPem)},
                                                  {u"apps"_s, QJsonArray()}});
        AppStoreKeyFormModel model(f.state);
        model.chooseFile(write(m_files, u"AuthKey_ABC123.p8"_s, m_ec.privatePem));
        // A filled-in but wrong issuer, so the form has all three values and it is the pairing of
        // issuer and key that gets refused.
        model.setIssuerID(u"00000000-0000-0000-0000-000000000000"_s);
        QSignalSpy changed(&model, &AppStoreKeyFormModel::changed);
        blockingWait(model.connect());
        QVERIFY(model.error() && !model.error()->isEmpty());
        QVERIFY(!model.working());
        // The second try below depends on this: it sets only the issuer again and relies on the
        // key text and ID still being in the model.
        QVERIFY(!model.privateKey().isEmpty() && model.keyID() == u"ABC123"_s);
        QVERIFY(!f.state.connections().appStoreLogin());

        model.setIssuerID(issuer);
        blockingWait(model.connect());
        QCOMPARE(model.error(), std::nullopt);
        // The private key leaves the form once it is stored, and the login shown from then on is
        // built from the key ID alone.
        QVERIFY(model.privateKey().isEmpty());
        QCOMPARE(f.state.connections().appStoreLogin(), u"Clave ABC123"_s);
    }

    // A file that cannot be read ends quietly with no error, unlike in the App Store form, while a
    // readable file of the wrong kind gets a message. Both must leave working() false, or the form
    // would stay busy.
    void playFormConnectsAChosenFile()
    {
        test::StateFixture f;
        PlayAccountFormModel model(f.state);
        blockingWait(model.connectFile(m_files.filePath(u"missing.json"_s)));
        QCOMPARE(model.error(), std::nullopt);
        QVERIFY(!model.working());

        // Valid JSON, so it is refused for what it holds and not for failing to parse.
        blockingWait(model.connectFile(write(m_files, u"otra.json"_s, R"({"installed": {}})")));
        QCOMPARE(model.error(), u"Ese archivo no es la clave JSON de una cuenta de servicio de Google."_s);
        QVERIFY(!model.working());
        QVERIFY(!f.state.connections().playLogin());
    }

    // The widgets forward to their models: the file button takes the chosen
    // file, Return in the Issuer ID field connects even while the button
    // waits, and the red line shows the model's error.
    void theKeyFormForwardsItsInput()
    {
        test::StateFixture f;
        QList<QUrl> opened;
        // Takes the place of the real opener, so the click at the end starts no browser and its
        // address can be compared.
        f.state.setURLOpener([&](const QUrl &url) { opened.append(url); });
        AppStoreKeyForm form(f.state);
        const QString bad = write(m_files, u"AuthKey_BAD.p8"_s, "nada");
        // Stands in for the file dialog, which would otherwise block the test on the click. An
        // optional is returned because a chooser may come back without a file.
        form.setFileChooser([&](QWidget *) { return std::optional(bad); });
        form.findChild<StyledButton *>(u"appStoreKeyFile"_s)->click();
        QCOMPARE(form.findChild<WarningLine *>(u"appStoreKeyError"_s)->text(),
                 u"Ese archivo no parece una clave .p8."_s);
        // The form is never shown, so isVisible() would be false whatever the line's state.
        // isHidden() tells whether the line itself was hidden.
        QVERIFY(!form.findChild<WarningLine *>(u"appStoreKeyError"_s)->isHidden());

        const QString good = write(m_files, u"AuthKey_ABC123.p8"_s, m_ec.privatePem);
        form.setFileChooser([&](QWidget *) { return std::optional(good); });
        form.findChild<StyledButton *>(u"appStoreKeyFile"_s)->click();
        QCOMPARE(form.findChild<QLineEdit *>(u"appStoreKeyID"_s)->text(), u"ABC123"_s);
        QCOMPARE(form.findChild<StyledButton *>(u"appStoreKeyFile"_s)->text(), u"AuthKey_ABC123.p8"_s);
        // File and key ID are there by now, so only the empty issuer keeps the button disabled.
        QVERIFY(!form.findChild<StyledButton *>(u"appStoreConnect"_s)->isEnabled());
        // Sends key events to the field rather than setting its text, so the path from an edit to
        // the model and back to the button is the one a user takes.
        QTest::keyClicks(form.findChild<QLineEdit *>(u"appStoreIssuerID"_s), issuer);
        QCOMPARE(form.model().issuerID(), issuer);
        QVERIFY(form.findChild<StyledButton *>(u"appStoreConnect"_s)->isEnabled());

        form.findChild<StyledButton *>(u"appStoreKeysPage"_s)->click();
        QCOMPARE(opened, QList<QUrl>{AppStoreKeyFormModel::keysURL()});
    }

    void pictures_data() { test::appearanceRows(); }
    void pictures()
    {
        const test::PictureAppearance appearance;
        test::StateFixture f;
        {
            auto *form = new AppStoreKeyForm(f.state);
            form->setFileChooser(
                [&](QWidget *) { return std::optional(write(m_files, u"AuthKey_ABC123.p8"_s, m_ec.privatePem)); });
            // Clicked before the Page is made, so the size hint the Page reads already belongs to
            // the form with a file chosen.
            form->findChild<StyledButton *>(u"appStoreKeyFile"_s)->click();
            Page page(form);
            QVERIFY(appearance.save(page.page, u"appstorekeyform"_s));
            // A failed choice keeps the earlier file, so this picture shows the filled form
            // together with its error line.
            form->model().chooseFile(m_files.filePath(u"missing.p8"_s));
            // The error line changes the size hint, and the page does not follow it by itself.
            page.page.resize(520, page.page.sizeHint().height());
            QVERIFY(appearance.save(page.page, u"appstorekeyform-error"_s));
        }
        {
            auto *form = new PlayAccountForm(f.state);
            Page page(form);
            QVERIFY(appearance.save(page.page, u"playaccountform"_s));
            // Waits until the refusal is in the model, so the error is there before the page is
            // measured again.
            blockingWait(form->model().connectFile(write(m_files, u"otra.json"_s, R"({"installed": {}})")));
            page.page.resize(520, page.page.sizeHint().height());
            QVERIFY(appearance.save(page.page, u"playaccountform-error"_s));
        }
    }

    // The code is shown and on the clipboard while GitHub waits; GitHub's
    // page is opened; the approved token connects the account.
    void theDeviceFlowShowsTheCodeUntilTheAccountIsConnected()
    {
        test::StateFixture f;
        test::GitHubServices services;
        f.state.github().setEndpoints(services.endpoints());
        QList<QUrl> opened;
        f.state.setURLOpener([&](const QUrl &url) { opened.append(url); });
        const QString verification = services.endpoints().web.toString() + u"/login/device"_s;
        services.load(
            QJsonObject{{u"token"_s, u"gho_good"_s},
                        {u"login"_s, u"octo"_s},
                        {u"device"_s,
                         QJsonObject{{u"device_code"_s, u"dev-1"_s},
                                     {u"user_code"_s, u"WXYZ-0000"_s},
                                     {u"verification_uri"_s, verification},
                                     {u"expires_in"_s, 900},
                                     {u"interval"_s, 5}}},
                        {u"tokenAnswers"_s,
                         QJsonArray{QJsonObject{{u"status"_s, 200},
                                                {u"body"_s, QJsonObject{{u"access_token"_s, u"gho_good"_s}}}}}}});
        GitHubSignIn signIn(f.state, u"client-1"_s);
        bool ended = false;
        std::exception_ptr failure;
        // Run detached because deviceFlow() ends only once the account is approved. Waiting for it
        // here would leave no moment to look at the code or to move the clock.
        startDetached(
            nullptr,
            [&]() -> QCoro::Task<void> {
                // The failure is kept rather than passed on, so ended is set either way and the
                // test can tell a flow that failed from one that never finished.
                try {
                    co_await signIn.deviceFlow();
                } catch (...) {
                    failure = std::current_exception();
                }
                ended = true;
            },
            logFailure(u"device flow"_s));
        QTRY_VERIFY(signIn.deviceCode());
        QCOMPARE(signIn.deviceCode()->userCode, u"WXYZ-0000"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"WXYZ-0000"_s);
        QCOMPARE(opened, QList<QUrl>{QUrl(verification)});
        // The flow must already be waiting on the test clock. Advancing earlier would pass before
        // the timer exists, and the timer would then wait for five more seconds that never come.
        QTRY_VERIFY(f.clock.activeTimerCount() > 0);
        // Exactly the interval of 5 in the fixture, so one poll falls due. The only answer queued
        // there carries the token, so that poll ends the flow, far below the 900 seconds of
        // expiry.
        f.clock.advance(std::chrono::seconds(5));
        QTRY_VERIFY(ended);
        QVERIFY(!failure);
        // The code is dropped with success, so nothing goes on showing one that has been used.
        QCOMPARE(signIn.deviceCode(), std::nullopt);
        QCOMPARE(f.state.connections().gitHubLogin(), u"octo"_s);
    }
};

TAVORN_TEST_MAIN(ConnectFormsTest)
#include "tst_connectforms.moc"
