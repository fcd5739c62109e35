/*
 * Exercises the sign-in form's rules as plain data, with no widgets, backend or event loop. A test
 * sets fields on a LoginForm and compares what the form derives from them: whether it may be sent,
 * the hint, the title and the one message line. Failures are worded by static functions that turn
 * an error object into Spanish text. Table-driven tests come in pairs, a _data slot filling rows
 * and a slot of the same name run once per row.
 */
#include "TavornTest.h"

#include "app/LoginForm.h"
#include "backend/SupabaseError.h"
#include "platform/NetworkError.h"

using namespace Qt::StringLiterals;

using namespace tavorn;

class LoginFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds this table by its name, so the _data suffix and the rest of the name must stay
    // in step with the test below. Column names and types must also match its QFETCH lines.
    void submitNeedsAnAddressAndAPasswordLongEnough_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no @") << u"ana.example.com"_s << u"secreto12"_s << false << false;
        // The blanks are ignored, leaving an address with an @, and signing in asks for just one
        // character of password.
        QTest::newRow("blanks around the address") << u"  ana@example.com\t"_s << u"x"_s << false << true;
        QTest::newRow("one character signs in") << u"ana@example.com"_s << u"x"_s << false << true;
        QTest::newRow("empty password") << u"ana@example.com"_s << QString() << false << false;
        // This row and the next pin the limit for a new account at eight characters.
        QTest::newRow("seven to create") << u"ana@example.com"_s << u"1234567"_s << true << false;
        QTest::newRow("eight to create") << u"ana@example.com"_s << u"12345678"_s << true << true;
        // Characters as seen: seven flags are 14 code points but 7 characters.
        QTest::newRow("emoji count as one") << u"ana@example.com"_s << u"🇪🇸🇪🇸🇪🇸🇪🇸🇪🇸🇪🇸🇪🇸"_s << true << false;
    }

    void submitNeedsAnAddressAndAPasswordLongEnough()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, creating);
        QFETCH(bool, enabled);
        LoginForm form;
        form.email = email;
        form.password = password;
        form.creating = creating;
        QCOMPARE(form.canSubmit(), enabled);
        // For the rows that were enabled, a running request alone must turn sending off.
        form.working = true;
        QVERIFY(!form.canSubmit());
    }

    // A grey button says why: under the form and in its tool tip, once both
    // fields hold something.
    void aFormThatCannotBeSentSaysWhy_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("hint");
        // The password is still empty, so no hint appears even though the address lacks its @.
        QTest::newRow("still typing the address") << u"ana"_s << QString() << true << QString();
        QTest::newRow("no @") << u"ana.example.com"_s << u"secreto12"_s << true
                              << u"Escribe tu correo completo, con su @."_s;
        QTest::newRow("no @ signing in") << u"ana"_s << u"x"_s << false << u"Escribe tu correo completo, con su @."_s;
        QTest::newRow("short new password")
            << u"ana@example.com"_s << u"1234567"_s << true << u"La contraseña necesita al menos 8 caracteres."_s;
        QTest::newRow("short password signing in") << u"ana@example.com"_s << u"1"_s << false << QString();
        QTest::newRow("ready") << u"ana@example.com"_s << u"12345678"_s << true << QString();
    }
    void aFormThatCannotBeSentSaysWhy()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, creating);
        QFETCH(QString, hint);
        LoginForm form;
        form.email = email;
        form.password = password;
        form.creating = creating;
        QCOMPARE(form.submitHint().value_or(QString()), hint);
        // Rows without a hint mix forms that are ready with one still being filled in, so the
        // checks below have no single answer for them.
        if (hint.isEmpty())
            return;
        QVERIFY(!form.canSubmit());
        // The hint doubles as the message, with false marking it as no error.
        QCOMPARE(form.message(std::nullopt), (LoginForm::Message{hint, false}));
        QCOMPARE(form.submitToolTip(), hint);
        // A request's own message comes first.
        QCOMPARE(form.message(u"Falta configurar Supabase en la app."_s)->text,
                 u"Falta configurar Supabase en la app."_s);
    }

    void addressesAreTrimmedOfSpacesAndTabsOnly()
    {
        LoginForm form;
        // Trimming stops at the newline on the right, so the space before it stays as well.
        form.email = u" \tana@example.com \n"_s;
        QCOMPARE(form.submittedAddress(), u"ana@example.com \n"_s);
        // A resend goes to the code step's address, not the field's.
        form.email = u"otra@example.com"_s;
        form.sentTo = u"ana@example.com"_s;
        QCOMPARE(form.linkAddress(), u"ana@example.com"_s);
    }

    void codeKeepsTheFirstSixDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("pasted with blanks") << u"12 34 56"_s << u"123456"_s;
        QTest::newRow("nine digits") << u"123456789"_s << u"123456"_s;
        QTest::newRow("letters dropped") << u"1a2b3"_s << u"123"_s;
        // Digits are recognised beyond ASCII and are kept in their own script, not converted.
        QTest::newRow("other scripts' digits") << u"١٢٣٤٥٦"_s << u"١٢٣٤٥٦"_s;
    }

    void codeKeepsTheFirstSixDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(LoginForm::filteredCode(typed), kept);
    }

    void failuresAreWorded()
    {
        const NetworkError offline(NetworkError::Code::timedOut);
        const SupabaseError wrongPassword
            = SupabaseError::http(400, u"invalid_credentials"_s, u"Correo o contraseña incorrectos."_s);
        // The error carries English text and no code, yet the form must answer with its own
        // Spanish wording.
        const SupabaseError tooMany = SupabaseError::http(429, std::nullopt, u"rate limited"_s);

        QCOMPARE(LoginForm::signInFailure(wrongPassword), u"Correo o contraseña incorrectos."_s);
        QCOMPARE(LoginForm::signInFailure(offline), u"No hay conexión con el servidor."_s);
        QCOMPARE(LoginForm::signInFailure(SupabaseError::notConfigured()), u"Falta configurar Supabase en la app."_s);

        QCOMPARE(LoginForm::sendFailure(tooMany), u"Demasiados intentos. Espera un minuto."_s);
        // Sending puts its own sentence before the reason, where signInFailure gives the reason
        // alone.
        QCOMPARE(LoginForm::sendFailure(SupabaseError::notConfigured()),
                 u"No se pudo enviar el correo. Falta configurar Supabase en la app."_s);
        QCOMPARE(LoginForm::sendFailure(offline), u"No hay conexión con el servidor."_s);
        // An exception of neither error type falls back to the connection wording.
        QCOMPARE(LoginForm::sendFailure(std::runtime_error("x")), u"No hay conexión con el servidor."_s);
    }

    void titleAndMessageLine()
    {
        LoginForm form;
        QCOMPARE(form.title(), u"Entra en Tavorn"_s);
        form.creating = true;
        QCOMPARE(form.title(), u"Crea tu cuenta"_s);
        QCOMPARE(form.submitLabel(), u"Crear cuenta"_s);
        // creating is still true here, so a set sentTo must outrank it in the title.
        form.sentTo = u"ana@example.com"_s;
        QCOMPARE(form.title(), u"Entra en Tavorn"_s);

        QCOMPARE(form.message(std::nullopt), std::nullopt);
        form.notice = u"Sigue en el navegador"_s;
        QCOMPARE(form.message(std::nullopt), (LoginForm::Message{u"Sigue en el navegador"_s, false}));
        // Any error hides the notice; the screen's own error comes first.
        QCOMPARE(form.message(u"Falta configurar Supabase en la app."_s),
                 (LoginForm::Message{u"Falta configurar Supabase en la app."_s, true}));
        form.error = u"Correo o contraseña incorrectos."_s;
        // The notice is still set too, so the order is the form's error, the error passed in, then
        // the notice.
        QCOMPARE(form.message(u"otra"_s), (LoginForm::Message{u"Correo o contraseña incorrectos."_s, true}));
    }
};

TAVORN_TEST_MAIN(LoginFormTest)
#include "tst_loginform.moc"
