#pragma once
// Assets by name. Content registers a factory per resource path; Load makes the asset on first
// use and keeps it until it is unloaded (UnloadAsset or Destroy), after which holders see a dead
// Ref and the next Load makes a fresh one. Paths compare with '\' and '/' as the same separator.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

// The base of data assets: gets Awake and OnEnable when made, OnDisable and OnDestroy when
// unloaded or destroyed.
class ScriptableObject : public Object {
 public:
  BASE_DERIVED_MEMBERS(ScriptableObject, Object)

  // Makes an asset that belongs to no resource path (kept until destroyed).
  template <class T>
  static Ref<T> CreateInstance();

 protected:
  ScriptableObject();
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend struct detail::Access;
  static void Adopt(std::shared_ptr<ScriptableObject> asset);
};

// An asynchronous load. The headless engine loads at once, so a request is done when it is made;
// `asset` is what Load would have given.
class ResourceRequest {
 public:
  explicit ResourceRequest(Ref<Object> asset) : m_asset(std::move(asset)) {}
  bool isDone() const { return true; }
  float progress() const { return 1.0f; }
  const Ref<Object>& asset() const { return m_asset; }

 private:
  Ref<Object> m_asset;
};

class Resources {
 public:
  using Factory = std::function<std::shared_ptr<Object>()>;

  // Registers (or replaces) the factory of a path. The asset's name is the last part of the
  // path unless the factory names it.
  static void Register(const std::string& path, Factory factory);
  // A data asset of type T, default-constructed and then configured.
  template <class T>
  static void RegisterAsset(const std::string& path, std::function<void(T&)> configure = {});
  static bool IsRegistered(std::string_view path);
  // Unloads every asset and forgets every factory.
  static void ClearRegistry();

  // The asset, or an empty Ref when no factory has that path (or the asset is not a T).
  static Ref<Object> Load(std::string_view path);
  template <class T>
  static Ref<T> Load(std::string_view path) {
    return Load(path).As<T>();
  }
  // The same load as a request (done at once here).
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path) {
    return std::make_shared<ResourceRequest>(Load(path));
  }
  // Destroys a loaded asset; refused (logged) for game objects and components.
  // Counted only: assets are freed when their last holder lets go.
  static void UnloadUnusedAssets();
  static int unloadUnusedAssetsCount();
  static void UnloadAsset(Object* asset);
  template <class T>
  static void UnloadAsset(const Ref<T>& asset) {
    UnloadAsset(asset.object());
  }
};

template <class T>
Ref<T> ScriptableObject::CreateInstance() {
  static_assert(std::is_base_of_v<ScriptableObject, T>, "CreateInstance needs a data asset type");
  auto asset = std::make_shared<T>();
  T* raw = asset.get();
  Adopt(std::move(asset));
  return Ref<T>(raw);
}

template <class T>
void Resources::RegisterAsset(const std::string& path, std::function<void(T&)> configure) {
  Register(path, [configure]() -> std::shared_ptr<Object> {
    auto asset = std::make_shared<T>();
    if (configure) configure(*asset);
    return asset;
  });
}

}  // namespace engine
