#pragma once
// The registry of a battle map's replicated scene objects, one component at the root of them.
// The battle server addresses each object by the small integer id fixed in the map; the scene
// routes the server's property sets and events to them.
//
// It starts when its component first becomes active (Awake, after the map's builder has made the
// whole tree): it registers every scene object below it, destroys the rule objects of the modes
// that are not played (their ids stay registered; writes to a destroyed object are ignored and
// logged) and makes itself the battle client's active scene.

#include <cstdint>
#include <string>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "client/SceneObjectWrapper.h"
#include "engine/MonoBehaviour.h"
#include "protocol/WorldScene.h"
#include "protocol/events/SceneEvents.h"
#include "protocol/ops/OpCodes.h"

class Item;
class MyItem;

namespace World {

class SceneRules;

class Scene : public engine::MonoBehaviour, public IScene {
 public:
  // Replication received within this many seconds of the scene's start is initial.
  static constexpr float kInitialReplicationTime = 5.0f;

  // The map's rule objects indexed by EGameRules; entries may be empty.
  std::vector<engine::Ref<SceneRules>> m_rules;

  // Events 11 to 14 of the battle server.
  void OnReplicationEvent(const MMO::Common::SceneObjectReplication& data);
  void OnSceneObjectEvent(const MMO::Common::SceneObjectEvent& data);
  // The instance goes to the first listed avatar that the battle client knows, once per scene.
  void OnCreateInteractor(const MMO::Common::CreateInteractor& data);
  void OnDestroyInteractor(const MMO::Common::DestroyInteractor& data);

  // Calls OnSpawnLocalPlayer on every registered object that still exists, in registration order.
  void OnSpawnLocalPlayer(const base::Ptr<MyItem>& avatar);

  // The rule object of the mode the battle client plays. Throws base::IndexOutOfRange for a mode
  // without an entry; an empty entry gives an empty Ref.
  engine::Ref<SceneRules> RulesImpl() const;
  // Registers one object under its id (the last one registered under an id wins); an object
  // whose id is -1 is not registered.
  void AddObject(SceneObjectWrapper& obj);
  // The object registered under `id` (an empty Ref when there is none or it was destroyed).
  engine::Ref<SceneObjectWrapper> Find(int32_t id) const;
  // The running time at which the scene started.
  float SceneStartTime() const { return m_fSceneStartTime; }
  // Every registered object by id, in the map's enumeration order (a destroyed object's Ref is
  // dead).
  const base::OrderedMap<int32_t, engine::Ref<SceneObjectWrapper>>& RegisteredObjects() const {
    return m_arObjects;
  }

  // IScene.
  // The name of the loaded map scene.
  std::string Name() const override;
  // Gives no objects.
  std::vector<ISceneObject*> Objects() const override;
  ISceneRules* Rules() const override;
  // The client never loads a level description: both throw base::NotImplemented.
  void Load(const std::string& file, MMO::Common::EGameRules rules) override;
  void FromSerialize(const SceneSerializeWrapper& wrapper, MMO::Common::EGameRules rules) override;
  // The level description (LevelDescription.cpp): renumbers every scene object of the hierarchy
  // and describes it; nothing when the scene has no rule objects.
  base::Ptr<SceneSerializeWrapper> ToSerialize() override;
  // Writes ToSerialize() as XML to the file (made or replaced); false when it cannot be opened.
  bool Save(const std::string& strFileName);
  // The per-frame step: nothing.
  void Update() override {}

  BASE_DERIVED_MEMBERS(Scene, engine::MonoBehaviour)

 protected:
  void Awake() override;

 private:
  void Register(engine::Transform& node);
  void ReplicateObject(int32_t id, const MMO::Common::PropertyTable& table);
  // The live object under `id`; logs and gives null for one that was destroyed.
  SceneObjectWrapper* LiveObject(int32_t id, const char* what) const;

  base::OrderedMap<int32_t, engine::Ref<SceneObjectWrapper>> m_arObjects;
  // Interactor instance id to the avatar that carries it; only grows. Held weakly: the battle
  // client's registry owns the items.
  base::OrderedMap<int32_t, base::WPtr<Item>> m_arInteractor2Item;
  float m_fSceneStartTime = 0.0f;
};

}  // namespace World
