#pragma once

#include "Database.h"
#include "TableRegistry.h"

namespace tavorn::devbackend::TableSchema {

// Creates every registered table that is missing and adds columns that a
// newer registry has (as nullable columns: SQLite cannot add constraints).
void apply(Database &db, const TableRegistry &registry);

} // namespace tavorn::devbackend::TableSchema
