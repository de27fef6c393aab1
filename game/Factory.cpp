/*
 * Turns ids and names into visible objects and catalogue data through one shared factory, which
 * Instance loads and initialises on first use. Projectiles and effects are drawn from pools, while
 * named objects, interactors and tank views are instantiated afresh. The lookups in the lower half
 * keep no state: they ask the asset databases on each call. A bad id gives an empty result in some
 * methods and an exception in others, so callers have to know which kind they use.
 */
#include "game/Factory.h"

#include "engine/Debug.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "game/Game.h"
#include "game/IGameRules.h"
#include "game/InteractorView.h"
#include "game/ItemView.h"
#include "game/TankView.h"
#include "staticdb/StaticDb.h"
#include "staticdb/assets/BoxInfoDb.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinInfoView.h"

namespace LevelObjects {

namespace {

// Shared by all callers of Instance and filled on its first call.
engine::Ref<Factory> s_factory;

std::string Id(int32_t id) {
  return std::to_string(id);
}

// Starts every particle system of a copy, inactive children included, and passes an empty copy
// through so that callers can chain it. Play gets false because the loop itself reaches each child
// system.
engine::Ref<World::ObjectInPool> PlayParticles(const engine::Ref<World::ObjectInPool>& copy) {
  if (!copy) return copy;
  for (const auto& system :
       copy->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true))
    system->Play(false);
  return copy;
}

}  // namespace

Factory::Factory() = default;
Factory::~Factory() = default;

engine::Ref<Factory> Factory::Instance() {
  if (!s_factory) {
    s_factory = engine::Resources::Load<Factory>("ObjectsFactory");
    // Without the stored asset an empty factory stands in: Instance still returns an object with
    // working pools, but its template lists hold nothing.
    if (!s_factory) s_factory = engine::ScriptableObject::CreateInstance<Factory>();
    s_factory->Init();
  }
  return s_factory;
}

// Meant to run once per factory: the name table is not cleared here, so a second run would report
// every name as a duplicate.
void Factory::Init() {
  m_effectsPool = base::New<World::ObjectsPool>(engine::Ref<engine::Transform>());
  m_bulletsPool = base::New<World::ObjectsPool>(engine::Ref<engine::Transform>());
  m_uiPool = base::New<World::ObjectsPool>(engine::Ref<engine::Transform>());
  for (const ObjectInfo& info : m_arObjects) {
    // The first entry with a name wins; later ones are logged and skipped, so the order of
    // m_arObjects decides which template InstanceObject uses.
    if (m_arName2Obj.ContainsKey(info.m_strName)) {
      engine::Debug::LogError("Dublicate object name! - " + info.m_strName);
      continue;
    }
    m_arName2Obj.Add(info.m_strName, info);
  }
}

// Empties the pools and puts new ones in their place, so spawning works again straight away. The
// name table is left alone because it holds templates, not copies.
void Factory::Cleanup() {
  for (const auto* pool : {&m_effectsPool, &m_bulletsPool, &m_uiPool})
    if (*pool) (*pool)->Cleanup();
  m_effectsPool = base::New<World::ObjectsPool>(engine::Ref<engine::Transform>());
  m_bulletsPool = base::New<World::ObjectsPool>(engine::Ref<engine::Transform>());
  m_uiPool = base::New<World::ObjectsPool>(engine::Ref<engine::Transform>());
}

// A diagnostic that only logs: the number of projectiles in use, then each pool entry that is
// empty or carries no ItemView. Without a pool table it stops after the count.
void Factory::DumpPoolInfo() {
  engine::Debug::Log("Count:" + Id(m_bulletsPool->ObjectsUsed()));
  if (!m_bulletsPool->Pool()) return;
  for (const auto& [name, copies] : *m_bulletsPool->Pool()) {
    for (const engine::Ref<World::ObjectInPool>& copy : copies) {
      if (!copy)
        engine::Debug::Log("NULLABLE OBJECT FOUND!");
      else if (!copy->GetComponent<ItemView>())
        engine::Debug::Log("LevelObjects.ItemView = null OBJECT FOUND!");
    }
  }
}

// ---- Views of replicated items ----

engine::Ref<World::ObjectInPool> Factory::PooledBullet(int32_t iBulletId,
                                                       const engine::Vector3& vPos,
                                                       const engine::Quaternion& qRol) {
  // The id is a position in m_bullets. An id outside the list and an empty slot both throw here,
  // before the pool is asked for anything.
  if (iBulletId < 0 || iBulletId >= static_cast<int32_t>(m_bullets.size()) ||
      !m_bullets[static_cast<size_t>(iBulletId)])
    throw base::IndexOutOfRange("No projectile template for bullet id " + Id(iBulletId));
  return m_bulletsPool->Instantiate(m_bullets[static_cast<size_t>(iBulletId)], vPos, qRol, true);
}

engine::Ref<engine::Transform> Factory::InstanceBullet(int32_t iBulletId,
                                                       const engine::Vector3& vPos) {
  return InstanceBullet(iBulletId, vPos, engine::Quaternion::identity());
}

engine::Ref<engine::Transform> Factory::InstanceBullet(int32_t iBulletId,
                                                       const engine::Vector3& vPos,
                                                       const engine::Quaternion& qRol) {
  engine::Ref<World::ObjectInPool> copy = PooledBullet(iBulletId, vPos, qRol);
  // A bad id has already thrown, so an empty result means that the pool gave no copy.
  if (!copy) return {};
  return engine::Ref<engine::Transform>(copy->transform());
}

engine::Ref<engine::Transform> Factory::InstanceObject(const std::string& strName,
                                                       const engine::Vector3& vPos) {
  return InstanceObject(strName, vPos, engine::Quaternion::identity());
}

engine::Ref<engine::Transform> Factory::InstanceObject(const std::string& strName,
                                                       const engine::Vector3& vPos,
                                                       const engine::Quaternion& qRol) {
  const ObjectInfo* info = m_arName2Obj.find(strName);
  // An unknown name throws instead of returning an empty transform, so names must match an
  // m_strName exactly.
  if (!info) throw base::KeyNotFound("No template named '" + strName + "'");
  engine::Ref<Core::IGameRules> rules = Core::Game::Instance()->Rules;
  engine::Ref<engine::Transform> parent;
  // Hangs the object under the current rules when there are any; otherwise it is made without a
  // parent.
  if (rules) parent = engine::Ref<engine::Transform>(rules->transform());
  engine::Ref<engine::GameObject> copy = engine::Instantiate(info->m_prefab, vPos, qRol, parent);
  return engine::Ref<engine::Transform>(copy->transform());
}

engine::Ref<InteractorView> Factory::InstanceInteractor(
    int32_t iInteratorId, int32_t iInstanceId, const engine::Ref<engine::Transform>& parent) {
  // Unlike a projectile id, an id outside the list or an empty slot quietly yields no view. The
  // parent must be set, as its position and rotation are read.
  if (iInteratorId < 0 || iInteratorId >= static_cast<int32_t>(m_interactors.size())) return {};
  const engine::Ref<engine::Template>& tmpl = m_interactors[static_cast<size_t>(iInteratorId)];
  if (!tmpl) return {};
  engine::Ref<engine::GameObject> copy =
      engine::Instantiate(tmpl, parent->position(), parent->rotation(), parent);
  engine::Ref<InteractorView> view = copy->GetComponent<InteractorView>();
  if (!view) return {};
  // The first id names the kind of interactor and also selected the template; the second tells
  // this instance apart.
  view->SetInteractorId(iInteratorId);
  view->SetInstanceId(iInstanceId);
  return view;
}

engine::Ref<TankView> Factory::InstanceTankView(int32_t iId,
                                                const engine::Ref<engine::Transform>& parent) {
  // The vehicle id is not the model's index: the record's view_id is, so several vehicles can
  // share one model and differ by the texture chosen below.
  const int32_t viewId = StaticDb::Instance().vehicle->at(iId)->view_id->Value();
  engine::Ref<engine::Template> tmpl;
  // Slot 0 is the fallback for a view id of 0, one out of range or an empty slot. With five
  // models, a view id of 7 ends up at slot 0, so that slot has to hold a template.
  if (viewId > 0 && viewId < static_cast<int32_t>(m_tanks.size()))
    tmpl = m_tanks[static_cast<size_t>(viewId)];
  if (!tmpl) tmpl = m_tanks.at(0);
  engine::Ref<engine::GameObject> copy =
      engine::Instantiate(tmpl, parent->position(), parent->rotation(), parent);
  // Places the model exactly on its parent's origin and orientation, whatever local offset it got
  // when it was made.
  copy->transform().SetLocalPosition(engine::Vector3::zero());
  copy->transform().SetLocalRotation(engine::Quaternion::identity());
  engine::Ref<TankView> view = copy->GetComponent<TankView>();
  if (!view) return {};

  engine::Ref<engine::Texture> texture;
  if (engine::Ref<VehicleDb> vehicles = VehicleDb::Instance()) {
    // Matched by vehicle id, not by view id. The loop runs to the end, so the last matching entry
    // would decide.
    for (const VehicleDb::VehicleAsset& entry : vehicles->db)
      if (entry.id == iId) texture = engine::Resources::Load<engine::Texture>(entry.texture);
  }
  if (texture) {
    if (view->m_bodyRenderer) {
      if (engine::Ref<engine::Material> material = view->m_bodyRenderer->material())
        material->SetTexture("_MainTex", texture);
    }
  } else {
    // Not fatal: the model keeps the texture it came with and the view is still returned.
    engine::Debug::LogError("Cant find texture for vehicle skin:" + Id(iId));
  }
  view->SetVehicleId(iId);
  return view;
}

// ---- Effects ----

engine::Ref<World::ObjectInPool> Factory::SpawnEffect(const engine::Ref<engine::Template>& tmpl,
                                                      const engine::Vector3& vPos,
                                                      const engine::Quaternion& qRol,
                                                      float fNotUseTime) {
  engine::Ref<World::ObjectInPool> copy =
      PlayParticles(m_effectsPool->Instantiate(tmpl, vPos, qRol, true));
  if (!copy) return copy;
  // The longer of the two times wins, so an effect is not taken back before its own run is over: a
  // request for 5 s on a copy set to 7 s gives 7. If neither is above zero, no return is scheduled
  // here.
  const float t = std::max(fNotUseTime, copy->m_fAvtoDeleteTime);
  if (t > 0.0f) copy->SetNoUse(t);
  return copy;
}

engine::Ref<World::ObjectInPool> Factory::SpawnEffect(const std::string& strPrefabName,
                                                      const engine::Transform& where) {
  // This form and the next take the place from a transform and set no return time themselves,
  // unlike the form with fNotUseTime.
  return PlayParticles(m_effectsPool->Instantiate(strPrefabName, where));
}

engine::Ref<World::ObjectInPool> Factory::SpawnEffect(const engine::Ref<engine::Template>& tmpl,
                                                      const engine::Transform& where) {
  return PlayParticles(m_effectsPool->Instantiate(tmpl, where));
}

void Factory::PlayMissingHit(const engine::Vector3& pos) {
  // An empty list means silence; it also keeps the random index below from pointing into nothing.
  if (m_missingHitsSound.empty()) return;
  const int index = engine::Random::Range(0, static_cast<int>(m_missingHitsSound.size()));
  engine::AudioSource::PlayClipAtPoint(m_missingHitsSound[static_cast<size_t>(index)], pos);
}

// ---- Catalogue lookups ----

engine::Ref<engine::Sprite> Factory::GetWeaponSprite(int32_t id) const {
  engine::Ref<WeaponsDb> db = WeaponsDb::Instance();
  // A weapon id is a position in the catalogue list, not a stored key, so reordering that list
  // would change what each id means. The weapon lookups below follow the same rule.
  if (!db || id < 0 || id >= static_cast<int32_t>(db->db.size())) return {};
  return db->db[static_cast<size_t>(id)].icon;
}

engine::Ref<engine::Sprite> Factory::GetWeaponSpriteHd(int32_t id) const {
  engine::Ref<WeaponsDb> db = WeaponsDb::Instance();
  if (!db || id < 0 || id >= static_cast<int32_t>(db->db.size())) return {};
  return db->db[static_cast<size_t>(id)].iconHd;
}

engine::Ref<engine::Template> Factory::GetWeapon(int32_t id) const {
  engine::Ref<WeaponsDb> db = WeaponsDb::Instance();
  if (!db || id < 0 || id >= static_cast<int32_t>(db->db.size())) return {};
  // The catalogue holds only the resource path of the controller; the template is loaded here, and
  // the caller waits for it.
  return engine::Resources::Load<engine::Template>(db->db[static_cast<size_t>(id)].controller);
}

// Requests the same path as GetWeapon without waiting for it. A null pointer means there is no
// request at all, so check it before asking for progress or a result.
std::shared_ptr<engine::ResourceRequest> Factory::GetWeaponAsync(int32_t id) const {
  engine::Ref<WeaponsDb> db = WeaponsDb::Instance();
  if (!db || id < 0 || id >= static_cast<int32_t>(db->db.size())) return nullptr;
  return engine::Resources::LoadAsync(db->db[static_cast<size_t>(id)].controller);
}

WeaponsDb::WeaponInfoAsset Factory::GetWeaponInfoAsset(int32_t id) const {
  engine::Ref<WeaponsDb> db = WeaponsDb::Instance();
  if (!db || id < 0 || id >= static_cast<int32_t>(db->db.size()))
    throw base::IndexOutOfRange("No weapon catalogue entry " + Id(id));
  return db->db[static_cast<size_t>(id)];
}

std::vector<WeaponsDb::WeaponInfoAsset> Factory::GetAllWeapons() const {
  engine::Ref<WeaponsDb> db = WeaponsDb::Instance();
  if (!db) return {};
  // Returns a copy of the list in catalogue order, so an entry's index is also its weapon id.
  return db->db;
}

std::vector<WeaponSkinsDb::WeaponSkinInfoAsset> Factory::GetWeaponSkinsAll(int32_t weaponId) const {
  engine::Ref<WeaponSkinsDb> db = WeaponSkinsDb::Instance();
  if (!db) return {};
  return db->GetSkins(weaponId);
}

engine::Ref<engine::Sprite> Factory::GetWeaponSkinIcon(int32_t customItemId) const {
  engine::Ref<WeaponSkinsDb> db = WeaponSkinsDb::Instance();
  if (!db) return {};
  auto skin = db->GetSkin(customItemId);
  // An id without a skin entry gives an empty sprite and logs nothing.
  return skin ? skin->icon : engine::Ref<engine::Sprite>();
}

base::Ptr<WeaponSkinInfo> Factory::LoadSkin(const WeaponSkinsDb::WeaponSkinInfoAsset& asset) {
  base::Ptr<WeaponSkinInfo> info = asset.Load();
  // Both parts are needed: the override material is written into the view template, so that copies
  // made from it afterwards carry the skin's look. A skin with only one of them is returned as
  // loaded.
  if (info->overrideMaterial && info->viewPrefab) {
    auto view = info->viewPrefab->GetComponent<Core::Weapon::WeaponSkinInfoView>();
    if (view) {
      engine::Ref<engine::Material> material = info->overrideMaterial;
      // The material is captured by value, so the callback holds its own reference and does not
      // depend on info.
      info->viewPrefab->Write<Core::Weapon::WeaponSkinInfoView>(
          view, [material](Core::Weapon::WeaponSkinInfoView& v) { v.m_material = material; });
    }
  }
  return info;
}

base::Ptr<WeaponSkinInfo> Factory::GetWeaponSkin(int32_t customItemId) const {
  engine::Ref<WeaponSkinsDb> db = WeaponSkinsDb::Instance();
  if (!db) return nullptr;
  auto skin = db->GetSkin(customItemId);
  // Goes through LoadSkin, so a skin fetched by item id has its override material applied just
  // like a default one.
  return skin ? LoadSkin(*skin) : nullptr;
}

engine::Ref<engine::Sprite> Factory::GetWeaponDefaultSkinIcon(int32_t weaponId) const {
  engine::Ref<WeaponSkinsDb> db = WeaponSkinsDb::Instance();
  if (!db) return {};
  auto skin = db->GetDefaultSkin(weaponId);
  return skin ? skin->icon : engine::Ref<engine::Sprite>();
}

base::Ptr<WeaponSkinInfo> Factory::GetWeaponDefaultSkin(int32_t weaponId) const {
  engine::Ref<WeaponSkinsDb> db = WeaponSkinsDb::Instance();
  if (!db) return nullptr;
  // Looks up by weapon id, where GetWeaponSkin takes a custom item id; the two number ranges must
  // not be mixed.
  auto skin = db->GetDefaultSkin(weaponId);
  return skin ? LoadSkin(*skin) : nullptr;
}

engine::Ref<engine::Sprite> Factory::FindVehicleSprite(int32_t id) const {
  engine::Ref<VehicleDb> db = VehicleDb::Instance();
  // Vehicles are found by their stored id, so gaps and any order are allowed, and the first match
  // wins. A missing database and an unknown id end in the same error message.
  if (db)
    for (const VehicleDb::VehicleAsset& entry : db->db)
      if (entry.id == id) return entry.sprite;
  engine::Debug::LogError("Invalid vehicle ID! - " + Id(id));
  return {};
}

engine::Ref<engine::Texture> Factory::FindVehicleHands(int32_t id) const {
  engine::Ref<VehicleDb> db = VehicleDb::Instance();
  if (db)
    for (const VehicleDb::VehicleAsset& entry : db->db)
      if (entry.id == id) return engine::Resources::Load<engine::Texture>(entry.textureHands);
  engine::Debug::LogError("Invalid vehicle ID! - " + Id(id));
  return {};
}

engine::Ref<engine::Sprite> Factory::FindBoxSprite(int32_t id) const {
  engine::Ref<BoxInfoDb> db = BoxInfoDb::Instance();
  if (db)
    for (const BoxInfoDb::BoxInfoAsset& entry : db->db)
      if (entry.id == id) return engine::Resources::Load<engine::Sprite>(entry.sprite);
  engine::Debug::LogError("Invalid box ID! - " + Id(id));
  return {};
}

engine::Ref<engine::Sprite> Factory::FindBoxOpenSprite(int32_t id) const {
  engine::Ref<BoxInfoDb> db = BoxInfoDb::Instance();
  if (db)
    for (const BoxInfoDb::BoxInfoAsset& entry : db->db)
      if (entry.id == id) return engine::Resources::Load<engine::Sprite>(entry.openSprite);
  engine::Debug::LogError("Invalid box ID! - " + Id(id));
  return {};
}

engine::Ref<engine::Sprite> Factory::GetBundleSprite(int32_t bID) const {
  for (const Bundle& bundle : m_bundleimages)
    if (bundle.id == bID) return bundle.sprite;
  // An unknown bundle gives an empty sprite without a log entry.
  return {};
}

engine::Ref<engine::Sprite> Factory::GetPriceSprite(bool isHard) const {
  // Slot 1 is the hard price and slot 0 the other, so the list needs both entries in that order.
  return m_priceSprites.at(isHard ? 1 : 0);
}

engine::Color Factory::GetGradeColor(int32_t grade) const {
  // Throws on a bad grade instead of handing out a default colour.
  if (grade < 0 || grade >= static_cast<int32_t>(m_grades.size()))
    throw base::IndexOutOfRange("No grade " + Id(grade));
  return m_grades[static_cast<size_t>(grade)].m_color;
}

const Factory::EmojiInfo* Factory::FindEmoji(const std::string& tag) const {
  for (const EmojiInfo& emoji : m_emoji)
    if (emoji.m_tag == tag) return &emoji;
  return nullptr;
}

std::string Factory::GetWeaponName(int32_t weaponId, int32_t customItemId) const {
  StaticData::Data& db = StaticDb::Instance();
  const std::string weapon = db.weapon->at(weaponId)->name->Value().ValueOrEmpty();
  // A negative item id stands for no skin and gives the weapon name alone, in bold.
  if (customItemId < 0) return "<b>" + weapon + "</b>";
  // The bold part ends after the separator: weapon Rifle with skin Desert reads Rifle | Desert,
  // with only Desert in normal weight. A name without a value becomes empty text.
  return "<b>" + weapon + " | </b>" +
         db.custom_item->at(customItemId)->name->Value().ValueOrEmpty();
}

}  // namespace LevelObjects
