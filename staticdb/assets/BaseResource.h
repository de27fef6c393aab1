#pragma once
// A handle to loaded resources that may own an engine data asset, and the loaded form of a
// weapon look.

#include <cstdint>

#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"

class BaseResource {
 public:
  // The data asset that the handle owns; none at creation.
  engine::Ref<engine::ScriptableObject> m_resourceOwner;

  BaseResource() = default;
  BaseResource(const BaseResource&) = delete;
  BaseResource& operator=(const BaseResource&) = delete;
  // Finalisation: unloads the owner unless Dispose already did.
  virtual ~BaseResource();

  // Unloads the owner, when one is set, and withdraws the handle from finalisation; the owner
  // stays set. The owner is unloaded once however often this is called.
  virtual void Dispose();

  void SetOwner(const engine::Ref<engine::ScriptableObject>& owner) { m_resourceOwner = owner; }

 private:
  bool m_finalized = false;
};

// One weapon look, loaded: its view template, its material (none when it has none) and its icon.
class WeaponSkinInfo : public BaseResource {
 public:
  int32_t id = 0;
  engine::Ref<engine::Template> viewPrefab;
  engine::Ref<engine::Material> overrideMaterial;
  engine::Ref<engine::Sprite> icon;

  // Releases nothing; the holder calls it when it no longer needs the handle.
  void UnLoad() {}
};
