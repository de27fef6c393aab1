#pragma once
// The JSON texts of the database's table sets.

#include <string>

#include "staticdb/Data.h"

namespace StaticData {

// The JSON text of the set itself (the set's ToJSON()).
std::string ToJSON(const Data::ReplicateTables& tables);

// The JSON text of `GetReplicationTables()`: the eleven live tables with DATA_VERSION.
std::string GetReplicationTables2Json(const Data& db);

}  // namespace StaticData
