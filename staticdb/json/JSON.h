#pragma once
// Objects to JSON text and back, by walking the member declarations of their types.
//
// Writing: no object (an absent reference, an absent text, an empty optional) is the text node
// "null"; booleans, integers, floats, texts and enumeration values are text nodes holding their
// text form ("True", "5", "0.1", the member name); dates are text nodes in
// DATETIME_FORMAT_STRING; lists are array nodes; maps are object nodes keyed by the key's text
// form; any other object is an object node with its present public fields, then its read-write
// properties, then "__class" naming its type. A member that carries JsonIgnoreAttribute, or whose
// value is no object, is left out.
//
// Reading builds the asked type, or the type that "__class" names when the registry has it and the
// asked type can hold it; the registry is closed, so no other type is ever made. Errors are
// JsonException (the mapping's own messages), base::FormatError (a text that is not JSON, a
// number or a date) and the failures of the types built.
//
// The node tree is nlohmann::ordered_json: children keep the order they were added in. Every
// node that is neither an object nor an array counts as a text node; the writer only makes
// string nodes.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Failure.h"
#include "base/NullableString.h"
#include "base/Type.h"
#include "staticdb/json/JsonTypes.h"

namespace MMO::DbProxy {

// Marks a member that the writer leaves out; the reader reads it as any other member.
struct JsonIgnoreAttribute {};
// Marks a std::vector member that stands for an array rather than a list: when errors are
// skipped, an element that fails to read leaves its slot at the end zero instead of being dropped.
struct JsonArrayAttribute {};

class JsonException : public base::Failure {
 public:
  explicit JsonException(const std::string& message) : base::Failure(message) {}
};

// A value read: an object of `type`, or no object at all.
struct JsonValue {
  std::shared_ptr<void> object;
  const base::TypeDesc* type = nullptr;

  explicit operator bool() const { return object != nullptr; }
};

class JSON {
 public:
  using Node = nlohmann::ordered_json;

  static constexpr std::string_view CLASS_NAME_FIELD = "__class";
  static constexpr std::string_view DATETIME_FORMAT_STRING = "yyyy-MM-dd HH:mm:ss.ffff";

  // The node tree of a JSON text; throws base::FormatError for a text that is not JSON.
  static Node Parse(std::string_view aJSON);

  // No text (absent or ""): T's default. Otherwise the text read as T; errors reach the caller.
  template <class T>
  static T Parse(const base::NullableString& aJSON,
                 const JsonTypeRegistry& registry = JsonTypeRegistry::Default()) {
    if (aJSON.IsNullOrEmpty()) return T{};
    Node root = Parse(aJSON.Value());
    return Store<T>(ReadValue(&root, base::TypeOf<T>(), false, registry));
  }

  // The text read as T with errors skipped; any error that still arises gives T's default.
  template <class T>
  static T ParseAndSkipErrors(const base::NullableString& aJSON,
                              const JsonTypeRegistry& registry = JsonTypeRegistry::Default()) {
    try {
      if (aJSON.IsNullOrEmpty()) return T{};
      Node root = Parse(aJSON.Value());
      return Store<T>(ReadValue(&root, base::TypeOf<T>(), true, registry));
    } catch (const std::exception&) {
      return T{};
    }
  }

  // Sets `result` to a new `toType` object first; no text answers false. Otherwise reads the text
  // as `toType`: on success `result` holds the value read (possibly no object) and the answer is
  // true; on any error the answer is false and `result` keeps the new object. `logError` has no
  // effect.
  static bool TryParse(const base::NullableString& json, const base::TypeDesc& toType,
                       JsonValue& result, bool logError,
                       const JsonTypeRegistry& registry = JsonTypeRegistry::Default());

  // The same with a typed result. For a reference T (base::Ptr<E>) the new object is a new E.
  template <class T>
  static bool TryParse(const base::NullableString& aJSON, T& result, bool logError,
                       const JsonTypeRegistry& registry = JsonTypeRegistry::Default()) {
    const base::TypeDesc& type = base::TypeOf<T>();
    const base::TypeDesc& toType = type.kind == base::TypeKind::Ptr ? type.element() : type;
    JsonValue value;
    bool ok = TryParse(aJSON, toType, value, logError, registry);
    result = Store<T>(value);
    return ok;
  }

  // The JSON text of `obj`.
  template <class T>
  static std::string Serialize(const T& obj,
                               const JsonTypeRegistry& registry = JsonTypeRegistry::Default()) {
    return Render(GetNodeFromValue(base::TypeOf<T>(), &obj, registry));
  }

  // No text or "" is returned unchanged; any other text is returned re-indented. Throws
  // base::FormatError for a text that is not JSON, or whose containers nest more than 512 deep.
  static base::NullableString Format(const base::NullableString& json);

  // The tree written for a value of `type` at `value`.
  static Node GetNodeFromValue(const base::TypeDesc& type, const void* value,
                               const JsonTypeRegistry& registry = JsonTypeRegistry::Default());
  // Reads `node` (null for no node) as `type`: an object of `type`, or no object.
  static JsonValue ReadValue(const Node* node, const base::TypeDesc& type, bool skipErrors,
                             const JsonTypeRegistry& registry = JsonTypeRegistry::Default());
  // Stores a value read into `out`, an object of `type`: no object stores the type's default
  // (an absent reference or text, an empty optional, a zero value).
  static void StoreValue(const JsonValue& value, const base::TypeDesc& type, void* out);

  // A tree as compact JSON text.
  static std::string Render(const Node& node);

 private:
  template <class T>
  static T Store(const JsonValue& value) {
    T out{};
    StoreValue(value, base::TypeOf<T>(), &out);
    return out;
  }
};

}  // namespace MMO::DbProxy
