#pragma once
// The name plate over another player's vehicle: name, health bar with a delayed old-health bar,
// level icon, squad colour, emoji cloud, near and far views and a lock-on marker. The remote
// avatar view creates it from its plate template under the rule view's plate container, sets
// its anchor and drives it; the plate places and fades itself late in every frame, after the
// avatars have moved, and destroys itself the first frame its anchor is gone. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"
#include "game/IObjectLable.h"

namespace UI {

class ObjectLable : public IObjectLable {
 public:
  BASE_DERIVED_MEMBERS(ObjectLable, IObjectLable, m_friendColor, m_enamyColor, m_bIsEnemy,
                       m_beginDamageTime, m_inDown)

  // An untouched enemy plate fades out over this time.
  static constexpr float kEnemyFadeSeconds = 5.0f;
  // Closer than this the near view shows.
  static constexpr float kNearDistance = 60.0f;
  // The old-health bar starts sliding this long after the first hit of a series...
  static constexpr float kSlideDelaySeconds = 1.0f;
  // ...and reaches the health fill over this time.
  static constexpr float kSlideSeconds = 1.0f;
  static constexpr float kEmojiSeconds = 4.0f;
  // A plate with an emoji stays within this part of the viewport on both axes.
  static constexpr float kEmojiViewportMin = 0.15f;
  static constexpr float kEmojiViewportMax = 0.85f;
  // Lock-on progress above which the target counts as locked, and above which the marker shows.
  static constexpr float kLockedProgress = 0.99f;
  static constexpr float kMarkerShownProgress = 0.05f;

  static const engine::Color RED;
  static const engine::Color WHITE;

  // ---- Set by the scene ----
  engine::Ref<engine::GameObject> m_content;
  engine::Ref<engine::Image> m_hpProgress;
  engine::Ref<engine::Image> m_hp;
  engine::Ref<engine::Image> m_OldHpProgress;
  engine::Color m_friendColor;
  engine::Color m_enamyColor;
  engine::Ref<engine::Image> m_targetMask;
  engine::Ref<engine::Image> m_targetLock;
  engine::Ref<engine::Image> m_emojiCloud;
  engine::Ref<engine::Image> m_emojiView;
  engine::Ref<engine::GameObject> m_higthDistView;
  engine::Ref<engine::GameObject> m_higthDistViewEnamy;
  engine::Ref<engine::Image> m_higthDistViewEnamyHp;
  engine::Ref<engine::GameObject> m_lowDistView;
  engine::Ref<engine::Image> m_levelIconMin;
  engine::Ref<engine::Image> m_levelIconMax;
  engine::Ref<engine::CanvasGroup> m_canvasGroup;
  std::vector<engine::Ref<engine::Image>> m_squadColor;

  // ---- State ----
  bool m_bIsEnemy = true;
  float m_beginDamageTime = 0.0f;
  bool m_inDown = false;

  // ---- Driven by the remote avatar view ----
  void InitForSquad(const std::string& name) override;
  // An out-of-range level (negative, or beyond the factory's level icons) changes nothing.
  void SetLevel(int32_t level) override;
  // A changed side recolours the name and the health bar.
  void SetIsEnemy(bool enemy) override;
  void SetHpProgress(float fraction) override;
  void OnDeath() override;
  void OnIdle() override;
  void OnShowEmoji(const base::NullableString& tag) override;

  bool IsEnemy() const { return m_bIsEnemy; }

  // ---- Offered, called by nothing ----
  // Hides the name and gives the health bar the friend colour.
  void SetLocalPlayer(bool value);
  void StartTargeting();
  void StopTargeting();
  void SetTargetingProgress(float p);

 protected:
  void LateUpdate() override;

 private:
  float Alpha() const;
  void SetAlpha(float alpha);
  // The local player's camera is closer than the near distance to the anchor.
  bool IsNear(const engine::Camera& camera) const;
  bool EmojiShown() const;
  void Place(const engine::Camera& camera);
  engine::Routine SlideOldHp(float target);

  engine::Coroutine m_slide;
};

}  // namespace UI
