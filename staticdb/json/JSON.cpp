/*
 * Converts values to JSON trees and back at run time, guided by their base::TypeDesc. Writer turns
 * scalars into string nodes and adds the class name to class objects; Reader starts from the
 * wanted type, or from the class the text names, builds an object and fills its members. A reading
 * result travels as a JsonValue, an object paired with its type, and JSON::StoreValue puts it into
 * the member, element or map slot that waits for it. GetNodeFromValue and ReadValue each make a
 * fresh Writer or Reader, so no reading state outlives a call.
 */
#include "staticdb/json/JSON.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"

namespace MMO::DbProxy {

namespace {

using base::TypeDesc;
using base::TypeKind;
using Node = JSON::Node;

// ---- Node readings ------------------------------------------------------------------------------

bool IsTextNode(const Node& node) {
  // Numbers, booleans and null count as text nodes too, so 5 and "5" are read alike.
  return !node.is_object() && !node.is_array();
}

// The node's text: a string node's string, a parsed number, boolean or null as its JSON text, ""
// for object and array nodes.
std::string TextOf(const Node& node) {
  // A string is returned as it is, because dump would add quotes and escapes around it.
  if (node.is_string()) return node.get<std::string>();
  if (node.is_object() || node.is_array()) return "";
  return node.dump();
}

// The string "NULL" matches as well as a real null, which is needed because Writer writes absent
// values as the string "null". A container has the text "" and so does not match.
bool IsNullText(const Node& node) {
  return base::EqualsIgnoreCaseAscii(TextOf(node), "null");
}

// An optional sign, then digits, within the range of the integer kind; blanks around allowed.
template <class I>
std::optional<I> ParseInteger(std::string_view text) {
  text = base::Trim(text);
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  I v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed: "12x" stops at the x and "3.5" at the point, and both give
  // nullopt, as does a value outside the range of I.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Works like ParseInteger, but a failure yields 0 instead of nullopt, so the caller cannot tell
// "abc", "" or an out-of-range number from a real zero. std::from_chars ignores the locale, so the
// decimal separator is a point on every machine.
template <class F>
F ParseReal(std::string_view text) {
  text = base::Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  F v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return F{};
  return v;
}

// The node library's readings: a text that is not a number reads as 0, a text other than
// "true" (in any case) reads as false.
bool AsBool(const Node& node) {
  // The number 1 has the text "1" and therefore reads as false.
  return base::EqualsIgnoreCaseAscii(base::Trim(TextOf(node)), "true");
}
// A failed parse is no error here: "7" gives 7, while "7.0" and "3000000000", which is past the
// int32_t range, give 0. ReadExactInteger is the strict counterpart.
int32_t AsInt(const Node& node) {
  return ParseInteger<int32_t>(TextOf(node)).value_or(0);
}

// Error messages quote the node they are about. Containers nested deeper than this are shown as
// "[...]" and "{...}": the message stays readable, and rendering it needs no deeper recursion
// than this, whatever the depth of the text.
constexpr int kQuotedDepth = 32;

void RenderQuoted(const Node& node, int depth, std::string& out) {
  if (!node.is_object() && !node.is_array()) {
    out += JSON::Render(node);
    return;
  }
  const bool object = node.is_object();
  // The root has depth 0, so 32 levels of containers are shown. An empty container needs no
  // further recursion and is written in full even at the limit.
  if (depth >= kQuotedDepth && !node.empty()) {
    out += object ? "{...}" : "[...]";
    return;
  }
  out += object ? '{' : '[';
  bool first = true;
  for (auto it = node.cbegin(); it != node.cend(); ++it) {
    if (!first) out += ',';
    first = false;
    if (object) {
      // Wrapping the key in a node lets Render supply its quotes and escapes.
      out += JSON::Render(Node(it.key()));
      out += ':';
    }
    RenderQuoted(*it, depth + 1, out);
  }
  out += object ? '}' : ']';
}

std::string Rendered(const Node& node) {
  std::string out;
  RenderQuoted(node, 0, out);
  return out;
}

// The deepest text Format indents: the indentation grows with the square of the depth.
constexpr size_t kMaxFormatDepth = 512;

// The tree as JSON text indented by two spaces per level, as the node library's own dump(2)
// writes it, but without recursion. Throws base::FormatError for a tree deeper than
// kMaxFormatDepth.
std::string Indented(const Node& root) {
  // An entry is a container whose opening bracket is already written, with the iterator to its
  // next child. The vector of entries takes the place of the call stack.
  struct Open {
    const Node* node;
    Node::const_iterator next;
  };
  std::string out;
  std::vector<Open> open;
  // Writes a text node or an empty container whole, or opens a container.
  auto begin = [&](const Node& node) {
    if ((node.is_object() || node.is_array()) && !node.empty()) {
      // Only non-empty containers occupy a level: 512 may be open at once, and opening one more
      // inside them throws.
      if (open.size() == kMaxFormatDepth)
        throw base::FormatError("The text is nested deeper than " +
                                std::to_string(kMaxFormatDepth) + " levels");
      out += node.is_object() ? '{' : '[';
      open.push_back({&node, node.cbegin()});
    } else {
      out += JSON::Render(node);
    }
  };
  begin(root);
  // Each round writes one child or closes the innermost container. For {"a":[1]} the first round
  // indents by 2 and opens the array, the second writes 1 indented by 4, the third closes the
  // array at 2, and the last closes the object at 0.
  while (!open.empty()) {
    Open& top = open.back();
    const size_t depth = open.size();
    if (top.next == top.node->cend()) {
      out += '\n';
      out.append((depth - 1) * 2, ' ');
      out += top.node->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    out += top.next == top.node->cbegin() ? "\n" : ",\n";
    out.append(depth * 2, ' ');
    if (top.node->is_object()) {
      out += JSON::Render(Node(top.next.key()));
      out += ": ";
    }
    const Node& child = *top.next;
    // The iterator must move on before begin, because a push may reallocate the vector and leave
    // top dangling. child stays valid, since it refers to the tree and not to the stack.
    ++top.next;
    begin(child);  // may grow `open`, so `top` is not used after this
  }
  return out;
}

// ---- Values in raw storage ----------------------------------------------------------------------

std::shared_ptr<void> MakeObject(const TypeDesc& type) {
  // A type without a makeShared function cannot be created at run time, so reading into it, or
  // reading out a property of it, ends here with an exception.
  if (!type.makeShared)
    throw base::InvalidOperation("No parameterless constructor defined for this object.");
  return type.makeShared();
}

// Creates an object of the described type and copies the scalar's bytes into it. The size test has
// to come before the copy: a V wider than the object would write past its end.
template <class V>
JsonValue Box(const TypeDesc& type, V value) {
  std::shared_ptr<void> obj = MakeObject(type);
  static_assert(std::is_trivially_copyable_v<V>);
  // Integer kinds of one width share their representation (int64_t and long long alike).
  if (type.size != sizeof(V)) throw base::InvalidOperation("Unexpected size of a scalar type");
  std::memcpy(obj.get(), &value, sizeof(V));
  return {std::move(obj), &type};
}

template <class V>
V Unbox(const void* value) {
  // Copying the bytes avoids reading the storage through a pointer to a different type of equal
  // width, such as int64_t for a long long.
  V v;
  std::memcpy(&v, value, sizeof(V));
  return v;
}

// One type may be described by two TypeDesc objects, so differing addresses are settled by
// comparing the type information they point to.
bool SameType(const TypeDesc& a, const TypeDesc& b) {
  return &a == &b || *a.info == *b.info;
}

// ---- Writing ------------------------------------------------------------------------------------

// True for a member value that is no object: an absent reference or text, an empty optional.
bool IsNoObject(const TypeDesc& type, const void* value) {
  // WriteObject uses this to leave such members out altogether. List elements and map values do
  // not pass through here, so an absent one is written as the string "null" and keeps its place.
  switch (type.kind) {
    case TypeKind::Ptr:
      return !type.ptrOps->has(value);
    case TypeKind::NullableString:
      return static_cast<const base::NullableString*>(value)->IsNull();
    case TypeKind::Optional:
      return !type.optionalOps->has(value);
    default:
      return false;
  }
}

// The kind must be an integer kind: whatever is not listed is read as 8 bytes of uint64_t.
std::string IntegerText(const TypeDesc& type, const void* value) {
  switch (type.kind) {
    case TypeKind::Int8:
      return base::ToText(Unbox<int8_t>(value));
    case TypeKind::UInt8:
      return base::ToText(Unbox<uint8_t>(value));
    case TypeKind::Int16:
      return base::ToText(Unbox<int16_t>(value));
    case TypeKind::UInt16:
      return base::ToText(Unbox<uint16_t>(value));
    case TypeKind::Int32:
      return base::ToText(Unbox<int32_t>(value));
    case TypeKind::UInt32:
      return base::ToText(Unbox<uint32_t>(value));
    case TypeKind::Int64:
      return base::ToText(Unbox<int64_t>(value));
    default:
      return base::ToText(Unbox<uint64_t>(value));
  }
}

bool IsIntegerKind(TypeKind kind) {
  switch (kind) {
    case TypeKind::Int8:
    case TypeKind::UInt8:
    case TypeKind::Int16:
    case TypeKind::UInt16:
    case TypeKind::Int32:
    case TypeKind::UInt32:
    case TypeKind::Int64:
    case TypeKind::UInt64:
      return true;
    default:
      return false;
  }
}

std::string EnumText(const TypeDesc& type, const void* value) {
  int64_t v = type.enumOps->get(value);
  // When several names share a number, the first one listed is written.
  for (const auto& [name, number] : type.enumOps->names)
    if (number == v) return std::string(name);
  // The value arrives as int64_t, so a uint64_t above the signed range looks negative. The cast
  // restores it: -1 becomes 18446744073709551615.
  if (type.enumOps->underlying == TypeKind::UInt64) return base::ToText(static_cast<uint64_t>(v));
  return base::ToText(v);
}

// The text form of a map key.
std::string KeyText(const TypeDesc& type, const void* key, const JsonTypeRegistry& registry) {
  // The key goes through the same writing as a value, so an int key 5 becomes "5". A key that
  // yields an object or array has no text of its own, and its type's full name stands in.
  Node node = JSON::GetNodeFromValue(type, key, registry);
  if (node.is_string()) return node.get<std::string>();
  return JsonFullName(type, registry);
}

class Writer {
 public:
  explicit Writer(const JsonTypeRegistry& registry) : m_registry(registry) {}

  // Scalars come out as string nodes, never as JSON numbers or booleans; only lists and maps or
  // objects become containers. References and optionals leave no trace of their own: the value
  // inside is written in their place.
  Node Write(const TypeDesc& type, const void* value) const {
    switch (type.kind) {
      case TypeKind::Ptr:
        if (!type.ptrOps->has(value)) return Node("null");
        // The target's own type is asked for, not the declared element type.
        return Write(type.ptrOps->targetType(value), type.ptrOps->target(value));
      case TypeKind::NullableString: {
        const auto& text = *static_cast<const base::NullableString*>(value);
        return Node(text.IsNull() ? std::string("null") : text.Value());
      }
      case TypeKind::Optional: {
        const void* inner = type.optionalOps->value(value);
        if (!inner) return Node("null");
        return Write(type.element(), inner);
      }
      case TypeKind::Bool:
        return Node(base::ToText(*static_cast<const bool*>(value)));
      case TypeKind::Int8:
      case TypeKind::UInt8:
      case TypeKind::Int16:
      case TypeKind::UInt16:
      case TypeKind::Int32:
      case TypeKind::UInt32:
      case TypeKind::Int64:
      case TypeKind::UInt64:
        return Node(IntegerText(type, value));
      case TypeKind::Float:
        return Node(base::ToText(*static_cast<const float*>(value)));
      case TypeKind::Double:
        return Node(base::ToText(*static_cast<const double*>(value)));
      case TypeKind::String:
        return Node(*static_cast<const std::string*>(value));
      case TypeKind::Enum:
        return Node(EnumText(type, value));
      case TypeKind::DateTime:
        return Node(
            static_cast<const base::DateTime*>(value)->Format(JSON::DATETIME_FORMAT_STRING));
      case TypeKind::List: {
        Node array = Node::array();
        // The at operation takes a non-const pointer, but the elements are only read through it.
        void* list = const_cast<void*>(value);
        size_t n = type.listOps->size(value);
        for (size_t i = 0; i < n; ++i)
          array.push_back(Write(type.element(), type.listOps->at(list, i)));
        return array;
      }
      case TypeKind::Map: {
        // The callback captures nothing and gets all it needs through the context pointer that
        // forEach passes along. The context lives on this stack frame, so it is valid only during
        // the forEach call.
        struct Ctx {
          const Writer* self;
          const TypeDesc* type;
          Node* node;
        };
        Node object = Node::object();
        Ctx ctx{this, &type, &object};
        type.mapOps->forEach(value, &ctx, [](void* c, const void* key, const void* v) {
          auto& x = *static_cast<Ctx*>(c);
          std::string name = KeyText(x.type->element(), key, x.self->m_registry);
          (*x.node)[name] = x.self->Write(x.type->mapValue(), v);
        });
        return object;
      }
      case TypeKind::Record:
        return WriteObject(type, value);
      default:
        // Any other value type (a character, a time span, an opaque value): its type only.
        return WriteObject(type, value);
    }
  }

 private:
  Node WriteObject(const TypeDesc& declared, const void* value) const {
    const TypeDesc* type = &declared;
    if (type->record && type->record->polymorphic) {
      // The type must be determined before value is replaced, because both calls need the pointer
      // as it belongs to the declared type. The second call also goes through declared, since type
      // has already changed by then.
      type = &declared.record->actualType(value);
      value = declared.record->actualObject(value);
    }
    Node object = Node::object();
    auto writeMembers = [&](base::MemberKind kind) {
      for (const base::Member& m : type->Members()) {
        if (m.kind != kind || m.HasMarker<JsonIgnoreAttribute>()) continue;
        const TypeDesc& mt = m.Type();
        std::shared_ptr<void> temp;
        const void* v;
        if (m.IsField()) {
          v = m.address(const_cast<void*>(value));
        } else {
          // A property has no address to write from, so its value is read into a temporary object,
          // which temp keeps alive until Write has finished.
          temp = MakeObject(mt);
          m.read(value, temp.get());
          v = temp.get();
        }
        // On reading, a member missing from the text keeps what the constructor gave it.
        if (IsNoObject(mt, v)) continue;
        object[std::string(m.name)] = Write(mt, v);
      }
    };
    writeMembers(base::MemberKind::Field);
    writeMembers(base::MemberKind::Property);
    // The class name is set last, so it replaces a member written under the same name. ReadObject
    // uses it to choose the class to create.
    object[std::string(JSON::CLASS_NAME_FIELD)] = JsonFullName(*type, m_registry);
    return object;
  }

  const JsonTypeRegistry& m_registry;
};

// ---- Reading ------------------------------------------------------------------------------------

// Kinds that must come as a text node.
bool NeedsTextNode(TypeKind kind) {
  // Without this test a container given for a bool or an int would pass silently as false or 0,
  // because its text is "". Int64 is let through, but ReadExactInteger rejects the empty text with
  // a FormatError.
  switch (kind) {
    case TypeKind::Bool:
    case TypeKind::Float:
    case TypeKind::Double:
    case TypeKind::String:
    case TypeKind::NullableString:
    case TypeKind::DateTime:
      return true;
    default:
      return IsIntegerKind(kind) && kind != TypeKind::Int64;
  }
}

base::DateTime ParseDateTime(const std::string& text) {
  base::DateTime date;
  // The exact format comes first because Writer uses it; the general parse is the fallback for
  // other spellings.
  if (base::DateTime::TryParseExact(text, JSON::DATETIME_FORMAT_STRING, date)) return date;
  if (base::DateTime::TryParse(text, date)) return date;
  throw base::FormatError("String was not recognized as a valid DateTime.");
}

// Checks the shape before the range, so that the two failures get different messages. For an
// Int16, "4x" is a format error, while "40000" has the right shape but exceeds 32767 and is
// reported as too large or too small.
template <class I>
JsonValue ReadExactInteger(const TypeDesc& type, const std::string& text, const char* name) {
  std::string_view trimmed = base::Trim(text);
  bool digits = !trimmed.empty();
  size_t start = !trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-') ? 1 : 0;
  // Catches a lone sign: for "+" start is 1, which is also the length, so no digit follows.
  if (start == trimmed.size()) digits = false;
  for (size_t i = start; i < trimmed.size() && digits; ++i)
    if (trimmed[i] < '0' || trimmed[i] > '9') digits = false;
  if (!digits) throw base::FormatError("Input string was not in a correct format.");
  std::optional<I> v = ParseInteger<I>(trimmed);
  if (!v) {
    // "-0" is zero for every integer type.
    if (trimmed.find_first_not_of("-0") == std::string_view::npos) return Box<I>(type, I{});
    throw base::FormatError(std::string("Value was either too large or too small for ") + name +
                            ".");
  }
  return Box<I>(type, *v);
}

class Reader {
 public:
  Reader(const JsonTypeRegistry& registry, bool skipErrors)
      : m_registry(registry), m_skip(skipErrors) {}

  // Reading goes one call deeper for each level of the text; a type that contains itself could
  // otherwise follow a deep text to the end of the stack.
  static constexpr int kMaxDepth = 128;

  JsonValue Read(const Node* node, const TypeDesc& declared, bool asArray = false) const {
    if (!node) return {};  // no node
    if (m_depth >= kMaxDepth)
      throw JsonException("The text is nested deeper than " + std::to_string(kMaxDepth) +
                          " levels");
    // The destructor lowers the depth on return and on an exception alike. TryRead may swallow an
    // exception and go on with the next child, which must not start from a depth that was left too
    // high.
    struct Deeper {
      int& depth;
      explicit Deeper(int& d) : depth(d) { ++depth; }
      ~Deeper() { --depth; }
    } deeper(m_depth);
    const TypeDesc* type = &declared;
    // The wrapper is taken off here and put back by StoreValue: the returned JsonValue carries the
    // inner type, not the reference or optional.
    if (type->kind == TypeKind::Ptr) type = &type->element();  // a reference: its target type
    if (type->kind == TypeKind::Optional) {
      if (IsNullText(*node)) return {};
      type = &type->element();
    }
    const TypeDesc& t = *type;
    const bool listLike = t.kind == TypeKind::List;
    if (NeedsTextNode(t.kind) && !IsTextNode(*node))
      throw JsonException("Type mismatch - expected '" + JsonSimpleName(t) + "' but found " +
                          Rendered(*node));
    // This comes before the null test further down, so a null is refused for a list, while for a
    // map or class it gives an empty JsonValue.
    if (!node->is_array() && listLike)
      throw JsonException("Type mismatch - expected an array but found " + Rendered(*node));
    switch (t.kind) {
      case TypeKind::Bool:
        return Box<bool>(t, AsBool(*node));
      case TypeKind::UInt8:
        // For example, 300 becomes 44 and -1 becomes 255.
        return Box<uint8_t>(t, static_cast<uint8_t>(AsInt(*node)));  // the low 8 bits
      case TypeKind::Int32:
        return Box<int32_t>(t, AsInt(*node));
      case TypeKind::Int64:
        return ReadExactInteger<int64_t>(t, TextOf(*node), "an Int64");
      case TypeKind::Int8:
        return ReadExactInteger<int8_t>(t, TextOf(*node), "a signed byte");
      case TypeKind::Int16:
        return ReadExactInteger<int16_t>(t, TextOf(*node), "an Int16");
      case TypeKind::UInt16:
        return ReadExactInteger<uint16_t>(t, TextOf(*node), "a UInt16");
      case TypeKind::UInt32:
        return ReadExactInteger<uint32_t>(t, TextOf(*node), "a UInt32");
      case TypeKind::UInt64:
        return ReadExactInteger<uint64_t>(t, TextOf(*node), "a UInt64");
      case TypeKind::Float:
        return Box<float>(t, ParseReal<float>(TextOf(*node)));
      case TypeKind::Double:
        return Box<double>(t, ParseReal<double>(TextOf(*node)));
      case TypeKind::String: {
        auto obj = std::make_shared<std::string>(TextOf(*node));
        return {std::move(obj), &t};
      }
      case TypeKind::NullableString: {
        auto obj = std::make_shared<base::NullableString>(TextOf(*node));
        return {std::move(obj), &t};
      }
      case TypeKind::DateTime: {
        auto obj = std::make_shared<base::DateTime>(ParseDateTime(TextOf(*node)));
        return {std::move(obj), &t};
      }
      default:
        break;
    }
    if (t.kind == TypeKind::Enum && IsTextNode(*node)) {
      std::string text = TextOf(*node);
      // The name must match exactly, including upper and lower case.
      for (const auto& [name, number] : t.enumOps->names) {
        if (name == text) {
          std::shared_ptr<void> obj = MakeObject(t);
          t.enumOps->set(obj.get(), number);
          return {std::move(obj), &t};
        }
      }
      throw JsonException("Wrong enum value: '" + text + "' is not defined in " +
                          JsonSimpleName(t) + " enum");
    }
    if (listLike) return asArray ? ReadArray(*node, t) : ReadList(*node, t);
    if (IsNullText(*node)) return {};
    if (!node->is_object())
      throw JsonException("Type mismatch - expected a class node but found " + Rendered(*node));
    if (t.kind == TypeKind::Map) return ReadMap(*node, t);
    return ReadObject(*node, t);
  }

  // Reads a child, an element, a key or a member: nullopt when it failed and errors are skipped.
  std::optional<JsonValue> TryRead(const Node* node, const TypeDesc& type,
                                   bool asArray = false) const {
    // Without skipping, the exception passes through and ends the whole reading. With skipping,
    // only this child is lost. A nullopt therefore differs from an empty JsonValue, which is a
    // successful reading of null.
    if (!m_skip) return Read(node, type, asArray);
    try {
      return Read(node, type, asArray);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

 private:
  JsonValue ReadArray(const Node& node, const TypeDesc& t) const {
    std::shared_ptr<void> list = MakeObject(t);
    // The result has the length of the text's array from the start. With errors skipped and Int16
    // elements, [1,"x",3] gives 1, 3, 0, where ReadList gives just 1, 3.
    t.listOps->resize(list.get(), node.size());
    size_t next = 0;
    for (const Node& child : node) {
      std::optional<JsonValue> v = TryRead(&child, t.element());
      if (!v) continue;  // the slot stays for a later element; the last ones keep the zero
      JSON::StoreValue(*v, t.element(), t.listOps->at(list.get(), next++));
    }
    return {std::move(list), &t};
  }

  JsonValue ReadList(const Node& node, const TypeDesc& t) const {
    std::shared_ptr<void> list = MakeObject(t);
    t.listOps->reserve(list.get(), node.size());
    for (const Node& child : node) {
      std::optional<JsonValue> v = TryRead(&child, t.element());
      if (!v) continue;
      // The list grows only after the element was read, so a skipped one leaves no gap. The old
      // size is the index of the new slot.
      size_t n = t.listOps->size(list.get());
      t.listOps->resize(list.get(), n + 1);
      JSON::StoreValue(*v, t.element(), t.listOps->at(list.get(), n));
    }
    return {std::move(list), &t};
  }

  JsonValue ReadMap(const Node& node, const TypeDesc& t) const {
    std::shared_ptr<void> map = MakeObject(t);
    const TypeDesc& keyType = t.element();
    const TypeDesc& valueType = t.mapValue();
    for (const auto& [name, child] : node.items()) {
      // A JSON key is always a string; as a text node it can be read like any other value, so "5"
      // becomes the int key 5.
      Node keyNode(name);
      std::optional<JsonValue> key = TryRead(&keyNode, keyType);
      if (!key) continue;
      std::optional<JsonValue> value = TryRead(&child, valueType);
      if (!value) continue;
      // Nothing is added until both key and value have been read, so a failed value leaves no key
      // behind. StoreValue builds a key of the exact key type, since Read returns it without a
      // reference or optional around it.
      std::shared_ptr<void> keyObject = MakeObject(keyType);
      JSON::StoreValue(*key, keyType, keyObject.get());
      void* slot = t.mapOps->add(map.get(), keyObject.get());
      JSON::StoreValue(*value, valueType, slot);
    }
    return {std::move(map), &t};
  }

  JsonValue ReadObject(const Node& node, const TypeDesc& asked) const {
    const TypeDesc* type = &asked;
    auto classNode = node.find(std::string(JSON::CLASS_NAME_FIELD));
    if (classNode != node.end()) {
      std::string name = TextOf(*classNode);
      // The name has to identify exactly one registered type; none or several is an error, not a
      // reason to fall back to the asked type.
      std::vector<const JsonType*> found = m_registry.FindAll(name);
      if (found.empty()) throw JsonException("Cannot find requested type to deserialize - " + name);
      if (found.size() > 1)
        throw JsonException("Class name ambiguity: found " + std::to_string(found.size()) +
                            " types with name " + name);
      const JsonType& incoming = *found.front();
      // The text may name the asked type itself or a record derived from it, but not an unrelated
      // type. After this, the incoming type decides which members are read, so those of the
      // derived class are filled too.
      if (!CanHold(asked, *incoming.type))
        throw JsonException("Type mismatch - field with type " + JsonSimpleName(asked) +
                            " cannot be assigned from incoming type " + incoming.fullName + " (" +
                            incoming.simpleName + ")");
      type = incoming.type;
    }
    std::shared_ptr<void> obj = MakeObject(*type);
    auto readMembers = [&](base::MemberKind kind) {
      for (const base::Member& m : type->Members()) {
        if (m.kind != kind) continue;
        // The lookup runs from the type's members to the text, so names in the text that match no
        // member are ignored.
        auto child = node.find(std::string(m.name));
        if (child == node.end()) continue;
        std::optional<JsonValue> v = TryRead(&*child, m.Type(), m.HasMarker<JsonArrayAttribute>());
        if (!v) continue;
        if (m.IsField()) {
          JSON::StoreValue(*v, m.Type(), m.address(obj.get()));
        } else {
          // A property is set through its write function, so the value is first put into a
          // temporary of the property's type.
          std::shared_ptr<void> temp = MakeObject(m.Type());
          JSON::StoreValue(*v, m.Type(), temp.get());
          m.write(obj.get(), temp.get());
        }
      }
    };
    readMembers(base::MemberKind::Field);
    readMembers(base::MemberKind::Property);
    return {std::move(obj), type};
  }

  static bool CanHold(const TypeDesc& variable, const TypeDesc& incoming) {
    if (SameType(variable, incoming)) return true;
    return variable.IsRecord() && incoming.IsRecord() && variable.IsBaseOf(incoming);
  }

  const JsonTypeRegistry& m_registry;
  bool m_skip;
  // Mutable because the reading methods are const. Calls on one Reader share this counter, so it
  // must not be used by two threads at once.
  mutable int m_depth = 0;
};

}  // namespace

// ---- JSON ---------------------------------------------------------------------------------------

JSON::Node JSON::Parse(std::string_view aJSON) {
  try {
    return Node::parse(aJSON);
  } catch (const nlohmann::json::exception& e) {
    // Callers see base::FormatError and need not know the node library's exception types.
    throw base::FormatError(e.what());
  }
}

bool JSON::TryParse(const base::NullableString& json, const base::TypeDesc& toType,
                    JsonValue& result, bool /*logError*/, const JsonTypeRegistry& registry) {
  // The default object is set first, so that a failure leaves result usable. Creating it happens
  // outside the try block: a type that cannot be created throws to the caller instead of returning
  // false. The result points to toType, which must outlive it.
  result = JsonValue{MakeObject(toType), &toType};
  if (json.IsNullOrEmpty()) return false;
  try {
    Node root = Parse(json.Value());
    // Errors are not skipped, so one bad member makes the whole call return false. A failed
    // reading never reaches the assignment, so no half-filled object appears in result. The text
    // null for a class is a success with an empty result.
    result = ReadValue(&root, toType, false, registry);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

base::NullableString JSON::Format(const base::NullableString& json) {
  // Null and empty texts come back unchanged; other text that is not valid JSON throws from Parse.
  if (json.IsNullOrEmpty()) return json;
  return base::NullableString(Indented(Parse(json.Value())));
}

JSON::Node JSON::GetNodeFromValue(const base::TypeDesc& type, const void* value,
                                  const JsonTypeRegistry& registry) {
  return Writer(registry).Write(type, value);
}

JsonValue JSON::ReadValue(const Node* node, const base::TypeDesc& type, bool skipErrors,
                          const JsonTypeRegistry& registry) {
  return Reader(registry, skipErrors).Read(node, type);
}

void JSON::StoreValue(const JsonValue& value, const base::TypeDesc& type, void* out) {
  // The destination must already hold a constructed object of the given type, since it is assigned
  // to and not created. References and optionals come first because they can be emptied, whereas
  // the remaining types need a value.
  switch (type.kind) {
    case TypeKind::Ptr:
      if (!value) {
        type.ptrOps->reset(out);
      } else {
        // The value's own type goes along, because it may be a class derived from the reference's
        // target.
        type.ptrOps->assign(out, value.object, *value.type);
      }
      return;
    case TypeKind::Optional:
      if (!value) {
        type.optionalOps->reset(out);
      } else {
        // The optional is given an inner object first, and the same value is then stored into that
        // object under the element type.
        StoreValue(value, type.element(), type.optionalOps->emplace(out));
      }
      return;
    default:
      break;
  }
  if (!type.copyAssign)
    throw base::InvalidOperation("The type cannot be assigned: " + JsonSimpleName(type));
  // A null read for a plain value resets it to a newly created one: a map member given "null" ends
  // up as its type's default map.
  if (!value) {
    std::shared_ptr<void> zero = MakeObject(type);
    type.copyAssign(out, zero.get());
    return;
  }
  // Here the types must be the same. A derived object fits a reference to its base, but not a
  // variable that holds the base by value.
  if (!SameType(type, *value.type)) throw base::InvalidCast();
  type.copyAssign(out, value.object.get());
}

std::string JSON::Render(const Node& node) {
  // The -1 gives compact text on a single line. The replace handler substitutes invalid UTF-8
  // instead of throwing, so an error message can be built even from a damaged string.
  return node.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace MMO::DbProxy
