/*
 * Puts the registered services behind one loopback HTTP server and routes each request by the
 * first segment of its path. A request is either answered at once or parked with its pending reply
 * until release(), and both ways end in answer(), which runs the service, writes the log and sends
 * the response. Services are found by name in one shared list, so names must be unique.
 */
#include "ServiceStubs.h"

#include "AnthropicStub.h"
#include "AppStoreStub.h"
#include "ExpoStub.h"
#include "FigmaStub.h"
#include "GitHubStub.h"
#include "GooglePlayStub.h"
#include "HttpFrontend.h"
#include "PolarStub.h"
#include "PostHogStub.h"
#include "RevenueCatStub.h"
#include "StripeStub.h"
#include "SupabaseManagementStub.h"
#include "VercelStub.h"

#include <QJsonObject>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace tavorn::servicestubs {

using devbackend::HttpFrontend;
using devbackend::PendingReply;

// A parked request. Its path has already lost the service prefix, so it can go to answer() as it
// is.
struct ServiceStubs::Held
{
    QString service;
    HttpRequest request;
    PendingReply reply;
};

ServiceStubs::ServiceStubs(QObject *parent) : QObject(parent)
{
    add(std::make_unique<AnthropicStub>());
    add(std::make_unique<GitHubStub>());
    add(std::make_unique<VercelStub>());
    add(std::make_unique<SupabaseManagementStub>());
    add(std::make_unique<PostHogStub>());
    add(std::make_unique<StripeStub>());
    add(std::make_unique<RevenueCatStub>());
    add(std::make_unique<PolarStub>());
    add(std::make_unique<ExpoStub>());
    add(std::make_unique<AppStoreStub>());
    add(std::make_unique<GooglePlayStub>());
    add(std::make_unique<FigmaStub>());
    m_frontend = std::make_unique<HttpFrontend>(
        [this](HttpRequest request, PendingReply reply) { dispatch(std::move(request), std::move(reply)); });
}

ServiceStubs::~ServiceStubs()
{
    stop();
}

// The returned reference stays valid when more services are added, because the vector moves the
// pointers and not the objects.
StubService &ServiceStubs::add(std::unique_ptr<StubService> service)
{
    // Checked in debug builds only. The lookup returns the first match, so a second service of the
    // same name would never be reached.
    Q_ASSERT(!this->service(service->name()));
    m_services.push_back(std::move(service));
    return *m_services.back();
}

StubService *ServiceStubs::service(const QString &name) const
{
    for (const auto &service : m_services) {
        if (service->name() == name)
            return service.get();
    }
    return nullptr;
}

AnthropicStub &ServiceStubs::anthropic() const
{
    // The dereference and the cast rely on the constructor having registered this class under this
    // name.
    return static_cast<AnthropicStub &>(*service(AnthropicStub::serviceName));
}

GitHubStub &ServiceStubs::github() const
{
    return static_cast<GitHubStub &>(*service(GitHubStub::serviceName));
}

bool ServiceStubs::start(quint16 port)
{
    // The frontend is the parent, so a server that listens is deleted along with it. One that
    // fails to listen is deleted at once.
    auto *server = new QTcpServer(m_frontend.get());
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return false;
    }
    m_frontend->bind(server);
    // Read back from the server because port 0 lets the system choose. baseUrl() needs this value,
    // so call it after start().
    m_port = server->serverPort();
    return true;
}

void ServiceStubs::stop()
{
    if (m_frontend) {
        for (QTcpServer *server : m_frontend->servers())
            server->close();
    }
}

QUrl ServiceStubs::baseUrl(const QString &serviceName) const
{
    return QUrl(u"http://127.0.0.1:%1/%2"_s.arg(m_port).arg(serviceName));
}

void ServiceStubs::loadFrom(const QString &dataDir)
{
    for (const auto &service : m_services)
        service->loadFrom(dataDir);
}

void ServiceStubs::hold(const QString &service, const QString &pattern)
{
    m_holds.append({service, devbackend::RequestPattern::parse(pattern)});
}

void ServiceStubs::release(const QString &service)
{
    // The holds go first, so that requests arriving from now on are answered directly.
    m_holds.removeIf([&](const auto &hold) { return service.isEmpty() || hold.first == service; });
    // The matching requests leave m_held before the first answer: answer() emits a signal, and a
    // slot that calls release() or causes a new hold would otherwise change the list during the
    // loop.
    std::vector<std::unique_ptr<Held>> released;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (service.isEmpty() || (*it)->service == service) {
            released.push_back(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::unique_ptr<Held> &held : released)
        answer(held->service, std::move(held->request), held->reply);
}

void ServiceStubs::dispatch(HttpRequest request, PendingReply reply)
{
    // "/anthropic/v1/messages" goes to the service "anthropic" as "/v1/messages".
    const qsizetype slash = request.path.indexOf(u'/', 1);
    // For "/anthropic/v1/messages" the slash is at 10, so the name is the 9 characters from 1.
    // "/github" has no second slash: the whole rest is the name and the path becomes "/".
    const QString name = request.path.mid(1, slash < 0 ? -1 : slash - 1);
    if (!service(name)) {
        // The empty name leads to the 404 in answer(), and the log keeps the full path with no
        // service.
        answer({}, std::move(request), reply);
        return;
    }
    request.path = slash < 0 ? u"/"_s : request.path.mid(slash);
    for (const auto &[held, pattern] : std::as_const(m_holds)) {
        if (held == name && pattern.matches(request)) {
            // Request and reply are moved away here, so the function must return without touching
            // them again. The signal comes after the push, so heldCount() already includes this
            // request.
            m_held.push_back(std::make_unique<Held>(Held{name, std::move(request), std::move(reply)}));
            Q_EMIT requestHeld();
            return;
        }
    }
    answer(name, std::move(request), reply);
}

void ServiceStubs::answer(const QString &name, HttpRequest request, PendingReply &reply)
{
    StubRequest logged;
    logged.method = request.method;
    logged.query = QString::fromLatin1(request.rawQuery);
    logged.body = request.body;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        logged.headers.append({it.key(), StubRequestLog::loggedValue(it.key(), it.value())});

    StubService *owner = name.isEmpty() ? nullptr : service(name);
    HttpResponse response;
    if (owner) {
        logged.service = name;
        response = owner->handle(request);
    } else {
        response = HttpResponse::json(404, QJsonObject{{u"error"_s, u"no service at this path"_s}});
    }
    logged.path = request.path;
    logged.status = response.status;
    // Logged before sending, so a client that has its response can rely on the entry being there.
    m_log.append(logged);
    reply.send(response);
    Q_EMIT requestAnswered(logged);
}

} // namespace tavorn::servicestubs
