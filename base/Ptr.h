#pragma once
// A shared reference that may be absent. Dereferencing an absent one throws NullReference instead
// of crashing, as the game code expects of its references.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/Failure.h"

namespace base {

template <class T>
class Ptr {
 public:
  using element_type = T;

  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(std::shared_ptr<T> p) : m_p(std::move(p)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ptr(const Ptr<U>& other) : m_p(other.shared()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ptr(std::shared_ptr<U> p) : m_p(std::move(p)) {}

  T& operator*() const { return *Checked(); }
  T* operator->() const { return Checked(); }
  T* get() const { return m_p.get(); }
  const std::shared_ptr<T>& shared() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void reset() { m_p.reset(); }

  friend bool operator==(const Ptr& a, std::nullptr_t) { return a.m_p == nullptr; }
  template <class U>
  friend bool operator==(const Ptr& a, const Ptr<U>& b) {
    return a.get() == b.get();
  }

 private:
  T* Checked() const {
    if (!m_p) throw NullReference();
    return m_p.get();
  }
  std::shared_ptr<T> m_p;
};

template <class T, class... A>
Ptr<T> New(A&&... args) {
  return Ptr<T>(std::make_shared<T>(std::forward<A>(args)...));
}

// The object as a U, or an absent reference when it is not one.
template <class U, class T>
Ptr<U> As(const Ptr<T>& p) {
  return Ptr<U>(std::dynamic_pointer_cast<U>(p.shared()));
}

// The object as a U; throws InvalidCast when it is present and not one.
template <class U, class T>
Ptr<U> Cast(const Ptr<T>& p) {
  if (!p) return Ptr<U>();
  auto r = std::dynamic_pointer_cast<U>(p.shared());
  if (!r) throw InvalidCast();
  return Ptr<U>(std::move(r));
}

}  // namespace base
