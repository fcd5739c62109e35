/*
 * Sorts failed requests into codes, gives each code its Spanish text and decides which codes mean
 * the connection is missing. codeFor() turns Qt's error into a code, the constructor stores that
 * code with its message, and isOffline() later reads it back from the caught exception. The
 * refusal codes do not come out of codeFor(): whoever refuses a request builds the error with one
 * directly.
 */
#include "platform/NetworkError.h"

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString messageFor(NetworkError::Code code)
{
    using Code = NetworkError::Code;
    // Without a default label, a compiler that checks enum switches can point out a code added
    // without a message.
    switch (code) {
    case Code::cancelled:
        return u"Se ha cancelado la petición."_s;
    case Code::timedOut:
        return u"El servidor ha tardado demasiado en responder."_s;
    case Code::notConnectedToInternet:
        return u"No hay conexión a internet."_s;
    case Code::cannotFindHost:
        return u"No se encuentra el servidor."_s;
    case Code::cannotConnectToHost:
        return u"No se puede conectar con el servidor."_s;
    case Code::networkConnectionLost:
        return u"Se ha perdido la conexión."_s;
    case Code::secureConnectionFailed:
        return u"No se pudo establecer una conexión segura con el servidor."_s;
    case Code::badURL:
        return u"Esa dirección no está permitida: tiene que ser https."_s;
    case Code::redirectRefused:
        return u"El servidor ha redirigido la petición a una dirección no permitida."_s;
    case Code::dataLengthExceedsMaximum:
        return u"La respuesta del servidor es demasiado grande."_s;
    case Code::unknown:
        break;
    }
    return u"No se pudo conectar con el servidor."_s;
}

} // namespace

NetworkError::NetworkError(Code code) : Error(messageFor(code)), m_code(code)
{ }

// Only for replies without an HTTP answer: an HTTP status error such as ContentNotFoundError would
// fall to unknown, which isOffline() counts as a missing connection.
NetworkError::Code NetworkError::codeFor(QNetworkReply::NetworkError error, bool timedOut)
{
    // Tested before Qt's error because it changes the outcome: OperationCanceledError with the
    // flag set gives timedOut, which is offline; without it, cancelled, which is not.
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
    // An exception of another type gives null here and so is not offline.
    const auto *network = dynamic_cast<const NetworkError *>(&error);
    if (!network)
        return false;
    using Code = NetworkError::Code;
    switch (network->code()) {
    case Code::cancelled:
    case Code::badURL:
    case Code::redirectRefused:
    case Code::dataLengthExceedsMaximum:
        return false;
    case Code::timedOut:
    case Code::notConnectedToInternet:
    case Code::cannotFindHost:
    case Code::cannotConnectToHost:
    case Code::networkConnectionLost:
    case Code::secureConnectionFailed:
    // An unrecognised transport failure counts as offline, so new codes need a deliberate place in
    // this switch.
    case Code::unknown:
        break;
    }
    return true;
}

bool isOffline(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so no error is answered first.
    if (!error)
        return false;
    // An exception_ptr can only be inspected by rethrowing it; the catch by reference keeps the
    // dynamic type that the other overload tests.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return isOffline(caught);
    } catch (...) {
        return false;
    }
}

} // namespace tavorn
