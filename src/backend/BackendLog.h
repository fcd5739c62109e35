#pragma once

#include <QLoggingCategory>

namespace tavorn {

// The logging category of the backend library, "tavorn.backend".
Q_DECLARE_LOGGING_CATEGORY(backendLog)

} // namespace tavorn
