/*
 * Connects components and game objects to the engine's internal state. A component answers for its
 * name, tag and transform by asking its game object, so those calls share one validity check.
 * Enabling, attaching, registering and activation go through detail::Access, which keeps the
 * lifecycle rules in one place.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/detail/World.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

GameObject& Component::gameObject() const {
  // Also throws for a component that was never attached, since m_gameObject starts as null.
  if (!m_gameObject || IsDestroyed())
    throw base::NullReference("The component has been destroyed but is still being accessed.");
  return *m_gameObject;
}

Transform& Component::transform() const {
  return gameObject().transform();
}

const std::string& Component::name() const {
  return gameObject().name();
}

void Component::SetName(std::string name) {
  gameObject().SetName(std::move(name));
}

const std::string& Component::tag() const {
  return gameObject().tag();
}

bool Component::CompareTag(std::string_view tag) const {
  return gameObject().CompareTag(tag);
}

bool Behaviour::enabled() const {
  return detail::Access::IsEnabled(*this);
}

void Behaviour::SetEnabled(bool value) {
  detail::Access::SetEnabled(*this, value);
}

bool Behaviour::isActiveAndEnabled() const {
  return detail::Access::IsLive(*this);
}

Ref<GameObject> GameObject::Create(std::string name) {
  auto go = std::make_shared<GameObject>(Key{});
  go->SetName(std::move(name));
  detail::Access::RegisterGameObject(go);
  auto transform = std::make_shared<Transform>();
  // The raw pointer must be taken before the std::move below empties the shared_ptr. Setting it
  // before Attach also means transform() is usable while the component is being attached.
  go->m_transform = transform.get();
  go->Attach(std::move(transform));
  return Ref<GameObject>(go.get());
}

GameObject::GameObject(Key) {}
GameObject::~GameObject() = default;

void GameObject::Attach(std::shared_ptr<Component> component) {
  detail::Access::Attach(*this, std::move(component));
}

void GameObject::SetActive(bool value) {
  // The check is on the object's own flag, not on whether its parents are active.
  if (m_activeSelf == value || IsDestroyed()) return;
  m_activeSelf = value;
  detail::Access::RefreshActive(*this);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31)
    throw base::ArgumentOutOfRange(
        "A game object can only be in one layer. The layer needs to be "
        "in the range [0...31]",
        "layer");
  m_layer = layer;
}

std::vector<Ref<Component>> GameObject::Components() const {
  std::vector<Ref<Component>> out;
  for (const auto& c : m_components)
    if (!c->IsDestroyed()) out.emplace_back(c.get());
  return out;
}

}  // namespace engine
