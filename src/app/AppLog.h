#pragma once

#include <QLoggingCategory>

namespace tavorn {

// The logging category of the app library, "tavorn.app".
Q_DECLARE_LOGGING_CATEGORY(appLog)

} // namespace tavorn
