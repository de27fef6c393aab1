/*
 * Turns each kill the game announces into a short-lived row. The subscription lasts from Start to
 * OnDestroy, and OnKill builds a row from the template, schedules its removal and fills in killer,
 * target and weapon. The list keeps no rows itself, so there is nothing to tidy up when one
 * expires.
 */
#include "hud/KillList.h"

#include "client/Rc.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "hud/RowText.h"

namespace UI {

void KillList::Start() {
  if (!Core::Game::Exists()) return;
  engine::Ref<KillList> self(this);
  m_onKill = Core::Game::Instance()->GameRules_OnKill.Add([self](const base::NullableString& killer,
                                                                 const base::NullableString& target,
                                                                 int32_t weaponId) {
    if (self) self->OnKill(killer, target, weaponId);
  });
  m_subscribed = true;
}

void KillList::OnDestroy() {
  // The flag covers a Start that found no game and so has no token to remove.
  if (m_subscribed && Core::Game::Exists())
    Core::Game::Instance()->GameRules_OnKill.Remove(m_onKill);
  m_subscribed = false;
}

void KillList::OnKill(const base::NullableString& killer, const base::NullableString& target,
                      int32_t weaponId) {
  if (!m_cellPref) return;
  auto row = engine::Instantiate<KillListElement>(
      m_cellPref, engine::Ref<engine::Transform>(&transform()), false);
  if (!row) return;
  // Scheduled before the row is filled, so it expires whichever fields the template has.
  engine::Destroy(row->gameObject(), kRowSeconds);
  auto rc = Reseption::Rc::Instance();
  // Both names must be present, so a kill without a killer never counts as the user's own.
  const bool own =
      rc && rc->UserName.HasValue() && killer.HasValue() && rc->UserName.Value() == killer.Value();
  if (row->m_caster)
    row->m_caster->SetText(own ? std::string(kOwnKiller)
                               : PlainRowText(Core::Game::LocalizeString(killer.ValueOrEmpty())));
  if (row->m_target)
    row->m_target->SetText(PlainRowText(Core::Game::LocalizeString(target.ValueOrEmpty())));
  // An id of 0 or less leaves the template's sprite as it is.
  if (weaponId > 0 && row->m_weapon)
    row->m_weapon->SetSprite(LevelObjects::Factory::Instance()->GetWeaponSpriteHd(weaponId));
}

}  // namespace UI
