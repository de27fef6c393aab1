#pragma once
// The name plate over another avatar, as the remote avatar view drives it. The battle HUD's
// plate implements it; the remote view makes plates only for the members of the local account's
// squad.

#include <cstdint>
#include <string>

#include "base/NullableString.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

class IObjectLable : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(IObjectLable, engine::MonoBehaviour)

  // The transform the plate follows.
  engine::Ref<engine::Transform> Anchore;
  // The plate's name texts for near and far view.
  engine::Ref<engine::Text> m_name;
  engine::Ref<engine::Text> m_higthDistViewEnamyName;

  // Gives the plate the squad colour of that member.
  virtual void InitForSquad(const std::string& name) = 0;
  // The level icon.
  virtual void SetLevel(int32_t level) = 0;
  // Enemy or friendly colouring.
  virtual void SetIsEnemy(bool enemy) = 0;
  // The health bar, 0 to 1.
  virtual void SetHpProgress(float fraction) = 0;
  // Hides the content while dead; OnIdle shows it again.
  virtual void OnDeath() = 0;
  virtual void OnIdle() = 0;
  // Shows the emoji with that tag.
  virtual void OnShowEmoji(const base::NullableString& tag) = 0;
};
