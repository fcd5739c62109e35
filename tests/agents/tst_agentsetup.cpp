// The connection texts pasted into other AI tools, exact to the character,
// and the checks that keep anything else out of them.
#include "TavornTest.h"

#include "agents/AccessTokenAgent.h"
#include "agents/AgentSetup.h"
#include "agents/DocumentingAgent.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

const QString url = u"https://abc.supabase.co/functions/v1/mcp"_s;
// Mixes letters, digits and the marks _ - . ~, so the exact texts below also show that none of
// these gets escaped.
const QString token = u"tvn_AbC-12.x~y"_s;

AgentEndpoint endpoint(const QString &address = url, const QString &secret = token)
{
    return *AgentEndpoint::checked(address, secret, true);
}

} // namespace

// Covers the texts built from a checked endpoint, the values that must not become one, and the
// words and names used for each AI.
class AgentSetupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreExact_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("privateLink");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("cursor");
        // In the command, remove comes first so that an older entry of the same name is gone
        // before add. The two are joined with ";" and not "&&", because remove may fail when there
        // is nothing to remove and add still has to run. The output of remove is discarded for the
        // same reason.
        QTest::newRow("https") << url << u"https://abc.supabase.co/functions/v1/mcp?key=tvn_AbC-12.x~y"_s
                               << u"claude mcp remove --scope user tavorn >/dev/null 2>&1; claude mcp add --scope user "
                                  "--transport http tavorn https://abc.supabase.co/functions/v1/mcp --header "
                                  "\"Authorization: Bearer tvn_AbC-12.x~y\""_s
                               << u"{\"mcpServers\": {\"tavorn\": {\"type\": \"http\", \"url\": "
                                  "\"https://abc.supabase.co/functions/v1/mcp\", \"headers\": {\"Authorization\": "
                                  "\"Bearer tvn_AbC-12.x~y\"}}}}"_s
                               << u"cursor://anysphere.cursor-deeplink/mcp/install?name=tavorn&config="
                                  "eyJ1cmwiOiJodHRwczovL2FiYy5zdXBhYmFzZS5jby9mdW5jdGlvbnMvdjEvbWNwIiwiaGVhZGVycyI6eyJB"
                                  "dXRob3JpemF0aW9uIjoiQmVhcmVyIHR2bl9BYkMtMTIueH55In19"_s;
    }

    // Each text is compared whole, so a changed blank, quote or order of keys fails. The Cursor
    // link is compared fully encoded, the form in which it leaves the app.
    void textsAreExact()
    {
        QFETCH(QString, address);
        const AgentEndpoint e = endpoint(address);
        QTEST(AgentSetup::privateLink(e), "privateLink");
        QTEST(AgentSetup::claudeCommand(e), "command");
        QTEST(AgentSetup::json(e), "json");
        QTEST(AgentSetup::cursorInstallURL(e)->toString(QUrl::FullyEncoded), "cursor");
    }

    // Padding "==" survives the query and decodes back to the compact form.
    void cursorConfigurationIsPaddedBase64()
    {
        // Address and token are chosen for their length. The compact JSON has 88 bytes, 29 groups
        // of three and one left over, so base64 ends in "==". The 102 bytes of the https row above
        // divide evenly and would never show padding.
        const QUrl link = *AgentSetup::cursorInstallURL(endpoint(u"http://127.0.0.1:54321/functions/v1/mcp"_s, u"t"_s));
        const QList<std::pair<QString, QString>> items = QUrlQuery(link).queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], std::pair(u"name"_s, u"tavorn"_s));
        QCOMPARE(items[1].first, u"config"_s);
        // The last byte, a lone closing brace, encodes as "fQ==".
        QVERIFY(items[1].second.endsWith(u"fQ=="_s));
        QCOMPARE(QByteArray::fromBase64(items[1].second.toLatin1()),
                 QByteArray("{\"url\":\"http://127.0.0.1:54321/functions/v1/mcp\",\"headers\":{\"Authorization\":"
                            "\"Bearer t\"}}"));
    }

    // Each row spoils one thing and keeps the rest good, so a refusal can only come from that one.
    // The texts are pasted into shells, JSON and links, where a quote, a blank or a "$(" would
    // change their meaning.
    void uncheckedValuesBuildNoText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("loopbackHttp");
        QTest::newRow("empty token") << url << QString() << true;
        QTest::newRow("quote in token") << url << u"ab\"c"_s << true;
        QTest::newRow("blank in token") << url << u"ab c"_s << true;
        QTest::newRow("shell in token") << url << u"a;rm"_s << true;
        QTest::newRow("non-ASCII token") << url << u"tóken"_s << true;
        // The flag for http covers loopback only: another host over http is refused even with it
        // on.
        QTest::newRow("plain http out") << u"http://abc.supabase.co/functions/v1/mcp"_s << token << true;
        // The same address passes in the Cursor test, where the flag is on. Only the flag makes
        // the difference.
        QTest::newRow("http loopback, release") << u"http://127.0.0.1:54321/functions/v1/mcp"_s << token << false;
        QTest::newRow("blank in url") << u"https://abc.co/a b"_s << token << true;
        QTest::newRow("quote in url") << u"https://abc.co/a\"b"_s << token << true;
        QTest::newRow("shell in url") << u"https://abc.co/$(id)"_s << token << true;
        // The private link appends its own "?key=", so an address that already has a query can't
        // be used.
        QTest::newRow("query in url") << u"https://abc.co/mcp?x=1"_s << token << true;
        QTest::newRow("user in url") << u"https://me:pw@abc.co/mcp"_s << token << true;
        QTest::newRow("no scheme") << u"abc.co/mcp"_s << token << true;
        QTest::newRow("other scheme") << u"file:///etc/passwd"_s << token << true;
        QTest::newRow("empty url") << QString() << token << true;
    }

    void uncheckedValuesBuildNoText()
    {
        QFETCH(QString, address);
        QFETCH(QString, secret);
        QFETCH(bool, loopbackHttp);
        QVERIFY(!AgentEndpoint::checked(address, secret, loopbackHttp));
    }

    void claudeWebLinks()
    {
        QCOMPARE(AgentSetup::claudeConnectors().toString(), u"https://claude.ai/settings/connectors"_s);
        // "&", "=" and "+" must be escaped, or the request would be cut at the "&" and the plus
        // could be read as a blank. "ñ" becomes its two UTF-8 bytes, %C3%B1.
        QCOMPARE(AgentSetup::claudeChat(u"Documenta a&b=c +1 ñ"_s)->toString(QUrl::FullyEncoded),
                 u"https://claude.ai/new?q=Documenta%20a%26b%3Dc%20%2B1%20%C3%B1"_s);
        QCOMPARE(AgentSetup::claudeCodeInstallGuide().toString(), u"https://docs.claude.com/docs/en/setup"_s);
    }

    // Raw values are case-sensitive. fromRawValue() refuses "Claude" with a capital, while
    // fromStored() falls back to claude, so an unknown stored setting still gives a usable choice.
    void agentWords()
    {
        QCOMPARE(DocumentingAgent::allCases(),
                 (QList<DocumentingAgent>{DocumentingAgent::claude, DocumentingAgent::cursor,
                                          DocumentingAgent::claudeCode, DocumentingAgent::other}));
        QCOMPARE(DocumentingAgent(DocumentingAgent::claudeCode).accessName(u"Conectar"_s),
                 u"Conectar \u00B7 Claude Code"_s);
        // The choice "other" has three wordings: "Otra" as its name, "tu IA" inside a sentence and
        // plain "IA" in the name of an access.
        QCOMPARE(DocumentingAgent(DocumentingAgent::other).accessName(u"Documentar con IA"_s),
                 u"Documentar con IA \u00B7 IA"_s);
        QCOMPARE(DocumentingAgent(DocumentingAgent::other).name(), u"Otra"_s);
        QCOMPARE(DocumentingAgent(DocumentingAgent::other).inSentence(), u"tu IA"_s);
        QCOMPARE(DocumentingAgent(DocumentingAgent::cursor).inSentence(), u"Cursor"_s);
        QVERIFY(!DocumentingAgent::fromRawValue(u"Claude"));
        QVERIFY(!DocumentingAgent::fromRawValue(u""));
        QCOMPARE(DocumentingAgent::fromStored(u"Claude"), DocumentingAgent::claude);
        QCOMPARE(DocumentingAgent::fromStored(u"claudeCode"), DocumentingAgent::claudeCode);
    }

    // Reading the agent back is the reverse of accessName(): the piece after the last separator
    // counts, as "c" in "a · b · c".
    void agentNameReadsTheLastPiece_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("agent");
        QTest::newRow("made here") << u"Conectar \u00B7 Claude Code"_s << u"Claude Code"_s;
        QTest::newRow("three pieces") << u"a \u00B7 b \u00B7 c"_s << u"c"_s;
        QTest::newRow("no dot") << u"Agente"_s << u"Agente"_s;
        QTest::newRow("blanks around") << u" Claude "_s << u"Claude"_s;
        // With nothing but a blank after the dot there is no piece to take, so the whole name
        // comes back untouched, trailing blank included. A name without a dot is trimmed, as the
        // row above shows.
        QTest::newRow("trailing dot and blank") << u"Conectar \u00B7 "_s << u"Conectar \u00B7 "_s;
        QTest::newRow("only a dot") << u"\u00B7"_s << u"\u00B7"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("app's own") << u"Tavorn \u00B7 Tavorn"_s << u"Tavorn"_s;
    }

    void agentNameReadsTheLastPiece()
    {
        QFETCH(QString, name);
        QTEST(AccessTokenAgent::agentName(name), "agent");
    }
};

TAVORN_TEST_MAIN(AgentSetupTest)
#include "tst_agentsetup.moc"
