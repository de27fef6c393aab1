#pragma once
// The bot controller on a bot's avatar view. It applies the battle server's AI decisions (next
// navigation point, path, target, authoritative position) to the view, reports what this client
// sees back with AI requests, and feeds the bot's state machine, whose states do the moving and
// shooting. The walking bot and the turret derive from it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/Ptr.h"
#include "client/BattleOperations.h"
#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/Vector3.h"
#include "game/IAiControll.h"
#include "protocol/events/BattleEvents.h"

class AvatarItem;
class Item;

namespace LevelObjects {
class ForeignPlayer;
class ItemView;
}  // namespace LevelObjects

namespace LevelObjects::AI {

class AiControll : public IAiControll {
 public:
  using EAiReqType = Operations::Cl2Sv_AiRequest::EAiReqType;

  BASE_DERIVED_MEMBERS(AiControll, IAiControll)

  // The state machine's parameters, hashed once.
  static const int PORT_OnNextNavPoint;
  static const int PORT_Break;
  static const int PORT_Distance2Target;
  static const int PORT_HaveTarget;
  static const int PORT_Death;

  // Without a target "Distance2Target" holds this.
  static constexpr float kNoTargetDistance = 99999.0f;
  // The view is put at the server's position only when it is farther than this.
  static constexpr float kPositionTolerance = 5.0f;

  AiControll();
  ~AiControll() override;

  // ---- Editor values ----
  // The bot's state machine; may be absent.
  engine::Ref<engine::Animator> m_controller;

  // ---- Virtual operations, in slot order ----
  virtual engine::Ref<ItemView> ActiveTarget() const { return m_activeTarget; }
  // The path being walked; none in the base.
  virtual const std::vector<engine::Vector3>* Path() const { return nullptr; }
  virtual int32_t CurrentTargetPointId() const { return m_currentTargetPointId; }
  virtual void SetCurrentTargetPointId(int32_t id) { m_currentTargetPointId = id; }
  virtual engine::Vector3 SvTarget() const { return m_svTarget; }
  virtual void SetSvTarget(const engine::Vector3& point) { m_svTarget = point; }
  virtual int32_t SvMessageId() const { return m_svMessageId; }
  virtual void SetSvMessageId(int32_t id) { m_svMessageId = id; }
  // The base leaves the look to the avatar view.
  bool RequestLoock(const engine::Vector3& point) override;
  void OnItemSetProperty() override {}
  void OnItemPropertyChanged(const std::string&, const MMO::Common::PropertyValue&) override {}
  virtual void ClearPath() {}
  virtual void OnNewNavPoint() {}
  virtual void OnNewPath(const std::vector<engine::Vector3>& path) { (void)path; }
  // Applies one AI event of the server.
  virtual void OnAiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& obj);
  virtual void OnStart() {}
  virtual void OnUpdate() {}

  // ---- Non-virtual ----
  const engine::Ref<ForeignPlayer>& Owner() const { return m_owner; }
  bool LocalControlled() const { return m_localControlled; }
  void SetLocalControlled(bool value) { m_localControlled = value; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The owner's item, or none.
  base::Ptr<::Item> OwnerItem() const;
  // Sends one AI request for the owner's item: its position, the last message id, the rest as
  // given (a null path travels as absent). Nothing without an item or a battle client.
  void SendRequest(EAiReqType type, const engine::Vector3& target, int32_t targetItemId,
                   const std::vector<engine::Vector3>* path = nullptr);
  // The scene view of an item, or none.
  static engine::Ref<ItemView> ViewOf(const ::Item& item);
  // `to` lies within `radius` of the owner and nothing on `mask` stands between the owner's first
  // weapon mount (its model without one) and a point one unit above `to`; false without a model.
  bool InSight(const engine::Vector3& to, float radius, engine::LayerMask mask) const;
  void SetActiveTarget(engine::Ref<ItemView> target) { m_activeTarget = std::move(target); }

  engine::Ref<ForeignPlayer> m_owner;
  engine::Ref<ItemView> m_activeTarget;

 private:
  void Unsubscribe();

  int32_t m_currentTargetPointId = 0;
  engine::Vector3 m_svTarget;
  int32_t m_svMessageId = 0;
  bool m_localControlled = false;

  std::weak_ptr<::Item> m_subscribed;
  base::Event<const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>&>::Token m_aiToken = 0;
};

}  // namespace LevelObjects::AI
