#include "app/AppLog.h"

namespace tavorn {

Q_LOGGING_CATEGORY(appLog, "tavorn.app")

} // namespace tavorn
