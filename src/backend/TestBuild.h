#pragma once

#include "backend/Configuration.h"

namespace tavorn {

// A test build talks to a backend on this machine. It never shares keychain
// items, sign-in redirect or update channel with a release build, and says
// so in its window title.
namespace TestBuild {

// Worked out once per process from Configuration::main().
bool isActive();

// The rule: the configured backend address's host is this machine
// ("localhost" or a loopback IP address). A missing or non-text value, or
// an address elsewhere that only names "localhost" in its path, is a
// release build.
bool isActive(const Configuration &configuration);

} // namespace TestBuild

} // namespace tavorn
