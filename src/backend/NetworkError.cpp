/*
 * Reduces Qt's network failures to a few codes, each with a message for the user, and tells
 * whether a caught error counts as being offline. codeFor() picks the code, the constructor
 * derives the message from it, and isOffline() later looks at the code alone.
 */
#include "backend/NetworkError.h"

namespace tavorn {

namespace {

QString messageFor(NetworkError::Code code)
{
    using Code = NetworkError::Code;
    switch (code) {
    case Code::cancelled:
        return u"Se ha cancelado la petición."_qs;
    case Code::timedOut:
        return u"El servidor ha tardado demasiado en responder."_qs;
    case Code::notConnectedToInternet:
        return u"No hay conexión a internet."_qs;
    case Code::cannotFindHost:
        return u"No se encuentra el servidor."_qs;
    case Code::cannotConnectToHost:
        return u"No se puede conectar con el servidor."_qs;
    case Code::networkConnectionLost:
        return u"Se ha perdido la conexión."_qs;
    case Code::secureConnectionFailed:
        return u"No se pudo establecer una conexión segura con el servidor."_qs;
    case Code::unknown:
        break;
    }
    return u"No se pudo conectar con el servidor."_qs;
}

} // namespace

NetworkError::NetworkError(Code code) : Error(messageFor(code)), m_code(code)
{ }

NetworkError::Code NetworkError::codeFor(QNetworkReply::NetworkError error, bool timedOut)
{
    // Comes first because an aborted reply reports OperationCanceledError: a request stopped for
    // taking too long would otherwise pass for a cancelled one.
    if (timedOut)
        return Code::timedOut;
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return Code::cancelled;
    case QNetworkReply::TimeoutError:
        return Code::timedOut;
    case QNetworkReply::HostNotFoundError:
        return Code::cannotFindHost;
    case QNetworkReply::ConnectionRefusedError:
        return Code::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return Code::networkConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return Code::secureConnectionFailed;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return Code::notConnectedToInternet;
    default:
        return Code::unknown;
    }
}

bool isOffline(const std::exception &error)
{
    const auto *network = dynamic_cast<const NetworkError *>(&error);
    // Every NetworkError except a cancelled one counts, `unknown` and a failed secure connection
    // included; other exception types do not.
    return network && network->code() != NetworkError::Code::cancelled;
}

bool isOffline(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so no error is answered here.
    if (!error)
        return false;
    try {
        // An exception_ptr can only be examined by throwing it again; what does not derive from
        // std::exception counts as not offline.
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return isOffline(caught);
    } catch (...) {
        return false;
    }
}

} // namespace tavorn
