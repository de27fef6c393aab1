/*
 * Follows the two flags through their events and hangs each model on its carrier or sets it free.
 * A slot per flag keeps the carrier, its view and the event tokens; attaching drops the old
 * carrier, subscribes to the new one and places the model. Further events of the carrier then take
 * the model off or put it back, and a change to any state but being carried ends the following.
 */
#include "world/CTFView.h"

#include "engine/Debug.h"
#include "game/ItemUserData.h"
#include "game/ItemView.h"
#include "game/TankView.h"
#include "game/WeaponSlot.h"
#include "protocol/WorldRules.h"
#include "world/RuleMarkers.h"
#include "world/TeamScores.h"

namespace Rules {

namespace {

using EFlagState = World::Objects::TeamFlag::EFlagState;

engine::Ref<LevelObjects::ItemView> SceneViewOf(const Item& item) {
  const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
  if (!data || !data->transform) return {};
  return data->transform->GetComponent<LevelObjects::ItemView>();
}

}  // namespace

const engine::Vector3 CTFView::kFlagLocalPosition(0.216f, -0.252f, -0.317f);
const engine::Vector3 CTFView::kFlagLocalEuler(-25.616f, -123.986f, -55.849f);

void CTFView::Init() {
  GameRules::Init();
  m_flags[0].flag = m_flagTeam1;
  m_flags[1].flag = m_flagTeam2;
  // The flags are followed in a loop of their own, so a missing marker template cannot leave one
  // without its events.
  for (Carried& carried : m_flags) Follow(carried);
  for (Carried& carried : m_flags) {
    if (!m_flagViewPref) {
      engine::Debug::LogError("CTFView - no flag marker template");
      break;
    }
    engine::Ref<engine::GameObject> copy = engine::Instantiate(m_flagViewPref, m_lablesRoot);
    if (engine::Ref<ITeamFlagMarker> marker = copy->GetComponent<ITeamFlagMarker>())
      marker->Init(carried.flag);
  }
}

void CTFView::Follow(Carried& carried) {
  World::Objects::TeamFlag* flag = carried.flag.get();
  if (!flag) return;
  // The handlers keep this pointer, which holds because the slots are elements of a fixed array in
  // this object.
  Carried* slot = &carried;
  carried.attachToken = flag->onAttachToItem.Add(
      Life(), [this, slot](const base::Ptr<Item>& item) { OnAttachToItem(*slot, item); });
  carried.stateToken = flag->onChangeState.Add(Life(), [this, slot] { OnChangeState(*slot); });
}

void CTFView::OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) {
  using Events = World::Rules::CTF::EEvents;
  if (iEventId == static_cast<int32_t>(Events::ON_CHANGE_SCORE)) {
    // On false the event ends here and the base class does not get it.
    if (!ShowTeamScores(*this, param)) return;
  }
  GameRules::OnGameRulerEvent(iEventId, param);
}

void CTFView::OnChangeState(Carried& carried) {
  World::Objects::TeamFlag* flag = carried.flag.get();
  // Being carried is left to the attach event, which knows the carrier.
  if (!flag || flag->state == static_cast<int32_t>(EFlagState::eIN_PLAYER)) return;
  DropCarrier(carried);
  StandFree(*flag);
  // With the parent gone, local rotation is world rotation, so this clears the tilt the model had
  // on the mount.
  if (engine::Transform* model = flag->m_view.get())
    model->SetLocalRotation(engine::Quaternion::identity());
}

void CTFView::OnAttachToItem(Carried& carried, const base::Ptr<Item>& item) {
  // Must come first: the subscriptions below overwrite the tokens needed to remove the old ones.
  DropCarrier(carried);
  if (!item) return;
  engine::Ref<LevelObjects::ItemView> view = SceneViewOf(*item);
  if (!view || !view->View()) return;
  carried.carrier = item;
  carried.carrierView = view;
  Carried* slot = &carried;
  // The carrier leaves the match: the flag stays where it is.
  carried.destroyedToken = item->OnDestroyed.Add(Life(), [this, slot](Item&) {
    DropCarrier(*slot);
    if (World::Objects::TeamFlag* flag = slot->flag.get()) StandFree(*flag);
  });
  // The carrier's model is about to be replaced: the flag leaves it first.
  carried.releaseToken = view->onReleaseModel.Add(Life(), [slot] {
    // The carrier is kept here, so the property handler below can put the flag back.
    if (World::Objects::TeamFlag* flag = slot->flag.get()) StandFree(*flag);
  });
  // After a full property set (which may have rebuilt the model) the flag goes back on.
  carried.propertyToken =
      item->SetProperty.Add(Life(), [this, slot](Item&) { PlaceOnCarrier(*slot); });
  PlaceOnCarrier(carried);
}

void CTFView::PlaceOnCarrier(Carried& carried) {
  World::Objects::TeamFlag* flag = carried.flag.get();
  LevelObjects::ItemView* view = carried.carrierView.get();
  if (!flag || !view || !flag->m_view) return;
  engine::Ref<Core::Weapon::WeaponSlot> mount;
  if (LevelObjects::TankView* model = view->View().get())
    mount = model->GetWeaponSlot(LevelObjects::TankView::EWeaponSlotType::AUTO1);
  // Without a mount the flag stays as it is (standing free after a rebuild).
  if (!mount) return;
  engine::Transform& model = *flag->m_view;
  // The pose relative to the mount is set in full, so placing the flag twice gives the same
  // result.
  model.SetParent(&mount->transform(), false);
  model.SetLocalPosition(kFlagLocalPosition);
  model.SetLocalRotation(engine::Quaternion::Euler(kFlagLocalEuler));
}

void CTFView::DropCarrier(Carried& carried) {
  // The carrier is held weakly; when its item is gone there is nothing left to unsubscribe from.
  if (base::Ptr<Item> item = carried.carrier.Obj()) {
    item->OnDestroyed.Remove(carried.destroyedToken);
    item->SetProperty.Remove(carried.propertyToken);
  }
  if (LevelObjects::ItemView* view = carried.carrierView.get())
    view->onReleaseModel.Remove(carried.releaseToken);
  carried.carrier = {};
  carried.carrierView.reset();
  // Zeroed together with the references, so a second call finds nothing to do.
  carried.destroyedToken = carried.propertyToken = carried.releaseToken = 0;
}

void CTFView::StandFree(World::Objects::TeamFlag& flag) {
  // True keeps the world position, so the flag stays where the carrier had it.
  if (engine::Transform* model = flag.m_view.get()) model->SetParent(nullptr, true);
}

void CTFView::OnDestroy() {
  for (Carried& carried : m_flags) {
    DropCarrier(carried);
    if (World::Objects::TeamFlag* flag = carried.flag.get()) {
      flag->onAttachToItem.Remove(carried.attachToken);
      flag->onChangeState.Remove(carried.stateToken);
    }
  }
  GameRules::OnDestroy();
}

}  // namespace Rules
