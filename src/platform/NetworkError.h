#pragma once

#include "platform/Error.h"

#include <QNetworkReply>

#include <exception>

namespace tavorn {

// A request that got no HTTP answer: no connection, a time-out, a host that
// cannot be found or reached, a failed secure connection, a cancellation, or
// one of our own refusals (an address or redirect that breaks the client's
// rules, a body over its cap). Every client passes these on unchanged;
// isOffline() tells the missing connections apart.
class NetworkError : public Error
{
public:
    enum class Code {
        cancelled,
        timedOut,
        notConnectedToInternet,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,
        secureConnectionFailed,
        // Refused before sending: not https (nor plain http allowed to this machine).
        badURL,
        // The server sent the request on to an address the client may not use.
        redirectRefused,
        // The body passed the client's cap; the transfer stopped there.
        dataLengthExceedsMaximum,
        unknown,
    };

    explicit NetworkError(Code code);

    Code code() const { return m_code; }

    // How a reply that ended without an HTTP answer maps to a code;
    // `timedOut` is our own flag, since Qt reports a time-out and an abort
    // with the same OperationCanceledError.
    static Code codeFor(QNetworkReply::NetworkError error, bool timedOut);

private:
    Code m_code;
};

// The one test for a missing connection: any NetworkError but a
// cancellation or one of our own refusals. A backend's answer (whatever its
// status), a decoding error and a cancelled request are not offline.
bool isOffline(const std::exception &error);
bool isOffline(const std::exception_ptr &error);

} // namespace tavorn
