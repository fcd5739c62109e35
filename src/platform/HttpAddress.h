#pragma once

#include <QString>
#include <QUrl>

namespace tavorn {

// Which addresses a request may go to. Every client sends only https, and
// plain http only to this machine (never over the network) where its rules
// allow it: the backend and update feed of a test build, or a test's own
// server.
namespace HttpAddress {

// "localhost" in any letter case, or a loopback IP address.
bool isLoopbackHost(const QString &host);

// https with a host, or http to a loopback host when `allowLoopbackHttp`.
bool isSecure(const QUrl &url, bool allowLoopbackHttp);

// Scheme, host and port (the scheme's default when none is written) agree.
bool isSameOrigin(const QUrl &a, const QUrl &b);

} // namespace HttpAddress

} // namespace tavorn
