// What the AI settings sheet and the plan usage views show: the engine block
// in each Claude Code state, the review button, the key line, the cap field's
// text, and the usage colours, bars and ring.
#include "TavornTest.h"

#include "ai/AISettingsModel.h"
#include "ai/ClaudeUsageLook.h"
#include "ai/MonthlyCap.h"
#include "ui/style/Theme.h"

#include <cmath>

using namespace Qt::StringLiterals;
using namespace tavorn;

using Status = std::optional<ClaudeCode::Status>;
using Text = std::optional<QString>;
using Dot = AISettingsModel::Engine::Dot;

namespace {

ClaudeCode::Status installed(bool loggedIn, Text authMethod = {}, Text email = u"ana@example.com"_s)
{
    ClaudeCode::Status status;
    status.path = u"/home/ana/.local/bin/claude"_s;
    status.version = u"2.0.1 (Claude Code)"_s;
    status.loggedIn = loggedIn;
    status.authMethod = authMethod;
    status.email = email;
    return status;
}

ClaudeUsage reading(std::optional<double> fiveHour, std::optional<double> week)
{
    ClaudeUsage usage;
    if (fiveHour)
        usage.fiveHour = ClaudeUsage::Window{*fiveHour, {}};
    if (week)
        usage.week = ClaudeUsage::Window{*week, {}};
    return usage;
}

} // namespace

Q_DECLARE_METATYPE(Dot)

class AISettingsModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void engine_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<Text>("connecting");
        QTest::addColumn<Text>("error");
        QTest::addColumn<Dot>("dot");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("spinner");

        const QString notInstalled = u"Claude Code no está instalado"_s;
        const QString signedOut = u"Claude Code sin sesión"_s;
        const QString connected = u"Claude Code · conectado"_s;
        QTest::newRow("not yet checked") << Status() << Text() << Text() << Dot::unchecked << notInstalled << u""_s
                                         << u"Conectar con Claude"_s << true << false;
        QTest::newRow("checked, not found") << Status(ClaudeCode::Status{}) << Text() << Text() << Dot::notReady
                                            << notInstalled << u""_s << u"Conectar con Claude"_s << true << false;
        QTest::newRow("found, signed out")
            << Status(installed(false, u"none"_s)) << Text() << Text() << Dot::notReady << signedOut
            << u"2.0.1 (Claude Code) · ana@example.com"_s << u"Entrar con Claude"_s << true << false;
        QTest::newRow("signed in with a subscription")
            << Status(installed(true, ClaudeCode::subscriptionAuthMethod)) << Text() << Text() << Dot::ready
            << connected << u"2.0.1 (Claude Code) · ana@example.com · tu suscripción de Claude"_s << u"Comprobar"_s
            << true << false;
        QTest::newRow("signed in another way, no e-mail")
            << Status(installed(true, u"api_key_helper"_s, Text())) << Text() << Text() << Dot::ready << connected
            << u"2.0.1 (Claude Code) · api_key_helper"_s << u"Comprobar"_s << true << false;
        QTest::newRow("installing") << Status() << Text(u"Descargando Claude Code… 42 MB"_s) << Text() << Dot::unchecked
                                    << notInstalled << u""_s << u"Descargando Claude Code… 42 MB"_s << false << true;
        QTest::newRow("failed") << Status(installed(false, u"none"_s)) << Text()
                                << Text(u"No se pudo descargar Claude Code."_s) << Dot::notReady << signedOut
                                << u"No se pudo descargar Claude Code."_s << u"Entrar con Claude"_s << true << false;
    }

    void engine()
    {
        QFETCH(Status, status);
        QFETCH(Text, connecting);
        QFETCH(Text, error);
        const auto engine = AISettingsModel::engine(status, connecting, error);
        QTEST(engine.dot, "dot");
        QTEST(engine.title, "title");
        QTEST(engine.subtitle, "subtitle");
        QTEST(engine.button, "button");
        QTEST(engine.buttonEnabled, "enabled");
        QTEST(engine.spinner, "spinner");
        QCOMPARE(engine.ready, engine.dot == Dot::ready);
    }

    void reviewNow()
    {
        PMJob running;
        running.running = true;
        const PMJob finished;
        QVERIFY(AISettingsModel::canReviewNow(std::nullopt, true, true));
        QVERIFY(AISettingsModel::canReviewNow(finished, true, true));
        QVERIFY(!AISettingsModel::canReviewNow(running, true, true));
        QVERIFY(!AISettingsModel::canReviewNow(std::nullopt, false, true));
        QVERIFY(!AISettingsModel::canReviewNow(std::nullopt, true, false));
    }

    void codeFolder()
    {
        QCOMPARE(AISettingsModel::codeFolderLabel(std::nullopt), u"Elegir la carpeta del código…"_s);
        QCOMPARE(AISettingsModel::codeFolderLabel(u"/home/ana/código/tienda/"_s), u"Código: tienda"_s);
    }

    void keyLine_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("cap");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing spent") << 0.0 << 5.0 << u"Clave …abcd · este mes 0,00 $ de 5,00 $"_s;
        QTest::newRow("a fraction of a cent") << 0.004 << 12.5 << u"Clave …abcd · este mes <0,01 $ de 12,50 $"_s;
        QTest::newRow("no grouping") << 1234.5 << 2000.0 << u"Clave …abcd · este mes 1234,50 $ de 2000,00 $"_s;
    }

    void keyLine()
    {
        QFETCH(double, spent);
        QFETCH(double, cap);
        QTEST(AISettingsModel::keyLine(u"…abcd"_s, spent, cap), "line");
    }

    void capShown_data()
    {
        QTest::addColumn<double>("cap");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << 5.0 << u"5"_s;
        QTest::newRow("one decimal") << 12.5 << u"12,5"_s;
        QTest::newRow("two decimals, rounded") << 12.346 << u"12,35"_s;
        QTest::newRow("no grouping") << 1500.0 << u"1500"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }

    void capShown()
    {
        QFETCH(double, cap);
        QTEST(MonthlyCap::show(cap), "shown");
        // What the field shows reads back as the same cap.
        QCOMPARE(MonthlyCap::read(MonthlyCap::show(cap)), std::round(cap * 100) / 100);
    }

    void usageBar_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<quint32>("fill");
        QTest::addColumn<quint32>("percentColor");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("arc");
        QTest::newRow("zero: a 4-point fill")
            << 0.0 << u"0 %"_s << Theme::primary.dark << Theme::textMuted.dark << 4.0 << 0.03;
        QTest::newRow("half a percent rounds up")
            << 0.005 << u"1 %"_s << Theme::primary.dark << Theme::textMuted.dark << 4.0 << 0.03;
        QTest::newRow("under 0.7") << 0.69 << u"69 %"_s << Theme::primary.dark << Theme::textMuted.dark << 138.0
                                   << 0.69;
        QTest::newRow("0.7 is the accent")
            << 0.7 << u"70 %"_s << Theme::accent.dark << Theme::textMuted.dark << 140.0 << 0.7;
        QTest::newRow("0.9 is red") << 0.9 << u"90 %"_s << Theme::red.dark << Theme::red.dark << 180.0 << 0.9;
        QTest::newRow("over the allowance") << 1.2 << u"120 %"_s << Theme::red.dark << Theme::red.dark << 200.0 << 1.0;
    }

    void usageBar()
    {
        QFETCH(double, used);
        QTEST(ClaudeUsageLook::percentText(ClaudeUsage::Window{used, {}}), "percent");
        QTEST(ClaudeUsageLook::fillColor(used).dark, "fill");
        QTEST(ClaudeUsageLook::percentColor(used).dark, "percentColor");
        QFETCH(double, width);
        QCOMPARE(ClaudeUsageLook::barFill(used, 200), width);
        QFETCH(double, arc);
        QCOMPARE(ClaudeUsageLook::ringArc(used), arc);
    }

    void ring()
    {
        QCOMPARE(ClaudeUsageLook::ringShare(std::nullopt), std::nullopt);
        QCOMPARE(ClaudeUsageLook::ringHelp(std::nullopt), u"Uso de tu plan de Claude"_s);
        // A reading with only the weekly window gives the ring no share.
        QCOMPARE(ClaudeUsageLook::ringShare(reading({}, 0.4)), std::nullopt);
        QCOMPARE(ClaudeUsageLook::ringHelp(reading({}, 0.4)), u"Uso de tu plan de Claude"_s);
        QCOMPARE(ClaudeUsageLook::ringShare(reading(0.424, 0.1)), 0.424);
        QCOMPARE(ClaudeUsageLook::ringHelp(reading(0.424, 0.1)), u"Uso de tu plan de Claude: 42 % de las 5 horas"_s);
    }
};

TAVORN_TEST_MAIN(AISettingsModelTest)
#include "tst_aisettingsmodel.moc"
