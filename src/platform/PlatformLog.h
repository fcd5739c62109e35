#pragma once

#include <QLoggingCategory>

namespace tavorn {

// The logging category of the platform library, "tavorn.platform".
Q_DECLARE_LOGGING_CATEGORY(platformLog)

} // namespace tavorn
