#pragma once
// The rule view of capture the flag: the team scores of event ON_CHANGE_SCORE (kept for the
// local player when it does not exist yet), a screen marker per flag, and the flags' models: a
// carried flag hangs on its carrier's first AUTO1 weapon mount, a flag that is not carried
// stands in the scene where it was.
//
// A carried flag follows its carrier: when the carrier's item goes, or a full property set
// rebuilds the carrier's model, the flag leaves the model first (keeping its place in the
// world); once the new model is built the flag goes to its first AUTO1 mount again.

#include <array>

#include "base/Event.h"
#include "base/WPtr.h"
#include "client/objects/WorldObjects.h"
#include "engine/Template.h"
#include "world/GameRules.h"

namespace LevelObjects {
class ItemView;
}

namespace Rules {

class CTFView : public ::GameRules {
 public:
  BASE_DERIVED_MEMBERS(CTFView, ::GameRules)

  // Where a carried flag hangs on its mount.
  static const engine::Vector3 kFlagLocalPosition;
  static const engine::Vector3 kFlagLocalEuler;

  // ---- Set by the scene ----
  engine::Ref<World::Objects::TeamFlag> m_flagTeam1;
  engine::Ref<World::Objects::TeamFlag> m_flagTeam2;
  // The flag marker; its root carries an ITeamFlagMarker.
  engine::Ref<engine::Template> m_flagViewPref;

  bool HaveEnamyTeam() const override { return true; }
  void Init() override;
  void OnUpdate() override { GameRules::OnUpdate(); }
  void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) override;

 protected:
  void OnDestroy() override;

 private:
  // One flag with what it follows of its carrier.
  struct Carried {
    engine::Ref<World::Objects::TeamFlag> flag;
    base::Event<const base::Ptr<Item>&>::Token attachToken = 0;
    base::Event<>::Token stateToken = 0;
    base::WPtr<Item> carrier;
    engine::Ref<LevelObjects::ItemView> carrierView;
    base::Event<Item&>::Token destroyedToken = 0;
    base::Event<Item&>::Token propertyToken = 0;
    base::Event<>::Token releaseToken = 0;
  };

  void Follow(Carried& carried);
  void OnChangeState(Carried& carried);
  void OnAttachToItem(Carried& carried, const base::Ptr<Item>& item);
  // The flag's model onto the carrier's present model's first AUTO1 mount, when it has one.
  void PlaceOnCarrier(Carried& carried);
  void DropCarrier(Carried& carried);
  static void StandFree(World::Objects::TeamFlag& flag);

  std::array<Carried, 2> m_flags;
};

}  // namespace Rules
