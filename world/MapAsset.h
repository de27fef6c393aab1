#pragma once
// The palette of a tile map: the tile and scenery templates that the map editing tool offers,
// by group.

#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Template.h"

class MapAsset : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(MapAsset, engine::MonoBehaviour)

  std::vector<engine::Ref<engine::Template>> m_terrain;
  std::vector<engine::Ref<engine::Template>> m_wall;
  std::vector<engine::Ref<engine::Template>> m_canyon;
  std::vector<engine::Ref<engine::Template>> m_env;

  // The first template of that name, looking through the terrain, wall, canyon and scenery
  // groups in this order; none (with an error naming the template) when there is none.
  engine::Ref<engine::Template> GetByName(const std::string& name) const;
};
