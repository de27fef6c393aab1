/*
 * Shows the server's field values for bonus spots, capture points and the shrinking zone.
 * SceneObjectWrapper stores a field first, then the OnPropertyChanged override here reads it and
 * updates models, colours or shader parameters. A capture point can be coloured only after OnStart
 * has made its material, and the zone's ground border follows its fields through a coroutine that
 * is restarted on each change.
 */
#include "client/objects/ServerWorldObjects.h"

#include "client/SceneObjectServices.h"
#include "engine/Collider.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Vector4.h"

namespace MMO::Server::World::Objects {

using ::World::ISceneObjectServices;

void BonusGenerator::Awake() {
  if (!GetComponent<engine::BoxCollider>()) gameObject().AddComponent<engine::BoxCollider>();
}

void BonusGenerator::OnPropertyChanged(const std::string& name) {
  // Without a model onChangeBonus is not raised either.
  if (!m_view) return;
  if (name == "haveBonus") {
    m_view->SetActive(haveBonus);
  } else if (name == "bonusId") {
    onChangeBonus.Raise(bonusId);
  }
}

void BonusGenerator::GenRandomBonus() {
  const std::vector<int32_t>& list =
      ::StaticData::Bonuses::BonusDb::m_type2bouse().at(static_cast<EBonusType>(bonusType));
  if (list.empty()) return;
  const int n = static_cast<int>(list.size());
  // With 3 weapons, tier HIGHT draws from -3 to 2, and the three negative results leave bonusId as
  // it was. The other tiers draw from 0 to 2 and always hit.
  const int low = bonusType == static_cast<int32_t>(EBonusType::HIGHT) ? -n : 0;
  const int r = engine::Random::Range(low, n);
  if (r < 0) return;
  bonusId = list[static_cast<size_t>(r)];
}

void DominationPoint::OnStart() {
  m_colorizeMaterial = engine::Material::Create(kShader, kShader);
  m_colorizeMaterial->SetColor(kColorProperty, engine::Color::white());
  const engine::Ref<engine::Material> material(m_colorizeMaterial.get());
  for (const engine::Ref<engine::MeshRenderer>& renderer :
       GetComponentsInChildren<engine::MeshRenderer>()) {
    // All child renderers get the same material, so Colorize recolours the whole point with one
    // SetColor.
    renderer->SetMaterial(material);
    for (const engine::Ref<engine::ParticleSystem>& ps :
         renderer->GetComponentsInChildren<engine::ParticleSystem>())
      m_pointDecorPaticles.push_back(ps);
  }
  for (const engine::Ref<engine::ParticleSystem>& ps : m_pointDecorPaticles)
    ps->main().startColor = engine::Color(1.0f, 1.0f, 1.0f, 0.15f);
}

engine::Ref<engine::Material> DominationPoint::ColorizeMaterial() const {
  return engine::Ref<engine::Material>(m_colorizeMaterial.get());
}

void DominationPoint::OnSpawnLocalPlayer(const base::Ptr<MyItem>&) {
  // OnPropertyChanged ignores changes while the local team is unknown, so both values are replayed
  // once the avatar is there.
  OnPropertyChanged("teamId");
  OnPropertyChanged("captureProgress");
}

void DominationPoint::ShowOnly(const engine::Ref<engine::GameObject>& shown) {
  // The object to be shown is skipped, so it is not switched off and on again when it is already
  // visible.
  for (const engine::Ref<engine::GameObject>* point : {&m_frendPoint, &m_initPoint, &m_enamyPoint})
    if (*point != shown) (*point)->SetActive(false);
  shown->SetActive(true);
}

void DominationPoint::Colorize(const engine::Color& material, const engine::Color& particles) {
  if (!m_colorizeMaterial) throw base::NullReference("The point's material is made at start");
  m_colorizeMaterial->SetColor(kColorProperty, material);
  for (const engine::Ref<engine::ParticleSystem>& ps : m_pointDecorPaticles)
    ps->main().startColor = particles;
}

void DominationPoint::OnPropertyChanged(const std::string& name) {
  const std::optional<int32_t> localTeam = ISceneObjectServices::Instance().LocalAvatarTeam();
  if (!localTeam) return;
  if (name == "teamId") {
    onChangeTeam.Raise(teamId);
    // The local team is tested first, so teamId 0 counts as neutral only when the local team is
    // not 0 itself.
    if (*localTeam == teamId) {
      ShowOnly(m_frendPoint);
      Colorize(engine::Color(0.0f, 1.0f, 0.0f, 1.0f), engine::Color(0.0f, 1.0f, 0.0f, 0.15f));
    } else if (teamId == 0) {
      ShowOnly(m_initPoint);
      Colorize(engine::Color(1.0f, 1.0f, 1.0f, 0.15f), engine::Color(1.0f, 1.0f, 1.0f, 0.15f));
    } else {
      ShowOnly(m_enamyPoint);
      Colorize(engine::Color(1.0f, 0.0f, 0.0f, 1.0f), engine::Color(1.0f, 0.0f, 0.0f, 0.15f));
    }
  } else if (name == "captureProgress") {
    onChangeCaptureProgress.Raise(captureProgress);
    // The comparison is strict: at exactly kCaptureShown the indicator stays hidden.
    m_captureState->SetActive(captureProgress > kCaptureShown);
  }
}

void GameZone::OpenWholeMap() {
  // Same layout as in ZoneAnimation: centre x, 0, centre z, radius. m_oldRadius and m_oldCenter
  // are left alone, so a later animation continues from them.
  m_sceneMaterial->SetVector(kDeadZoneParams, engine::Vector4(0.0f, 0.0f, 0.0f, 10000.0f));
}

void GameZone::OnObjEnable() {
  OpenWholeMap();
}

void GameZone::OnObjDisable() {
  OpenWholeMap();
}

void GameZone::OnPropertyChanged(const std::string& name) {
  if (name != "centerX" && name != "centerY" && name != "radius") return;
  m_view->gameObject().SetActive(true);
  // centerY is a coordinate on the ground and goes to the world's z axis. The border particles
  // jump to the new place at once, while the ground shader glides there.
  m_view->transform().SetPosition(engine::Vector3(centerX, kViewHeight, centerY));
  m_view->shape().radius = radius;
  // Centre and radius arrive as separate writes, each starting a coroutine. The earlier one must
  // stop first, or several would advance the same drawn state towards different radii.
  StopAllCoroutines();
  StartCoroutine(ZoneAnimation(radius));
}

engine::Routine GameZone::ZoneAnimation(float target) {
  for (;;) {
    const float dt = engine::Time::deltaTime();
    // Each frame closes the share dt of the remaining gap, so the motion slows as it nears the
    // target. From 1000 to 500 with dt 0.02 the radius goes to 990, then 980.2. The target radius
    // is fixed per coroutine, but the centre fields are read anew each frame.
    m_oldRadius = engine::Mathf::Lerp(m_oldRadius, target, dt);
    m_oldCenter = engine::Vector2::Lerp(m_oldCenter, engine::Vector2(centerX, centerY), dt);
    m_sceneMaterial->SetVector(kDeadZoneParams,
                               engine::Vector4(m_oldCenter.x, 0.0f, m_oldCenter.y, m_oldRadius));
    co_await engine::NextFrame();
  }
}

}  // namespace MMO::Server::World::Objects
