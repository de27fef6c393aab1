/*
 * Lines avatars up for the end of the battle. SetTeamMove fixes where the losers' places begin and
 * must run after m_positions is filled; each Add then takes the next place of its side, moves the
 * avatar's view and model there and sets a still pose with its weapons disabled.
 */
#include "game/FinalPos.h"

#include "client/NetGame.h"
#include "engine/Quaternion.h"
#include "game/ItemUserData.h"
#include "game/ItemView.h"
#include "game/TankView.h"
#include "game/WeaponController.h"

namespace LevelObjects {

namespace {

void PlaceUnder(engine::Transform& object, engine::Transform& pivot) {
  object.SetParent(&pivot, false);
  object.SetLocalPosition(engine::Vector3::zero());
  object.SetLocalRotation(engine::Quaternion::identity());
}

}  // namespace

void FinalPos::SetTeamMove(bool useTeams) {
  // With 10 positions the winners start at index 0 and the losers at 5.
  m_useTeams = useTeams;
  m_startTeamLoosersIndex = static_cast<int32_t>(m_positions.size() / 2);
}

engine::Transform& FinalPos::GetPivot(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(m_positions.size())) {
    if (engine::Transform* t = m_positions[static_cast<size_t>(index)].get()) return *t;
  }
  return transform();
}

// The side's counter advances before the item is looked up, so an avatar that cannot be found
// still uses up a place.
void FinalPos::Add(int32_t avatarId, bool winner) {
  engine::Transform* pivot = nullptr;
  if (winner) {
    pivot = &GetPivot(m_indexTeamWinner);
    ++m_indexTeamWinner;
  } else {
    pivot = &GetPivot(m_indexTeamLoosers + m_startTeamLoosersIndex);
    ++m_indexTeamLoosers;
  }

  base::Ptr<::NetGame> net = ::NetGame::Instance();
  base::Ptr<Item> item;
  if (!net || !net->TryGetItem(MMO::Common::EItemType::Avatar, avatarId, item)) return;
  const Core::ItemUserData* data = Core::ItemUserData::From(item->UserData());
  if (!data || !data->transform) return;
  engine::Ref<engine::Transform> object = data->transform;
  PlaceUnder(*object, *pivot);
  // The battle context no longer releases the view.
  item->SetUserData({});

  engine::Ref<ItemView> view = object->GetComponent<ItemView>();
  if (!view) return;
  view->OnEndGame();
  if (TankView* model = view->View().get()) PlaceUnder(model->transform(), *pivot);
  if (base::Ptr<Scripts::Core::AnimController> anim = view->AnimController()) {
    anim->SetGrounded(true);
    anim->SetFly(false);
    anim->UpdateSpeed(0.0f, 0.0f, 0.0f);
    anim->SetReload(false);
    // Without teams the winner counter decides: it already includes this avatar, so winners one to
    // four stand and the fifth lies dead.
    anim->SetDead(m_useTeams ? !winner : m_indexTeamWinner > 4);
  }
  for (const engine::Ref<WeaponController>& controller : view->WeaponControllers())
    if (WeaponController* c = controller.get()) c->SetEnabled(false);
}

}  // namespace LevelObjects
