#pragma once
// The walking bot: the server names its navigation points and confirms its targets; every
// client that shows it plans the path to each point on the navigation mesh, proposes targets it
// can see, walks the path and plays the attack through the behaviour states of its state
// machine.

#include <cstdint>
#include <string>
#include <vector>

#include "client/Item.h"
#include "engine/NavMesh.h"
#include "engine/Physics.h"
#include "staticdb/Records.h"
#include "world/AiControll.h"

namespace LevelObjects::AI {

class AiSimplePlayer : public AiControll {
 public:
  BASE_DERIVED_MEMBERS(AiSimplePlayer, AiControll)

  // Target searches run at most this often.
  static constexpr float kFindTargetInterval = 1.0f;

  AiSimplePlayer();
  ~AiSimplePlayer() override;

  // ---- Editor values ----
  float m_attackRadius = 0.0f;
  engine::LayerMask m_targetRaycastMask;
  // Kept for the weapon; the walking bot never equips with it (no client drives it alone).
  engine::LayerMask m_rayWaponMask;
  engine::Ref<engine::NavMeshAgent> m_navAgent;

  // ---- State ----
  // The look point last received (read by nothing).
  engine::Vector3 m_oldTargetPos;
  // Engine time of the last target search.
  float m_oldFindTargetTime = -9999.0f;
  int32_t m_npcDbId = -1;
  base::Ptr<StaticData::npc> m_npcRecord;
  std::vector<engine::Vector3> m_path;

  const engine::Ref<engine::NavMeshAgent>& NavAgent() const { return m_navAgent; }
  const engine::Ref<LevelObjects::ForeignPlayer>& ForeignPlayer() const { return m_owner; }

  // ---- AiControll ----
  const std::vector<engine::Vector3>* Path() const override { return &m_path; }
  bool RequestLoock(const engine::Vector3& point) override;
  void OnItemSetProperty() override;
  void OnItemPropertyChanged(const std::string& name,
                             const MMO::Common::PropertyValue& value) override;
  void ClearPath() override { m_path.clear(); }
  void OnNewNavPoint() override;
  void OnNewPath(const std::vector<engine::Vector3>& path) override;
  void OnStart() override;
  void OnUpdate() override;

  bool IsValidTarget(const ItemView* target) const;
  // Proposes the first valid avatar to the server (at most once a second); never sets it.
  void FindNewTarget();

  // The states' requests.
  void RequestNextNavPoint();
  void RequestAttack(bool begin);

 protected:
  void OnDestroy() override;

 private:
  void ReadNpcId(const MMO::Common::PropertyValue* value);
  void OnItemStateChanged(MMO::Common::EItemStates newState);

  std::weak_ptr<::Item> m_stateItem;
  uint64_t m_stateToken = 0;
};

}  // namespace LevelObjects::AI
