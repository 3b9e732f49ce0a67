#pragma once
// The ledger's tables, version by version: a ledger of any earlier version
// is brought up to the newest by the steps after its own.
#include "ledger/sqlite_db.h"

namespace vorn::ledger {

enum class SchemaState {
  Created,   // a new, empty ledger
  Current,   // a ledger of ours, now of the newest version
  Newer,     // written by a newer version of this program: left as it is
  Foreign,   // a database of another program
};

// Checks whose database `db` is and brings a ledger of ours to the newest
// version, within the caller's transaction.
SchemaState prepareSchema(SqliteDb& db);

}  // namespace vorn::ledger
