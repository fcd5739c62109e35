#pragma once

#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QIODevice;
class QNetworkAccessManager;

namespace tavorn {

// What came back: an HTTP status (any, 4xx and 5xx included) and the body.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    // The answer's headers as received.
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name, compared without letter case; null when
    // there is none.
    QByteArray header(QByteArrayView name) const;
};

// How one transfer may run.
struct TransferOptions
{
    // A transfer that makes no progress for this long is aborted.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    // The most body bytes taken (after any content decoding). A body
    // announced or found to be longer is aborted as soon as that is known,
    // whatever its Content-Length said, or without one.
    std::optional<qint64> maxBytes;
    // Asked before each redirect is followed, with the address redirected
    // from and the one redirected to; empty leaves redirects to the
    // request's own policy.
    std::function<bool(const QUrl &from, const QUrl &to)> mayRedirect;
    CancellationToken cancel;
    // Where the body goes as it arrives instead of the answer's `body` (a
    // download to a file); the cap counts the bytes written. A failed write
    // ends the transfer with an Error saying so.
    QIODevice *sink = nullptr;
};

// Sends one request and waits for its answer. Every failure to get an HTTP
// answer is a NetworkError: timedOut for an idle transfer, cancelled for one
// aborted through `cancel`, dataLengthExceedsMaximum for a body over the cap,
// redirectRefused for a redirect `mayRedirect` refused. Nothing of the request
// or the answer is logged.
[[nodiscard]] QCoro::Task<HttpAnswer> transfer(QNetworkAccessManager &network, QNetworkRequest request,
                                               QByteArray method, QByteArray body, TransferOptions options);

} // namespace tavorn
