/*
 * Turns each request into a transfer() that obeys the client's rules. send(), download() and get()
 * all end in start(), which checks the address, sets the request's attributes and fills in the
 * options. Redirects come back later through mayRedirect(), which repeats the address check for
 * the new target.
 */
#include "platform/HttpClient.h"

#include "platform/HttpAddress.h"
#include "platform/NetworkError.h"

#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QCoro::Task<HttpAnswer> refused()
{
    // Being a coroutine, this stores the exception in its task, so the caller meets it at co_await
    // like any other network failure. The co_return is what makes it a coroutine.
    throw NetworkError(NetworkError::Code::badURL);
    co_return {};
}

} // namespace

HttpClient::HttpClient(HttpRules rules, QObject *parent)
    : QObject(parent), m_rules(rules), m_network(new QNetworkAccessManager(this))
{ }

bool HttpClient::mayFetch(const QUrl &url) const
{
    return HttpAddress::isSecure(url, m_rules.allowLoopbackHttp);
}

bool HttpClient::mayRedirect(const QUrl &from, const QUrl &to) const
{
    if (!mayFetch(to))
        return false;
    switch (m_rules.redirects) {
    case HttpRules::Redirects::sameOrigin:
        return HttpAddress::isSameOrigin(from, to);
    case HttpRules::Redirects::noLessSafe:
        // Going from http to https passes, but https to http is refused even for a loopback host
        // that mayFetch() accepts.
        return from.scheme().toLower() != u"https" || to.scheme().toLower() == u"https";
    case HttpRules::Redirects::none:
        return false;
    }
    return false;
}

QCoro::Task<HttpAnswer> HttpClient::send(QNetworkRequest request, QByteArray method, QByteArray body,
                                         CancellationToken cancel)
{
    return start(std::move(request), std::move(method), std::move(body), std::move(cancel), nullptr);
}

QCoro::Task<HttpAnswer> HttpClient::download(QNetworkRequest request, QIODevice &sink, CancellationToken cancel)
{
    return start(std::move(request), "GET", {}, std::move(cancel), &sink);
}

QCoro::Task<HttpAnswer> HttpClient::start(QNetworkRequest request, QByteArray method, QByteArray body,
                                          CancellationToken cancel, QIODevice *sink)
{
    if (!mayFetch(request.url()))
        return refused();
    // Cookies are neither sent nor kept, and no credentials Qt may have
    // cached for a host are reused.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    TransferOptions options;
    // The time limit and the cap are copied now, while redirects consult m_rules when they happen:
    // a later setAllowLoopbackHttp() affects a running transfer's redirects.
    options.idleTimeout = m_rules.idleTimeout;
    options.maxBytes = m_rules.maxBytes;
    if (m_rules.redirects == HttpRules::Redirects::none) {
        // The mayRedirect option stays empty here, because transfer() would otherwise replace this
        // policy with its own.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    } else {
        options.mayRedirect = [self = QPointer<const HttpClient>(this)](const QUrl &from, const QUrl &to) {
            // Once the client is gone there are no rules to ask, so the redirect is refused.
            return self && self->mayRedirect(from, to);
        };
    }
    options.cancel = std::move(cancel);
    options.sink = sink;
    return transfer(*m_network, std::move(request), std::move(method), std::move(body), std::move(options));
}

QCoro::Task<HttpAnswer> HttpClient::get(QUrl url, CancellationToken cancel)
{
    return send(QNetworkRequest(url), "GET", {}, std::move(cancel));
}

} // namespace tavorn
