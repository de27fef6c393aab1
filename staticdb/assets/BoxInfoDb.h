#pragma once
// The box catalogue: one entry per box id, with the resource names of its pictures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"

class BoxInfoDb : public engine::ScriptableObject {
 public:
  struct BoxInfoAsset {
    int32_t id = 0;          // box id
    std::string sprite;      // resource name of the closed box picture (a sprite)
    std::string openSprite;  // resource name of the open box picture (a sprite)
  };

  static constexpr std::string_view RESOURCE_NAME = "Export\\BoxInfo";
  static constexpr std::string_view BASE_PATH = "Assets\\Resources\\Export\\BoxInfo.asset";

  std::vector<BoxInfoAsset> db;

  BASE_DERIVED_MEMBERS(BoxInfoDb, engine::ScriptableObject, db)

  // The process-wide catalogue, loaded on first use and again after the engine destroyed it; an
  // empty Ref when its resource is missing.
  static engine::Ref<BoxInfoDb> Instance();

  // The first entry with that box id; nothing when none has it.
  std::optional<BoxInfoAsset> GetBox(int32_t boxId) const;

 private:
  static engine::Ref<BoxInfoDb> s_factory;
};
