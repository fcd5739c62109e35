/*
 * Drives the backend's MCP endpoint the way an AI client does, with access tokens made by a
 * signed-in user, and checks protocol, rights, limits and the rows the tools leave behind. Two
 * routes meet in the same tables: m_mcp calls tools with an access token, while m_call uses a
 * sign-in session on the rows API as the app does. Most tests write by one route and read by the
 * other, or look straight into the tables with allRows. Tool refusals come back as results marked
 * failed with a Spanish text, whereas protocol faults are JSON-RPC errors and bad tokens are HTTP
 * statuses.
 */
#include "TavornTest.h"

#include "BackendCall.h"
#include "McpCall.h"
#include "McpService.h"
#include "platform/Clock.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using namespace tavorn::devbackend;
using namespace tavorn::devbackend::test;

namespace {

// A new access token of the session's user: its id and secret.
inline std::pair<QString, QString> accessToken(BackendCall &call, const QString &session, const QString &name,
                                               bool writable)
{
    // The token is made through the rows API in the name of the session's user. The id finds its
    // row later, for deletion or for the time of last use; the secret is what a client sends. If
    // the call fails both come back empty, which init checks for.
    const QJsonObject made = call.post(u"/rest/v1/rpc/create_access_token"_s,
                                       QJsonObject{{"token_name", name}, {"writable", writable}}, session)
                                 .object();
    return {made.value(u"id"_s).toString(), made.value(u"token"_s).toString()};
}

// The order counts, as it is compared with the order in which tools/list names them.
const QStringList toolNames{u"documentation_guide"_s, u"product_summary"_s, u"list_pages"_s,  u"get_page"_s,
                            u"create_page"_s,         u"update_page"_s,     u"add_comment"_s, u"set_insights"_s};

QJsonObject pageParams(const QString &id, const QString &product, const QString &title, const QString &content,
                       const QJsonValue &base = QJsonValue::Null)
{
    // Makes a draft doc. The base is the edited_at of the copy that an edit started from, and null
    // says that there is no earlier copy; sync_page uses it to notice that someone else wrote in
    // between.
    return syncPageParams(id, product,
                          {.title = title, .content = content, .kind = u"doc"_s, .status = u"draft"_s, .base = base});
}

} // namespace

// Each test gets a new backend with two users, a product for each, and two tokens of Ana's, one
// writable and one read only. Luis is there to show what Ana's tokens must not reach.
class McpTest : public QObject
{
    Q_OBJECT
private:
    // The two clients below are made from this backend, so it is declared first and thereby
    // destroyed after them.
    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<BackendCall> m_call;
    std::unique_ptr<McpCall> m_mcp;
    QString m_ana, m_luis; // sessions
    // Product ids. Ana has just one product, so her tools can leave the product out.
    QString m_product, m_luisProduct;
    // The writable token's row id and secret, and the read-only token's secret.
    QString m_writerID, m_writer, m_reader;

    QJsonObject syncPage(const QJsonObject &params, const QString &session)
    {
        // Gives the page as the backend stored it, including the edited_at that a later edit has
        // to name as its base.
        return m_call->syncPage(params, session).object();
    }
    QJsonObject row(const QString &table, const QString &id)
    {
        // Goes through the whole table as it is stored, past the rights that the API applies, so a
        // test can see any user's row. An unknown id gives an empty object.
        for (const QJsonValue &value : m_backend->allRows(table)) {
            if (value.toObject().value(u"id"_s).toString() == id)
                return value.toObject();
        }
        return {};
    }
    QJsonArray versionsOf(const QString &pageID)
    {
        // The versions keep the order in which allRows lists them; the history test counts on the
        // older text coming first.
        QJsonArray found;
        for (const QJsonValue &value : m_backend->allRows(u"page_versions"_s)) {
            if (value.toObject().value(u"page_id"_s).toString() == pageID)
                found.append(value);
        }
        return found;
    }
    QString lastUsed(const QString &tokenID)
    {
        // Empty for a token that has not been used, because a null reads as an empty string.
        return row(u"access_tokens"_s, tokenID).value("last_used_at").toString();
    }
    QJsonObject created(const QJsonObject &arguments)
    {
        // Creates with the writable token. A result without a page gives an empty object, so
        // callers that rely on the page check for that or for its code.
        const QJsonObject result = m_mcp->tool(u"create_page"_s, arguments);
        return McpCall::data(result).value(u"page"_s).toObject();
    }

private Q_SLOTS:
    void init()
    {
        // Built in order of need: backend, client, sessions, products, tokens, and then the MCP
        // client, which takes the writable token as its default.
        m_backend = startedBackend();
        QVERIFY(m_backend);
        m_call = std::make_unique<BackendCall>(*m_backend);
        m_ana = m_call->signUp(u"ana@example.com"_s);
        m_luis = m_call->signUp(u"luis@example.com"_s);
        m_product = m_call->createProduct(m_ana, u"alfa"_s);
        m_luisProduct = m_call->createProduct(m_luis, u"beta"_s);
        // The part of the name after the dot is the agent's name, which the pages it writes carry
        // in written_by.
        std::tie(m_writerID, m_writer) = accessToken(*m_call, m_ana, u"Conectar · Claude Code"_s, true);
        m_reader = accessToken(*m_call, m_ana, u"Conectar · Cursor"_s, false).second;
        QVERIFY(!m_writer.isEmpty() && !m_reader.isEmpty() && !m_luisProduct.isEmpty());
        m_mcp = std::make_unique<McpCall>(*m_backend, m_writer);
    }
    void cleanup()
    {
        // Taken down in the reverse order, so no client outlives the backend it refers to.
        m_mcp.reset();
        m_call.reset();
        m_backend.reset();
    }

    // The exchange the claude program opens a connection with, and the lists.
    void speaksTheProtocolAsClientsOpenIt()
    {
        // A method the server does not know has to give the JSON-RPC error -32601 and not a broken
        // connection, even as the very first message.
        const QJsonObject discover = m_mcp->rpc(u"server/discover"_s).object();
        QCOMPARE(discover.value("error").toObject().value("code").toInt(), -32601);

        const McpAnswer init = m_mcp->rpc(u"initialize"_s,
                                          QJsonObject{{"protocolVersion", "2025-11-25"},
                                                      {"capabilities", QJsonObject()},
                                                      {"clientInfo", QJsonObject{{"name", "claude-code"}}}});
        QCOMPARE(init.status, 200);
        QVERIFY(init.header("Content-Type").startsWith("application/json"));
        const QJsonObject result = init.object().value("result").toObject();
        QCOMPARE(result.value("protocolVersion").toString(), u"2025-11-25"_s);
        QCOMPARE(result.value("serverInfo").toObject().value("name").toString(), u"tavorn"_s);
        QVERIFY(result.value("capabilities").toObject().contains("tools"));
        QVERIFY(result.value("capabilities").toObject().contains("prompts"));
        // A version that the server knows is answered with itself. The unknown 1999-01-01 is
        // answered with 2025-11-25 instead of an error, which leaves it to the client to go on or
        // to stop.
        const QJsonObject older = m_mcp->rpc(u"initialize"_s, QJsonObject{{"protocolVersion", "2025-03-26"}}).object();
        QCOMPARE(older.value("result").toObject().value("protocolVersion").toString(), u"2025-03-26"_s);
        const QJsonObject unknown
            = m_mcp->rpc(u"initialize"_s, QJsonObject{{"protocolVersion", "1999-01-01"}}).object();
        QCOMPARE(unknown.value("result").toObject().value("protocolVersion").toString(), u"2025-11-25"_s);

        // A notification has no id, so there is nothing to answer: 202 with an empty body.
        const McpAnswer initialized = m_mcp->send("POST", R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
        QCOMPARE(initialized.status, 202);
        QVERIFY(initialized.body.isEmpty());
        // In this transport a GET would open a stream from the server; 405 tells the client that
        // there is none.
        QCOMPARE(m_mcp->send("GET", {}).status, 405);
        QCOMPARE(m_mcp->rpc(u"ping"_s).object().value("result").toObject(), QJsonObject());
        QCOMPARE(m_mcp->send("POST", "{not json").status, 400);

        QStringList listed;
        for (const QJsonValue &tool : m_mcp->rpc(u"tools/list"_s).object().value("result")["tools"].toArray()) {
            listed.append(tool["name"].toString());
            QCOMPARE(tool["inputSchema"]["type"].toString(), u"object"_s);
            QVERIFY(!tool["description"].toString().isEmpty());
            // The default of true makes a missing hint count as destructive, so each tool has to
            // say outright that it is not.
            QVERIFY(!tool["annotations"]["destructiveHint"].toBool(true));
        }
        QCOMPARE(listed, toolNames);

        const QJsonArray prompts = m_mcp->rpc(u"prompts/list"_s).object().value("result")["prompts"].toArray();
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first()["name"].toString(), u"documentar"_s);
        // The argument has to end up inside the prompt's text, next to the names of the tools that
        // the agent should use.
        const QJsonObject prompt
            = m_mcp
                  ->rpc(u"prompts/get"_s,
                        QJsonObject{{"name", "documentar"}, {"arguments", QJsonObject{{"producto", "Alfa"}}}})
                  .object()
                  .value("result")
                  .toObject();
        const QString text = prompt["messages"][0]["content"]["text"].toString();
        QVERIFY(text.contains(u"«Alfa»"_s) && text.contains(u"documentation_guide"_s)
                && text.contains(u"create_page"_s));
        // An unknown prompt is a fault in the parameters, -32602, as the method itself exists.
        QCOMPARE(m_mcp->rpc(u"prompts/get"_s, QJsonObject{{"name", "otro"}}).object().value("error")["code"].toInt(),
                 -32602);

        const QJsonObject guide = m_mcp->tool(u"documentation_guide"_s, {});
        QVERIFY(!McpCall::failed(guide));
        QVERIFY(McpCall::text(guide).contains(u"Visión general"_s));
    }

    // One request may not hold the backend for long: a batch has at most 100
    // messages, and once its answers pass 16 MB the rest are not run.
    void batchesAreBounded()
    {
        QJsonArray pings;
        // With 101 messages the batch is one over the limit, and it is refused as a whole with a
        // single error object. Taking the last one away below makes it just right.
        for (int i = 1; i <= 101; ++i)
            pings.append(QJsonObject{{"jsonrpc", "2.0"}, {"id", i}, {"method", "ping"}});
        const McpAnswer tooMany = m_mcp->send("POST", QJsonDocument(pings).toJson(QJsonDocument::Compact));
        QCOMPARE(tooMany.status, 400);
        QCOMPARE(tooMany.object().value("error")["code"].toInt(), -32600);
        pings.removeLast();
        QCOMPARE(QJsonDocument::fromJson(m_mcp->send("POST", QJsonDocument(pings).toJson()).body).array().size(), 100);

        // A page of 500 KB, read a hundred times: about 100 MB of answers.
        created({{"title", "Larga"}, {"kind", "doc"}, {"content", QString(500 * 1024, u'a')}});
        // Each answer has the page's text twice, as structured content and as the text block, so
        // about 1000 KB. The 17th answer is then the one that passes 16 MB (16384 KB), and the
        // later reads are not run.
        QJsonArray reads;
        for (int i = 1; i <= 100; ++i) {
            reads.append(QJsonObject{
                {"jsonrpc", "2.0"},
                {"id", i},
                {"method", "tools/call"},
                {"params", QJsonObject{{"name", "get_page"}, {"arguments", QJsonObject{{"page", "G-1"}}}}}});
        }
        const McpAnswer answer = m_mcp->send("POST", QJsonDocument(reads).toJson(QJsonDocument::Compact));
        QCOMPARE(answer.status, 200);
        // The bound leaves room for the answer that crossed the limit and for the short errors: 17
        // times 1000 KB is about 16.6 MB.
        QVERIFY(answer.body.size() < 17 * 1024 * 1024);
        const QJsonArray answers = QJsonDocument::fromJson(answer.body).array();
        // A request that was not run still gets an answer with its own id, so the client can match
        // all 100.
        QCOMPARE(answers.size(), 100);
        QCOMPARE(answers.first()["result"]["structuredContent"]["content"].toString().size(), 500 * 1024);
        QCOMPARE(answers.last()["id"].toInt(), 100);
        QCOMPARE(answers.last()["error"]["code"].toInt(), -32002);
        QCOMPARE(answers.last()["error"]["message"].toString(), u"La respuesta pasa de 16 MB: pide menos cada vez."_s);
    }

    void onlyAKnownTokenGetsIn_data()
    {
        QTest::addColumn<QString>("credential");
        QTest::addColumn<int>("via");
        QTest::addColumn<int>("status");
        // The credential is a word and not a token, because Qt Test calls this function before
        // init has made any tokens. The test turns the word into a token.
        QTest::newRow("bearer") << "writer" << int(McpCall::Via::Header) << 200;
        QTest::newRow("query key") << "writer" << int(McpCall::Via::Key) << 200;
        QTest::newRow("nothing") << "writer" << int(McpCall::Via::Nothing) << 401;
        QTest::newRow("wrong key") << "wrong" << int(McpCall::Via::Key) << 401;
        QTest::newRow("wrong bearer") << "wrong" << int(McpCall::Via::Header) << 401;
        QTest::newRow("revoked") << "revoked" << int(McpCall::Via::Header) << 401;
        QTest::newRow("a sign-in session") << "session" << int(McpCall::Via::Header) << 401;
        QTest::newRow("the public key") << "anon" << int(McpCall::Via::Header) << 401;
    }
    void onlyAKnownTokenGetsIn()
    {
        QFETCH(QString, credential);
        QFETCH(int, via);
        QFETCH(int, status);
        QString token = m_writer;
        // As long as a real token and different only in its last character, so a comparison that
        // stopped early would let it in.
        if (credential == u"wrong")
            token = m_writer.left(m_writer.size() - 1) + u"x"_s;
        if (credential == u"session")
            token = m_ana;
        if (credential == u"anon")
            token = m_backend->anonKey();
        // The token is made and deleted within the test: it was good once, and only the missing
        // row can make it fail.
        if (credential == u"revoked") {
            const auto [id, secret] = accessToken(*m_call, m_ana, u"Revocado · IA"_s, true);
            QCOMPARE(m_call->send("DELETE", u"/rest/v1/access_tokens?id=eq."_s + id, {}, {}, m_ana).status, 204);
            token = secret;
        }
        // Nothing has used the writable token yet, which gives the check further down a clear
        // starting point.
        const QString before = lastUsed(m_writerID);
        QVERIFY(before.isEmpty());
        const McpAnswer answer = m_mcp->rpc(u"tools/list"_s, {}, McpCall::Via(via), token);
        QCOMPARE(answer.status, status);
        // last_used_at moves on each call that got in, and only then.
        QCOMPARE(lastUsed(m_writerID).isEmpty(), status != 200);
        if (status == 200) {
            // Both times have the same fixed format, so comparing them as text orders them in
            // time.
            const QString first = lastUsed(m_writerID);
            QCOMPARE(m_mcp->rpc(u"ping"_s, {}, McpCall::Via(via), token).status, 200);
            QVERIFY(lastUsed(m_writerID) > first);
        } else {
            // A refused call must not hand out the list next to its 401.
            QVERIFY(!answer.object().contains("result"));
        }
        // The token is in no log line, whichever way it came.
        for (const LoggedRequest &entry : m_backend->requestLog().entries())
            QVERIFY(!entry.query.contains(token) && !entry.path.contains(token));
    }

    // Uses after the first are kept and stored together, not written call
    // by call: the listing the app reads still has the latest one, and so
    // does the database once the backend has gone.
    void aTokensLatestUseIsListedAndKept()
    {
        // The data has to outlive the first backend, so it goes into a folder that the second one
        // opens. The manual clock is shared by both and moves only when the test moves it.
        QTemporaryDir data;
        tavorn::ManualClock clock;
        DevBackendOptions options;
        options.dataDir = data.path();
        options.clock = &clock;
        QStringList listed;
        {
            // The block ends this backend's life before the second one opens the folder. The
            // clients are declared after it and so go first.
            DevBackend backend(options);
            // One iteration keeps the password hashing at sign-up quick; nothing here depends on
            // its strength.
            backend.setPasswordIterations(1);
            QVERIFY(backend.start());
            BackendCall call(backend);
            const QString session = call.signUp(u"eva@example.com"_s);
            McpCall mcp(backend, accessToken(call, session, u"Conectar · IA"_s, false).second);
            for (int use = 0; use < 3; ++use) {
                // A second passes before each use, so the three times differ and a listing that
                // lagged behind would repeat an earlier one.
                clock.advance(std::chrono::seconds(1));
                QCOMPARE(mcp.rpc(u"ping"_s).status, 200);
                const QJsonArray tokens = call.get(u"/rest/v1/access_tokens?select=last_used_at"_s, session).array();
                listed.append(tokens.first()[u"last_used_at"_s].toString());
            }
            QVERIFY2(!listed.first().isEmpty() && listed[0] < listed[1] && listed[1] < listed[2],
                     qPrintable(listed.join(u", "_s)));
            // This use is not followed by a listing, so nothing but the backend's end can have
            // brought it into the database.
            clock.advance(std::chrono::seconds(1));
            QCOMPARE(mcp.rpc(u"ping"_s).status, 200);
        }
        // Reading the tables needs no start(), so this backend only opens the stored data.
        const DevBackend again(options);
        const QJsonArray kept = again.allRows(u"access_tokens"_s);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first()[u"last_used_at"_s].toString() > listed.last());
    }

    // Tokens cannot be guessed at speed: past 20 wrong tokens in a minute a
    // client is refused, even with a right one, until the minute is over.
    void wrongTokensAreLimitedPerClient()
    {
        tavorn::ManualClock clock;
        DevBackendOptions options;
        options.clock = &clock;
        DevBackend backend(options);
        backend.setPasswordIterations(1);
        QVERIFY(backend.start());
        BackendCall call(backend);
        const QString token = accessToken(call, call.signUp(u"eva@example.com"_s), u"Conectar · IA"_s, false).second;
        McpCall mcp(backend, token);
        const QString wrong = token.left(token.size() - 1) + u"x"_s;
        // Each wrong attempt up to the limit is an ordinary 401. The calls after the loop are past
        // the limit and get 429, whatever token they bring.
        for (int attempt = 1; attempt <= McpService::wrongTokensPerMinute; ++attempt)
            QCOMPARE(mcp.rpc(u"ping"_s, {}, McpCall::Via::Header, wrong).status, 401);
        const McpAnswer refused = mcp.rpc(u"ping"_s, {}, McpCall::Via::Header, token);
        QCOMPARE(refused.status, 429);
        // The clock has not moved since the first attempt, so the whole minute is still to wait.
        QCOMPARE(refused.header("Retry-After"), "60");
        // Header and query key share one count; changing the way in does not start a new one.
        QCOMPARE(mcp.rpc(u"ping"_s, {}, McpCall::Via::Key, wrong).status, 429);

        // 61 seconds lie just past the minute. The right token works again, and the wrong one gets
        // 401 instead of 429, which shows that the count started over.
        clock.advance(std::chrono::seconds(61));
        QCOMPARE(mcp.rpc(u"ping"_s, {}, McpCall::Via::Header, token).status, 200);
        QCOMPARE(mcp.rpc(u"ping"_s, {}, McpCall::Via::Header, wrong).status, 401);
    }

    void rightsFollowTheToken()
    {
        const QJsonObject arguments{{"title", "Visión general"}, {"kind", "doc"}, {"content", "# Alfa\n\nQué es."}};
        // Read only: reads, never writes.
        const QJsonObject refused = m_mcp->tool(u"create_page"_s, arguments, m_reader);
        // A lack of rights is told in the tool's result, not as an HTTP status, so the agent can
        // read the reason.
        QVERIFY(McpCall::failed(refused));
        QVERIFY(McpCall::text(refused).contains(u"solo lectura"_s));
        QVERIFY(m_backend->allRows(u"pages"_s).isEmpty());
        QVERIFY(!McpCall::failed(m_mcp->tool(u"list_pages"_s, {}, m_reader)));

        // Writable: creates, numbered and marked with the token's agent.
        const QJsonObject page = created(arguments);
        // G is the letter for docs, and this is the first doc of the product. The product was not
        // named, as Ana has only one.
        QCOMPARE(page.value("code").toString(), u"G-1"_s);
        const QJsonObject stored = row(u"pages"_s, page.value("id").toString());
        QCOMPARE(stored.value("written_by").toString(), u"Claude Code"_s);
        // The slug is the title in lower case, with the accent dropped and the space turned into a
        // hyphen.
        QCOMPARE(stored.value("slug").toString(), u"vision-general"_s);
        QCOMPARE(stored.value("product_id").toString(), m_product);
        QCOMPARE(stored.value("status").toString(), u"draft"_s);
        // The page exists and the same token can read it below, so only the missing right to write
        // can explain these refusals.
        QVERIFY(McpCall::failed(m_mcp->tool(u"update_page"_s, {{"page", "G-1"}, {"content", "x"}}, m_reader)));
        QVERIFY(McpCall::failed(
            m_mcp->tool(u"add_comment"_s, {{"page", "G-1"}, {"quote", "Alfa"}, {"body", "x"}}, m_reader)));
        QCOMPARE(McpCall::data(m_mcp->tool(u"get_page"_s, {{"page", "G-1"}}, m_reader)).value("content").toString(),
                 u"# Alfa\n\nQué es."_s);

        // No token deletes: no tool does, and the rows API does not take one.
        QCOMPARE(m_mcp->rpc(u"tools/call"_s, {{"name", "delete_page"}, {"arguments", QJsonObject{{"page", "G-1"}}}})
                     .object()
                     .value("error")["code"]
                     .toInt(),
                 -32602);
        // The rows API accepts sign-in sessions and not access tokens, so even the writable token
        // gets 401 here.
        QCOMPARE(
            m_call->send("DELETE", u"/rest/v1/pages?id=eq."_s + page.value("id").toString(), {}, {}, m_writer).status,
            401);
        QCOMPARE(m_backend->allRows(u"pages"_s).size(), 1);

        // Another user's page reads exactly as one that does not exist.
        const QString luisPage = newID();
        QCOMPARE(
            syncPage(pageParams(luisPage, m_luisProduct, u"Secreto"_s, u"de Luis"_s), m_luis).value("id").toString(),
            luisPage);
        // An id that belongs to nobody, as the measure of what a missing page looks like.
        const QString missing = newID();
        // The quote given to add_comment really is in Luis's page. If the tool looked at the text
        // before the owner, its answer would differ from that for a missing page.
        for (const QJsonObject &call :
             {QJsonObject{{"tool", "get_page"}, {"arguments", QJsonObject{}}},
              QJsonObject{{"tool", "update_page"}, {"arguments", QJsonObject{{"content", "mío"}}}},
              QJsonObject{{"tool", "add_comment"}, {"arguments", QJsonObject{{"quote", "de Luis"}, {"body", "x"}}}}}) {
            const QString tool = call["tool"].toString();
            QJsonObject foreign = call["arguments"].toObject(), absent = foreign;
            foreign.insert(u"page"_s, luisPage);
            absent.insert(u"page"_s, missing);
            const QJsonObject a = m_mcp->tool(tool, foreign), b = m_mcp->tool(tool, absent);
            QVERIFY2(McpCall::failed(a) && McpCall::failed(b), qPrintable(tool));
            // The messages repeat the id that was asked for, so each id is replaced by X first;
            // what is left has to be the same text.
            QCOMPARE(McpCall::text(a).replace(luisPage, u"X"_s), McpCall::text(b).replace(missing, u"X"_s));
        }
        const QJsonObject intoLuis
            = m_mcp->tool(u"create_page"_s, {{"product", m_luisProduct}, {"title", "Intrusa"}, {"kind", "doc"}});
        QVERIFY(McpCall::failed(intoLuis));
        // The call named the product by id. A message with its slug in it would tell Ana's agent
        // something about Luis's account.
        QVERIFY(!McpCall::text(intoLuis).contains(u"beta"_s));
        QCOMPARE(row(u"pages"_s, luisPage).value("content").toString(), u"de Luis"_s);
        QVERIFY(m_backend->allRows(u"pm_comments"_s).isEmpty());
        // The two pages are Ana's G-1 and the one Luis wrote himself; none of the refused calls
        // added a third.
        QCOMPARE(m_backend->allRows(u"pages"_s).size(), 2);
    }

    // Every agent write keeps the text it replaces; a user's edit that began
    // before it wins and keeps the agent's text in the history too.
    void writesKeepThePreviousText()
    {
        const QString id = newID();
        const QJsonObject first = syncPage(pageParams(id, m_product, u"Plan"_s, u"uno"_s), m_ana);
        // The moment of the copy that the user starts editing, kept for the late edit further
        // down.
        const QString base = first.value("edited_at").toString();

        // The agent names no base: its write always applies to the current text, and the replaced
        // text goes into the history.
        const QJsonObject updated
            = m_mcp->tool(u"update_page"_s,
                          {{"page", id}, {"title", "Plan de lanzamiento"}, {"content", "dos"}, {"status", "ready"}});
        QVERIFY2(!McpCall::failed(updated), qPrintable(McpCall::text(updated)));
        QJsonObject stored = row(u"pages"_s, id);
        QCOMPARE(stored.value("content").toString(), u"dos"_s);
        QCOMPARE(stored.value("status").toString(), u"ready"_s);
        QCOMPARE(stored.value("written_by").toString(), u"Claude Code"_s);
        // The number stays for good, so links by code go on working, while the slug follows the
        // new title.
        QCOMPARE(stored.value("number"), first.value("number"));
        QCOMPARE(stored.value("slug").toString(), u"plan-de-lanzamiento"_s);
        QVERIFY(stored.value("edited_at").toString() > base);
        QJsonArray versions = versionsOf(id);
        QCOMPARE(versions.size(), 1);
        // The version has the title and text from before the write, not those just written.
        QCOMPARE(versions.at(0)["title"].toString(), u"Plan"_s);
        QCOMPARE(versions.at(0)["content"].toString(), u"uno"_s);

        // A change of status alone has no text to keep.
        QVERIFY(!McpCall::failed(m_mcp->tool(u"update_page"_s, {{"page", id}, {"status", "draft"}})));
        QCOMPARE(versionsOf(id).size(), 1);

        // The user's edit made on the copy before the agent's write.
        const QJsonObject mine = syncPage(pageParams(id, m_product, u"Plan"_s, u"tres"_s, base), m_ana);
        QCOMPARE(mine.value("content").toString(), u"tres"_s);
        QVERIFY(mine.value("written_by").isNull());
        versions = versionsOf(id);
        QCOMPARE(versions.size(), 2);
        // The history is now uno, then dos: what the agent replaced, followed by what the agent
        // wrote.
        QCOMPARE(versions.at(1)["content"].toString(), u"dos"_s);
        // An edit on the latest copy keeps nothing.
        syncPage(pageParams(id, m_product, u"Plan"_s, u"cuatro"_s, mine.value("edited_at")), m_ana);
        // The last edit named the current edited_at as its base, so there was no overlap and the
        // count stays at 2.
        QCOMPARE(versionsOf(id).size(), 2);
    }

    // The text block clients show is the structured result as JSON, whatever
    // the page's text holds.
    void theTextBlockIsTheStructuredResult()
    {
        // Mixes characters that JSON has to escape, such as quotes, backslashes and controls, with
        // text of two, three and four bytes in UTF-8 and a line separator that some parsers take
        // for a line break.
        const QString content = u"comillas \" barra \\ / salto\n tab\t \x01 \x1f \x7f ñ 日本 😀 \u2028 fin"_s;
        const QString id = newID();
        syncPage(pageParams(id, m_product, u"Plan \"uno\""_s, content), m_ana);
        const McpAnswer answer
            = m_mcp->rpc(u"tools/call"_s, {{"name", "get_page"}, {"arguments", QJsonObject{{"page", id}}}});
        // No raw control byte may be in the body, not even a line break. The cast is needed where
        // char is signed: the bytes of ñ would be negative there and fail the comparison.
        QVERIFY(std::all_of(answer.body.cbegin(), answer.body.cend(),
                            [](char byte) { return static_cast<unsigned char>(byte) >= 0x20; }));
        const QJsonObject read = answer.object().value("result").toObject();
        QCOMPARE(McpCall::data(read).value("content").toString(), content);
        // Compared as parsed objects, so the order of keys and the spacing do not matter.
        QCOMPARE(QJsonDocument::fromJson(McpCall::text(read).toUtf8()).object(), McpCall::data(read));
    }

    void faultyArgumentsAreExplained_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        // The expected text is only the start of the message, so a row can leave out the advice
        // that follows it.
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown kind") << "create_page" << QJsonObject{{"title", "x"}, {"kind", "wiki"}}
                                      << "«kind» debe ser uno de: spec, decision, changelog, doc.";
        QTest::newRow("status of another kind")
            << "create_page" << QJsonObject{{"title", "x"}, {"kind", "decision"}, {"status", "launched"}}
            << "El estado «launched» no vale para una página de tipo decision: usa uno de proposed, accepted, "
               "rejected, superseded.";
        QTest::newRow("no title") << "create_page" << QJsonObject{{"kind", "doc"}} << "Falta el argumento «title».";
        QTest::newRow("blank title") << "create_page" << QJsonObject{{"kind", "doc"}, {"title", "   "}}
                                     << "El título no puede estar vacío.";
        QTest::newRow("unknown argument")
            << "create_page" << QJsonObject{{"kind", "doc"}, {"title", "x"}, {"tags", "a"}}
            << "No conozco el argumento «tags».";
        QTest::newRow("wrong type") << "create_page" << QJsonObject{{"kind", "doc"}, {"title", 7}}
                                    << "«title» debe ser un texto.";
        // 614400 characters are under the limit of 1048576, but ñ takes two bytes in UTF-8:
        // 1228800 bytes, or 1200 KB, is over a megabyte. The size has to be measured in bytes.
        QTest::newRow("over a megabyte") << "create_page"
                                         << QJsonObject{{"kind", "doc"},
                                                        {"title", "x"},
                                                        {"content", QString(600 * 1024, u'ñ')}}
                                         << "El texto ocupa 1200 KB y una página admite como mucho 1 MB";
        // One character over 1048576, so the argument's own length check speaks before the page's
        // size is worked out.
        QTest::newRow("too many characters")
            << "update_page" << QJsonObject{{"page", "G-1"}, {"content", QString(1024 * 1024 + 1, u'a')}}
            << "«content» es demasiado largo";
        QTest::newRow("no such code") << "get_page" << QJsonObject{{"page", "S-99"}} << "No encuentro la página «S-99»";
        // The text is looked up like any other reference and matches no page; the row counts in
        // the test show that the table is still there.
        QTest::newRow("not an id") << "get_page" << QJsonObject{{"page", "'; DROP TABLE pages; --"}}
                                   << "No encuentro la página";
        QTest::newRow("nothing to change") << "update_page" << QJsonObject{{"page", "G-1"}} << "Indica qué cambiar";
        QTest::newRow("unknown product")
            << "list_pages" << QJsonObject{{"product", "gamma"}}
            << "No encuentro el producto «gamma» en tu cuenta. Tus productos son: «alfa» (alfa).";
        QTest::newRow("limit") << "list_pages" << QJsonObject{{"limit", 0}} << "«limit» debe estar entre 1 y 500.";
        QTest::newRow("quote not in the page")
            << "add_comment" << QJsonObject{{"page", "G-1"}, {"quote", "no está"}, {"body", "x"}}
            << "La cita no está en el texto de la página «G-1 Guía»";
        QJsonObject insight{
            {"kind", "idea"}, {"title", "t"}, {"reason", "r"}, {"action_label", "a"}, {"action_prompt", "p"}};
        // Each of the six is valid by itself, so only their number can be at fault.
        QTest::newRow("too many insights")
            << "set_insights"
            << QJsonObject{{"insights", QJsonArray{insight, insight, insight, insight, insight, insight}}}
            << "«insights» admite como mucho 5 elementos.";
        // Changed after the row above took its copies, so those keep the valid kind. The message
        // has to name the place inside the list, insights[0].kind.
        insight.insert(u"kind"_s, u"urgente"_s);
        QTest::newRow("insight kind") << "set_insights" << QJsonObject{{"insights", QJsonArray{insight}}}
                                      << "«insights[0].kind» debe ser uno de: urgent, review, idea.";
    }
    void faultyArgumentsAreExplained()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, message);
        // The first doc of the product, so it is the G-1 that many rows refer to. It also gives
        // the test something that a faulty call could damage.
        QVERIFY(!created({{"title", "Guía"}, {"kind", "doc"}, {"content", "Un texto."}}).isEmpty());
        const QJsonObject result = m_mcp->tool(tool, arguments);
        QVERIFY(McpCall::failed(result));
        QVERIFY2(McpCall::text(result).startsWith(message), qPrintable(McpCall::text(result)));
        // A refused call leaves no trace: the page count and text are as before, and there are no
        // insights or comments.
        QCOMPARE(m_backend->allRows(u"pages"_s).size(), 1);
        QCOMPARE(row(u"pages"_s, m_backend->allRows(u"pages"_s).at(0)["id"].toString()).value("content").toString(),
                 u"Un texto."_s);
        QVERIFY(m_backend->allRows(u"pm_insights"_s).isEmpty() && m_backend->allRows(u"pm_comments"_s).isEmpty());
    }

    void commentsAndInsightsAreRowsTheAppReads()
    {
        const QJsonObject spec = created({{"title", "Pagos"},
                                          {"kind", "spec"},
                                          {"status", "launched"},
                                          {"area", "Cobros"},
                                          {"content", "## Criterios\n\n- Se cobra una vez."}});
        QCOMPARE(spec.value("code").toString(), u"S-1"_s);
        // The code is given in lower case here and in capitals on the second call; both have to
        // find the same page, or the repeated comment would not be recognised.
        const QJsonObject comment = m_mcp->tool(
            u"add_comment"_s, {{"page", "s-1"}, {"quote", "Se cobra una vez."}, {"body", "¿Y si falla?"}});
        QVERIFY2(!McpCall::failed(comment), qPrintable(McpCall::text(comment)));
        // The same comment twice is one row.
        m_mcp->tool(u"add_comment"_s, {{"page", "S-1"}, {"quote", "Se cobra una vez."}, {"body", "¿Y si falla?"}});
        // Asks for the columns, filter and order that the app uses, so a tool that wrote rows in
        // another shape would fail here.
        const QJsonArray comments
            = m_call
                  ->get(
                      u"/rest/v1/pm_comments?select=id,quote,body,page_id,created_at&status=eq.open&order=created_at"_s,
                      m_ana)
                  .array();
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments[0]["page_id"].toString(), spec.value("id").toString());
        QCOMPARE(comments[0]["quote"].toString(), u"Se cobra una vez."_s);
        // Luis asks for the same table without a filter and gets nothing, as rows are limited to
        // their owner.
        QCOMPARE(m_call->get(u"/rest/v1/pm_comments?select=id"_s, m_luis).array().size(), 0);

        // One insight points to a page by its code and the other to none, which covers both forms
        // of page_id further down.
        const QJsonObject insight{
            {"kind", "urgent"},           {"title", "Seguridad: claves en el código"},        {"reason", "Se ven."},
            {"action_label", "Moverlas"}, {"action_prompt", "Mueve las claves a variables."}, {"page", "S-1"}};
        const QJsonObject idea{{"kind", "idea"},
                               {"title", "Cobro anual"},
                               {"reason", "Menos bajas."},
                               {"action_label", "Validarlo"},
                               {"action_prompt", "Prepara una pregunta."}};
        QVERIFY(!McpCall::failed(m_mcp->tool(u"set_insights"_s, {{"insights", QJsonArray{insight, idea}}})));
        const QJsonObject again = m_mcp->tool(u"set_insights"_s, {{"product", "alfa"}, {"insights", QJsonArray{idea}}});
        // The idea is open already, so sending it again creates nothing, and leaving the first
        // insight out does not remove it: 2 rows remain.
        QCOMPARE(McpCall::data(again).value("created").toArray().size(), 0);
        const QJsonArray insights
            = m_call
                  ->get(u"/rest/v1/pm_insights?select=*&status=eq.open&order=created_at&product_id=eq."_s + m_product,
                        m_ana)
                  .array();
        QCOMPARE(insights.size(), 2);
        // The code S-1 was turned into the page's id before storing, which is what the app expects
        // in this column.
        QCOMPARE(insights[0]["page_id"].toString(), spec.value("id").toString());
        QCOMPARE(insights[0]["action_prompt"].toString(), u"Mueve las claves a variables."_s);
        QVERIFY(insights[1]["page_id"].isNull());
        QVERIFY(!insights[1]["created_at"].toString().isEmpty());
        // The app closes one by its status.
        QCOMPARE(m_call
                     ->send("PATCH", u"/rest/v1/pm_insights?id=eq."_s + insights[1]["id"].toString(),
                            R"({"status":"done"})", {}, m_ana)
                     .status,
                 204);

        const QJsonObject summary = McpCall::data(m_mcp->tool(u"product_summary"_s, {}));
        QCOMPARE(summary["product"]["slug"].toString(), u"alfa"_s);
        QCOMPARE(summary["pages_by_kind"]["spec"]["by_status"]["launched"].toInt(), 1);
        QCOMPARE(summary["areas"][0]["name"].toString(), u"Cobros"_s);
        // Two insights were stored and the idea has just been set to done, which leaves the urgent
        // one.
        QCOMPARE(summary["open_insights"].toArray().size(), 1);
        QCOMPARE(summary["open_comments"].toInt(), 1);
        QCOMPARE(McpCall::data(m_mcp->tool(u"get_page"_s, {{"page", "S-1"}}))["open_comments"].toArray().size(), 1);
    }

    void pagesAreFoundByCodeFilterAndProduct()
    {
        // The order matters: the spec refers to G-1 and the decision to S-1, so each page has to
        // exist before it is named.
        const QJsonObject overview = created({{"title", "Visión general"}, {"kind", "doc"}});
        created({{"title", "Pagos"}, {"kind", "spec"}, {"area", "Cobros"}, {"related", QJsonArray{"G-1"}}});
        created({{"title", "Usar Stripe"}, {"kind", "decision"}, {"status", "accepted"}, {"parent", "S-1"}});
        // The title differs from the first page's only in its capital letter, which counts as the
        // same. The refusal points to update_page, so the agent changes the page it has instead of
        // making a second one.
        const QJsonObject duplicate = m_mcp->tool(u"create_page"_s, {{"title", "visión general"}, {"kind", "doc"}});
        QVERIFY(McpCall::failed(duplicate));
        QVERIFY(McpCall::text(duplicate).contains(u"update_page"_s));

        // Joins code and title, so that one comparison checks which pages came, their numbers and
        // their order.
        const auto titles = [&](const QJsonObject &arguments) {
            QStringList found;
            for (const QJsonValue &page : McpCall::data(m_mcp->tool(u"list_pages"_s, arguments))["pages"].toArray())
                found.append(page["code"].toString() + u' ' + page["title"].toString());
            return found;
        };
        // Listed by kind, with specs first, then decisions and docs, and not by age: G-1 was
        // created first and comes last.
        QCOMPARE(titles({}), QStringList({u"S-1 Pagos"_s, u"D-1 Usar Stripe"_s, u"G-1 Visión general"_s}));
        QCOMPARE(titles({{"kind", "spec"}, {"area", "Cobros"}}), QStringList{u"S-1 Pagos"_s});
        // The search ignores accents and capitals: vision finds Visión.
        QCOMPARE(titles({{"search", "vision"}}), QStringList{u"G-1 Visión general"_s});
        const QJsonObject spec = McpCall::data(m_mcp->tool(u"get_page"_s, {{"page", "S-1"}}));
        // The page was related by code, and it is read back with both id and code.
        QCOMPARE(spec["related"][0]["id"].toString(), overview.value("id").toString());
        QCOMPARE(spec["related"][0]["code"].toString(), u"G-1"_s);
        QCOMPARE(McpCall::data(m_mcp->tool(u"product_summary"_s, {})).value("overview")["code"].toString(), u"G-1"_s);

        // With two products the product is named; a code may then be in both.
        const QString second = m_call->createProduct(m_ana, u"gamma"_s);
        // With one product the tools could work out which was meant; from here on they have to
        // ask. Only the summary still answers, by listing both.
        QVERIFY(McpCall::text(m_mcp->tool(u"list_pages"_s, {})).contains(u"varios productos"_s));
        QVERIFY(McpCall::data(m_mcp->tool(u"product_summary"_s, {}))["products"].toArray().size() == 2);
        // Numbers are counted per product, so this doc is a G-1 as well, and the bare code is no
        // longer enough.
        const QJsonObject other = created({{"product", "gamma"}, {"title", "Otra"}, {"kind", "doc"}});
        QCOMPARE(row(u"pages"_s, other["id"].toString()).value("product_id").toString(), second);
        QVERIFY(McpCall::text(m_mcp->tool(u"get_page"_s, {{"page", "G-1"}})).contains(u"varios de tus productos"_s));
        // The product settles which G-1 is meant. It is given as an id here and as a slug above,
        // and both are understood.
        QCOMPARE(McpCall::data(m_mcp->tool(u"get_page"_s, {{"page", "G-1"}, {"product", second}}))["title"].toString(),
                 u"Otra"_s);
    }
};

TAVORN_TEST_MAIN(McpTest)
#include "tst_mcp.moc"
