/*
 * Keeps a name and health plate on screen over the object it is anchored to. The setters store
 * state and adjust colours and fills when something happens; LateUpdate then does the work of each
 * frame: it fades an enemy's plate, projects the anchor to the screen, chooses the near or far
 * view and starts the slide of the old-health bar. Damage, or an emoji seen from nearby, sets the
 * alpha back to 1. A shown emoji cloud also forces the near view and holds the plate inside the
 * screen.
 */
#include "hud/ObjectLable.h"

#include <algorithm>

#include "client/Rc.h"
#include "engine/Camera.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/Player.h"

namespace UI {

const engine::Color ObjectLable::RED = engine::Color(1.0f, 0.0f, 0.0f, 0.6f);
const engine::Color ObjectLable::WHITE = engine::Color(1.0f, 1.0f, 1.0f, 0.6f);

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

template <typename T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (component) component->gameObject().SetActive(shown);
}

bool HasLocalPlayer() {
  if (!Core::Game::Exists()) return false;
  auto game = Core::Game::Instance();
  return game->Rules && game->Rules->LocalPlayer;
}

}  // namespace

void ObjectLable::InitForSquad(const std::string& name) {
  base::Ptr<Reseption::Rc> rc = Reseption::Rc::Instance();
  if (!rc || !rc->Group) return;
  const auto& members = rc->Group->Members();
  // The member's index in the group picks the colour, and null members still count: the member at
  // index 2 gets colour 2 even if index 1 is null. A name that isn't found, or an index past the
  // colours, leaves the images as they are.
  for (size_t i = 0; i < members.size(); ++i) {
    if (!members[i] || members[i]->name.IsNull() || members[i]->name.ValueOrEmpty() != name)
      continue;
    const std::vector<engine::Color>& colors = LevelObjects::Factory::Instance()->m_squadColors;
    if (i >= colors.size()) return;
    for (const engine::Ref<engine::Image>& image : m_squadColor)
      if (image) image->SetColor(colors[i]);
    return;
  }
}

void ObjectLable::SetLevel(int32_t level) {
  const auto& icons = LevelObjects::Factory::Instance()->m_levelIcons;
  if (level < 0 || static_cast<size_t>(level) >= icons.size()) return;
  if (m_levelIconMin) m_levelIconMin->SetSprite(icons[static_cast<size_t>(level)]);
  if (m_levelIconMax) m_levelIconMax->SetSprite(icons[static_cast<size_t>(level)]);
}

void ObjectLable::SetIsEnemy(bool enemy) {
  // Colours are written on a change of side; a call with the side already stored leaves them as
  // they are.
  if (enemy != m_bIsEnemy) {
    if (m_name) m_name->SetColor(enemy ? engine::Color::red() : engine::Color::white());
    if (m_hpProgress) m_hpProgress->SetColor(enemy ? m_enamyColor : m_friendColor);
  }
  m_bIsEnemy = enemy;
}

void ObjectLable::SetHpProgress(float fraction) {
  // Must run before the fill is overwritten, since the bar's current fill serves as the previous
  // health. A drop makes a faded plate visible again.
  if (m_hpProgress && fraction < m_hpProgress->fillAmount()) SetAlpha(1.0f);
  if (m_hpProgress) m_hpProgress->SetFillAmount(fraction);
  if (m_higthDistViewEnamyHp) m_higthDistViewEnamyHp->SetFillAmount(fraction);
  // Healing lifts the old-health bar at once so that it does not lie below the real one. Damage
  // leaves it where it is, and the gap shows the loss until the slide.
  if (m_OldHpProgress && fraction > m_OldHpProgress->fillAmount())
    m_OldHpProgress->SetFillAmount(fraction);
  // The first change starts the delay and later ones do not extend it. Falling from 1.0 to 0.8 and
  // then 0.5 within the delay gives one slide straight to 0.5, because the target is read when the
  // slide starts.
  if (!m_inDown) {
    m_beginDamageTime = engine::Time::time();
    m_inDown = true;
  }
}

void ObjectLable::OnDeath() {
  SetShown(m_content, false);
}

void ObjectLable::OnIdle() {
  SetShown(m_content, true);
}

void ObjectLable::OnShowEmoji(const base::NullableString& tag) {
  const LevelObjects::Factory::EmojiInfo* emoji =
      LevelObjects::Factory::Instance()->FindEmoji(tag.ValueOrEmpty());
  if (!emoji) return;
  // An enemy's emoji is shown just when its entry allows it; a tag without an entry is ignored.
  if (m_bIsEnemy && !emoji->m_visible2Enamy) return;
  if (engine::Camera* camera = LevelObjects::Player::ActiveCamera.get(); camera && IsNear(*camera))
    SetAlpha(1.0f);
  if (m_emojiView) m_emojiView->SetSprite(emoji->m_sprite);
  SetShown(m_emojiCloud, true);
  SetShown(m_content, true);
  // Each emoji hides the cloud 4 s after it; a later one does not put off an earlier hide.
  Invoke(
      "HideEmoji", [this] { SetShown(m_emojiCloud, false); }, kEmojiSeconds);
}

void ObjectLable::SetLocalPlayer(bool) {
  SetShown(m_name, false);
  if (m_hpProgress) m_hpProgress->SetColor(m_friendColor);
}

void ObjectLable::StartTargeting() {
  SetShown(m_targetMask, true);
  if (m_targetLock) {
    m_targetLock->transform().SetLocalScale(engine::Vector3(2.0f, 2.0f, 2.0f));
    m_targetLock->SetColor(WHITE);
  }
  if (m_targetMask) m_targetMask->SetColor(WHITE);
}

void ObjectLable::StopTargeting() {
  SetShown(m_targetMask, false);
}

void ObjectLable::SetTargetingProgress(float p) {
  if (p > kLockedProgress) {
    // The colour alternates with the frame number, white on odd and red on even frames, so the
    // flicker follows the frame rate.
    const engine::Color& color = engine::Time::frameCount() % 2 == 1 ? WHITE : RED;
    if (m_targetLock) {
      m_targetLock->transform().SetLocalScale(engine::Vector3::one());
      m_targetLock->SetColor(color);
    }
    if (m_targetMask) m_targetMask->SetColor(color);
    return;
  }
  if (m_targetMask) m_targetMask->SetColor(WHITE);
  if (!m_targetLock) return;
  m_targetLock->SetColor(WHITE);
  m_targetLock->gameObject().SetActive(p > kMarkerShownProgress);
  // The lock marker shrinks from double to normal size as progress grows: 0.5 gives a scale of
  // 1.5.
  m_targetLock->transform().SetLocalScale(
      engine::Vector3::Lerp(engine::Vector3(2.0f, 2.0f, 2.0f), engine::Vector3::one(), p));
}

void ObjectLable::LateUpdate() {
  // The plate lives as long as its anchor. Leaving here also protects Place, which uses the anchor
  // without a test.
  if (!Anchore) {
    engine::Object::Destroy(gameObject());
    return;
  }
  if (!HasLocalPlayer()) return;
  if (m_bIsEnemy) {
    // Runs down a full alpha in kEnemyFadeSeconds whatever the frame rate. Plates that aren't an
    // enemy's do not fade.
    if (Alpha() > 0.0f) SetAlpha(Alpha() - engine::Time::deltaTime() / kEnemyFadeSeconds);
    SetShown(m_levelIconMin, false);
    SetShown(m_levelIconMax, false);
  }
  if (engine::Camera* camera = LevelObjects::Player::ActiveCamera.get()) {
    Place(*camera);
    const bool nearView = IsNear(*camera) || EmojiShown();
    SetShown(m_lowDistView, nearView);
    // Both far views are hidden, whichever side the object is on now, as the side may have changed
    // since one was shown.
    if (nearView) {
      SetShown(m_higthDistView, false);
      SetShown(m_higthDistViewEnamy, false);
    } else {
      SetShown(m_bIsEnemy ? m_higthDistViewEnamy : m_higthDistView, true);
    }
  }
  if (m_inDown && engine::Time::time() - m_beginDamageTime > kSlideDelaySeconds) {
    // Clearing the flag lets the next health change start a new delay. A slide still running is
    // stopped so that two routines don't move the same bar; the new one goes on from the fill
    // reached so far.
    m_inDown = false;
    if (m_OldHpProgress && m_hpProgress) {
      StopCoroutine(m_slide);
      m_slide = StartCoroutine(SlideOldHp(m_hpProgress->fillAmount()));
    }
  }
}

float ObjectLable::Alpha() const {
  return m_canvasGroup ? m_canvasGroup->alpha() : 1.0f;
}

void ObjectLable::SetAlpha(float alpha) {
  if (m_canvasGroup) m_canvasGroup->SetAlpha(alpha);
}

bool ObjectLable::IsNear(const engine::Camera& camera) const {
  return Anchore && engine::Vector3::Distance(camera.transform().position(), Anchore->position()) <
                        kNearDistance;
}

bool ObjectLable::EmojiShown() const {
  return m_emojiCloud && m_emojiCloud->gameObject().activeSelf();
}

void ObjectLable::Place(const engine::Camera& camera) {
  const engine::Vector3 anchor = Anchore->position();
  if (EmojiShown()) {
    // A point behind the camera is projected as if in front, and the plate kept on screen.
    engine::Vector3 local = camera.transform().InverseTransformPoint(anchor);
    // An anchor 5 units behind the camera is moved to 1 unit in front with the same sideways and
    // vertical offset, so the projection is not mirrored and the clamp below pulls the plate to
    // the proper side.
    local.z = std::max(local.z, 1.0f);
    engine::Vector3 viewport =
        camera.WorldToViewportPoint(camera.transform().TransformPoint(local));
    viewport.x = engine::Mathf::Clamp(viewport.x, kEmojiViewportMin, kEmojiViewportMax);
    viewport.y = engine::Mathf::Clamp(viewport.y, kEmojiViewportMin, kEmojiViewportMax);
    const engine::Vector3 screen = camera.ViewportToScreenPoint(viewport);
    transform().SetPosition(engine::Vector3(screen.x, screen.y, 0.0f));
    SetShown(m_content, true);
    return;
  }
  const engine::Vector3 screen = camera.WorldToScreenPoint(anchor);
  // The z of a screen point is its depth in front of the camera. Without this test an object
  // behind the camera would get a mirrored plate on screen.
  if (screen.z > 0.0f) {
    SetShown(m_content, true);
    transform().SetPosition(engine::Vector3(screen.x, screen.y, 0.0f));
  } else {
    SetShown(m_content, false);
  }
}

engine::Routine ObjectLable::SlideOldHp(float target) {
  // Runs before the first wait, so the caller's test of the bar still holds. After a wait the bar
  // may be gone, hence the tests below.
  const float from = m_OldHpProgress->fillAmount();
  const float start = engine::Time::time();
  while (engine::Time::time() - start < kSlideSeconds) {
    if (m_OldHpProgress)
      m_OldHpProgress->SetFillAmount(
          engine::Mathf::Lerp(from, target, (engine::Time::time() - start) / kSlideSeconds));
    co_await engine::NextFrame();
  }
  // The loop ends before the interpolation reaches 1, so the exact target is written here.
  if (m_OldHpProgress) m_OldHpProgress->SetFillAmount(target);
}

}  // namespace UI
