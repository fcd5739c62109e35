/*
 * Defines, exactly once, the logging category that the header only declares.
 */
#include "platform/PlatformLog.h"

namespace tavorn {

Q_LOGGING_CATEGORY(platformLog, "tavorn.platform")

} // namespace tavorn
