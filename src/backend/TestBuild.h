#pragma once

#include "backend/Configuration.h"

namespace tavorn {

// A test build talks to a backend on this machine. It never shares keychain
// items, sign-in redirect or update channel with a release build, and says
// so in its window title.
namespace TestBuild {

// Worked out once per process from Configuration::main().
bool isActive();

// The rule: the configured backend address contains "127.0.0.1" or
// "localhost" anywhere (a plain substring test, case as written). A missing
// or non-text value is a release build.
bool isActive(const Configuration &configuration);

} // namespace TestBuild

} // namespace tavorn
