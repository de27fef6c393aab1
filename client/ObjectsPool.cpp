/*
 * Recycles scene objects by switching them on and off instead of creating and destroying them. A
 * request by resource name first resolves the template through a cache, and the requests then meet
 * in one Instantiate, which finds or makes an idle copy, places it and marks it used. From there
 * the copy runs itself: its late update follows a target and watches its lifetime, and SetNoUse
 * sends it back. SetUsed is the switch both directions pass through, and it keeps the pool's count
 * of used copies in step with the copy's own flag.
 */
#include "client/ObjectsPool.h"

#include "base/Failure.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace World {

// ---- ObjectInPool ------------------------------------------------------------------------------

void ObjectInPool::SetUsed(bool value) {
  // Without this test a repeated call would count the same copy twice in its pool.
  if (value == m_bUsed) return;
  // The flag is stored before any callback, so a nested call with the same value returns at once.
  m_bUsed = value;
  // Holding the pool here keeps it alive for the whole switch; if it is already gone, the copy
  // still switches but nothing is counted.
  base::Ptr<ObjectsPool> pool = m_parentPool.Obj();
  if (value) {
    // A give-back still pending from the copy's previous use must not return it now.
    CancelInvoke(kGiveBack);
    m_fCreationTime = engine::Time::time();
    gameObject().SetActive(true);
    if (pool) pool->OnUsed(*this);
    // Comes last, so overrides and listeners find the copy active, stamped and counted.
    OnAwakeFromPool();
  } else {
    m_transformParent.reset();
    gameObject().SetActive(false);
    if (pool) pool->OnNotUsed(*this);
  }
}

// Clears what the previous user set, so a follow target must be given after the copy is taken; one
// set earlier is lost here.
void ObjectInPool::OnAwakeFromPool() {
  m_bParentPosOnly = false;
  m_transformParent.reset();
  onAwake.Raise(true);
}

void ObjectInPool::SetNoUse(float fTimeDelay) {
  if (fTimeDelay > 0.01f) {
    // The timer calls back with 0, which takes the immediate path below: a delay of 0.5 waits,
    // while 0.01 or less returns the copy now.
    Invoke(
        kGiveBack, [this] { SetNoUse(0.0f); }, fTimeDelay);
    return;
  }
  SetUsed(false);
  m_transformParent.reset();
  // Raised even if the copy was already idle, because only SetUsed stops on an unchanged flag.
  onAwake.Raise(false);
}

void ObjectInPool::SetTransformParent(const engine::Ref<engine::Transform>& obj, bool bPosOnly) {
  m_transformParent = obj;
  m_bParentPosOnly = bPosOnly;
}

void ObjectInPool::LateUpdate() {
  // The comparison is strict: with a lifetime of 2, a copy taken at time 10 is still kept at 12
  // and goes back on the first frame after that.
  if (m_fAvtoDeleteTime > 0.0f && engine::Time::time() - m_fCreationTime > m_fAvtoDeleteTime)
    SetNoUse(0.0f);
  // Giving the copy back above has cleared the target, so an expired copy is not moved again. A
  // target that no longer exists also leaves the copy where it is.
  if (engine::Transform* follow = m_transformParent.get()) {
    if (m_bParentPosOnly)
      transform().SetPosition(follow->position());
    else
      transform().SetPositionAndRotation(follow->position(), follow->rotation());
  }
  OnLateUpdate();
}

// ---- ObjectsPool -------------------------------------------------------------------------------

ObjectsPool::ObjectsPool(engine::Ref<engine::Transform> parent)
    : m_parentForAll(std::move(parent)),
      m_arPrefabs(base::New<PrefabMap>()),
      m_arPool(base::New<PoolMap>()) {}

engine::Ref<ObjectInPool> ObjectsPool::AddIdleCopy(const engine::Ref<engine::Template>& prefab) {
  const std::string name = prefab->name();
  engine::Ref<engine::GameObject> go = m_parentForAll
                                           ? engine::Instantiate(prefab, m_parentForAll, false)
                                           : engine::Instantiate(prefab);
  engine::Ref<ObjectInPool> copy = go->GetComponent<ObjectInPool>();
  if (!copy) {
    // Removes the unusable object before throwing, so a wrong template leaves nothing behind in
    // the scene.
    engine::DestroyImmediate(go.get());
    throw base::InvalidCast("The template '" + name + "' is not a pool object");
  }
  // Needs the pool to be owned by a shared pointer; without such an owner lock() yields null and
  // the copy has no pool to report to.
  copy->m_parentPool = base::WPtr<ObjectsPool>(weak_from_this().lock());
  copy->m_bUsed = false;
  // Switched off directly rather than through SetUsed, since a copy that was never counted as used
  // must not lower the count.
  go->SetActive(false);
  // Looked up again: the copy's own start-up may have used this pool.
  m_arPool->at(name).push_back(copy);
  return copy;
}

void ObjectsPool::EnsureList(const engine::Ref<engine::Template>& prefab) {
  // Lists are keyed by the template's own name, so two templates with the same name share one list
  // and each other's copies.
  const std::string& name = prefab->name();
  if (m_arPool->ContainsKey(name)) return;
  // The empty list must exist first, because AddIdleCopy looks it up by name to append to it.
  m_arPool->Add(name, CopyList());
  AddIdleCopy(prefab);
}

engine::Ref<ObjectInPool> ObjectsPool::Instantiate(const engine::Ref<engine::Template>& prefab) {
  return Instantiate(prefab, engine::Vector3(), engine::Quaternion::identity(), false);
}

engine::Ref<ObjectInPool> ObjectsPool::Instantiate(const engine::Ref<engine::Template>& prefab,
                                                   const engine::Vector3& position,
                                                   const engine::Quaternion& rotation,
                                                   bool setTransforms) {
  if (!prefab) {
    engine::Debug::LogError("Instantiate: prefab = null");
    return {};
  }
  EnsureList(prefab);
  engine::Ref<ObjectInPool> copy;
  // Copies destroyed from outside (their scene was unloaded) are never handed out again.
  for (const engine::Ref<ObjectInPool>& candidate : m_arPool->at(prefab->name())) {
    // The scan goes in order of creation and costs one step per copy, so a long list of busy
    // copies makes each request slower.
    if (candidate && !candidate->m_bUsed) {
      copy = candidate;
      break;
    }
  }
  if (!copy) copy = AddIdleCopy(prefab);
  // Placed while still inactive, so code that runs on activation or on onAwake already sees the
  // final position.
  if (setTransforms) copy->transform().SetPositionAndRotation(position, rotation);
  copy->SetUsed(true);
  return copy;
}

engine::Ref<ObjectInPool> ObjectsPool::Instantiate(const engine::Ref<engine::Template>& prefab,
                                                   const engine::Transform& where) {
  return Instantiate(prefab, where.position(), where.rotation(), true);
}

engine::Ref<engine::Template> ObjectsPool::FindPrefab(const std::string& name) {
  // Only successful loads are remembered; a name that failed is looked up in the resources again
  // on the next request.
  if (const engine::Ref<engine::Template>* known = m_arPrefabs->find(name)) return *known;
  engine::Ref<engine::Template> prefab = engine::Resources::Load<engine::Template>(name);
  if (!prefab) {
    engine::Debug::Log("Cant find prefab '" + name + "'");
    return {};
  }
  m_arPrefabs->Set(name, prefab);
  return prefab;
}

engine::Ref<ObjectInPool> ObjectsPool::Instantiate(const std::string& strPrefabName,
                                                   const engine::Transform& where) {
  return Instantiate(strPrefabName, where.position(), where.rotation());
}

engine::Ref<ObjectInPool> ObjectsPool::Instantiate(const std::string& strPrefabName,
                                                   const engine::Vector3& vPos,
                                                   const engine::Quaternion& qRol) {
  engine::Ref<engine::Template> prefab = FindPrefab(strPrefabName);
  if (!prefab) {
    engine::Debug::LogError("Cant find prefab:" + strPrefabName);
    return {};
  }
  return Instantiate(prefab, vPos, qRol, true);
}

// The template must not be null, as its name is read at once. A count of 5 gives a new template 6
// copies and a known one 5 more; zero or less only ensures the list.
void ObjectsPool::ReservePool(const engine::Ref<engine::Template>& prefab, int count) {
  EnsureList(prefab);
  for (int i = 0; i < count; ++i) AddIdleCopy(prefab);
}

// Copies still in use are destroyed along with the idle ones; those already gone from the scene
// are skipped.
void ObjectsPool::Cleanup() {
  for (const auto& [name, list] : *m_arPool)
    for (const engine::Ref<ObjectInPool>& copy : list)
      if (copy) engine::Destroy(copy->gameObject());
  m_arPool->Clear();
  m_arPool.reset();
  m_arPrefabs.reset();
}

}  // namespace World
