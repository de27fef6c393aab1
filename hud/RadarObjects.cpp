/*
 * Throttles the radar camera with a coroutine, cancels the map's turn on the air-drop marker, and
 * registers spawners in the list that the radar walks.
 */
#include "hud/RadarObjects.h"

#include <algorithm>

#include "engine/Transform.h"
#include "game/Game.h"
#include "world/GameRules.h"

namespace UI {

void RadarCamera::Start() {
  m_camera = GetComponent<engine::Camera>();
  if (m_camera) StartCoroutine(RenderLoop());
}

engine::Routine RadarCamera::RenderLoop() {
  while (true) {
    co_await engine::WaitForSeconds(kPeriodSeconds);
    // The camera may be destroyed during either wait, so it is tested again after each.
    if (!m_camera) co_return;
    m_camera->SetEnabled(true);
    co_await engine::NextFrame();
    if (!m_camera) co_return;
    m_camera->SetEnabled(false);
  }
}

void RadarAerodrop::LateUpdate() {
  transform().SetRotation(engine::Quaternion::identity());
}

}  // namespace UI

namespace UI2::Battle {

void RadarAerodropSpawner::OnEnable() {
  if (!Core::Game::Exists()) return;
  auto* rules = dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get());
  if (!rules) return;
  const engine::Ref<UI::IRadarObject> self(static_cast<UI::IRadarObject*>(this));
  std::vector<engine::Ref<UI::IRadarObject>>& objects = rules->m_radarObjects;
  // OnEnable can run repeatedly; without the search a re-enabled spawner would be listed twice.
  if (std::find(objects.begin(), objects.end(), self) == objects.end()) objects.push_back(self);
}

}  // namespace UI2::Battle
