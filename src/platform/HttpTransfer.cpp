#include "platform/HttpTransfer.h"

#include "platform/Completion.h"
#include "platform/NetworkError.h"

#include <QCoroSignal>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

// Connection and proxy failures: Qt numbers them below 200, the HTTP
// statuses' own error codes from 200 up.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

bool isRedirectStatus(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status <= 399;
}

// The most room made ahead of a body from its announced length: a length
// that lies costs no more than this before the cap or the end says so.
constexpr qint64 maxReserved = 64LL * 1024 * 1024;

// Appends what the reply holds now to `body`, read straight into its end:
// a body of many megabytes is copied once, from Qt's buffer into the answer.
void appendAvailable(QNetworkReply &reply, QByteArray &body)
{
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype start = body.size();
    body.resize(start + available);
    const qint64 read = reply.read(body.data() + start, available);
    body.resize(start + std::max<qint64>(read, 0));
}

} // namespace

QCoro::Task<HttpAnswer> transfer(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method,
                                 QByteArray body, TransferOptions options)
{
    if (options.cancel.isCancelled())
        throw NetworkError(NetworkError::Code::cancelled);
    if (options.mayRedirect)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QPointer<QNetworkReply> reply = network.sendCustomRequest(request, method, body);
    // The receiver of every connection below: they end with this frame.
    Completion done;
    QObject::connect(reply, &QNetworkReply::finished, &done, &Completion::finish);
    QObject::connect(reply, &QObject::destroyed, &done, &Completion::finish);

    // Qt ends a reply it aborts for any reason with the same error, so the
    // reason of our own aborts (time-out, cap, redirect) is remembered here.
    std::optional<NetworkError::Code> abortedFor;
    const auto abortFor = [&abortedFor, reply](NetworkError::Code code) {
        if (!abortedFor)
            abortedFor = code;
        if (reply)
            reply->abort();
    };

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(options.idleTimeout);
    QObject::connect(&idle, &QTimer::timeout, &done, [&abortFor] { abortFor(NetworkError::Code::timedOut); });
    const auto restart = [&idle] { idle.start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, &done, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &done, restart);

    // The body is taken as it arrives, so a cap holds whatever the headers
    // claimed.
    QByteArray received;
    qint64 written = 0;
    std::optional<QString> writeFailure;
    QIODevice *const sink = options.sink;
    // Moves what came so far to the sink; false when the sink refused it.
    const auto drain = [&] {
        if (!sink || received.isEmpty())
            return true;
        if (sink->write(received) != received.size()) {
            writeFailure = sink->errorString();
            return false;
        }
        written += received.size();
        received.clear();
        return true;
    };
    const std::optional<qint64> cap = options.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &done, [&, cap] {
        restart();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || isRedirectStatus(*reply))
            return;
        if (cap && length.toLongLong() > *cap) {
            abortFor(NetworkError::Code::dataLengthExceedsMaximum);
            return;
        }
        // Room for the whole body at once, so gathering it never moves it.
        if (!sink)
            received.reserve(qsizetype(std::min(length.toLongLong(), maxReserved)));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &done, [&, cap] {
        restart();
        appendAvailable(*reply, received);
        if (!drain()) {
            abortFor(NetworkError::Code::cancelled);
            return;
        }
        if (cap && written + received.size() > *cap)
            abortFor(NetworkError::Code::dataLengthExceedsMaximum);
    });

    if (options.mayRedirect) {
        QObject::connect(reply, &QNetworkReply::redirected, &done,
                         [&, from = request.url(), mayRedirect = options.mayRedirect](const QUrl &to) mutable {
                             if (!mayRedirect(from, to)) {
                                 abortFor(NetworkError::Code::redirectRefused);
                                 return;
                             }
                             from = to;
                             Q_EMIT reply->redirectAllowed();
                         });
    }
    options.cancel.onCancel(reply, [reply] {
        if (reply)
            reply->abort();
    });
    idle.start();

    if (!reply->isFinished())
        co_await qCoro(&done, &Completion::finished);
    idle.stop();

    if (!reply)
        throw NetworkError(NetworkError::Code::cancelled);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(),
                                                                          [](QNetworkReply *r) { r->deleteLater(); });
    QObject::disconnect(reply, nullptr, &done, nullptr);
    if (writeFailure)
        throw Error(u"No se ha podido guardar lo descargado: %1"_s.arg(*writeFailure));
    if (abortedFor)
        throw NetworkError(*abortedFor);
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError || isTransportFailure(error))
        throw NetworkError(NetworkError::codeFor(error, false));

    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.status == 0 && error != QNetworkReply::NoError)
        throw NetworkError(NetworkError::codeFor(error, false));
    appendAvailable(*reply, received);
    if (!drain())
        throw Error(u"No se ha podido guardar lo descargado: %1"_s.arg(*writeFailure));
    if (options.maxBytes && written + received.size() > *options.maxBytes)
        throw NetworkError(NetworkError::Code::dataLengthExceedsMaximum);
    answer.body = std::move(received);
    answer.headers = reply->rawHeaderPairs();
    co_return answer;
}

QByteArray HttpAnswer::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace tavorn
