/*
 * Keeps one copied weapon view under a bonus generator: Follow subscribes to the bonus changes and
 * hands the last copy back to Show, which destroys it before trying to build the next.
 */
#include "game/BonusViews.h"

#include <memory>

#include "engine/Template.h"
#include "game/Factory.h"
#include "game/WeaponController.h"
#include "game/WeaponView.h"
#include "staticdb/rules/BonusDb.h"

namespace Core {

using MMO::Server::World::Objects::BonusGenerator;

void BonusViews::Follow(BonusGenerator& generator, base::LifeToken owner) {
  engine::Ref<BonusGenerator> ref(&generator);
  // Owned by the handler, so each subscription has its own slot that lasts from one change to the
  // next.
  auto shown = std::make_shared<engine::Ref<engine::GameObject>>();
  generator.onChangeBonus.Add(std::move(owner), [ref, shown](int32_t bonusId) {
    if (BonusGenerator* g = ref.get()) Show(*g, bonusId, *shown);
  });
}

void BonusViews::Show(BonusGenerator& generator, int32_t bonusId,
                      engine::Ref<engine::GameObject>& shown) {
  // Goes before the checks, so an unknown id or a weapon without a view still clears the old one.
  if (shown) engine::Object::Destroy(shown.get());
  shown.reset();
  const auto& bonuses = StaticData::Bonuses::BonusDb::m_bonuses();
  if (!bonuses.Contains(bonusId) || !generator.m_view) return;
  const auto& weapon = bonuses.at(bonusId).m_recordWeapon;
  engine::Ref<engine::Template> controller =
      LevelObjects::Factory::Instance()->GetWeapon(weapon->id->Value());
  if (!controller) return;
  const engine::Ref<WeaponController> record = controller->GetComponent<WeaponController>();
  if (!record || !record->m_viewPref) return;
  engine::Ref<engine::GameObject> copy = engine::Instantiate(
      record->m_viewPref, engine::Ref<engine::Transform>(generator.m_view->transform()));
  // Puts the copy exactly at the generator's view, whatever offset the prefab carries.
  copy->transform().SetLocalPosition(engine::Vector3::zero());
  copy->transform().SetLocalRotation(engine::Quaternion::identity());
  if (const engine::Ref<WeaponView> view = copy->GetComponent<WeaponView>()) view->Init(false);
  shown = copy;
}

}  // namespace Core
