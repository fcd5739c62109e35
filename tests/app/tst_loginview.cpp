#include "ShellFixture.h"
#include "TavornTest.h"

#include "app/LoginView.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace tavorn;
using Screen = RootContent::Screen;

namespace {

// What the browser is sent to when the mail's link is opened.
QString followInBrowser(const QString &link)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(link)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(5000);
    reply->deleteLater();
    return reply->header(QNetworkRequest::LocationHeader).toUrl().toString();
}

const QString email = QStringLiteral("ana@example.com");
const QString password = QStringLiteral("una-clave-larga-1");

} // namespace

class LoginViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signsUpThenInWithAPasswordAndReachesTheFirstProduct()
    {
        test::ShellFixture f;
        f.start();
        QCOMPARE(f.screen(), Screen::login);
        QVERIFY(f.root->grab().save(test::outputDir() + QStringLiteral("/sign-in.png")));

        f.click(QStringLiteral("toggleCreating"));
        QCOMPARE(f.text(QStringLiteral("title")), u"Crea tu cuenta"_qs);
        f.type(QStringLiteral("email"), u"  "_qs + email); // blanks before the address are dropped
        f.type(QStringLiteral("password"), u"1234567"_qs);
        QVERIFY(!f.find<QAbstractButton>(QStringLiteral("submit"))->isEnabled()); // seven is too short
        f.type(QStringLiteral("password"), password);
        f.click(QStringLiteral("submit"));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);
        QCOMPARE(f.text(QStringLiteral("title")), u"Crea tu primer producto"_qs);
        QCOMPARE(f.state->email(), email);
        QVERIFY(f.root->grab().save(test::outputDir() + QStringLiteral("/first-product.png")));

        // Out through the footer, and in again with the password.
        f.click(QStringLiteral("signOut"));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::login, 10000);
        f.type(QStringLiteral("email"), email);
        f.type(QStringLiteral("password"), password);
        QTest::keyClick(f.find<QLineEdit>(QStringLiteral("password")), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);

        // The first product leads to the main window.
        QVERIFY(!f.find<QAbstractButton>(QStringLiteral("createProduct"))->isEnabled());
        f.type(QStringLiteral("productName"), u"  Mi app\t"_qs);
        f.click(QStringLiteral("createProduct"));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::main, 10000);
        QCOMPARE(f.state->selectedProduct()->name, u"Mi app"_qs);
        QVERIFY(QRegularExpression(u"^mi-app-[0-9a-f]{6}$"_qs).match(f.state->selectedProduct()->slug).hasMatch());
    }

    void signsInWithTheLinkFromTheMail()
    {
        test::ShellFixture f;
        QVERIFY(f.backend.createUser(email, password));
        f.start();
        f.type(QStringLiteral("email"), email);
        f.click(QStringLiteral("sendLink"));
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QLineEdit>(QStringLiteral("code")), 10000);
        const QString callback = followInBrowser(f.backend.latestMailTo(email)->link);
        QVERIFY2(callback.startsWith(u"tavorn://auth-callback?"_qs), qPrintable(callback));
        // The link comes back to the running application, which completes it.
        blockingWait(f.state->handle(callback));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);
    }

    void signsInWithTheCodeFromTheMail()
    {
        test::ShellFixture f;
        QVERIFY(f.backend.createUser(email, password));
        f.start();
        f.type(QStringLiteral("email"), email);
        f.click(QStringLiteral("sendLink"));
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QLineEdit>(QStringLiteral("code")), 10000);
        const devbackend::Mail *mail = f.backend.latestMailTo(email);
        QVERIFY(mail);
        QCOMPARE(mail->code.size(), 6);

        // A wrong code empties the field and says so.
        const QString wrong = mail->code == u"000000"_qs ? u"111111"_qs : u"000000"_qs;
        QTest::keyClicks(f.find<QLineEdit>(QStringLiteral("code")), wrong);
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("message")), u"El código no es válido o ha caducado."_qs, 10000);
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("code"))->text(), QString());

        // The sixth digit of the right one signs in without a click; the
        // blanks of a pasted code are dropped.
        QTest::keyClicks(f.find<QLineEdit>(QStringLiteral("code")), mail->code.left(3) + u" "_qs + mail->code.mid(3));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);
    }

    void wrongPasswordIsSaidAndKeepsTheForm()
    {
        test::ShellFixture f;
        QVERIFY(f.backend.createUser(email, password));
        f.start();
        f.type(QStringLiteral("email"), email);
        f.type(QStringLiteral("password"), u"otra-clave"_qs);
        f.click(QStringLiteral("submit"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("message")), u"Correo o contraseña incorrectos."_qs, 10000);
        QCOMPARE(f.screen(), Screen::login);
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("email"))->text(), email);
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("password"))->text(), u"otra-clave"_qs);
        QVERIFY(f.find<QAbstractButton>(QStringLiteral("submit"))->isEnabled());
        QVERIFY(f.root->grab().save(test::outputDir() + QStringLiteral("/sign-in-wrong-password.png")));
    }

    void mailRefusalsAreWorded()
    {
        test::ShellFixture f;
        f.start();
        f.type(QStringLiteral("email"), email);
        f.backend.faults().rateLimitNext(QStringLiteral("/auth/v1/otp"));
        f.click(QStringLiteral("sendLink"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("message")), u"Demasiados intentos. Espera un minuto."_qs, 10000);
        QVERIFY(!f.find<QLineEdit>(QStringLiteral("code")));

        f.backend.faults().dropAlways(QStringLiteral("/auth/v1/otp")); // once would be retried by Qt
        f.click(QStringLiteral("sendLink"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("message")), u"No hay conexión con el servidor."_qs, 10000);
    }

    void gitHubShowsOnlyWhenTheBackendOffersIt()
    {
        test::ShellFixture f;
        f.start();
        QTRY_VERIFY(f.root->findChild<LoginView *>());
        QTest::qWait(200);
        QVERIFY(!f.find<QAbstractButton>(QStringLiteral("github")));

        f.backend.enableProvider(QStringLiteral("github"));
        f.state->setPhase(AppState::Phase::loading); // a new sign-in screen asks again
        f.state->setPhase(AppState::Phase::signedOut);
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QAbstractButton>(QStringLiteral("github")), 10000);
        f.click(QStringLiteral("github"));
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.opened.first().path().endsWith(u"/auth/v1/authorize"_qs));
        QCOMPARE(f.text(QStringLiteral("message")),
                 u"Sigue en el navegador: autoriza Tavorn en GitHub y volverás aquí."_qs);
    }
};

TAVORN_TEST_MAIN(LoginViewTest)
#include "tst_loginview.moc"
