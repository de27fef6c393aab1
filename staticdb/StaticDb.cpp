#include "staticdb/StaticDb.h"

#include <memory>
#include <mutex>

StaticData::Data* StaticDb::m_data = nullptr;

namespace {
std::once_flag g_created;
}  // namespace

StaticData::Data& StaticDb::Instance() {
  std::call_once(g_created, [] {
    // Published only once filled: a failed fill leaves nothing behind, and the next access tries
    // again.
    auto data = std::make_unique<StaticData::Data>();
    data->Init();
    m_data = data.release();
  });
  return *m_data;
}

base::Ptr<StaticData::vehicle> StaticDb::InstantiateVehicleRecord() {
  Instance();
  auto record = base::New<StaticData::vehicle>();
  record->attackspeed = Sql2Cs::Cell(0);
  record->damage = Sql2Cs::Cell(0);
  record->hardness = Sql2Cs::Cell(0);
  record->speed = Sql2Cs::Cell(0);
  return record;
}
