/*
 * Keeps loaded and free-standing assets in one AssetState and builds game objects from templates.
 * Load goes from the path to the cached asset, else to the factory, and caches the result before
 * waking it. A template records one hierarchy for locating components, while Instantiate runs the
 * builder afresh and replays the edits on the new objects. Assets leave through DestroyAsset,
 * which runs the callbacks and moves the memory to the graveyard, or through ClearAssets, which
 * does neither.
 */
#include "engine/Resources.h"

#include <map>
#include <vector>

#include "engine/Debug.h"
#include "engine/Template.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

// Makes the key used by both maps: "UI\Icons" becomes "UI/Icons". Letter case and trailing slashes
// stay, so paths that differ in them are different keys.
std::string Normalize(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string LastPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct AssetState {
  std::map<std::string, Resources::Factory> factories;
  std::map<std::string, std::shared_ptr<Object>> loaded;
  std::vector<std::shared_ptr<Object>> loose;  // CreateInstance, Template::Create
};

AssetState& Assets() {
  static AssetState state;
  return state;
}

}  // namespace

ScriptableObject::ScriptableObject() = default;

// The asset is stored before it wakes, so if Awake destroys it, DestroyAsset finds it in the list.
void ScriptableObject::Adopt(std::shared_ptr<ScriptableObject> asset) {
  Assets().loose.push_back(asset);
  detail::Access::AwakenAsset(*asset);
}

// Replacing a factory leaves an asset already loaded from that path in place; Load returns it
// until it is destroyed.
void Resources::Register(const std::string& path, Factory factory) {
  Assets().factories[Normalize(path)] = std::move(factory);
}

bool Resources::IsRegistered(std::string_view path) {
  return Assets().factories.count(Normalize(path)) > 0;
}

namespace {
int g_unloadUnusedCount = 0;
}  // namespace

void Resources::UnloadUnusedAssets() {
  ++g_unloadUnusedCount;
}

int Resources::unloadUnusedAssetsCount() {
  return g_unloadUnusedCount;
}

void Resources::ClearRegistry() {
  g_unloadUnusedCount = 0;
  detail::ClearAssets();
  Assets().factories.clear();
}

Ref<Object> Resources::Load(std::string_view pathIn) {
  AssetState& s = Assets();
  std::string path = Normalize(pathIn);
  auto loaded = s.loaded.find(path);
  if (loaded != s.loaded.end() && !loaded->second->IsDestroyed())
    return Ref<Object>(loaded->second.get());
  auto factory = s.factories.find(path);
  if (factory == s.factories.end()) return Ref<Object>();
  std::shared_ptr<Object> asset;
  detail::Guard([&] { asset = factory->second(); });
  // Nothing is cached when the factory gave no asset, so the next Load calls it again.
  if (!asset) return Ref<Object>();
  if (asset->name().empty()) asset->SetName(LastPart(path));
  // Cached before Awake, so a Load of the same path from inside Awake finds this asset instead of
  // running the factory again.
  s.loaded[path] = asset;
  if (auto* so = dynamic_cast<ScriptableObject*>(asset.get())) detail::Access::AwakenAsset(*so);
  return Ref<Object>(asset.get());
}

void Resources::UnloadAsset(Object* asset) {
  if (!asset || asset->IsDestroyed()) return;
  if (dynamic_cast<GameObject*>(asset) || dynamic_cast<Component*>(asset)) {
    Debug::LogError(
        "UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
        "Components / AssetBundles or GameManagers");
    return;
  }
  detail::Access::DestroyAsset(*asset);
}

// ---- Templates ----------------------------------------------------------------------------------

Template::Template(Key, Builder builder) : m_builder(std::move(builder)) {}

Template::~Template() {
  detail::Access::DropRecord(m_record);
}

Ref<GameObject> Template::Record() {
  if (IsDestroyed()) throw base::NullReference("The template has been destroyed");
  if (!m_record.empty()) return Ref<GameObject>(m_record.front().get());
  detail::World& w = detail::TheWorld();
  // The previous sink is put back on both exits, so a builder that records another template goes
  // on filling its own record afterwards. On a throw the half-built record is dropped and the next
  // call starts over.
  std::vector<std::shared_ptr<GameObject>>* outer = w.recordSink;
  w.recordSink = &m_record;
  try {
    Ref<GameObject> root = GameObject::Create(name());
    if (m_builder) m_builder(*root);
  } catch (...) {
    w.recordSink = outer;
    detail::Access::DropRecord(m_record);
    throw;
  }
  w.recordSink = outer;
  return Ref<GameObject>(m_record.front().get());
}

Template::Locator Template::Locate(Object* target) {
  auto* component = dynamic_cast<Component*>(target);
  Ref<GameObject> root = Record();
  if (!component || !component->gameObject().transform().IsChildOf(root->transform()))
    throw base::ArgumentError("The component is not part of the template '" + name() + "'",
                              "component");
  Locator where;
  GameObject& go = component->gameObject();
  std::vector<Ref<Component>> list = go.Components();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].object() == component) where.component = i;
  // Walks up from the component's object, inserting at the front so that the path reads from the
  // root down. For the second child of the root's first child it inserts 1, then 0, giving {0, 1}.
  // The IsChildOf check above ensures that the walk meets the root.
  for (Transform* t = &go.transform(); t != &root->transform(); t = t->parentRaw())
    where.path.insert(where.path.begin(), t->GetSiblingIndex());
  return where;
}

// Edits run in list order, so a later write to the same value wins. One whose child or component
// index is past the end in this hierarchy is skipped, as can happen when the builder makes fewer
// objects than before.
void Template::ApplyWrites(GameObject& root) const {
  for (const Edit& edit : m_edits) {
    Transform* t = &root.transform();
    for (int index : edit.where.path) {
      if (index >= t->childCount()) {
        t = nullptr;
        break;
      }
      t = &t->GetChild(index);
    }
    if (!t) continue;
    std::vector<Ref<Component>> list = t->gameObject().Components();
    if (edit.where.component < list.size()) edit.apply(*list[edit.where.component]);
  }
}

std::shared_ptr<Object> Template::Make(std::string name, Builder builder) {
  auto t = std::make_shared<Template>(Key{}, std::move(builder));
  t->SetName(std::move(name));
  return t;
}

Ref<Template> Template::Create(std::string name, Builder builder) {
  auto t = Make(std::move(name), std::move(builder));
  Assets().loose.push_back(t);
  return Ref<Template>(static_cast<Template*>(t.get()));
}

namespace {

Ref<GameObject> Build(const Ref<Template>& original, Transform* parent, bool worldPositionStays,
                      const Vector3* position, const Quaternion* rotation) {
  Template* t = original.get();
  if (!t) throw base::ArgumentError("The Object you want to instantiate is null.", "original");
  Template::Builder builder = t->builder();
  std::string name = t->name() + "(Clone)";
  Ref<GameObject> root;
  {
    // The scope lasts until the closing brace, so name, parent and pose are set before it ends.
    // The builder sees the template's plain name, as "(Clone)" is added after the edits. Position
    // and rotation follow SetParent, so they hold whatever it did to the pose.
    detail::ConstructionScope scope;
    root = GameObject::Create(t->name());
    if (builder) builder(*root);
    t->ApplyWrites(*root);
    root->SetName(name);
    if (parent) root->transform().SetParent(parent, worldPositionStays);
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
  }
  return root;
}

}  // namespace

Ref<GameObject> Instantiate(const Ref<Template>& original) {
  return Build(original, nullptr, false, nullptr, nullptr);
}

Ref<GameObject> Instantiate(const Ref<Template>& original, const Ref<Transform>& parent,
                            bool worldPositionStays) {
  return Build(original, parent.get(), worldPositionStays, nullptr, nullptr);
}

Ref<GameObject> Instantiate(const Ref<Template>& original, const Vector3& position,
                            const Quaternion& rotation, const Ref<Transform>& parent) {
  return Build(original, parent.get(), true, &position, &rotation);
}

// ---- Asset lifecycle ----------------------------------------------------------------------------

namespace detail {

void Access::AwakenAsset(ScriptableObject& asset) {
  Guard([&] { asset.Awake(); });
  if (!asset.IsDestroyed()) Guard([&] { asset.OnEnable(); });
}

void Access::DropTemplateRecord(Object& asset) {
  if (auto* t = dynamic_cast<Template*>(&asset)) DropRecord(t->m_record);
}

void Access::DestroyAsset(Object& asset) {
  if (asset.IsDestroyed()) return;
  if (auto* so = dynamic_cast<ScriptableObject*>(&asset)) {
    Guard([&] { so->OnDisable(); });
    Guard([&] { so->OnDestroy(); });
  }
  DropTemplateRecord(asset);
  MarkDestroyed(asset);
  AssetState& s = Assets();
  World& w = TheWorld();
  for (auto it = s.loaded.begin(); it != s.loaded.end(); ++it) {
    if (it->second.get() == &asset) {
      // The graveyard takes its share before the erase, since the map may hold the last one and
      // callers still have a reference to the object.
      w.graveyard.push_back(it->second);
      s.loaded.erase(it);
      return;
    }
  }
  for (auto it = s.loose.begin(); it != s.loose.end(); ++it) {
    if (it->get() == &asset) {
      w.graveyard.push_back(*it);
      s.loose.erase(it);
      return;
    }
  }
}

// Runs no OnDisable or OnDestroy. The objects are freed when the local list goes, unless something
// else shares them.
void ClearAssets() {
  AssetState& s = Assets();
  std::vector<std::shared_ptr<Object>> all;
  for (auto& [path, asset] : s.loaded) all.push_back(asset);
  for (auto& asset : s.loose) all.push_back(asset);
  s.loaded.clear();
  s.loose.clear();
  for (auto& asset : all) {
    Access::DropTemplateRecord(*asset);
    Access::MarkDestroyed(*asset);
  }
}

void ShutdownAssets() {
  AssetState& s = Assets();
  std::vector<std::shared_ptr<Object>> all;
  for (auto& [path, asset] : s.loaded) all.push_back(asset);
  for (auto& asset : s.loose) all.push_back(asset);
  // Works on a copy because DestroyAsset erases from the containers. An asset already destroyed by
  // an earlier callback is still held here, and DestroyAsset returns at once for it.
  for (auto& asset : all) Access::DestroyAsset(*asset);
}

}  // namespace detail

}  // namespace engine
