#pragma once
// The kill feed: one row per kill the battle server reports, living 3.5 s. The list listens to
// the battle context's kill notification from its start until it is destroyed.

#include <cstdint>

#include "base/Event.h"
#include "base/NullableString.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"

namespace UI {

class KillListElement : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(KillListElement, engine::MonoBehaviour)

  engine::Ref<engine::Text> m_caster;
  engine::Ref<engine::Text> m_target;
  engine::Ref<engine::Image> m_weapon;
};

class KillList : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(KillList, engine::MonoBehaviour)

  static constexpr float kRowSeconds = 3.5f;
  // The killer's text when the killer is the account's own user.
  static constexpr const char* kOwnKiller = "<color=green>You</color>";

  // The row template.
  engine::Ref<engine::Template> m_cellPref;

  void Start() override;
  void OnDestroy() override;
  void OnKill(const base::NullableString& killer, const base::NullableString& target,
              int32_t weaponId);

 private:
  base::Event<const base::NullableString&, const base::NullableString&, int32_t>::Token m_onKill =
      0;
  bool m_subscribed = false;
};

}  // namespace UI
