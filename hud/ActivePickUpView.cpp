/*
 * Offers nearby weapons on a row of buttons and turns a press into a request to the battle server.
 * Each frame the row walks the local player's ActivePickUpBonuses in order and binds each weapon
 * to the next button; a later press reads the weapon bound last. The inventory is not changed
 * here.
 */
#include "hud/ActivePickUpView.h"

#include "client/BattleOperations.h"
#include "client/NetGame.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/Player.h"
#include "world/Weapon.h"

namespace UI {

namespace {

LevelObjects::Player* LocalPlayer() {
  if (!Core::Game::Exists()) return nullptr;
  auto game = Core::Game::Instance();
  return game->Rules ? game->Rules->LocalPlayer.get() : nullptr;
}

}  // namespace

void ActivePickUpViewSlot::Show(const engine::Ref<LevelObjects::Weapon>& weapon) {
  m_weapon = weapon;
  if (m_icon && weapon) {
    // A weapon without a record is still offered, but the icon keeps its previous sprite.
    if (base::Ptr<StaticData::weapon> record = weapon->Record()) {
      const int32_t id = record->id->Value();
      auto factory = LevelObjects::Factory::Instance();
      engine::Ref<engine::Sprite> sprite = factory->GetWeaponSpriteHd(id);
      m_icon->SetSprite(sprite ? sprite : factory->GetWeaponSprite(id));
    }
  }
  gameObject().SetActive(true);
}

void ActivePickUpViewSlot::OnPressPickUp() {
  LevelObjects::Player* player = LocalPlayer();
  base::Ptr<NetGame> net = NetGame::Instance();
  if (!player || !player->Item() || !net || !m_weapon || !m_weapon->Item()) return;
  ::Operations::TryPickUp::SendRequest(*net, *player->Item(), *m_weapon->Item(),
                                       static_cast<uint16_t>(m_slotId));
}

void ActivePickUpView::Update() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  size_t next = 0;
  for (const engine::Ref<LevelObjects::ItemView>& bonus : player->ActivePickUpBonuses) {
    if (next >= m_slots.size()) break;
    auto* weapon = dynamic_cast<LevelObjects::Weapon*>(bonus.get());
    // Other bonuses take no button: with a non-weapon first and a weapon second, the weapon lands
    // on the first button.
    if (!weapon) continue;
    if (m_slots[next]) m_slots[next]->Show(engine::Ref<LevelObjects::Weapon>(weapon));
    ++next;
  }
  // Buttons left over are hidden, so an offer disappears once its weapon leaves the list.
  for (; next < m_slots.size(); ++next)
    if (m_slots[next]) m_slots[next]->gameObject().SetActive(false);
}

}  // namespace UI
