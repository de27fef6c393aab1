#pragma once
// The process-wide accessor of the static game database. The database is made and filled on the
// first access to either member, once (a second thread arriving meanwhile waits for the filled
// instance), and lives until the process ends.

#include "base/Ptr.h"
#include "staticdb/Data.h"

class StaticDb {
 public:
  static StaticData::Data& Instance();

  // A new scratch `vehicle` record on every call, in no table: `attackspeed`, `damage`,
  // `hardness` and `speed` hold 0 (flag clear); every other cell is missing.
  static base::Ptr<StaticData::vehicle> InstantiateVehicleRecord();

 private:
  // Never destroyed, so that readers running during the process's exit still find it.
  static StaticData::Data* m_data;
};
