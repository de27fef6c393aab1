#pragma once
// The game's catalogue of battle and hangar assets with its object pools: it makes the views of
// replicated items (projectiles from a pool, avatars from named templates), spawns pooled
// one-off effects for the battle client, makes vehicle models and interactor effects, and
// answers the screens' questions for icons, sprites, colours, emoji and weapon names. A data
// asset loaded from the resource "ObjectsFactory". Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "client/IGameListener.h"
#include "client/ObjectsPool.h"
#include "engine/Audio.h"
#include "engine/Color.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/Texture.h"
#include "staticdb/assets/BaseResource.h"
#include "staticdb/assets/WeaponSkinsDb.h"
#include "staticdb/assets/WeaponsDb.h"

class InteractorView;

namespace LevelObjects {

class TankView;

class Factory : public engine::ScriptableObject, public World::IPoolObjectsFactory {
 public:
  BASE_DERIVED_MEMBERS(Factory, engine::ScriptableObject)

  struct ObjectInfo {
    std::string m_strName;
    engine::Ref<engine::Template> m_prefab;
  };
  struct EmojiInfo {
    std::string m_tag;
    engine::Ref<engine::Sprite> m_sprite;
    bool m_useCloud = false;
    bool m_visible2Enamy = false;
  };
  struct GradeInfo {
    std::string m_name;
    engine::Color m_color;
  };
  struct Bundle {
    int32_t id = 0;
    engine::Ref<engine::Sprite> sprite;
  };

  engine::Color m_myTeamColor;
  engine::Color m_enemyTeamColor;
  // The named templates, among them "Player_Module", "ForeignPlayer" and "AiForeignPlayer".
  std::vector<ObjectInfo> m_arObjects;
  // Projectile templates by bullet id (each with an ObjectInPool and a projectile view).
  std::vector<engine::Ref<engine::Template>> m_bullets;
  // InteractorView templates by interactor id.
  std::vector<engine::Ref<engine::Template>> m_interactors;
  // Vehicle models by the vehicle row's view_id; entry 0 is the fallback.
  std::vector<engine::Ref<engine::Template>> m_tanks;
  engine::Ref<engine::AudioClip> m_audioButton;
  engine::Ref<engine::Template> m_respShieldEffect;
  engine::Ref<engine::Template> m_hitEffectBody;
  engine::Ref<engine::Template> m_hitEffectHead;
  engine::Ref<engine::Template> m_finalPosPref;
  std::vector<EmojiInfo> m_emoji;
  // A weapon lying in the level.
  engine::Ref<engine::Template> m_weaponInLevelView;
  // HatView templates by custom item id.
  std::vector<engine::Ref<engine::Template>> m_hats;
  std::vector<GradeInfo> m_grades;
  std::vector<engine::Ref<engine::Sprite>> m_levelIcons;
  std::vector<Bundle> m_bundleimages;
  // [0] soft currency, [1] hard currency.
  std::vector<engine::Ref<engine::Sprite>> m_priceSprites;
  std::vector<engine::Ref<engine::AudioClip>> m_missingHitsSound;
  std::vector<engine::Color> m_squadColors;

  Factory();
  ~Factory() override;

  // The factory: loaded from "ObjectsFactory" (an empty one when that gives none) and set up on
  // first use, again once destroyed; later calls give the same one.
  static engine::Ref<Factory> Instance();

  // Empties the three pools and replaces them by new ones.
  void Cleanup();
  const base::Ptr<World::ObjectsPool>& UiPool() const { return m_uiPool; }
  // Logs the projectile pool's state.
  void DumpPoolInfo();

  // ---- Views of replicated items ----
  // A pooled copy of projectile template `iBulletId`; base::IndexOutOfRange for an id outside
  // m_bullets or without a template.
  engine::Ref<engine::Transform> InstanceBullet(int32_t iBulletId, const engine::Vector3& vPos);
  engine::Ref<engine::Transform> InstanceBullet(int32_t iBulletId, const engine::Vector3& vPos,
                                                const engine::Quaternion& qRol);
  // A new copy of the named template, below the battle context's rule view when there is one;
  // base::KeyNotFound for a name the catalogue lacks.
  engine::Ref<engine::Transform> InstanceObject(const std::string& strName,
                                                const engine::Vector3& vPos);
  engine::Ref<engine::Transform> InstanceObject(const std::string& strName,
                                                const engine::Vector3& vPos,
                                                const engine::Quaternion& qRol);
  // A new interactor effect below `parent` with both ids set; none for an id without a template.
  engine::Ref<InteractorView> InstanceInteractor(int32_t iInteratorId, int32_t iInstanceId,
                                                 const engine::Ref<engine::Transform>& parent);
  // A new vehicle model of vehicle `iId` below `parent`, wearing the vehicle's skin texture.
  engine::Ref<TankView> InstanceTankView(int32_t iId, const engine::Ref<engine::Transform>& parent);

  // ---- Effects ----
  // A copy from the effect pool at vPos with qRol, its particle systems started, given back
  // after the larger of fNotUseTime and its own return time when that is above 0.
  engine::Ref<World::ObjectInPool> SpawnEffect(const engine::Ref<engine::Template>& tmpl,
                                               const engine::Vector3& vPos,
                                               const engine::Quaternion& qRol,
                                               float fNotUseTime) override;
  // A copy (by template name or template) at the place of `where`, its particles playing.
  engine::Ref<World::ObjectInPool> SpawnEffect(const std::string& strPrefabName,
                                               const engine::Transform& where);
  engine::Ref<World::ObjectInPool> SpawnEffect(const engine::Ref<engine::Template>& tmpl,
                                               const engine::Transform& where);
  // One of m_missingHitsSound, chosen uniformly, played at `pos`.
  void PlayMissingHit(const engine::Vector3& pos);

  // ---- Catalogue lookups ----
  // By weapon id as the index of the weapons catalogue; none for an id outside it.
  engine::Ref<engine::Sprite> GetWeaponSprite(int32_t id) const;
  engine::Ref<engine::Sprite> GetWeaponSpriteHd(int32_t id) const;
  // The weapon controller template named by the entry.
  engine::Ref<engine::Template> GetWeapon(int32_t id) const;
  // The same load as an asynchronous request; none for an id outside the catalogue.
  std::shared_ptr<engine::ResourceRequest> GetWeaponAsync(int32_t id) const;
  // The entry itself; base::IndexOutOfRange for an id outside the catalogue.
  WeaponsDb::WeaponInfoAsset GetWeaponInfoAsset(int32_t id) const;
  std::vector<WeaponsDb::WeaponInfoAsset> GetAllWeapons() const;

  std::vector<WeaponSkinsDb::WeaponSkinInfoAsset> GetWeaponSkinsAll(int32_t weaponId) const;
  engine::Ref<engine::Sprite> GetWeaponSkinIcon(int32_t customItemId) const;
  // The look loaded, its override material written into its view template first; none when no
  // look has that id.
  base::Ptr<WeaponSkinInfo> GetWeaponSkin(int32_t customItemId) const;
  engine::Ref<engine::Sprite> GetWeaponDefaultSkinIcon(int32_t weaponId) const;
  base::Ptr<WeaponSkinInfo> GetWeaponDefaultSkin(int32_t weaponId) const;

  // The error "Invalid vehicle ID! - " / "Invalid box ID! - " and none for an unknown id.
  engine::Ref<engine::Sprite> FindVehicleSprite(int32_t id) const;
  engine::Ref<engine::Texture> FindVehicleHands(int32_t id) const;
  engine::Ref<engine::Sprite> FindBoxSprite(int32_t id) const;
  engine::Ref<engine::Sprite> FindBoxOpenSprite(int32_t id) const;

  engine::Ref<engine::Sprite> GetBundleSprite(int32_t bID) const;
  engine::Ref<engine::Sprite> GetPriceSprite(bool isHard) const;
  // base::IndexOutOfRange for a grade outside m_grades.
  engine::Color GetGradeColor(int32_t grade) const;
  // The first emoji with that tag, or null.
  const EmojiInfo* FindEmoji(const std::string& tag) const;
  // "<b>" + weapon name + "</b>", or with a custom item "<b>" + weapon name + " | </b>" + its
  // name; base::KeyNotFound for a missing row.
  std::string GetWeaponName(int32_t weaponId, int32_t customItemId) const;

 private:
  void Init();
  static base::Ptr<WeaponSkinInfo> LoadSkin(const WeaponSkinsDb::WeaponSkinInfoAsset& asset);
  engine::Ref<World::ObjectInPool> PooledBullet(int32_t iBulletId, const engine::Vector3& vPos,
                                                const engine::Quaternion& qRol);

  base::OrderedMap<std::string, ObjectInfo> m_arName2Obj;
  base::Ptr<World::ObjectsPool> m_effectsPool;
  base::Ptr<World::ObjectsPool> m_bulletsPool;
  base::Ptr<World::ObjectsPool> m_uiPool;
};

}  // namespace LevelObjects
