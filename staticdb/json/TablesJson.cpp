/*
 * Turns table sets into JSON text through JSON::Serialize, with type names taken from the default
 * registry.
 */
#include "staticdb/json/TablesJson.h"

#include "staticdb/json/JSON.h"

namespace StaticData {

std::string ToJSON(const Data::ReplicateTables& tables) {
  return MMO::DbProxy::JSON::Serialize(tables);
}

std::string GetReplicationTables2Json(const Data& db) {
  return MMO::DbProxy::JSON::Serialize(db.GetReplicationTables());
}

}  // namespace StaticData
