/*
 * Wraps one network reply in a coroutine that resumes when the reply finishes or is destroyed. A
 * timer restarted by progress and the cancellation token both end the wait by aborting the reply.
 * After the wait, the outcome is sorted into an exception or an answer with status and body.
 */
#include "backend/HttpTransfer.h"

#include "backend/NetworkError.h"
#include "platform/Completion.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace tavorn {

namespace {

// Connection and proxy failures: Qt numbers them below 200, the HTTP
// statuses' own error codes from 200 up.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // HostNotFoundError is 3 and counts; ContentNotFoundError, Qt's code for a 404, is 203 and
    // does not.
    return error != QNetworkReply::NoError && int(error) < 200;
}

} // namespace

QCoro::Task<HttpAnswer> transfer(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method,
                                 QByteArray body, std::chrono::milliseconds idleTimeout, CancellationToken cancel)
{
    if (cancel.isCancelled())
        throw NetworkError(NetworkError::Code::cancelled);

    QPointer<QNetworkReply> reply = network.sendCustomRequest(request, method, body);
    Completion done;
    QObject::connect(reply, &QNetworkReply::finished, &done, &Completion::finish);
    // A reply deleted from elsewhere may never emit finished(), so its destruction also has to
    // wake the coroutine.
    QObject::connect(reply, &QObject::destroyed, &done, &Completion::finish);

    // Qt's own transfer time-out ends a reply exactly as abort() does, so the
    // idle timer is ours and remembers that it fired.
    bool timedOut = false;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(idleTimeout);
    QObject::connect(&idle, &QTimer::timeout, reply, [&timedOut, reply] {
        // Set before abort(), which can emit finished() at once and resume the code that reads the
        // flag.
        timedOut = true;
        reply->abort();
    });
    const auto restart = [&idle] { idle.start(); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, restart);
    cancel.onCancel(reply, [reply] {
        if (reply)
            reply->abort();
    });
    idle.start();

    // A reply that has already finished does not signal again, so waiting for it could hang.
    if (!reply->isFinished())
        co_await qCoro(&done, &Completion::finished);
    idle.stop();

    // The pointer is null when the reply was destroyed during the wait, and nothing is left to
    // read.
    if (!reply)
        throw NetworkError(NetworkError::Code::cancelled);
    // The coroutine may be resuming inside the reply's own finished() signal, so the reply is
    // deleted later from the event loop, whether this ends by return or by throw.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(),
                                                                          [](QNetworkReply *r) { r->deleteLater(); });
    const QNetworkReply::NetworkError error = reply->error();
    // Tested before the status: a connection lost halfway through a body may already have status
    // 200, and the partial body must not pass as an answer.
    if (timedOut || error == QNetworkReply::OperationCanceledError || isTransportFailure(error))
        throw NetworkError(NetworkError::codeFor(error, timedOut));

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute reads as 0. A 404 has an error too, but its status is set, so it
    // goes back as an answer.
    if (answer.status == 0 && error != QNetworkReply::NoError)
        throw NetworkError(NetworkError::codeFor(error, false));
    answer.body = reply->readAll();
    co_return answer;
}

} // namespace tavorn
