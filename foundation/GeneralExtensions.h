#pragma once
// Small stateless helpers over collections, callbacks, enumerations, objects, streams and times.
//
// A callback argument may be anything callable; only a std::function, a Callback, a Multicast or
// a pointer can be unset, and the rules for unset callbacks below apply to those.

#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/Failure.h"
#include "base/Ptr.h"
#include "base/Stream.h"
#include "base/Type.h"
#include "foundation/Callbacks.h"

namespace foundation::detail {

template <class F>
struct IsNullable : std::false_type {};
template <class S>
struct IsNullable<std::function<S>> : std::true_type {};
template <class... A>
struct IsNullable<Callback<A...>> : std::true_type {};
template <class... A>
struct IsNullable<Multicast<A...>> : std::true_type {};

template <class F>
bool IsUnset(const F& f) {
  if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> || IsNullable<F>::value)
    return !f;
  else
    return false;
}

void LogNullCallback();
void LogCallbackException(std::exception_ptr e);
void LogNotAnEnum(std::string_view typeName);
// The name of a type without its namespaces ("EOpRet", "int").
std::string ShortTypeName(const std::type_info& type);
// A new object of `type` whose fields, then read-write properties, are copies of those of `src`.
std::shared_ptr<void> CloneMembers(const base::TypeDesc& type, const void* src);

}  // namespace foundation::detail

class GeneralExtensions {
 public:
  // Collections.

  // True at the first element for which `func` is true (later elements are not visited); false
  // for an empty collection or when none matches. Throws base::ArgumentError ("func") when `func`
  // is unset.
  template <class C, class F>
  static bool HasAny(const C& collection, const F& func) {
    if (foundation::detail::IsUnset(func))
      throw base::ArgumentError("Value cannot be null.", "func");
    for (const auto& element : collection)
      if (func(element)) return true;
    return false;
  }

  // provider(element) for every element, in order, in a list made with the collection's count as
  // its capacity. Throws base::ArgumentError ("provider") when `provider` is unset.
  template <class C, class F>
  static auto Map(const C& collection, const F& provider) {
    using R = std::decay_t<decltype(provider(*std::begin(collection)))>;
    if (foundation::detail::IsUnset(provider))
      throw base::ArgumentError("Value cannot be null.", "provider");
    std::vector<R> out;
    if constexpr (requires { std::size(collection); }) out.reserve(std::size(collection));
    for (const auto& element : collection) out.push_back(provider(element));
    return out;
  }

  // Starts from `initialValue` and replaces the running value by func(element, running value)
  // for every element in order. Throws base::ArgumentError ("func") when `func` is unset.
  template <class C, class V, class F>
  static V Reduce(const C& collection, V initialValue, const F& func) {
    if (foundation::detail::IsUnset(func))
      throw base::ArgumentError("Value cannot be null.", "func");
    V running = std::move(initialValue);
    for (const auto& element : collection) running = func(element, running);
    return running;
  }

  // The last element, or the element type's default for an empty list.
  template <class T>
  static T Last(const std::vector<T>& list) {
    return list.empty() ? T{} : list.back();
  }

  // Removes and returns the last element; the default for an empty list, which stays unchanged.
  template <class T>
  static T PopLast(std::vector<T>& list) {
    if (list.empty()) return T{};
    T last = std::move(list.back());
    list.pop_back();
    return last;
  }

  // selector(callSite) when `callSite` is set; otherwise none, without calling `selector`.
  template <class T, class F>
  static auto With(const T& callSite, const F& selector) {
    using R = std::decay_t<decltype(selector(callSite))>;
    if (!callSite) return R{};
    return static_cast<R>(selector(callSite));
  }

  // Enumerations.

  // The member of T named exactly `fromValue` (case-sensitive; numbers are not names), or
  // `defaultValue`. For a T that is no enumeration, logs the error "Trying to parse enum to NOT a
  // enum type " followed by the type's name and returns `defaultValue`.
  template <class T>
  static T TryParseEnum(std::string_view fromValue, T defaultValue) {
    if constexpr (!std::is_enum_v<T>) {
      foundation::detail::LogNotAnEnum(foundation::detail::ShortTypeName(typeid(T)));
      return defaultValue;
    } else {
      T parsed = defaultValue;
      if (base::TryParseEnum(fromValue, parsed)) return parsed;
      return defaultValue;
    }
  }

  // Callbacks.

  // Calls the callback with the arguments; nothing when it is unset; an exception reaches the
  // caller.
  template <class F, class... P>
  static void Call(const F& action, P&&... params) {
    if (foundation::detail::IsUnset(action)) return;
    action(std::forward<P>(params)...);
  }

  // Calls the callback; an unset one gives the warning "Null callback"; an exception is logged
  // as the error "Exception in callback: " followed by its full text.
  template <class F>
  static void SafeCall(const F& action) {
    if (foundation::detail::IsUnset(action)) {
      foundation::detail::LogNullCallback();
      return;
    }
    Guard([&] { action(); });
  }
  // With arguments: an unset callback does nothing; an exception is logged as above.
  template <class F, class P1>
  static void SafeCall(const F& action, P1&& param) {
    if (foundation::detail::IsUnset(action)) return;
    Guard([&] { action(std::forward<P1>(param)); });
  }
  template <class F, class P1, class P2>
  static void SafeCall(const F& action, P1&& param1, P2&& param2) {
    if (foundation::detail::IsUnset(action)) return;
    Guard([&] { action(std::forward<P1>(param1), std::forward<P2>(param2)); });
  }
  // Without arguments and silent when unset; an exception is logged as above.
  template <class F>
  static void SafeCallMethod(const F& action) {
    if (foundation::detail::IsUnset(action)) return;
    Guard([&] { action(); });
  }

  // Objects and streams.

  // A shallow copy: a new object of obj's actual type (made with its parameterless
  // constructor) with the values of its declared public fields, then of its read-write
  // properties; referenced objects are shared. An absent obj gives itself. Throws
  // base::InvalidOperation for a type that cannot be made or whose members cannot be copied.
  template <class T>
  static base::Ptr<T> MemberwiseClone(const base::Ptr<T>& obj) {
    if (!obj) return obj;
    base::ObjectView actual = base::Actual(*obj);
    std::shared_ptr<void> copy = foundation::detail::CloneMembers(*actual.type, actual.object);
    if constexpr (std::is_base_of_v<base::Object, T>) {
      auto asObject = std::const_pointer_cast<base::Object>(
          std::static_pointer_cast<const base::Object>(actual.type->asObject(copy)));
      return base::Ptr<T>(std::dynamic_pointer_cast<T>(asObject));
    } else {
      return base::Ptr<T>(std::static_pointer_cast<T>(copy));
    }
  }
  // A value is its own copy.
  template <class T>
  requires(!requires { typename T::element_type; }) static T MemberwiseClone(const T& value) {
    return value;
  }

  // An empty array for an absent stream; the whole content of a memory stream; for any other
  // stream a base::Failure "You can remove this exception, but BEWARE: this code branch was not
  // tested".
  static std::vector<uint8_t> ReadFully(base::Stream* stream);

  // Exactly `count` bytes read from the stream in chunks of at most 4096; an empty array for a
  // count of 0 or less (the stream is not touched). Throws base::Failure "Null stream to read
  // <count> bytes from" for an absent stream and "Not enough data in stream to read. Required
  // <count>, available <read>" when the stream ends early.
  static std::vector<uint8_t> ForcedReadBytes(base::Stream* stream, int32_t count);

  // Times.

  // The device's local date and time now plus the seconds.
  static base::DateTime MakeTime(double fromSecondsFromNow);
  // Whole days from 2015-01-01 05:00:00 to `dateTime` (its clock value as it is), truncated
  // toward zero: negative before that instant.
  static int32_t GetMultiplayerDayNumber(const base::DateTime& dateTime);

 private:
  template <class G>
  static void Guard(const G& call) {
    try {
      call();
    } catch (...) {
      foundation::detail::LogCallbackException(std::current_exception());
    }
  }
};
