/*
 * Looks a vehicle up by a linear scan and hands back a copy, while one static Ref keeps the
 * catalogue between Instance calls.
 */
#include "staticdb/assets/VehicleDb.h"

#include "staticdb/assets/Catalogue.h"

engine::Ref<VehicleDb> VehicleDb::s_factory;

engine::Ref<VehicleDb> VehicleDb::Instance() {
  return StaticAssets::HeldOrLoaded(s_factory, RESOURCE_NAME);
}

std::optional<VehicleDb::VehicleAsset> VehicleDb::GetVehicle(int32_t vehicleId) const {
  for (const VehicleAsset& entry : db)
    if (entry.id == vehicleId) return entry;
  return std::nullopt;
}
