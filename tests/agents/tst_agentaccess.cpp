// The access screen against the local backend: creating an access shows its
// token once, the list reads back tool, rights and last use, and revoking
// removes it.
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "McpCall.h"
#include "SessionFixture.h"
#include "agents/AgentAccessModel.h"
#include "agents/AgentAccessSheet.h"
#include "agents/CopyField.h"
#include "agents/MCPAccess.h"
#include "ai/AIState.h"
#include "platform/Clipboard.h"
#include "ui/style/PlainToolTip.h"
#include "ui/style/StyledButton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>

using namespace Qt::StringLiterals;
using namespace tavorn;
using namespace tavorn::test;

namespace {

// Every text the sheet shows or holds in a label, a button or a tooltip.
QString everyText(const QWidget &root)
{
    // Only descendants are collected, not root itself, so a tooltip set on the sheet would be
    // missed. The line feed between texts keeps a phrase from matching across two widgets by
    // accident.
    QStringList texts;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        // isHidden() asks whether the widget itself was hidden. isVisible() would be false for
        // every child while the sheet is not on screen and leave nothing to search. A child of a
        // hidden container still counts here.
        if (widget->isHidden())
            continue;
        texts << widget->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
    }
    return texts.join(u'\n');
}

// A signed-in session with the access sheet on top of it. The sheet refers to the session's state
// and settings, so session has to stay declared first: it is then built before the sheet and
// destroyed after it.
struct SheetFixture
{
    SessionFixture session;
    AgentAccessSheet sheet{*session.state, session.defaults, true};

    // Waiting for the first load here means a test starts from a list already read from the
    // backend, not from one still loading.
    SheetFixture() { blockingWait(sheet.load()); }
    AgentAccessModel &model() { return sheet.model(); }

    // Picks the AI by the raw value kept in the button's "agent" property, not by its visible
    // text. A value no button carries clicks nothing and reports nothing, so the earlier choice
    // would silently stay.
    void choose(const QString &raw)
    {
        for (StyledButton *button : sheet.findChildren<StyledButton *>()) {
            if (button->property("agent").toString() == raw)
                button->click();
        }
    }

    // Presses "Conectar …" and waits for the access and the reload.
    void connect()
    {
        // click() returns before the backend has answered, hence the wait on working(). If it
        // times out, the macro returns from this helper only, and the calling test goes on with
        // whatever the sheet shows.
        sheet.connectButton()->click();
        QTRY_VERIFY(!model().working());
    }
};

} // namespace

class AgentAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one token through its life: created, shown, copied, used, dismissed, then looked for
    // in the sheet, in the settings file and in a second sheet.
    void createShowsTheTokenOnce()
    {
        SheetFixture f;
        QCOMPARE(f.model().tokens().size(), 0);
        QVERIFY(everyText(f.sheet).contains(u"Aún con nada."_s));
        f.choose(u"other"_s);
        QCOMPARE(f.sheet.connectButton()->text(), u"Conectar tu IA"_s);
        QCOMPARE(f.sheet.connectButton()->toolTip(), u"Crear un acceso a tus productos para tu IA"_s);
        // The choice is stored on the click that makes it, before any access exists.
        QCOMPARE(f.session.defaults.string(u"documentAgent"_s), u"other"_s);
        f.connect();

        QVERIFY(f.sheet.instructions());
        QVERIFY(everyText(f.sheet).contains(u"Conectar tu IA"_s));
        const QList<CopyField *> fields = f.sheet.instructions()->fields();
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0]->key(), u"json"_s);
        QCOMPARE(fields[1]->key(), u"link"_s);
        const QString link = fields[1]->value();
        // The test has no direct way to the new token, so it cuts it out of the private link: what
        // follows "<endpoint>?key=" is the token.
        const QString prefix = *f.session.state->mcp().mcpURL() + u"?key="_s;
        QVERIFY2(link.startsWith(prefix), qPrintable(link));
        const QString token = link.mid(prefix.size());
        QVERIFY(AgentEndpoint::isSafeToken(token));
        // The four braces close the headers, the tavorn entry, mcpServers and the whole object, so
        // nothing may follow the token but its closing quote and these.
        QVERIFY(fields[0]->value().endsWith(u"\"Bearer "_s + token + u"\"}}}}"_s));

        // Listed newest first under the agent word, writable by default.
        QCOMPARE(f.model().tokens().size(), 1);
        const AccessToken made = f.model().tokens().first();
        QCOMPARE(made.name, u"Conectar \u00B7 IA"_s);
        QVERIFY(made.canWrite);
        QVERIFY(everyText(f.sheet).contains(u"Lee y escribe"_s));
        QVERIFY(everyText(f.sheet).contains(u"IA dejará de poder usar Tavorn"_s));
        QVERIFY(everyText(f.sheet).contains(u"Aún no lo ha usado"_s));

        // Copies of a token carry the secret hint; the mark follows the copy.
        fields[0]->copy();
        // Qt may invalidate this pointer once the clipboard changes, so both checks on it come
        // before the second copy.
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), fields[0]->value());
        QCOMPARE(copied->data(QString::fromLatin1(Clipboard::secretHintType)), QByteArray("secret"));
        QCOMPARE(f.sheet.instructions()->copiedKey(), u"json"_s);
        fields[1]->copy();
        QCOMPARE(f.sheet.instructions()->copiedKey(), u"link"_s);

        // The token opens the endpoint the way the private link hands it over.
        devbackend::test::McpCall call(f.session.server.backend, token);
        // This call also counts as a use of the token. The reopened sheet further down relies on
        // it for its last use and for "Ya lo ha usado".
        QCOMPARE(call.rpc(u"tools/list"_s, {}, devbackend::test::McpCall::Via::Key).status, 200);

        f.sheet.doneButton()->click();
        QTRY_VERIFY(!f.sheet.instructions());
        QVERIFY(f.sheet.connectButton());
        QVERIFY(!everyText(f.sheet).contains(token));
        // Writes pending settings to disk first. Without it the file could lack the token merely
        // because nothing had been flushed yet, and the check would prove nothing.
        f.session.defaults.sync();
        QFile settings(f.session.defaults.filePath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(token.toUtf8()));

        // A new presentation starts afresh: nothing of the token, the box ticked.
        AgentAccessSheet reopened(*f.session.state, f.session.defaults, true);
        blockingWait(reopened.load());
        QVERIFY(!reopened.instructions());
        QVERIFY(reopened.writableBox()->isChecked());
        QCOMPARE(reopened.connectButton()->text(), u"Conectar tu IA"_s);
        QVERIFY(!everyText(reopened).contains(token));
        QVERIFY(reopened.model().tokens().first().lastUsedAt.has_value());
        QVERIFY(everyText(reopened).contains(u"Ya lo ha usado"_s));
    }

    // Makes a read-only access and then a writable one in the same sheet, so rights, order and
    // revoking can be told apart by entry.
    void readOnlyAccessAndRevoke()
    {
        SheetFixture f;
        f.choose(u"claudeCode"_s);
        f.sheet.writableBox()->setChecked(false);
        f.connect();
        QCOMPARE(f.sheet.instructions()->fields().first()->key(), u"command"_s);
        f.sheet.doneButton()->click();
        QTRY_VERIFY(f.sheet.connectButton());
        QVERIFY(!f.sheet.writableBox()->isChecked()); // kept while the sheet is open
        f.sheet.writableBox()->setChecked(true);
        f.choose(u"cursor"_s);
        f.connect();
        QCOMPARE(f.sheet.instructions()->fields().first()->key(), u"json"_s);
        QVERIFY(f.sheet.instructions()->actionButton());

        const QList<AccessToken> tokens = f.model().tokens();
        QCOMPARE(tokens.size(), 2);
        // Newest first: Cursor was connected second and stands at index 0, Claude Code at index 1.
        // The checks on rights and the revoking below use the same positions.
        QCOMPARE(tokens[0].name, u"Conectar \u00B7 Cursor"_s);
        QCOMPARE(tokens[1].name, u"Conectar \u00B7 Claude Code"_s);
        QVERIFY(tokens[0].canWrite);
        QVERIFY(!tokens[1].canWrite);
        QVERIFY(everyText(f.sheet).contains(u"Solo lee"_s));

        // "Añadir a Cursor" opens the install link it was built for.
        f.sheet.instructions()->actionButton()->click();
        // The session records the address instead of launching anything, so the test can look at
        // its scheme.
        QCOMPARE(f.session.opened.size(), 1);
        QCOMPARE(f.session.opened.first().scheme(), u"cursor"_s);

        const QList<StyledButton *> disconnects = f.sheet.disconnectButtons();
        QCOMPARE(disconnects.size(), 2);
        // Buttons follow the order of the list, so index 1 is Claude Code. Checking the tooltip
        // before the click makes sure the right access is revoked.
        QCOMPARE(disconnects[1]->toolTip(), plainToolTip(u"Claude Code dejará de poder usar Tavorn"_s));
        disconnects[1]->click();
        QTRY_COMPARE(f.model().tokens().size(), 1);
        QCOMPARE(f.model().tokens().first().name, u"Conectar \u00B7 Cursor"_s);
    }

    // The access Tavorn's own jobs use is not among the person's
    // connections and offers no "Desconectar"; it is said apart.
    void tavornsJobAccessIsListedApart()
    {
        SheetFixture f;
        QVERIFY(!f.sheet.findChild<QLabel *>(u"jobAccess"_s));
        // Made through the state, behind the sheet's back. The sheet learns of it from the reload
        // that follows connect().
        blockingWait(f.session.state->mcp().createAccessToken(AIState::pmTokenName, true));
        f.choose(u"cursor"_s);
        f.connect();
        f.sheet.doneButton()->click();
        QTRY_VERIFY(f.sheet.connectButton());
        // tokens() holds both accesses while connections() leaves out the job's own. The buttons
        // are counted against the second: one "Desconectar" for two tokens.
        QCOMPARE(f.model().tokens().size(), 2);
        QCOMPARE(f.model().connections().size(), 1);
        QCOMPARE(f.model().connections().first().name, u"Conectar \u00B7 Cursor"_s);
        QCOMPARE(f.sheet.disconnectButtons().size(), 1);
        QVERIFY(f.sheet.findChild<QLabel *>(u"jobAccess"_s));
    }

    // Goes offline before the sheet exists, so the first load fails as well. Each failed action
    // puts its own sentence in error(), and a load that works clears it.
    void failuresShowTheirSentence()
    {
        SessionFixture session;
        session.goOffline();
        AgentAccessSheet sheet(*session.state, session.defaults, true);
        blockingWait(sheet.load());
        // A failed load has to end the loading state too, or the sheet would wait forever.
        QVERIFY(!sheet.model().loading());
        QCOMPARE(sheet.model().error(), u"Ver las conexiones necesita conexión a internet."_s);
        QVERIFY(everyText(sheet).contains(u"Aún con nada."_s));
        sheet.connectButton()->click();
        QTRY_VERIFY(!sheet.model().working());
        QCOMPARE(sheet.model().error(), u"Conectar una IA necesita conexión a internet."_s);
        QVERIFY(!sheet.instructions());
        // The button must be usable again after a failure, so the person can retry without
        // reopening the sheet.
        QVERIFY(sheet.connectButton()->isEnabled());

        session.goOnline();
        blockingWait(sheet.load());
        QVERIFY(!sheet.model().error());
    }

    void withoutBackendNothingIsShown()
    {
        SessionFixture session(SessionFixture::Options{.signedIn = false, .withProduct = false, .withClient = false});
        AgentAccessSheet sheet(*session.state, session.defaults, true);
        blockingWait(sheet.load());
        QCOMPARE(sheet.model().error(), u"Falta configurar Supabase en la app."_s);
        // The example questions need neither an account nor a backend, so they are there even in
        // this state.
        QCOMPARE(sheet.model().exampleQuestions().first(),
                 u"¿Qué hay en marcha en mi producto y qué queda por decidir?"_s);
        // A stored text that names no tool is Claude.
        session.defaults.setValue(u"documentAgent"_s, u"Claude"_s);
        QCOMPARE(sheet.model().connectTitle(), u"Conectar Claude"_s);
    }

    // All rows are read against 12:00 on 26 December. Created at 09:00 gives "hace 3 horas",
    // created a day earlier gives "ayer", and a use at 11:59:30 gives "hace 30 segundos".
    void usageLine_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<std::optional<QString>>("used");
        QTest::addColumn<QString>("line");
        QTest::newRow("never used") << u"2026-12-26T09:00:00Z"_s << std::optional<QString>()
                                    << u"conectado hace 3 horas · aún sin usar"_s;
        QTest::newRow("used") << u"2026-12-25T12:00:00Z"_s << std::optional<QString>(u"2026-12-26T11:59:30Z"_s)
                              << u"conectado ayer · usado hace 30 segundos"_s;
        QTest::newRow("unparsable use") << u"2026-12-26T09:00:00Z"_s << std::optional<QString>(u"pronto"_s)
                                        << u"conectado hace 3 horas · aún sin usar"_s;
        // A creation time that can't be read leaves its half empty but keeps the separator, so the
        // line begins with a blank and a dot. An unreadable use, in the row above, counts as no
        // use.
        QTest::newRow("unparsable creation") << u"ayer"_s << std::optional<QString>() << u" · aún sin usar"_s;
    }

    void usageLine()
    {
        QFETCH(QString, created);
        QFETCH(std::optional<QString>, used);
        AccessToken token;
        token.createdAt = created;
        token.lastUsedAt = used;
        // A fixed present is handed in, since lines relative to the real clock would change from
        // run to run.
        const QDateTime now = QDateTime::fromString(u"2026-12-26T12:00:00Z"_s, Qt::ISODate);
        QTEST(AgentAccessModel::usage(token, now), "line");
    }

    void picture_data() { appearanceRows(); }
    // Saves two pictures per appearance row: the instructions just after connecting, and the list
    // once they are dismissed. Connecting twice, the second time with the box off, puts a writable
    // and a read-only access in the list.
    void picture()
    {
        const PictureAppearance appearance;
        SheetFixture f;
        f.choose(u"claude"_s);
        f.connect();
        f.sheet.doneButton()->click();
        QTRY_VERIFY(f.sheet.connectButton());
        f.sheet.writableBox()->setChecked(false);
        f.choose(u"claudeCode"_s);
        f.connect();
        QCOMPARE(f.model().tokens().size(), 2);
        f.sheet.questionButtons()[1]->click();
        QVERIFY(appearance.save(f.sheet, u"agentaccess"_s));
        f.sheet.doneButton()->click();
        QTRY_VERIFY(f.sheet.connectButton());
        QVERIFY(appearance.save(f.sheet, u"agentaccess-list"_s));
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its moc output included after the
// declaration, hence the include that closes the file.
TAVORN_TEST_MAIN(AgentAccessTest)
#include "tst_agentaccess.moc"
