#pragma once

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tavorn::test {

// A GET that does not follow redirects, as a browser's first hop: answers
// where the server sends it.
inline QCoro::Task<QUrl> redirectTarget(QNetworkAccessManager &network, QUrl url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    co_return reply->header(QNetworkRequest::LocationHeader).toUrl();
}

} // namespace tavorn::test
