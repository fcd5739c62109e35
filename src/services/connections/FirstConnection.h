#pragma once

#include <QString>

#include <exception>

namespace tavorn::FirstConnection {

// Rethrows the failure of a new account's check, worded for a first
// connection: a refused token was not accepted (nothing was accepted
// before), and a service that cannot be reached is named. Other failures
// go on as they are. Call it inside the catch handler.
[[noreturn]] void rethrow(const std::exception &error, const QString &service, bool isToken);

} // namespace tavorn::FirstConnection
