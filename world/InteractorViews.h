#pragma once
// The views of the effects the battle server puts on an avatar (jump, speed, shield, repair and
// the other interactor kinds). The object factory makes one as a child of the avatar view when
// the server adds the interactor and the avatar view destroys it when the server removes it.
// Each shows its start effect, then does the visible part of its kind; what it put on the
// avatar's model (foot effects, the shield object) it holds by handle, since the model can be
// rebuilt under it, and its teardown skips what has gone.

// The factory names the interface of these views; it is read before the views below are
// declared, so that its declarations keep naming the interface.
#include "game/Factory.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "game/InteractorView.h"
#include "game/ItemView.h"

namespace LevelObjects {

class InteractorView : public ::InteractorView {
 public:
  BASE_DERIVED_MEMBERS(InteractorView, ::InteractorView)

  // Seconds the start effect is shown.
  static constexpr float kStartEffectTime = 3.0f;

  // Shown once at the start; may be absent.
  engine::Ref<engine::Template> m_effect;

  // What the kind does once the start effect has been shown.
  virtual void OnStart() {}

  // The avatar view this effect is on (its parent's), none when it has gone.
  engine::Ref<ItemView> AvatarView() const;

 protected:
  void Start() override;

  // A copy of `pref` on every foot bone of the avatar's model (empty entries skipped), placed
  // by the template's local values, appended to `effects`.
  void AddFootEffects(const engine::Ref<engine::Template>& pref,
                      std::vector<engine::Ref<engine::GameObject>>& effects) const;
  // Destroys the effects that are still there and forgets them all.
  static void DestroyEffects(std::vector<engine::Ref<engine::GameObject>>& effects);

  bool m_started = false;
};

// Jump: foot effects; the avatar flies with its parachute on, its animation flying.
class InteractorJump : public InteractorView {
 public:
  BASE_DERIVED_MEMBERS(InteractorJump, InteractorView)

  engine::Ref<engine::Template> m_footEffectPref;
  std::vector<engine::Ref<engine::GameObject>> m_effects;

  void OnStart() override;

 protected:
  void OnDestroy() override;

 private:
  // The avatar view the flight was started on.
  engine::Ref<ItemView> m_avatar;
};

// Speed: foot effects while it lasts.
class InteractorModuleMoveSpeed : public InteractorView {
 public:
  BASE_DERIVED_MEMBERS(InteractorModuleMoveSpeed, InteractorView)

  engine::Ref<engine::Template> m_footEffectPref;
  std::vector<engine::Ref<engine::GameObject>> m_effects;

  void OnStart() override;

 protected:
  void OnDestroy() override;
};

// Shield: an effect object of the template hung under the model's effect bone.
class ShieldInteractorView : public InteractorView {
 public:
  BASE_DERIVED_MEMBERS(ShieldInteractorView, InteractorView)

  engine::Ref<engine::GameObject> m_effect2Bone;

  void OnStart() override;

 protected:
  void OnDestroy() override;
};

// Repair: only the start effect.
class InteractorModuleRepair : public InteractorView {
 public:
  BASE_DERIVED_MEMBERS(InteractorModuleRepair, InteractorView)

  engine::Ref<engine::GameObject> m_module;
  engine::Ref<engine::GameObject> m_owner;
};

}  // namespace LevelObjects
