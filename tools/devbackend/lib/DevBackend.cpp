/*
 * Runs a local HTTP backend and lets its owner disturb the traffic. Each request is logged, then
 * may meet a scripted fault or a hold, and otherwise is routed to a service. Page writes take
 * another path: they gather in a batch that commits once the event loop comes round, and any other
 * request commits that batch before it runs, so requests take effect in order. Sessions remembered
 * for page writes are forgotten whenever something else might have changed them.
 */
#include "DevBackend.h"

#include "ApiFailure.h"
#include "Credentials.h"
#include "Database.h"
#include "GuardedServer.h"
#include "HttpFrontend.h"
#include "McpService.h"
#include "ProcedureService.h"
#include "RestService.h"
#include "RowStore.h"
#include "StorageService.h"
#include "TableSchema.h"
#include "WriteBatch.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavorn::devbackend {

namespace {

const QString authPrefix = u"/auth/v1/"_s;
const QString rpcPrefix = u"/rest/v1/rpc/"_s;
const QString restPrefix = u"/rest/v1/"_s;
const QString publicObjectPrefix = u"/storage/v1/object/public/"_s;
const QString objectPrefix = u"/storage/v1/object/"_s;
const QString mcpPath = u"/functions/v1/mcp"_s;
const QString tokensPath = u"/rest/v1/access_tokens"_s;
const QString syncPagePath = u"/rest/v1/rpc/sync_page"_s;

// Query items whose values the log shows as ***; their names stay readable.
const QStringList secretQueryItems{u"token"_s,  u"code"_s,      u"access_token"_s,  u"refresh_token"_s, u"password"_s,
                                   u"apikey"_s, u"auth_code"_s, u"code_verifier"_s, u"id_token"_s,      u"key"_s};

QString loggedQuery(const HttpRequest &request)
{
    QStringList parts;
    for (const QueryItem &item : request.query) {
        parts.append(item.name + QLatin1Char('=') + (secretQueryItems.contains(item.name) ? u"***"_s : item.value));
    }
    return parts.join(QLatin1Char('&'));
}

// The row columns a table request sends, without their values: which keys
// an insert or update carries, and which of them are null.
QStringList loggedColumns(const HttpRequest &request)
{
    // The rpc prefix begins with the rest prefix, so procedure calls have to be excluded by name.
    if (!request.path.startsWith(restPrefix) || request.path.startsWith(rpcPrefix))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return {};
    QStringList columns;
    const QJsonObject values = document.object();
    // A body of {"name": "a", "parent": null} is logged as "name" and "parent=null". A body that
    // is an array, or not JSON, logs no columns.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        columns.append(it->isNull() ? it.key() + u"=null"_s : it.key());
    return columns;
}

QString bearerName(Caller::Kind kind)
{
    switch (kind) {
    case Caller::Kind::None:
        return u"none"_s;
    case Caller::Kind::Anon:
        return u"anon"_s;
    case Caller::Kind::User:
        return u"user"_s;
    case Caller::Kind::Expired:
        return u"expired"_s;
    case Caller::Kind::Invalid:
        return u"invalid"_s;
    }
    return {};
}

bool isMcp(const HttpRequest &request)
{
    return request.path == mcpPath || request.path == mcpPath + u'/';
}

bool isPageWrite(const HttpRequest &request)
{
    // The path must match exactly, so other procedures and other methods are answered singly,
    // outside the batch.
    return request.method == QLatin1String("POST") && request.path == syncPagePath;
}

HttpResponse internalError()
{
    return postgrestError(500, u"XX000"_s, u"internal error"_s);
}

HttpResponse gatewayError(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{"message", message}});
}

} // namespace

// Everything with the data: the database and the services on top of it.
class DevBackend::Services
{
public:
    Services(const QString &dataDir, Clock &clock, const TableRegistry &tables)
        : registry(tables),
          db(dataDir + u"/backend.sqlite3"_s),
          serverClock(clock),
          outbox(dataDir + u"/outbox.txt"_s),
          rows(db, registry, serverClock),
          rest(db, rows),
          procedures(db, rows, serverClock),
          storage(db, rows, serverClock, dataDir + u"/storage"_s),
          auth(db, serverClock, outbox),
          mcp(db, rows, procedures, serverClock)
    {
        // The schema is applied after the services are constructed, so their constructors cannot
        // count on the tables being there.
        TableSchema::apply(db, registry);
    }

    TableRegistry registry;
    Database db;
    ServerClock serverClock;
    Outbox outbox;
    RowStore rows;
    RestService rest;
    ProcedureService procedures;
    StorageService storage;
    AuthService auth;
    McpService mcp;
};

struct DevBackend::Held
{
    HttpRequest request;
    PendingReply reply;
    // Points back to the request's log entry, so the answer given on release is recorded in the
    // same place.
    qsizetype logIndex;
};

DevBackend::DevBackend(DevBackendOptions options, QObject *parent) : QObject(parent)
{
    // Without a directory the data lives in a temporary one, which is removed together with this
    // object.
    if (options.dataDir.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        m_dataDir = m_temporary->path();
    } else {
        m_dataDir = QDir(options.dataDir).absolutePath();
        if (!QDir(m_dataDir).exists()) {
            QDir().mkpath(m_dataDir);
            // Only a directory created here is restricted to its owner; an existing one keeps its
            // permissions.
            QFile::setPermissions(m_dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    m_anonKey = options.anonKey.isEmpty() ? Credentials::randomToken() : options.anonKey;
    Clock &clock = options.clock ? *options.clock : Clock::system();
    m_services = std::make_unique<Services>(m_dataDir, clock, options.tables);
    // The batch works on the services' database, so it can only be made after them.
    m_writes = std::make_unique<WriteBatch>(m_services->db);
    m_services->auth.setAnonKey(m_anonKey);
    // Gives each newly created user a first workspace, inserted in that user's name.
    m_services->auth.setUserCreatedHandler([this](const QString &userID) {
        const Table &workspaces = m_services->rows.table(u"workspaces"_s);
        const QJsonObject workspace{{"name", u"Mi workspace"_s}};
        m_services->rows.insert(workspaces, {workspace}, userID);
    });
    m_frontend = std::make_unique<HttpFrontend>(
        [this](HttpRequest request, PendingReply reply) { dispatch(std::move(request), std::move(reply)); });
}

DevBackend::~DevBackend()
{
    stop();
}

void DevBackend::failSyncPage(const QString &pageID, int status)
{
    m_services->procedures.failPage(pageID, status);
}

void DevBackend::rewriteNextSyncPage(const QString &pageID, const QJsonObject &values)
{
    m_services->procedures.rewriteNextWrite(pageID, values);
}

void DevBackend::clearSyncPageScript()
{
    m_services->procedures.clearPageScript();
}

bool DevBackend::start(quint16 port)
{
    // Listens on the loopback address only. With port 0 the system picks a free port, so the port
    // is read back and the base URL handed to the auth service only after listen() has succeeded.
    auto *server = new GuardedServer(m_connectionLimits, m_frontend.get());
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return false;
    }
    m_frontend->bind(server);
    m_port = server->serverPort();
    m_services->auth.setBaseUrl(baseUrl().toString());
    return true;
}

void DevBackend::stop()
{
    // Writes already accepted are committed and answered before the held and hung requests are let
    // go.
    commitWaitingWrites();
    m_held.clear();
    for (auto &hung : m_hung)
        hung->drop();
    m_hung.clear();
    if (m_frontend) {
        for (QTcpServer *server : m_frontend->servers())
            server->close();
    }
}

QUrl DevBackend::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(m_port));
}

void DevBackend::hold(const QString &pattern)
{
    // The two lists run in parallel: a pattern and its text share an index, and release() relies
    // on that to remove both.
    m_holds.append(RequestPattern::parse(pattern));
    m_holdTexts.append(pattern);
}

// An empty pattern lifts all holds and releases everything. Otherwise one hold with exactly this
// text is lifted, and each held request the pattern matches is released, even if another hold
// stopped it. After two identical hold() calls, one release() still leaves a hold for later
// arrivals.
void DevBackend::release(const QString &pattern)
{
    std::optional<RequestPattern> only;
    if (!pattern.isEmpty()) {
        const qsizetype at = m_holdTexts.indexOf(pattern);
        if (at >= 0) {
            m_holds.removeAt(at);
            m_holdTexts.removeAt(at);
        }
        only = RequestPattern::parse(pattern);
    } else {
        m_holds.clear();
        m_holdTexts.clear();
    }
    std::vector<std::unique_ptr<Held>> released;
    for (auto it = m_held.begin(); it != m_held.end();) {
        // Requests are moved out in their order of arrival, and they meet neither faults nor holds
        // a second time.
        if (!only || only->matches((*it)->request)) {
            released.push_back(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    // As if they arrived now, together: page writes in a row commit together.
    for (auto &held : released) {
        // Empty both for a request that is no page write and for a page write whose caller could
        // not be looked up; both are answered singly below.
        const std::optional<Caller> caller
            = isPageWrite(held->request) ? callerOf(held->request) : std::optional<Caller>();
        if (caller) {
            m_writes->add(WriteBatch::Entry{std::move(held->request), std::move(held->reply), held->logIndex, *caller});
        } else {
            // answer() looks the caller up again and turns a failure into an answer.
            commitWaitingWrites();
            answer(held->request, held->reply, held->logIndex);
        }
    }
    commitWaitingWrites();
}

int DevBackend::heldCount() const
{
    return int(m_held.size());
}

int DevBackend::heldConnectedCount() const
{
    // A client may give up while its request is held, so this can be less than heldCount().
    return int(std::count_if(m_held.begin(), m_held.end(),
                             [](const std::unique_ptr<Held> &held) { return held->reply.isConnected(); }));
}

// Nothing returned means that the lookup itself failed, which differs from a caller without a
// session. MCP requests get a default Caller here, because respond() passes them on without one.
std::optional<Caller> DevBackend::callerOf(const HttpRequest &request)
{
    // Page writes change no session: a run of them looks each token up once.
    const QByteArray authorization = request.header("authorization");
    try {
        return isMcp(request)      ? Caller()
            : isPageWrite(request) ? m_services->auth.identifyRemembered(authorization)
                                   : m_services->auth.identify(authorization);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Decides the fate of a new request in a fixed order: lookup, log, fault, hold, then batch or
// direct answer. A fault therefore wins over a hold, and neither applies when the lookup failed.
void DevBackend::dispatch(HttpRequest request, PendingReply reply)
{
    const std::optional<Caller> looked = callerOf(request);
    const Caller caller = looked.value_or(Caller());
    const bool accessToken
        = isMcp(request) && (request.hasQuery(u"key"_s) || !request.header("authorization").isEmpty());
    // The entry is made before the signal below, so a listener finds it, with status 0 until an
    // answer is set.
    const qsizetype index
        = m_log.append(LoggedRequest{request.method, request.path, loggedQuery(request),
                                     accessToken ? u"access"_s : (looked ? bearerName(caller.kind) : u"unknown"_s),
                                     caller.userID.value_or(QString()), 0, QString(), loggedColumns(request)});
    Q_EMIT requestArrived();
    if (!looked) {
        // The store could not say who is calling: nothing is done for them.
        const HttpResponse failed = internalError();
        m_log.setAnswer(index, failed.status, u"answered"_s);
        reply.send(failed);
        return;
    }
    if (const auto fault = m_faults.take(request)) {
        switch (fault->action) {
        case Fault::Action::Respond:
            m_log.setAnswer(index, fault->response.status, u"fault"_s);
            reply.send(fault->response);
            return;
        case Fault::Action::Hang:
            m_log.setAnswer(index, 0, u"hung"_s);
            // Keeping the reply alive leaves the client waiting until stop() drops it.
            m_hung.push_back(std::make_unique<PendingReply>(std::move(reply)));
            return;
        case Fault::Action::Drop:
            m_log.setAnswer(index, 0, u"dropped"_s);
            reply.drop();
            return;
        }
    }
    for (const RequestPattern &hold : m_holds) {
        if (hold.matches(request)) {
            m_log.setAnswer(index, 0, u"held"_s);
            // The request is moved away here, so the loop has to end with this match. The signal
            // comes afterwards, when heldCount() already includes it.
            m_held.push_back(std::make_unique<Held>(Held{std::move(request), std::move(reply), index}));
            Q_EMIT requestHeld();
            return;
        }
    }
    if (isPageWrite(request)) {
        // The writes that arrive in this turn of the event loop commit together after it.
        if (m_writes->add(WriteBatch::Entry{std::move(request), std::move(reply), index, caller}))
            QMetaObject::invokeMethod(
                this, [this] { commitWaitingWrites(); }, Qt::QueuedConnection);
        return;
    }
    // Earlier page writes are committed first, so this request reads their results.
    commitWaitingWrites();
    // Other requests reuse the caller found above; for MCP none is passed, and answer() identifies
    // the header itself.
    answer(request, reply, index, isMcp(request) ? std::nullopt : std::optional<Caller>(caller));
}

void DevBackend::commitWaitingWrites()
{
    // The queued commit finds nothing to do when another request has already committed the batch.
    if (m_writes->isEmpty())
        return;
    m_writes->commit([this](const HttpRequest &request, const Caller &caller) { return respond(request, caller); },
                     [this](WriteBatch::Entry &write, const HttpResponse &response) {
                         // The first callback works out the response to each write, and this one
                         // records and sends it. Logging comes first, so a client that has its
                         // answer can already find it in the log.
                         m_log.setAnswer(write.logIndex, response.status, u"answered"_s);
                         write.reply.send(response);
                     });
}

void DevBackend::answer(const HttpRequest &request, PendingReply &reply, qsizetype logIndex,
                        const std::optional<Caller> &known)
{
    // Any request but a page write may end a session (a sign-out): the
    // next page write looks its token up again.
    m_services->auth.forgetSessions();
    HttpResponse response;
    try {
        // A failing lookup is caught here too, so the client gets a 500 and not silence.
        response = respond(request, known ? *known : m_services->auth.identify(request.header("authorization")));
    } catch (const std::exception &) {
        response = internalError();
    }
    m_log.setAnswer(logIndex, response.status, u"answered"_s);
    reply.send(response);
}

// Routes by path, and the order of the checks matters: MCP and public files come before the API
// key check, sign-in before the token check, and longer prefixes before the shorter ones they
// begin with. Exceptions become responses here, so callers always get something to send.
HttpResponse DevBackend::respond(const HttpRequest &request, const Caller &caller)
{
    try {
        const QString &path = request.path;
        // These two addresses are opened as plain links in a browser, which cannot add an apikey
        // header.
        const bool fromBrowser = request.method == QLatin1String("GET")
            && (path == QLatin1String("/auth/v1/verify") || path == QLatin1String("/auth/v1/authorize"));
        const QByteArray apikey = request.header("apikey");
        if (isMcp(request)) {
            // MCP clients send their access token alone, without the public key.
            return m_services->mcp.handle(request);
        }
        if (request.method == QLatin1String("GET") && path.startsWith(publicObjectPrefix))
            return m_services->storage.publicRead(path.mid(publicObjectPrefix.size()));
        if (!fromBrowser && apikey.isEmpty())
            return gatewayError(401, u"No API key found in request"_s);
        // Compared in constant time, so the timing does not tell how much of a wrong key was
        // right.
        if (!fromBrowser && !Credentials::sameSecret(apikey, m_anonKey.toUtf8()))
            return gatewayError(401, u"Invalid API key"_s);
        // This comes before the token check, so a client whose access token has expired can still
        // reach the auth service.
        if (path.startsWith(authPrefix))
            return m_services->auth.handle(request, path.mid(authPrefix.size()), caller);
        if (caller.kind == Caller::Kind::Expired || caller.kind == Caller::Kind::Invalid) {
            const bool expired = caller.kind == Caller::Kind::Expired;
            HttpResponse response
                = postgrestError(401, u"PGRST301"_s, expired ? u"JWT expired"_s : u"JWSError JWSInvalidSignature"_s);
            response.withHeader("WWW-Authenticate",
                                expired ? "Bearer error=\"invalid_token\", error_description=\"JWT expired\""
                                        : "Bearer error=\"invalid_token\"");
            return response;
        }
        // "/rest/v1/rpc/sync_page" also begins with the rest prefix, so this test must come first.
        // The procedure handler gets just "sync_page".
        if (path.startsWith(rpcPrefix))
            return m_services->procedures.handle(request, path.mid(rpcPrefix.size()), caller.userID);
        if (path.startsWith(restPrefix)) {
            if (path.startsWith(tokensPath))
                m_services->mcp.recordTokenUses();
            return m_services->rest.handle(request, path.mid(restPrefix.size()), caller.userID);
        }
        // Only uploads are left here: public reads were served above, and other methods on objects
        // end in the 404.
        if (path.startsWith(objectPrefix) && request.method == QLatin1String("POST"))
            return m_services->storage.upload(request, path.mid(objectPrefix.size()), caller.userID);
        return gatewayError(404, u"no Route matched with those values"_s);
    } catch (const ApiFailure &failure) {
        // An ApiFailure brings its own finished response; other exceptions end in the same plain
        // 500.
        return failure.response;
    } catch (const std::exception &) {
        // The text may hold values of the request: it is not passed on.
        return internalError();
    }
}

const QList<Mail> &DevBackend::outbox() const
{
    return m_services->outbox.mails();
}

const Mail *DevBackend::latestMailTo(const QString &address) const
{
    return m_services->outbox.latestTo(address);
}

QString DevBackend::outboxFile() const
{
    return m_services->outbox.filePath();
}

void DevBackend::expireAccessTokens()
{
    // Remembered sessions would let page writes go on with a token that is about to expire.
    m_services->auth.forgetSessions();
    m_services->auth.expireAccessTokens();
}

void DevBackend::setAccessTokenLifetime(int seconds)
{
    m_services->auth.forgetSessions();
    m_services->auth.setAccessTokenLifetime(seconds);
}

void DevBackend::revokeRefreshTokens()
{
    // Forgotten here as well, so the next page write looks its token up afresh.
    m_services->auth.forgetSessions();
    m_services->auth.revokeRefreshTokens();
}

void DevBackend::setMaxRows(std::optional<int> maxRows)
{
    m_services->rest.setMaxRows(maxRows);
}

void DevBackend::setAutoConfirm(bool autoConfirm)
{
    m_services->auth.setAutoConfirm(autoConfirm);
}

void DevBackend::setPasswordIterations(int iterations)
{
    m_services->auth.setPasswordIterations(iterations);
}

void DevBackend::enableProvider(const QString &provider, const QString &email)
{
    m_services->auth.enableProvider(provider, email);
}

QString DevBackend::issueIdToken(const QString &provider, const QString &email, const QString &nonce)
{
    return m_services->auth.issueIdToken(provider, email, nonce);
}

std::optional<QString> DevBackend::createUser(const QString &email, const QString &password)
{
    // Waiting page writes are committed first, so they take effect before the user and the
    // workspace made by the handler.
    commitWaitingWrites();
    m_services->auth.forgetSessions();
    return m_services->auth.createUser(email, password);
}

QJsonArray DevBackend::allRows(const QString &tableName) const
{
    const Table &table = m_services->rows.table(tableName);
    if (tableName == u"access_tokens")
        m_services->mcp.recordTokenUses();
    // The name placed in the SQL comes from the table that was looked up, not from the argument.
    // The row ids are collected first, then read in one call, in ascending order.
    Statement all = m_services->db.prepare(u"SELECT rowid FROM \""_s + table.name + u"\" ORDER BY rowid"_s);
    QList<qint64> rowids;
    while (all.next())
        rowids.append(all.value(0).toLongLong());
    return m_services->rows.read(table, rowids, m_services->rows.selectedColumns(table, std::nullopt));
}

// Runs SQL past the services, without their checks. It may touch sessions or rows that waiting
// writes depend on, hence the commit and the forgetting first. The first value binds to parameter
// 1, and rows the statement gives are discarded.
void DevBackend::writeStraight(const QString &sql, const QVariantList &binds)
{
    commitWaitingWrites();
    m_services->auth.forgetSessions();
    Statement statement = m_services->db.prepare(sql);
    statement.bindAll(binds);
    statement.run();
}

} // namespace tavorn::devbackend
