/*
 * Drives a first-person weapon model: animator parameters, muzzle flash, shell casings, aim zoom
 * and skins. The On... methods push game events into the animator, sounds and particles, while
 * Update only ages what a shot started, namely the flash sprites and the light colour. Awake must
 * have hashed the animator parameter names and Init must have stored the rest position before
 * those methods can give correct results. Component references are tested before use, so a model
 * that lacks an animator, a sound source or a particle system simply skips that part.
 */
#include "game/WeaponFPSView.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Vector4.h"
#include "game/Factory.h"
#include "staticdb/assets/WeaponSkinInfoView.h"

using engine::Vector3;

namespace {

// An empty list yields a null reference, which leaves the muzzle renderer without a sprite. The
// upper bound of Range has to be exclusive here: with 3 items the index is 0, 1 or 2.
template <class T>
engine::Ref<T> RandomOf(const std::vector<engine::Ref<T>>& items) {
  if (items.empty()) return {};
  return items[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(items.size())))];
}

}  // namespace

void WeaponFPSView::Awake() {
  m_portShoot = engine::Animator::StringToHash("Shoot");
  m_portReload = engine::Animator::StringToHash("Reload");
  m_portRun = engine::Animator::StringToHash("Run");
  m_portIsAim = engine::Animator::StringToHash("isAiming");
  m_portJump = engine::Animator::StringToHash("Jump");
  m_portMove = engine::Animator::StringToHash("Move");
  m_portRandomAttack = engine::Animator::StringToHash("RandomAttackId");
}

engine::Ref<engine::Transform> WeaponFPSView::BulletSpawnPoint() {
  return engine::Ref<engine::Transform>(transform());
}

void WeaponFPSView::Init(bool isRigth) {
  // This is the rest pose that OnMove offsets from and eases back to, so it is read while the node
  // still sits where the model placed it.
  if (engine::Transform* node = m_weaponView.get()) m_initedWeaponViewPos = node->localPosition();
  WeaponView::Init(isRigth);
}

void WeaponFPSView::OnShoot(const Vector3& hitPos) {
  // A shot cancels a running reload first, so the reload flag and sound do not carry on under the
  // shoot animation.
  BreakReload();
  if (engine::Animator* animator = m_animator.get()) {
    // The variant is chosen before the trigger is set, so the transition already sees the new id.
    // With 3 attack animations the id is 0 to 2; with one, the parameter is left alone.
    if (m_attackAnimCount > 1)
      animator->SetInteger(m_portRandomAttack, engine::Random::Range(0, m_attackAnimCount));
    animator->SetTrigger(m_portShoot);
  }
  if (engine::AudioSource* source = m_shootSource.get()) source->Play();
  if (!m_casingOnReload) StartCoroutine(CasingRoutine());
  ShowMuzzleFlash(hitPos);
  if (m_useLightingShoot) m_shootlightColor = engine::Color::white();
}

void WeaponFPSView::ShowMuzzleFlash(const Vector3& hitPos) {
  EffectComponents& fx = m_effectComponents;
  if (fx.useMuzzleflash) {
    if (auto* side = fx.sideMuzzle.get()) side->sprite = RandomOf(fx.muzzleflashSideSprites);
    if (auto* top = fx.topMuzzle.get()) top->sprite = RandomOf(fx.muzzleflashSideSprites);
    if (auto* front = fx.frontMuzzle.get()) front->sprite = RandomOf(fx.muzzleflashFrontSprites);
    for (auto* muzzle : {fx.sideMuzzle.get(), fx.topMuzzle.get(), fx.frontMuzzle.get()})
      if (muzzle) muzzle->SetEnabled(true);
    for (const auto& muzzle : fx.additionalMuzzles)
      if (muzzle) muzzle->SetEnabled(true);
  }
  if (fx.playSmoke)
    if (auto* smoke = fx.smokeParticles.get()) smoke->Play();
  if (fx.playSparks)
    if (auto* sparks = fx.sparkParticles.get()) sparks->Play();
  if (fx.playTracers)
    if (auto* tracers = fx.bulletTracerParticles.get()) {
      // About 30 shots in 100 draw a tracer: the values 0 to 29 out of 0 to 99.
      if (engine::Random::Range(0, 100) < 30) {
        const Vector3 toHit = hitPos - tracers->transform().position();
        engine::ParticleSystem::EmitParams params;
        params.velocity = toHit.normalized() * kTracerSpeed;
        // Travel time to the hit point, capped at 0.1 s, so a tracer on a near target dies where
        // it lands and one on a far target fades on the way.
        params.startLifetime = std::min(toHit.magnitude() / kTracerSpeed, 0.1f);
        tracers->Emit(params, 1);
      }
    }
  // Restarts the flash timer on each shot, so rapid fire keeps the sprites lit until kFlashTime
  // after the last one.
  m_showMazzleTime = engine::Time::time();
}

void WeaponFPSView::HideMuzzles() {
  EffectComponents& fx = m_effectComponents;
  for (auto* muzzle : {fx.sideMuzzle.get(), fx.topMuzzle.get(), fx.frontMuzzle.get()})
    if (muzzle) muzzle->SetEnabled(false);
  for (const auto& muzzle : fx.additionalMuzzles)
    if (muzzle) muzzle->SetEnabled(false);
}

void WeaponFPSView::Update() {
  // A negative time means no flash is pending, which keeps HideMuzzles from running every frame.
  if (m_showMazzleTime >= 0.0f && engine::Time::time() - m_showMazzleTime > kFlashTime) {
    HideMuzzles();
    m_showMazzleTime = -1.0f;
  }
  // Fades the white set by OnShoot towards black by a share of what remains: a 0.01 s frame
  // removes a fifth of it.
  m_shootlightColor = engine::Color::Lerp(m_shootlightColor, engine::Color::black(),
                                          20.0f * engine::Time::deltaTime());
}

// Runs from OnShoot or from OnReload, depending on m_casingOnReload. Casings start as children of
// the view and so follow the weapon for half a second, then are detached with their world position
// kept. The references are tested again after the wait because a casing may have been destroyed
// meanwhile.
engine::Routine WeaponFPSView::CasingRoutine() {
  co_await engine::WaitForSeconds(m_casingDelay);
  std::vector<engine::Ref<engine::GameObject>> casings;
  if (m_casingPrefab)
    for (const auto& point : m_casingSpawnPoints)
      if (engine::Transform* p = point.get())
        casings.push_back(engine::Instantiate(m_casingPrefab, p->position(), p->rotation(),
                                              engine::Ref<engine::Transform>(transform())));
  co_await engine::WaitForSeconds(0.5f);
  for (const auto& casing : casings)
    if (engine::GameObject* c = casing.get()) c->transform().SetParent(nullptr, true);
}

void WeaponFPSView::OnMove(const Vector3& vMove, float move) {
  const float dt = engine::Time::deltaTime();
  if (engine::Transform* node = m_weaponView.get()) {
    Vector3 target = m_initedWeaponViewPos;
    // The absolute z pulls the weapon the same way for forward and backward movement. A vMove of
    // (1, 0, -2) shifts the target by (-0.01, 0, -0.2) from rest; without movement the target is
    // the rest position itself.
    if (move > 0.0f)
      target = m_initedWeaponViewPos -
               Vector3(0.01f * vMove.x, 0.1f * vMove.y, 0.1f * std::fabs(vMove.z));
    node->SetLocalPosition(Vector3::Lerp(node->localPosition(), target, 5.0f * dt));
  }
  if (engine::Animator* animator = m_animator.get())
    animator->SetFloat(m_portMove, engine::Mathf::Lerp(animator->GetFloat(m_portMove),
                                                       move > 0.0f ? 1.0f : 0.0f, 2.0f * dt));
}

void WeaponFPSView::OnRun(float speed) {
  // Only real running cancels a reload; a speed of 0 just updates the animator.
  if (speed > 0.0f) BreakReload();
  if (engine::Animator* animator = m_animator.get()) animator->SetFloat(m_portRun, speed);
}

void WeaponFPSView::OnAim(bool enable, const engine::Ref<engine::Camera>& mainCam, float defFov) {
  // Weapons with m_hideAim are treated as not aiming, so the camera gets defFov and the animator
  // flag stays off.
  if (m_hideAim) enable = false;
  if (engine::Camera* camera = mainCam.get())
    camera->SetFieldOfView(enable ? m_aimCameraFov : defFov);
  if (engine::Animator* animator = m_animator.get()) animator->SetBool(m_portIsAim, enable);
  if (enable)
    if (engine::Transform* node = m_weaponView.get()) node->SetLocalPosition(m_aimOffset);
  // Materials are touched only when the mode flips, so repeated calls with the same value are
  // cheap. The comparison needs the old m_inAimMode, which is why the field is updated last.
  if (enable != m_inAimMode) {
    const engine::Vector4 aim = enable ? engine::Vector4(1, 1, 1, 1) : engine::Vector4(0, 0, 0, 0);
    for (const auto& renderer : m_aimingRenderers)
      if (renderer)
        if (auto material = renderer->material()) material->SetVector("_Aim", aim);
  }
  m_inAimMode = enable;
}

void WeaponFPSView::OnReload(bool value) {
  if (engine::Animator* animator = m_animator.get()) animator->SetBool(m_portReload, value);
  if (engine::AudioSource* source = m_reloadSource.get()) source->Play();
  if (m_casingOnReload) StartCoroutine(CasingRoutine());
}

void WeaponFPSView::BreakReload() {
  if (engine::Animator* animator = m_animator.get()) animator->SetBool(m_portReload, false);
  if (engine::AudioSource* source = m_reloadSource.get()) source->Stop();
}

// Matches renderers by game object name: each skin renderer gives the skin's material to the first
// renderer in m_view with the same name, and names without a partner are ignored. An id of 0 or
// less, or a skin without a usable prefab, keeps the current materials.
void WeaponFPSView::SetWeaponSkinId(int32_t customItemId) {
  if (customItemId <= 0) return;
  auto factory = LevelObjects::Factory::Instance();
  if (!factory) return;
  const auto skin = factory->GetWeaponSkin(customItemId);
  if (!skin || !skin->viewPrefab) return;
  auto skinView = skin->viewPrefab->GetComponent<Core::Weapon::WeaponSkinInfoView>();
  if (!skinView) return;
  for (const auto& skinRenderer : skinView->m_skinComponents) {
    if (!skinRenderer) continue;
    const std::string& name = skinRenderer->gameObject().name();
    for (const auto& renderer : m_view) {
      if (!renderer || renderer->gameObject().name() != name) continue;
      renderer->SetMaterial(skinView->m_material);
      // The material is fetched after SetMaterial so that the keyword is cleared on the new skin
      // and not on the material it replaced.
      if (auto material = renderer->material()) material->DisableKeyword("VIEWER_MODE_ON");
      break;
    }
  }
}

// Swaps only the main texture, so the hands keep their material and its other settings.
void WeaponFPSView::SetHandsSkinId(int32_t skinId) {
  engine::Renderer* hands = m_hands.get();
  auto factory = LevelObjects::Factory::Instance();
  if (!hands || !factory) return;
  if (auto material = hands->material())
    material->SetTexture("_MainTex", factory->FindVehicleHands(skinId));
}
