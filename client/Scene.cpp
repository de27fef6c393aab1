/*
 * Keeps a battle map's objects by id and turns the battle server's messages into calls on them.
 * Awake has to run first, with a battle client in place: it fills the registry and sets the start
 * time from which the initial replication window is measured. Property sets and events share one
 * lookup, which silently drops unknown ids and logs destroyed objects. Interactors are passed to
 * the battle client's avatar items instead, and a map from instance to avatar lets a later destroy
 * message find the same item.
 */
#include "client/Scene.h"

#include "base/Format.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "client/SceneHost.h"
#include "client/SceneRules.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace World {

namespace {

// Clears the object's replication flag on every way out of a replication.
class ReplicationScope {
 public:
  explicit ReplicationScope(SceneObjectWrapper& obj) : m_obj(&obj), m_life(obj.Life()) {}
  ~ReplicationScope() {
    // A property handler may have destroyed the object while the scope was open, leaving m_obj
    // dangling, so the life token is asked first.
    if (!m_life.expired()) m_obj->SetInReplication(false);
  }
  ReplicationScope(const ReplicationScope&) = delete;
  ReplicationScope& operator=(const ReplicationScope&) = delete;

 private:
  SceneObjectWrapper* m_obj;
  base::LifeToken m_life;
};

}  // namespace

void Scene::Awake() {
  m_fSceneStartTime = engine::Time::time();
  engine::Transform& root = transform();
  for (int i = 0; i < root.childCount(); ++i) Register(root.GetChild(i));
  ISceneHost& host = ISceneHost::Instance();
  const MMO::Common::EGameRules played = host.GameRules();
  for (const engine::Ref<SceneRules>& rules : m_rules) {
    if (!rules) continue;
    // At once: the rule objects of other modes (and the objects below them) must not start and
    // report themselves to the battle client's listener.
    if (rules->RulesType() != played) engine::DestroyImmediate(rules->gameObject());
  }
  host.SetActiveScene(engine::Ref<Scene>(this));
}

// Depth first, a parent before its children; the root itself is not looked at, since Awake starts
// from its children.
void Scene::Register(engine::Transform& node) {
  if (auto so = node.gameObject().GetComponent<SceneObjectWrapper>()) AddObject(*so);
  for (int i = 0; i < node.childCount(); ++i) Register(node.GetChild(i));
}

void Scene::AddObject(SceneObjectWrapper& obj) {
  const int32_t id = obj.Id();
  if (id == -1) return;
  // The entry outlives the object, which is how LiveObject tells a destroyed object from an id the
  // map never had.
  m_arObjects.Set(id, engine::Ref<SceneObjectWrapper>(&obj));
}

engine::Ref<SceneObjectWrapper> Scene::Find(int32_t id) const {
  const engine::Ref<SceneObjectWrapper>* found = m_arObjects.find(id);
  return found && found->alive() ? *found : engine::Ref<SceneObjectWrapper>();
}

SceneObjectWrapper* Scene::LiveObject(int32_t id, const char* what) const {
  const engine::Ref<SceneObjectWrapper>* found = m_arObjects.find(id);
  if (!found) return nullptr;  // not an object of this map
  if (SceneObjectWrapper* obj = found->get()) return obj;
  engine::Debug::LogWarning(
      base::Format("Scene object id={0} is destroyed, {1} ignored", id, what));
  return nullptr;
}

void Scene::OnReplicationEvent(const MMO::Common::SceneObjectReplication& data) {
  // AddObject never registers -1, so this marker cannot collide with a real object.
  if (data.m_id == -1) {
    // A compound replication maps object ids to per-object tables; the property bag carries
    // only scalar and vector values, so any entry it has cannot be such a table.
    const MMO::Common::PropertyTable compound = data.m_compaund->ToHashtable();
    for (const auto& entry : compound)
      throw base::InvalidCast("A compound replication entry \"" + entry.first +
                              "\" holds no object table");
    return;
  }
  ReplicateObject(data.m_id, data.m_properties->ToHashtable());
}

void Scene::ReplicateObject(int32_t id, const MMO::Common::PropertyTable& table) {
  SceneObjectWrapper* obj = LiveObject(id, "replication");
  if (!obj) return;
  // Opened before the flag can be set, so that a throwing SetProperty also leaves it cleared.
  ReplicationScope scope(*obj);
  const base::LifeToken life = obj->Life();
  // The comparison is strict: for a scene started at 100, a message at 104 counts as initial and
  // one at 105 does not.
  if (engine::Time::time() - m_fSceneStartTime < kInitialReplicationTime)
    obj->SetInReplication(true);
  for (const auto& [name, value] : table) {
    if (life.expired()) break;  // destroyed by an earlier property's handler
    obj->SetProperty(name, PropertyValueToAny(value));
  }
}

void Scene::OnSceneObjectEvent(const MMO::Common::SceneObjectEvent& data) {
  SceneObjectWrapper* obj = LiveObject(data.m_id, "event");
  if (!obj) return;
  obj->HandleEvent(data.m_eventId, data.m_params->ToHashtable());
}

void Scene::OnCreateInteractor(const MMO::Common::CreateInteractor& data) {
  if (!data.m_objects) return;
  base::Ptr<NetGame> game = NetGame::Instance();
  if (!game) throw base::NullReference("There is no battle client");
  for (int32_t itemId : *data.m_objects) {
    base::Ptr<Item> item;
    if (!game->TryGetItem(MMO::Common::EItemType::Avatar, itemId, item)) continue;
    // Given ids 4, 9 and 12 of which 9 and 12 are known, 4 is passed over, 9 takes the instance
    // and 12 stops here.
    if (m_arInteractor2Item.ContainsKey(data.m_instanceId)) continue;
    m_arInteractor2Item.Add(data.m_instanceId, base::WPtr<Item>(item));
    item->AddInteractor(*item, data.m_interactorId, data.m_instanceId);
  }
}

void Scene::OnDestroyInteractor(const MMO::Common::DestroyInteractor& data) {
  const base::WPtr<Item>* found = m_arInteractor2Item.find(data.m_instanceId);
  // The entry is kept after removal, so the same instance id cannot be created again in this
  // scene.
  if (!found) return;
  if (base::Ptr<Item> item = found->Obj()) item->RemoveInteractor(*item, data.m_instanceId);
}

void Scene::OnSpawnLocalPlayer(const base::Ptr<MyItem>& avatar) {
  // Iterates over a copy, so a handler may register objects without disturbing the loop; the check
  // below skips those destroyed meanwhile.
  const std::vector<engine::Ref<SceneObjectWrapper>> objects = m_arObjects.Values();
  for (const engine::Ref<SceneObjectWrapper>& obj : objects)
    if (obj) obj->OnSpawnLocalPlayer(avatar);
}

engine::Ref<SceneRules> Scene::RulesImpl() const {
  // A negative mode becomes a huge index and fails the same range check. Awake goes by RulesType
  // but this lookup by position, so each rule object must sit at its own mode's index.
  const auto mode = static_cast<size_t>(ISceneHost::Instance().GameRules());
  if (mode >= m_rules.size()) throw base::IndexOutOfRange();
  return m_rules[mode];
}

ISceneRules* Scene::Rules() const {
  return RulesImpl().get();
}

std::string Scene::Name() const {
  return engine::SceneManager::GetActiveScene().name;
}

std::vector<ISceneObject*> Scene::Objects() const {
  return {};
}

void Scene::Load(const std::string&, MMO::Common::EGameRules) {
  throw base::NotImplemented("Scene.Load");
}

void Scene::FromSerialize(const SceneSerializeWrapper&, MMO::Common::EGameRules) {
  throw base::NotImplemented("Scene.FromSerialize");
}

}  // namespace World
