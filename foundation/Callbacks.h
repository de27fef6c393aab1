#pragma once
// Callbacks for passing notifications around the client.
//
// Callback<Args...> is one subscriber: a callable with a label, the text of its target object and
// the name of its function, that the error lines name it by. A callback made for a target and a
// function name equals every other callback made for the same object and name (as two delegates
// of one object and method are equal); a callback made from a bare callable equals only its
// copies. Multicast<Args...> is an invocation list of such subscribers, unset when empty:
// `a + b` appends b's list, `a - b` removes the last occurrence of b's list, and calling it calls
// every subscriber in order over the list as it was at the call; an exception stops the call and
// reaches the caller.
//
// CallSafeAction<T> isolates its subscribers; Event<T> is never unset; PropValue<T> tells its
// listeners every time it is set; WPtr<T> is a typed weak reference. Main thread only.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/WPtr.h"

namespace foundation::detail {

uint64_t NextCallbackId();

// The text form of a target: its ToString() where it has one, else its type's name.
template <class O>
std::string TargetText(const O& target) {
  if constexpr (requires {
                  { target.ToString() } -> std::convertible_to<std::string>;
                }) {
    return target.ToString();
  } else {
    return base::DemangledName(typeid(target));
  }
}

template <class O>
const void* TargetIdentity(const O& target) {
  if constexpr (std::is_polymorphic_v<O>)
    return dynamic_cast<const void*>(std::addressof(target));
  else
    return std::addressof(target);
}

// The full text of a caught exception ("Unknown exception" for one that is no std::exception).
std::string ExceptionText(std::exception_ptr e);
void LogSafeInvokeFailure(const std::string& target, const std::string& method,
                          std::exception_ptr e);

}  // namespace foundation::detail

template <class... Args>
class Callback {
 public:
  using Function = std::function<void(Args...)>;

  // Unset.
  Callback() = default;
  Callback(std::nullptr_t) {}
  // A callback of its own, without a target; unset when `fn` is an empty function.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && std::is_invocable_v<F&, Args...>)
      Callback(F fn)
      : m_fn(std::move(fn)) {
    if (m_fn) m_id = foundation::detail::NextCallbackId();
  }
  // A function of `target`, named `method`.
  template <class O, class F>
  requires std::is_invocable_v<F&, Args...> Callback(const O& target, std::string method, F fn)
      : m_fn(std::move(fn)),
        m_target(foundation::detail::TargetIdentity(target)),
        m_targetText(foundation::detail::TargetText(target)),
        m_method(std::move(method)) {}

  explicit operator bool() const { return static_cast<bool>(m_fn); }
  // Throws std::bad_function_call when unset.
  void operator()(Args... args) const { m_fn(args...); }

  bool HasTarget() const { return m_target != nullptr; }
  // The target's text form, or "(none)" without a target.
  std::string TargetText() const { return m_target ? m_targetText : "(none)"; }
  // The function's name, or "(anonymous)" when none was given.
  std::string Method() const { return m_method.empty() ? "(anonymous)" : m_method; }

  friend bool operator==(const Callback& a, const Callback& b) {
    if (a.m_target || b.m_target) return a.m_target == b.m_target && a.m_method == b.m_method;
    return a.m_id == b.m_id;
  }

 private:
  Function m_fn;
  uint64_t m_id = 0;
  const void* m_target = nullptr;
  std::string m_targetText;
  std::string m_method;
};

template <class... Args>
class Multicast {
 public:
  using Subscriber = Callback<Args...>;
  using List = std::vector<Subscriber>;

  Multicast() = default;
  Multicast(std::nullptr_t) {}
  Multicast(Subscriber subscriber) {
    if (subscriber) m_list = std::make_shared<const List>(1, std::move(subscriber));
  }
  // (The type tests come first: they keep the copy constructor from asking whether a Multicast
  // makes a Subscriber, which asks the same of this constructor.)
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Multicast> &&
           !std::is_same_v<std::remove_cvref_t<F>, Subscriber> &&
           std::is_constructible_v<Subscriber, F>) Multicast(F fn)
      : Multicast(Subscriber(std::move(fn))) {}

  explicit operator bool() const { return m_list != nullptr; }
  // The subscribers in call order (empty when unset).
  const List& GetInvocationList() const {
    static const List empty;
    return m_list ? *m_list : empty;
  }
  // The list as it is now; later changes to this multicast do not change it.
  std::shared_ptr<const List> Snapshot() const { return m_list; }

  // Calls every subscriber in order; nothing when unset.
  void operator()(Args... args) const {
    std::shared_ptr<const List> list = m_list;
    if (!list) return;
    for (const Subscriber& s : *list) s(args...);
  }

  friend Multicast operator+(const Multicast& a, const Multicast& b) {
    if (!a) return b;
    if (!b) return a;
    List out(*a.m_list);
    out.insert(out.end(), b.m_list->begin(), b.m_list->end());
    return Multicast(std::move(out));
  }
  // Removes the last occurrence of b's whole list; unchanged when it does not occur.
  friend Multicast operator-(const Multicast& a, const Multicast& b) {
    if (!a || !b) return a;
    const List& src = *a.m_list;
    const List& gone = *b.m_list;
    if (gone.size() > src.size()) return a;
    for (size_t i = src.size() - gone.size() + 1; i-- > 0;) {
      auto at = src.begin() + static_cast<std::ptrdiff_t>(i);
      if (!std::equal(gone.begin(), gone.end(), at)) continue;
      List out(src.begin(), at);
      out.insert(out.end(), at + static_cast<std::ptrdiff_t>(gone.size()), src.end());
      return Multicast(std::move(out));
    }
    return a;
  }
  Multicast& operator+=(const Multicast& b) { return *this = *this + b; }
  Multicast& operator-=(const Multicast& b) { return *this = *this - b; }

 private:
  explicit Multicast(List list) {
    if (!list.empty()) m_list = std::make_shared<const List>(std::move(list));
  }

  std::shared_ptr<const List> m_list;  // null when unset, never empty
};

// A multicast callback whose subscribers are called one by one: one that throws is logged and
// the others still run.
template <class T>
class CallSafeAction {
 public:
  const Multicast<T>& Action() const { return m_action; }
  void SetAction(Multicast<T> action) { m_action = std::move(action); }

  // Calls every subscriber that `Action` holds now with `val`. A subscriber that throws gives
  // one error line, "CallSafeAction exception proc:" + its target's text + "." + its function's
  // name + " :" + the exception's full text, and the next one runs.
  void SafeInvoke(T val) {
    std::shared_ptr<const typename Multicast<T>::List> subscribers = m_action.Snapshot();
    if (!subscribers) return;
    for (const Callback<T>& proc : *subscribers) {
      try {
        proc(val);
      } catch (...) {
        foundation::detail::LogSafeInvokeFailure(proc.TargetText(), proc.Method(),
                                                 std::current_exception());
      }
    }
  }

 private:
  Multicast<T> m_action;
};

// A multicast callback that always holds at least a shared no-op, so it can be called without a
// test. A listener that throws stops the listeners after it and reaches the caller.
template <class T>
class Event {
 public:
  Event() : m_action(NoOp()) {}

  const Multicast<T>& Invoke() const { return m_action; }
  void AddListener(Callback<T> proc) { m_action += Multicast<T>(std::move(proc)); }
  // Removes the last occurrence; a callback that was never added changes nothing.
  void RemoveListener(const Callback<T>& proc) { m_action -= Multicast<T>(proc); }

 private:
  // One per argument type, made on first use and kept for the life of the process.
  static const Multicast<T>& NoOp() {
    static const Multicast<T> noop(Callback<T>([](T) {}));
    return noop;
  }

  Multicast<T> m_action;
};

// A value that calls its listeners each time it is set, also with an unchanged value.
template <class T>
class PropValue {
 public:
  const T& Value() const { return m_value; }
  void SetValue(T value) {
    m_value = std::move(value);
    if (m_listeners) m_listeners(m_value);
  }

  void AddListener(Callback<T> action) { m_listeners += Multicast<T>(std::move(action)); }
  // With bInitCall, then calls `action` alone, once, with the current value.
  void AddListener(Callback<T> action, bool bInitCall) {
    Callback<T> first = action;
    AddListener(std::move(action));
    if (bInitCall && first) first(m_value);
  }
  // Removes the last occurrence.
  void RemoveListener(const Callback<T>& action) { m_listeners -= Multicast<T>(action); }

 private:
  T m_value{};
  Multicast<T> m_listeners;
};

// A typed weak reference: Obj() is the target or none once it has gone; Cast<U>() gives a weak
// reference of another type to the same target (none once it has gone) and throws
// base::InvalidCast when the target is not a U.
template <class T>
using WPtr = base::WPtr<T>;
