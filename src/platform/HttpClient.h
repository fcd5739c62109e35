#pragma once

#include "platform/CancellationToken.h"
#include "platform/HttpTransfer.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tavorn {

// What every request of one client keeps to.
struct HttpRules
{
    enum class Redirects {
        // Only to the same scheme, host and port: for requests that carry
        // credentials.
        sameOrigin,
        // Anywhere the address rule allows, but never from https to http.
        noLessSafe,
        // Never followed: the redirect itself is the answer, for a caller
        // that sends the next request without the first one's credentials.
        none,
    };

    // Plain http is sent only to this machine, and only when this is set;
    // everything else must be https. Checked again at every redirect.
    bool allowLoopbackHttp = false;
    Redirects redirects = Redirects::sameOrigin;
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    // The most body bytes an answer may have; none for no cap.
    std::optional<qint64> maxBytes;
};

// The one base of every HTTP client: a network manager of its own that keeps
// no cookies and reuses no credentials, the client's rules, and transfer().
// A service client holds one (as a child, so its replies end before the
// client's QPointers are cleared) and adds its typed calls on top.
class HttpClient final : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(HttpRules rules, QObject *parent = nullptr);

    const HttpRules &rules() const { return m_rules; }
    void setAllowLoopbackHttp(bool allow) { m_rules.allowLoopbackHttp = allow; }

    // Whether the rules let a request go to `url` at all.
    bool mayFetch(const QUrl &url) const;
    // Whether a redirect from `from` to `to` may be followed.
    bool mayRedirect(const QUrl &from, const QUrl &to) const;

    // Sends the request as it is, under the rules: an address they refuse
    // fails with NetworkError::Code::badURL before anything is sent.
    [[nodiscard]] QCoro::Task<HttpAnswer> send(QNetworkRequest request, QByteArray method, QByteArray body = {},
                                               CancellationToken cancel = {});
    // A GET whose body is written to `sink` as it arrives (the answer's
    // `body` stays empty): downloads too large to hold in memory.
    [[nodiscard]] QCoro::Task<HttpAnswer> download(QNetworkRequest request, QIODevice &sink,
                                                   CancellationToken cancel = {});
    // A plain GET: no headers of our own, no credentials.
    [[nodiscard]] QCoro::Task<HttpAnswer> get(QUrl url, CancellationToken cancel = {});

private:
    QCoro::Task<HttpAnswer> start(QNetworkRequest request, QByteArray method, QByteArray body, CancellationToken cancel,
                                  QIODevice *sink);

    HttpRules m_rules;
    QNetworkAccessManager *m_network; // child
};

} // namespace tavorn
