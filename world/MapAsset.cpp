/*
 * Looks a template up by name, group by group, skipping empty entries and logging an error on a
 * miss.
 */
#include "world/MapAsset.h"

#include "engine/Debug.h"

engine::Ref<engine::Template> MapAsset::GetByName(const std::string& name) const {
  for (const auto* group : {&m_terrain, &m_wall, &m_canyon, &m_env})
    for (const engine::Ref<engine::Template>& tile : *group)
      if (tile && tile->name() == name) return tile;
  engine::Debug::LogError("MapAsset: no template named \"" + name + "\"");
  return {};
}
