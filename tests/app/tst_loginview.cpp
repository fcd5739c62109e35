/*
 * Drives the sign-in screen the way a person would: widgets are looked up by name, typed into and
 * clicked, while a local backend answers the requests. Replies arrive through the event loop, so
 * the tests wait with QTRY macros on the screen, a widget or the message text before they go on.
 * Every test builds its own ShellFixture and calls start() before touching the screen. Mail is
 * read straight from the backend, which stands in for the inbox.
 */
#include "ShellFixture.h"
#include "TavornTest.h"

#include "Accessibility.h"
#include "app/LoginView.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace tavorn;
using tavorn::test::blockingWait;
using Screen = RootContent::Screen;

namespace {

// What the browser is sent to when the mail's link is opened.
QString followInBrowser(const QString &link)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(link)};
    // Stopping at the redirect keeps its Location header readable. The target uses the tavorn
    // scheme, which the network manager cannot fetch itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait ends at the reply or after five seconds. With no reply the header is empty, so the
    // function returns an empty string and the caller's prefix check fails.
    finished.wait(5000);
    // This only schedules the deletion, so the reply is still alive for the header read on the
    // next line.
    reply->deleteLater();
    return reply->header(QNetworkRequest::LocationHeader).toUrl().toString();
}

const QString email = u"ana@example.com"_s;
const QString password = u"una-clave-larga-1"_s;

} // namespace

class LoginViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One fixture serves the whole walk, because the second sign-in needs the account that the
    // sign-up created in its backend.
    void signsUpThenInWithAPasswordAndReachesTheFirstProduct()
    {
        test::ShellFixture f;
        f.start();
        QCOMPARE(f.screen(), Screen::login);
        QVERIFY(f.root->grab().save(test::outputDir() + u"/sign-in.png"_s));

        f.click(u"toggleCreating"_s);
        QCOMPARE(f.text(u"title"_s), u"Crea tu cuenta"_s);
        f.type(u"email"_s, u"  "_s + email); // blanks before the address are dropped
        f.type(u"password"_s, u"1234567"_s);
        QVERIFY(!f.find<QAbstractButton>(u"submit"_s)->isEnabled()); // seven is too short
        // The new text has to replace the seven digits, since the later sign-in types this
        // password alone.
        f.type(u"password"_s, password);
        f.click(u"submit"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);
        QCOMPARE(f.text(u"title"_s), u"Crea tu primer producto"_s);
        QCOMPARE(f.state->email(), email);
        QVERIFY(f.root->grab().save(test::outputDir() + u"/first-product.png"_s));

        // Out through the footer, and in again with the password.
        f.click(u"signOut"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::login, 10000);
        f.type(u"email"_s, email);
        f.type(u"password"_s, password);
        // Return in the password field must submit just as the button does.
        QTest::keyClick(f.find<QLineEdit>(u"password"_s), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);

        // The first product, started blank, leads to the main window.
        f.click(u"blankLink"_s);
        QVERIFY(!f.find<QAbstractButton>(u"createProduct"_s)->isEnabled());
        f.type(u"productName"_s, u"  Mi app\t"_s);
        f.click(u"createProduct"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::main, 10000);
        QCOMPARE(f.state->selectedProduct()->name, u"Mi app"_s);
        // The slug is the name in lower case with a hyphen for the blank, then six hex digits the
        // test cannot predict, as in mi-app-0a1b2c, so it is matched by pattern.
        QVERIFY(QRegularExpression(u"^mi-app-[0-9a-f]{6}$"_s).match(f.state->selectedProduct()->slug).hasMatch());
    }

    void signsInWithTheLinkFromTheMail()
    {
        test::ShellFixture f;
        QVERIFY(f.backend.createUser(email, password));
        f.start();
        f.type(u"email"_s, email);
        f.click(u"sendLink"_s);
        // The code field appears once the mail request has succeeded, so from here on the backend
        // has a mail to read.
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QLineEdit>(u"code"_s), 10000);
        const QString callback = followInBrowser(f.backend.latestMailTo(email)->link);
        QVERIFY2(callback.startsWith(u"tavorn://auth-callback?"_s), qPrintable(callback));
        // The link comes back to the running application, which completes it.
        blockingWait(f.state->handle(callback));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);
    }

    void signsInWithTheCodeFromTheMail()
    {
        test::ShellFixture f;
        QVERIFY(f.backend.createUser(email, password));
        f.start();
        f.type(u"email"_s, email);
        f.click(u"sendLink"_s);
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QLineEdit>(u"code"_s), 10000);
        const devbackend::Mail *mail = f.backend.latestMailTo(email);
        QVERIFY(mail);
        QCOMPARE(mail->code.size(), 6);

        // A wrong code empties the field and says so.
        const QString wrong = mail->code == u"000000"_s ? u"111111"_s : u"000000"_s;
        // Keys arrive one at a time and the sixth digit sends the code. The wrong code is 000000
        // unless that happens to be the mailed one, in which case it is 111111.
        QTest::keyClicks(f.find<QLineEdit>(u"code"_s), wrong);
        QTRY_COMPARE_WITH_TIMEOUT(f.text(u"message"_s), u"El código no es válido o ha caducado."_s, 10000);
        QCOMPARE(f.find<QLineEdit>(u"code"_s)->text(), QString());

        // The sixth digit of the right one signs in without a click; the
        // blanks of a pasted code are dropped.
        QTest::keyClicks(f.find<QLineEdit>(u"code"_s), mail->code.left(3) + u" "_s + mail->code.mid(3));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen(), Screen::firstProduct, 10000);
    }

    void wrongPasswordIsSaidAndKeepsTheForm()
    {
        test::ShellFixture f;
        QVERIFY(f.backend.createUser(email, password));
        f.start();
        f.type(u"email"_s, email);
        f.type(u"password"_s, u"otra-clave"_s);
        f.click(u"submit"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.text(u"message"_s), u"Correo o contraseña incorrectos."_s, 10000);
        QCOMPARE(f.screen(), Screen::login);
        QCOMPARE(f.state->phase(), AppState::Phase::signedOut);
        QCOMPARE(f.find<QLineEdit>(u"email"_s)->text(), email);
        QCOMPARE(f.find<QLineEdit>(u"password"_s)->text(), u"otra-clave"_s);
        // Enabled again means the request is over and the form no longer counts as working.
        QVERIFY(f.find<QAbstractButton>(u"submit"_s)->isEnabled());
        QVERIFY(f.root->grab().save(test::outputDir() + u"/sign-in-wrong-password.png"_s));
    }

    void mailRefusalsAreWorded()
    {
        test::ShellFixture f;
        f.start();
        f.type(u"email"_s, email);
        f.backend.faults().rateLimitNext(u"/auth/v1/otp"_s);
        f.click(u"sendLink"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.text(u"message"_s), u"Demasiados intentos. Espera un minuto."_s, 10000);
        // A refused mail must not advance to the code step; find() gives null for a missing
        // widget.
        QVERIFY(!f.find<QLineEdit>(u"code"_s));

        f.backend.faults().dropAlways(u"/auth/v1/otp"_s); // once would be retried by Qt
        f.click(u"sendLink"_s);
        // The earlier message was a different one, so this wait cannot pass on leftover text.
        QTRY_COMPARE_WITH_TIMEOUT(f.text(u"message"_s), u"No hay conexión con el servidor."_s, 10000);
    }

    void gitHubShowsOnlyWhenTheBackendOffersIt()
    {
        test::ShellFixture f;
        f.start();
        QTRY_VERIFY(f.root->findChild<LoginView *>());
        // The backend's answer is in once the form knows its e-mail sign-in.
        QTRY_VERIFY(f.root->findChild<LoginView *>()->model().form().providers.contains(u"email"_s));
        // This proves something only after the wait above: before the answer, a missing button
        // would say nothing about what the backend offers.
        QVERIFY(!f.find<QAbstractButton>(u"github"_s));

        f.backend.enableProvider(u"github"_s);
        f.state->setPhase(AppState::Phase::loading); // a new sign-in screen asks again
        f.state->setPhase(AppState::Phase::signedOut);
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QAbstractButton>(u"github"_s), 10000);
        // GitHub's logo in the label's colour before its words.
        const auto *logo = f.find<QAbstractButton>(u"github"_s)->findChild<QLabel *>(u"gitHubLogo"_s);
        QVERIFY(logo && !logo->pixmap().isNull());
        QVERIFY(f.root->grab().save(test::outputDir() + u"/sign-in-github.png"_s));
        f.click(u"github"_s);
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.opened.first().path().endsWith(u"/auth/v1/authorize"_s));
        QCOMPARE(f.text(u"message"_s), u"Sigue en el navegador: autoriza Tavorn en GitHub y volverás aquí."_s);

        // A screen reader names every field and button, on both steps.
        auto *login = f.root->findChild<LoginView *>();
        // The view was looked up after the phase changes, so this is the new screen and not the
        // one they replaced.
        QCOMPARE(test::namelessControls(login), QStringList());
        f.type(u"email"_s, email);
        f.click(u"sendLink"_s);
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QLineEdit>(u"code"_s), 10000);
        // The same pointer still serves because the code step is shown inside the same LoginView.
        QCOMPARE(test::namelessControls(login), QStringList());
    }
};

TAVORN_TEST_MAIN(LoginViewTest)
#include "tst_loginview.moc"
