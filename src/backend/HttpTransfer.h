#pragma once

#include "platform/CancellationToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>

#include <chrono>

class QNetworkAccessManager;

namespace tavorn {

// What came back: an HTTP status (any, 4xx and 5xx included) and the body.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// Sends one request and waits for its answer. A request that makes no
// progress for `idleTimeout` is aborted and fails with
// NetworkError::Code::timedOut; one aborted through `cancel` fails with
// NetworkError::Code::cancelled; every other failure to get an HTTP answer
// is a NetworkError too. Nothing of the request or the answer is logged.
QCoro::Task<HttpAnswer> transfer(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method,
                                 QByteArray body, std::chrono::milliseconds idleTimeout, CancellationToken cancel = {});

} // namespace tavorn
