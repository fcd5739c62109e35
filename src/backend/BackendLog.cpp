/*
 * Holds the one definition behind the category that the header declares.
 */
#include "backend/BackendLog.h"

namespace tavorn {

Q_LOGGING_CATEGORY(backendLog, "tavorn.backend")

} // namespace tavorn
