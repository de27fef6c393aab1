#pragma once
// Templates (prefabs): named builders of an object tree. Instantiate makes a copy: a root game
// object named after the template plus "(Clone)", filled by the builder; every component made
// gets Awake and OnEnable (when active) after the builder has finished, before Instantiate
// returns.
//
// A template's components can be read and written without a live copy, as the editor's values
// of a prefab: the template keeps a record, a tree built once by the builder on first use that
// is never active, belongs to no scene, gets no callbacks and is seen by no query. A value
// written into the record through Write also goes into every copy made afterwards (after the
// builder, before Awake).

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  ~Template() override;
  const Builder& builder() const { return m_builder; }

  // The root of the record, built on first use.
  Ref<GameObject> Record();
  // The record's first component of type T on its root, or below it (depth first).
  template <class T>
  Ref<T> GetComponent() {
    return Record()->template GetComponent<T>();
  }
  template <class T>
  Ref<T> GetComponentInChildren() {
    return Record()->template GetComponentInChildren<T>(true);
  }
  // Applies `edit` to a component of the record now and to the same component of every later
  // copy. Throws base::ArgumentError for a component that is not part of this record.
  template <class T>
  void Write(const Ref<T>& component, std::function<void(T&)> edit) {
    Locator where = Locate(component.object());
    edit(*component);
    m_edits.push_back({std::move(where), [edit](Component& c) {
                         if (T* t = dynamic_cast<T*>(&c)) edit(*t);
                       }});
  }
  // Applies the recorded writes to a copy's root (used by Instantiate).
  void ApplyWrites(GameObject& root) const;

 private:
  friend struct detail::Access;
  // A component's place in the tree: the child indices from the root, then its index among
  // its object's components.
  struct Locator {
    std::vector<int> path;
    size_t component = 0;
  };
  struct Edit {
    Locator where;
    std::function<void(Component&)> apply;
  };
  Locator Locate(Object* component);

  Builder m_builder;
  std::vector<std::shared_ptr<GameObject>> m_record;
  std::vector<Edit> m_edits;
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
