#pragma once
// Game objects and their components (the member templates are in GameObject.h).
//
// A game object is a named node of the scene: it always has a Transform (its place in the
// hierarchy) and any number of components. A game component derives from MonoBehaviour (or,
// for one without routines and delayed calls, from Behaviour or Component) and overrides the
// callbacks it needs; the engine calls them in the frame order of Loop::Frame. Objects are
// owned by the engine: keep a Ref<T> to anything needed beyond the current call.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  BASE_DERIVED_MEMBERS(Component, Object)

  Component();
  ~Component() override;

  // The object the component is on; throws base::NullReference once the component is
  // destroyed.
  GameObject& gameObject() const;
  Transform& transform() const;
  const std::string& name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  Ref<T> GetComponent() const;
  template <class T>
  std::vector<Ref<T>> GetComponents() const;
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  Ref<T> GetComponentInParent() const;

  // Lower orders get their Start and per-frame calls first (default 0); read once, when the
  // component is added.
  virtual int ExecutionOrder() const { return 0; }

 protected:
  // Callbacks. Awake and OnEnable run when the component is made on an active object (after a
  // template or scene builder has finished), or at the object's first activation; OnEnable and
  // OnDisable on every change of "active and enabled"; Start once before the first frame call.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}

  // Components that take no frame calls (the Transform) answer false.
  virtual bool ReceivesFrameCalls() const { return true; }

 private:
  friend struct detail::Access;
  friend class GameObject;
  enum class AwakeState : uint8_t { None, Running, Done };

  GameObject* m_gameObject = nullptr;
  uint64_t m_seq = 0;
  int m_order = 0;
  bool m_enabled = true;
  bool m_enabledCalled = false;  // OnEnable delivered and not yet matched by OnDisable
  bool m_started = false;
  bool m_pendingAwake = false;  // made inside an open template or scene builder
  bool m_destroying = false;
  AwakeState m_awake = AwakeState::None;
};

// A component that can be switched on and off.
class Behaviour : public Component {
 public:
  BASE_DERIVED_MEMBERS(Behaviour, Component)

  bool enabled() const;
  // Sends OnEnable or OnDisable when the object is active and the state changes.
  void SetEnabled(bool value);
  // Enabled, on an object active in the hierarchy, and awake.
  bool isActiveAndEnabled() const;
};

class GameObject final : public Object {
  struct Key {};

 public:
  BASE_DERIVED_MEMBERS(GameObject, Object)

  // Makes an active game object with a Transform at the scene's root.
  static Ref<GameObject> Create(std::string name = "New Game Object");

  explicit GameObject(Key);
  ~GameObject() override;

  Transform& transform() const { return *m_transform; }
  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  // Activating sends Awake (first time) and OnEnable to the components below that become
  // active; deactivating sends OnDisable to their enabled components and ends their routines.
  // An unchanged state calls nothing.
  void SetActive(bool value);
  // Marked static in the scene (set by the scene or template builder); the engine only keeps
  // the flag.
  bool isStatic() const { return m_isStatic; }
  void SetIsStatic(bool value) { m_isStatic = value; }
  int layer() const { return m_layer; }
  void SetLayer(int layer);  // 0..31; throws base::ArgumentOutOfRange otherwise
  // The tag ("Untagged" unless set); the engine gives "MainCamera" its meaning for Camera::main.
  const std::string& tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }

  // Adds a component of type T (default-constructed). On an active object outside a builder,
  // its Awake and OnEnable run before this returns.
  template <class T>
  Ref<T> AddComponent();
  // The first component of type T, or an empty Ref.
  template <class T>
  Ref<T> GetComponent() const;
  template <class T>
  std::vector<Ref<T>> GetComponents() const;
  // Depth first, this object first; only active objects unless includeInactive.
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its parents; only active objects.
  template <class T>
  Ref<T> GetComponentInParent() const;

  // The components in the order they were added (the Transform first).
  std::vector<Ref<Component>> Components() const;

 private:
  friend struct detail::Access;
  friend class Transform;

  template <class T>
  void Collect(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const;
  void Attach(std::shared_ptr<Component> component);

  Transform* m_transform = nullptr;
  std::vector<std::shared_ptr<Component>> m_components;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_dontDestroyOnLoad = false;
  bool m_destroying = false;
  bool m_isStatic = false;
  bool m_templateRecord = false;  // part of a template's record: never active, in no scene
  int m_layer = 0;
  std::string m_tag = "Untagged";
  uint64_t m_seq = 0;
};

}  // namespace engine
