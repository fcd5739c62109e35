#pragma once

#include "FaultScript.h"
#include "StubRequestLog.h"
#include "StubService.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <vector>

namespace tavorn::devbackend {
class HttpFrontend;
class PendingReply;
} // namespace tavorn::devbackend

namespace tavorn::servicestubs {

class AnthropicStub;
class GitHubStub;

// The outside services Tavorn calls, played on loopback. Each service is a
// StubService registered under its name; the Anthropic API, GitHub, the
// release and hosting services and the metrics services are there from the
// start. Tests run it in-process:
//
//   ServiceStubs stubs;
//   stubs.start();
//   stubs.anthropic().setScript(AnthropicScript::fromJson(...));
//   stubs.baseUrl(u"anthropic"_s);        // http://127.0.0.1:<port>/anthropic
//   stubs.requestLog().matching(u"anthropic"_s, u"POST"_s, u"/v1/messages"_s);
class ServiceStubs final : public QObject
{
    Q_OBJECT
public:
    explicit ServiceStubs(QObject *parent = nullptr);
    ~ServiceStubs() override;

    // Adds a service; its name must be new.
    StubService &add(std::unique_ptr<StubService> service);
    StubService *service(const QString &name) const;
    AnthropicStub &anthropic() const;
    GitHubStub &github() const;
    // Any service by its class: stubs.stub<VercelStub>().
    template <typename Stub> Stub &stub() const { return static_cast<Stub &>(*service(Stub::serviceName)); }

    // Listens on 127.0.0.1 (0: a free port). False when the port is taken.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }
    QUrl baseUrl(const QString &serviceName) const;

    // Every service loads its script from this folder.
    void loadFrom(const QString &dataDir);

    // Requests of the service whose path inside it matches the pattern
    // ("GET /v1/files/abc", "/v1/images/*", as the local backend's) are kept
    // unanswered until release(), then answered in arrival order.
    void hold(const QString &service, const QString &pattern);
    // Answers the held requests of the service (every service's when empty)
    // and stops holding them.
    void release(const QString &service = {});
    int heldCount() const { return int(m_held.size()); }

    const StubRequestLog &requestLog() const { return m_log; }
    void clearRequestLog() { m_log.clear(); }

Q_SIGNALS:
    // After each answer; the entry is the log's last one.
    void requestAnswered(const tavorn::servicestubs::StubRequest &request);
    void requestHeld();

private:
    struct Held;
    void dispatch(HttpRequest request, devbackend::PendingReply reply);
    void answer(const QString &name, HttpRequest request, devbackend::PendingReply &reply);

    std::vector<std::unique_ptr<StubService>> m_services;
    std::unique_ptr<devbackend::HttpFrontend> m_frontend;
    StubRequestLog m_log;
    QList<std::pair<QString, devbackend::RequestPattern>> m_holds;
    std::vector<std::unique_ptr<Held>> m_held;
    quint16 m_port = 0;
};

} // namespace tavorn::servicestubs
