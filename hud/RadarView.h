#pragma once
// The proximity radar of the battle screen: friend and enemy markers for the living players
// closer than 200 units to the local player, refreshed every 0.3 s; a clean-up pass every second
// takes away the marker of at most one player the battle client no longer knows. A marker keeps
// the friend or enemy template it was made from for as long as it exists. Main thread only.

#include <cstdint>

#include "base/OrderedMap.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace UI::MiniMap {

class RadarView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(RadarView, engine::MonoBehaviour, m_size)

  static constexpr float kRange = 200.0f;
  static constexpr float kRefreshSeconds = 0.3f;
  static constexpr float kCleanUpSeconds = 1.0f;

  // ---- Set by the scene ----
  engine::Ref<engine::Template> m_friendPref;
  engine::Ref<engine::Template> m_enamyPref;
  engine::LayerMask m_layerMask;
  engine::Ref<engine::Transform> m_elementsRoot;
  // The radar's radius in UI units.
  float m_size = 100.0f;

  // ---- State ----
  // Markers by avatar item id.
  base::OrderedMap<int32_t, engine::Ref<engine::GameObject>> m_cash;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine RefreshLoop();
  engine::Routine CleanUpLoop();
  void Refresh();
  void CleanUp();

  engine::Coroutine m_refresh;
  engine::Coroutine m_cleanUp;
};

}  // namespace UI::MiniMap
