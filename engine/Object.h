#pragma once
// The root of everything the engine owns and destroys: game objects, components and assets.
//
// Ref<T> is the handle to keep such an object beyond the current call. It does not own the
// object; `alive()` turns false when the object is destroyed, a dead Ref compares equal to
// nullptr (as a destroyed object compares equal to null in the game code), and dereferencing a
// dead one throws base::NullReference. T may be any class of an engine object, including an
// interface that an engine object implements.

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/Event.h"
#include "base/Failure.h"
#include "base/Type.h"

namespace engine {

template <class T>
class Ref;

namespace detail {
struct Access;
}

class Object : public base::Object, public std::enable_shared_from_this<Object> {
 public:
  BASE_DERIVED_MEMBERS(Object, base::Object)

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() override;

  // A component's name is its game object's name.
  virtual const std::string& name() const { return m_name; }
  virtual void SetName(std::string name) { m_name = std::move(name); }
  int GetInstanceID() const { return m_instanceId; }
  // True once the object has been destroyed (for a deferred Destroy, at the end of the frame).
  bool IsDestroyed() const { return m_destroyed; }
  // Expires when the object is destroyed; for subscriptions tied to this object.
  base::LifeToken Life() const { return m_life; }
  // "name (Type)".
  std::string ToString() const;

  // Destroys the object at the end of the frame, or `t` seconds (scaled time) later. A game
  // object takes its components and children with it. Null or dead objects are ignored.
  static void Destroy(Object* obj, float t = 0.0f);
  static void Destroy(Object& obj, float t = 0.0f) { Destroy(&obj, t); }
  template <class T>
  static void Destroy(const Ref<T>& obj, float t = 0.0f);
  // Destroys the object now, with the same callbacks.
  static void DestroyImmediate(Object* obj);
  static void DestroyImmediate(Object& obj) { DestroyImmediate(&obj); }
  template <class T>
  static void DestroyImmediate(const Ref<T>& obj);
  // Keeps a root game object (or the game object of a component) across scene loads.
  static void DontDestroyOnLoad(Object* obj);
  static void DontDestroyOnLoad(Object& obj) { DontDestroyOnLoad(&obj); }
  template <class T>
  static void DontDestroyOnLoad(const Ref<T>& obj);

 protected:
  Object();

 private:
  friend struct detail::Access;
  std::string m_name;
  int m_instanceId;
  bool m_destroyed = false;
  std::shared_ptr<const int> m_life;
};

template <class T>
class Ref {
 public:
  // Keeps the object alive for the rest of the full expression: `ref->Method()` is safe even
  // when Method destroys the object.
  class Pin {
   public:
    Pin(std::shared_ptr<Object> keep, T* target) : m_keep(std::move(keep)), m_target(target) {}
    T* operator->() const { return m_target; }

   private:
    std::shared_ptr<Object> m_keep;
    T* m_target;
  };

  Ref() = default;
  Ref(std::nullptr_t) {}
  // From a live engine object (null gives an empty Ref); throws base::InvalidOperation for an
  // object that the engine does not own.
  Ref(T* obj) { Bind(obj); }
  Ref(T& obj) { Bind(&obj); }
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
      : m_obj(other.objectWeak()), m_target(other.rawTarget()) {}

  bool alive() const {
    auto p = m_obj.lock();
    return p && !p->IsDestroyed();
  }
  explicit operator bool() const { return alive(); }
  // The object, or nullptr once it has been destroyed.
  T* get() const { return alive() ? m_target : nullptr; }
  T& operator*() const { return *Checked().operator->(); }
  Pin operator->() const { return Checked(); }
  void reset() {
    m_obj.reset();
    m_target = nullptr;
  }

  // The object as a U, or an empty Ref when it is dead or not a U.
  template <class U>
  Ref<U> As() const {
    T* t = get();
    if (!t) return Ref<U>();
    return Ref<U>(dynamic_cast<U*>(t));
  }

  // The engine object behind the handle while it lives (its identity for comparisons).
  Object* object() const {
    auto p = m_obj.lock();
    return p && !p->IsDestroyed() ? p.get() : nullptr;
  }
  const std::weak_ptr<Object>& objectWeak() const { return m_obj; }
  T* rawTarget() const { return m_target; }

  friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }
  // Two handles are equal when they name the same live object, or when both are dead.
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return a.object() == b.object();
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  void Bind(T* obj) {
    if (!obj) return;
    Object* base;
    if constexpr (std::is_base_of_v<Object, T>)
      base = obj;
    else
      base = dynamic_cast<Object*>(obj);
    if (!base) throw base::InvalidOperation("A Ref needs an engine object");
    std::shared_ptr<Object> owner = base->weak_from_this().lock();
    if (!owner) throw base::InvalidOperation("A Ref needs an object owned by the engine");
    m_obj = owner;
    m_target = obj;
  }
  Pin Checked() const {
    auto p = m_obj.lock();
    if (!p || p->IsDestroyed()) throw base::NullReference();
    return Pin(std::move(p), m_target);
  }

  std::weak_ptr<Object> m_obj;
  T* m_target = nullptr;
};

template <class T>
void Object::Destroy(const Ref<T>& obj, float t) {
  Destroy(obj.object(), t);
}
template <class T>
void Object::DestroyImmediate(const Ref<T>& obj) {
  DestroyImmediate(obj.object());
}
template <class T>
void Object::DontDestroyOnLoad(const Ref<T>& obj) {
  DontDestroyOnLoad(obj.object());
}

// The same operations as free functions.
inline void Destroy(Object* obj, float t = 0.0f) {
  Object::Destroy(obj, t);
}
inline void Destroy(Object& obj, float t = 0.0f) {
  Object::Destroy(obj, t);
}
template <class T>
void Destroy(const Ref<T>& obj, float t = 0.0f) {
  Object::Destroy(obj, t);
}
inline void DestroyImmediate(Object* obj) {
  Object::DestroyImmediate(obj);
}
inline void DestroyImmediate(Object& obj) {
  Object::DestroyImmediate(obj);
}
template <class T>
void DestroyImmediate(const Ref<T>& obj) {
  Object::DestroyImmediate(obj);
}
inline void DontDestroyOnLoad(Object* obj) {
  Object::DontDestroyOnLoad(obj);
}
inline void DontDestroyOnLoad(Object& obj) {
  Object::DontDestroyOnLoad(obj);
}
template <class T>
void DontDestroyOnLoad(const Ref<T>& obj) {
  Object::DontDestroyOnLoad(obj);
}

}  // namespace engine
