#pragma once
// A typed weak reference: it does not keep its target alive.

#include <memory>

#include "base/Ptr.h"

namespace base {

template <class T>
class WPtr {
 public:
  WPtr() = default;
  WPtr(const Ptr<T>& obj) : m_p(obj.shared()) {}
  WPtr(const std::shared_ptr<T>& obj) : m_p(obj) {}

  // The target, or an absent reference once it has gone.
  Ptr<T> Obj() const { return Ptr<T>(m_p.lock()); }
  bool Alive() const { return !m_p.expired(); }

  // A weak reference of another type to the same target (to none once it has gone); throws
  // InvalidCast when the live target is not a U.
  template <class U>
  WPtr<U> Cast() const {
    auto target = m_p.lock();
    if (!target) return WPtr<U>();
    auto cast = std::dynamic_pointer_cast<U>(target);
    if (!cast) throw InvalidCast();
    return WPtr<U>(cast);
  }

 private:
  std::weak_ptr<T> m_p;
};

}  // namespace base
