#pragma once
// Pools of scene-object copies for views that come and go many times a second (projectiles,
// one-off effects, hit numbers). A pool keeps, per template name, a list of copies: taking one
// activates the first idle copy (a new copy is made only when all are in use), giving it back
// deactivates it. Each copy carries an ObjectInPool that knows its pool (weakly: the pool's life
// does not depend on its copies), whether it is in use, and when it returns by itself.
//
// A pool is held through a base::Ptr (base::New<ObjectsPool>(parent)); its copies refer to it
// through that ownership.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace World {

class ObjectsPool;

// The base of every poolable view.
class ObjectInPool : public engine::MonoBehaviour {
 public:
  // When above 0, the copy returns to its pool by itself once it has been in use longer than
  // this many seconds.
  float m_fAvtoDeleteTime = 0.0f;
  // Told true when the copy is taken and false when it is given back.
  base::Event<bool> onAwake;

  bool Used() const { return m_bUsed; }
  // Taking (true) stamps the time, activates the copy, counts it in its pool and calls
  // OnAwakeFromPool; giving back (false) stops following, deactivates it and uncounts it. An
  // unchanged value does nothing.
  void SetUsed(bool value);
  const base::WPtr<ObjectsPool>& Pool() const { return m_parentPool; }
  void SetPool(base::WPtr<ObjectsPool> pool) { m_parentPool = std::move(pool); }

  // Gives the copy back: after `fTimeDelay` seconds when that is above 0.01 s, else at once.
  void SetNoUse(float fTimeDelay);
  // After each frame the copy moves to `obj` (and takes its rotation unless `bPosOnly`).
  void SetTransformParent(const engine::Ref<engine::Transform>& obj, bool bPosOnly);
  // Called when the copy is taken: stops following and tells onAwake(true).
  virtual void OnAwakeFromPool();

  BASE_DERIVED_MEMBER_LIST(ObjectInPool, engine::MonoBehaviour, BASE_FIELD(m_fAvtoDeleteTime))

 protected:
  // After the base's end-of-frame step; empty in the base.
  virtual void OnLateUpdate() {}
  void LateUpdate() override;

 private:
  friend class ObjectsPool;
  static constexpr const char* kGiveBack = "ObjectInPool.SetNoUse";

  bool m_bUsed = false;
  engine::Ref<engine::Transform> m_transformParent;
  base::WPtr<ObjectsPool> m_parentPool;
  float m_fCreationTime = 0.0f;
  bool m_bParentPosOnly = true;
};

class ObjectsPool : public std::enable_shared_from_this<ObjectsPool> {
 public:
  using CopyList = std::vector<engine::Ref<ObjectInPool>>;
  using PoolMap = base::OrderedMap<std::string, CopyList>;
  using PrefabMap = base::OrderedMap<std::string, engine::Ref<engine::Template>>;

  // Copies are made below `parent` (none: at the scene's top level).
  explicit ObjectsPool(engine::Ref<engine::Transform> parent);

  const engine::Ref<engine::Transform>& ParentObj() const { return m_parentForAll; }
  void SetParentObj(engine::Ref<engine::Transform> parent) { m_parentForAll = std::move(parent); }
  // Template name to its copies; null after Cleanup.
  const base::Ptr<PoolMap>& Pool() const { return m_arPool; }
  // Copies in use, over all templates.
  int32_t ObjectsUsed() const { return m_iObjectsUsed; }

  // A copy where the copy last was.
  engine::Ref<ObjectInPool> Instantiate(const engine::Ref<engine::Template>& prefab);
  // A copy, moved to `position` with `rotation` when `setTransforms`. A missing template logs
  // the error "Instantiate: prefab = null" and gives none; a template without an ObjectInPool
  // on its root throws base::InvalidCast.
  engine::Ref<ObjectInPool> Instantiate(const engine::Ref<engine::Template>& prefab,
                                        const engine::Vector3& position,
                                        const engine::Quaternion& rotation, bool setTransforms);
  // A copy at the position and rotation of `where`.
  engine::Ref<ObjectInPool> Instantiate(const engine::Ref<engine::Template>& prefab,
                                        const engine::Transform& where);
  // A copy of the template of that resource name, placed; none (logged) when there is none.
  engine::Ref<ObjectInPool> Instantiate(const std::string& strPrefabName,
                                        const engine::Transform& where);
  engine::Ref<ObjectInPool> Instantiate(const std::string& strPrefabName,
                                        const engine::Vector3& vPos,
                                        const engine::Quaternion& qRol);

  // Makes sure the template has a list (one copy when new) and adds `count` idle copies.
  void ReservePool(const engine::Ref<engine::Template>& prefab, int count);
  // Destroys every copy and drops both maps: the pool cannot be used afterwards (using it throws
  // base::NullReference).
  void Cleanup();

  void OnUsed(ObjectInPool&) { ++m_iObjectsUsed; }
  void OnNotUsed(ObjectInPool&) { --m_iObjectsUsed; }

 private:
  friend class ObjectInPool;
  // Makes the template's list with its first idle copy when there is none.
  void EnsureList(const engine::Ref<engine::Template>& prefab);
  // A new idle copy at the end of the template's list.
  engine::Ref<ObjectInPool> AddIdleCopy(const engine::Ref<engine::Template>& prefab);
  engine::Ref<engine::Template> FindPrefab(const std::string& name);

  engine::Ref<engine::Transform> m_parentForAll;
  base::Ptr<PrefabMap> m_arPrefabs;
  base::Ptr<PoolMap> m_arPool;
  int32_t m_iObjectsUsed = 0;
};

}  // namespace World
