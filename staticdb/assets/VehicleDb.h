#pragma once
// The vehicle catalogue: one entry per vehicle id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"
#include "engine/Sprite.h"

class VehicleDb : public engine::ScriptableObject {
 public:
  struct VehicleAsset {
    int32_t id = 0;  // vehicle id
    engine::Ref<engine::Sprite> sprite;
    std::string texture;       // resource name of the body texture
    std::string textureHands;  // resource name of the first-person hands texture
  };

  static constexpr std::string_view RESOURCE_NAME = "Export\\Vehicle";
  static constexpr std::string_view BASE_PATH = "Assets\\Resources\\Export\\Vehicle.asset";

  std::vector<VehicleAsset> db;

  BASE_DERIVED_MEMBERS(VehicleDb, engine::ScriptableObject, db)

  // The process-wide catalogue, loaded on first use and again after the engine destroyed it; an
  // empty Ref when its resource is missing.
  static engine::Ref<VehicleDb> Instance();

  // The first entry with that vehicle id; nothing when none has it.
  std::optional<VehicleAsset> GetVehicle(int32_t vehicleId) const;

 private:
  static engine::Ref<VehicleDb> s_factory;
};
