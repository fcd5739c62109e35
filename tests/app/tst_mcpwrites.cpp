/*
 * Writes to pages with an agent's access token over the MCP endpoint and checks what the app holds
 * once it has synced. Each test starts a session, creates a token and calls a tool through
 * McpCall, which talks to the backend without passing through the app's state. The app's copy is
 * therefore read only after f.sync(). One test follows a new page, the other a conflict with an
 * edit made offline.
 */
#include "TavornTest.h"

#include "McpCall.h"
#include "SessionFixture.h"
#include "agents/MCPAccess.h"
#include "pages/PageVersions.h"
#include "ui/style/AIWrittenBadge.h"

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;
using devbackend::test::McpCall;

namespace {

// Searches the listed pages for an exact title and returns a copy of the first match, or nullopt
// when there is none.
std::optional<PageSummary> pageTitled(const AppState &state, const QString &title)
{
    for (const PageSummary &page : state.pages()) {
        if (page.title == title)
            return page;
    }
    return std::nullopt;
}

} // namespace

// What an AI writes through the MCP endpoint, as the app receives it.
class McpWritesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aCreatedPageArrivesMarkedWithItsAgent()
    {
        SessionFixture f;
        f.start();
        // The token's name has two parts. The page is expected to carry only "Claude Code", the
        // part after the " · ".
        const NewAccessToken access = blockingWait(f.state->mcp().createAccessToken(u"Conectar · Claude Code"_s, true));
        McpCall mcp(f.server.backend, access.token);
        const QJsonObject result = mcp.tool(
            u"create_page"_s,
            {{"title", "Visión general"}, {"kind", "doc"}, {"content", "## Qué es\n\nAlfa cobra a sus clientes."}});
        QVERIFY2(!McpCall::failed(result), qPrintable(McpCall::text(result)));

        f.sync();
        const std::optional<PageSummary> page = pageTitled(*f.state, u"Visión general"_s);
        QVERIFY(page);
        QCOMPARE(page->writtenBy, std::optional<QString>(u"Claude Code"_s));
        QCOMPARE(page->number, std::optional<int>(1));
        QCOMPARE(f.page(page->id).content, u"## Qué es\n\nAlfa cobra a sus clientes."_s);
        QCOMPARE(AIWrittenBadge(*page->writtenBy, false).accessibleName(), u"Escrito con IA · Claude Code"_s);
        QVERIFY(blockingWait(f.state->mcp().accessTokens()).first().lastUsedAt);
    }

    // The AI changes a page while the app edits it without a connection:
    // the user's edit is sent on the copy it began from and wins, and the
    // AI's text stays in the page's history.
    void anUpdateDuringAnOfflineEditLosesNoText()
    {
        SessionFixture f;
        f.start();
        // The row is written on the server and converted here mainly for its id and the local
        // type. The app gets its own copy with the sync below.
        const LocalPage original
            = LocalPage::fromServer(f.server.writePage(SignedInBackend::newPage(f.product.id, u"Plan"_s, u"uno"_s)),
                                    QDateTime::currentDateTimeUtc());
        f.sync();
        QVERIFY(!f.page(original.id).dirty);

        const NewAccessToken access
            = blockingWait(f.state->mcp().createAccessToken(u"Documentar con IA · Cursor"_s, true));
        f.goOffline();
        // A nullopt title leaves the title alone, so only the text changes. With no connection the
        // next sync cannot send it, and the page has to stay dirty.
        f.state->saveLocal(original.id, std::nullopt, u"uno y lo mío"_s);
        f.sync();
        QVERIFY(f.page(original.id).dirty);

        // This call reaches the backend although the app is offline. From here the server holds
        // "lo de la IA", while the app holds an edit that began from "uno".
        McpCall mcp(f.server.backend, access.token);
        const QJsonObject updated
            = mcp.tool(u"update_page"_s, {{"page", Uuid::lower(original.id)}, {"content", "lo de la IA"}});
        QVERIFY2(!McpCall::failed(updated), qPrintable(McpCall::text(updated)));

        f.goOnline();
        f.sync();
        const LocalPage local = f.page(original.id);
        QCOMPARE(local.content, u"uno y lo mío"_s);
        QVERIFY(!local.dirty);
        QCOMPARE(f.server.serverRow(original.id)->value(u"content"_s).toString(), u"uno y lo mío"_s);
        QStringList history;
        for (const PageVersion &version : blockingWait(f.state->pageVersions().loadVersions(original.id)))
            history.append(version.content);
        // The history lists replaced texts, newest first: the AI's text replaced "uno", then the
        // user's edit replaced the AI's. The current text is not among them.
        QCOMPARE(history, QStringList({u"lo de la IA"_s, u"uno"_s}));
    }
};

TAVORN_TEST_MAIN(McpWritesTest)
#include "tst_mcpwrites.moc"
