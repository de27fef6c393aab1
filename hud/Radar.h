#pragma once
// The zone radar of the battle screen, as a small rotating radar or as the big map: the local
// player's position and heading on a map image, the safe and death zones of the play zone, the
// squad mates (coloured by member slot) and the air-drop spawners among the rule view's radar
// objects. Every marker lives inside the map image, so it moves and turns with it. A radar runs
// one refresh loop at a time and keeps one set of squad markers. Main thread only.

#include <cstdint>
#include <vector>

#include "base/Ptr.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Vector3.h"

class Item;
namespace LevelObjects {
class Player;
}
namespace MMO::Server::World::Objects {
class GameZone;
}

namespace UI {

class Radar : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Radar, engine::MonoBehaviour, m_bigMapMode, m_scaleX, m_scaleY,
                       m_rotationScale, m_scale4Materials, m_inited)

  static constexpr float kFirstWaitSeconds = 0.5f;
  static constexpr float kStepSeconds = 0.1f;
  static constexpr float kBigMapScale = 1.24f;
  static constexpr float kBigMapOffsetX = -100.0f;
  static constexpr float kSafeRingWidth = 0.004f;
  static constexpr float kDeathRingSecond = 3.0f;
  static constexpr const char* kRadius = "_Radius";
  static constexpr const char* kRadiusSecond = "_RadiusSecond";

  struct SquadMemberInfo {
    engine::Ref<engine::Image> m_radarView;
    base::Ptr<::Item> m_item;
    int32_t m_accId = 0;
  };

  // ---- Set by the scene ----
  engine::Ref<engine::Image> m_view;
  engine::Ref<engine::GameObject> m_safeZone;
  engine::Ref<engine::GameObject> m_deathZone;
  bool m_bigMapMode = false;
  engine::Ref<engine::Template> m_squadMemberViewPref;
  // A template with a RadarAerodrop.
  engine::Ref<engine::Template> m_aerodropViewPref;
  engine::Ref<engine::Image> m_safeZoneMaterial;
  engine::Ref<engine::Image> m_deathZoneMaterial;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  float m_rotationScale = 0.0f;
  float m_scale4Materials = 1.0f;

  // ---- State ----
  bool m_inited = false;
  std::vector<SquadMemberInfo> m_squad;

  // One pass of the loop with the player's position and yaw (degrees about the vertical axis).
  void UpdateView(const engine::Vector3& position, float yaw);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Shown() const;
  // Begins the refresh loop unless one is running.
  void BeginLoop();
  engine::Routine RefreshLoop();
  // Makes the markers of the squad mates anew.
  void MakeSquadMarkers();

  engine::Coroutine m_loop;
  engine::Ref<MMO::Server::World::Objects::GameZone> m_zone;
  engine::Ref<LevelObjects::Player> m_player;
};

}  // namespace UI
