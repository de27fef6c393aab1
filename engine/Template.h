#pragma once
// Templates (prefabs): named builders of an object tree. Instantiate makes a copy: a root game
// object named after the template plus "(Clone)", filled by the builder; every component made
// gets Awake and OnEnable (when active) after the builder has finished, before Instantiate
// returns.

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

class Template final : public Object {
  struct Key {};

 public:
  BASE_DERIVED_MEMBERS(Template, Object)
  // Builds the copy below `root`: sets its transform, adds components and children.
  using Builder = std::function<void(GameObject& root)>;

  // A template that belongs to no resource path (kept until destroyed).
  static Ref<Template> Create(std::string name, Builder builder);
  // The factory to register a template under a resource path.
  static std::shared_ptr<Object> Make(std::string name, Builder builder);

  Template(Key, Builder builder);
  const Builder& builder() const { return m_builder; }

 private:
  Builder m_builder;
};

// Throws base::ArgumentError for a dead or empty template.
Ref<GameObject> Instantiate(const Ref<Template>& original);
// Below `parent`: with worldPositionStays the template's root values are world values,
// otherwise local values under the parent.
Ref<GameObject> Instantiate(const Ref<Template>& original, const Ref<Transform>& parent,
                            bool worldPositionStays = false);
// At a world position and rotation, optionally below `parent`.
Ref<GameObject> Instantiate(const Ref<Template>& original, const Vector3& position,
                            const Quaternion& rotation, const Ref<Transform>& parent = {});

// The same, giving the copy's first component of type T.
template <class T, class... A>
Ref<T> Instantiate(const Ref<Template>& original, A&&... args) {
  Ref<GameObject> copy = Instantiate(original, std::forward<A>(args)...);
  return copy->template GetComponent<T>();
}

}  // namespace engine
