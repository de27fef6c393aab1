#pragma once
// Member declarations and run-time type descriptions.
//
// A record declares its public members once, in declaration order, next to the fields:
//
//   struct Vec3 {
//     float x = 0, y = 0, z = 0;
//     BASE_MEMBERS(Vec3, x, y, z)
//   };
//
//   struct Login::Request : OperationData {                // a derived record extends its
//     base::NullableString m_token;                        // base's list; the root of such a
//     int32_t m_platform = 0;                              // hierarchy derives from
//     BASE_DERIVED_MEMBERS(Request, OperationData,         // base::Object, so the actual
//                          m_token, m_platform)            // type is known through a base
//   };                                                     // reference
//
// The general forms take one declaration per member, for property accessor pairs, static fields
// and members that carry markers:
//
//   BASE_MEMBER_LIST(Variant, BASE_PROPERTY(Value, Value, SetValue),
//                             BASE_PROPERTY(IsNull, IsNull, SetIsNull))
//   BASE_DERIVED_MEMBER_LIST(Flag, SceneObjectWrapper, BASE_MARKED_FIELD(m_team, SynchProperty))
//   BASE_MEMBER_LIST(LocalStorage, BASE_STATIC(DEF_VEHICLE), BASE_FIELD(m_accessToken))
//
// Generic code (the serializer, deep copy, the JSON mapping, stored settings, replicated fields)
// walks `TypeOf<T>()`: a description of every supported type with its kind, its element types
// and, for records, its members in declaration order. A pointer handed to the functions of a
// description points to an object of exactly the described type.

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/Failure.h"
#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Preprocessor.h"
#include "base/Ptr.h"

namespace base {

struct TypeDesc;
using TypeFn = const TypeDesc& (*)();

enum class TypeKind : uint8_t {
  Bool,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float,
  Double,
  Char16,
  String,          // std::string: always present
  NullableString,  // base::NullableString: absent differs from ""
  DateTime,
  TimeSpan,
  Enum,      // an enumeration over an integer
  Optional,  // std::optional<E>: a value that may be absent
  Ptr,       // base::Ptr<E>: a shared reference that may be absent
  List,      // std::vector<E>
  Map,       // base::OrderedMap<K, V>
  Record,    // a type with a member declaration
  Opaque,    // any other type: copied as a whole, never walked
};

std::string_view TypeKindName(TypeKind kind);

enum class MemberKind : uint8_t { Field, Property, Static };

// One declared member of a record.
struct Member {
  std::string_view name;
  MemberKind kind = MemberKind::Field;
  TypeFn type = nullptr;
  // Address of the value (fields and statics; the object is ignored for statics); null for
  // properties.
  void* (*address)(void* obj) = nullptr;
  // Copies the value into `out`, an object of the member's type; for a property, through its
  // getter.
  void (*read)(const void* obj, void* out) = nullptr;
  // Stores `in`, an object of the member's type; for a property, through its setter.
  void (*write)(void* obj, const void* in) = nullptr;
  std::span<const std::type_info* const> markers;

  const TypeDesc& Type() const { return type(); }
  bool IsStatic() const { return kind == MemberKind::Static; }
  bool IsProperty() const { return kind == MemberKind::Property; }
  bool IsField() const { return kind == MemberKind::Field; }

  template <class Marker>
  bool HasMarker() const {
    for (const std::type_info* m : markers)
      if (*m == typeid(Marker)) return true;
    return false;
  }

  // Typed access; throws InvalidCast when T is not the member's declared type.
  template <class T>
  T Get(const void* obj) const;
  template <class T>
  void Set(void* obj, const T& value) const;
  // Typed reference to a field or static; throws InvalidCast for another type or a property.
  template <class T>
  T& Ref(void* obj) const;
};

struct EnumOps {
  TypeKind underlying;
  int64_t (*get)(const void* value);
  void (*set)(void* value, int64_t v);
  std::vector<std::pair<std::string_view, int64_t>> names;  // empty without a name table
};

struct OptionalOps {
  bool (*has)(const void* opt);
  const void* (*value)(const void* opt);  // null when absent
  void* (*emplace)(void* opt);            // makes a default value, returns its address
  void (*reset)(void* opt);
};

struct PtrOps {
  bool (*has)(const void* ptr);
  // The target, as a pointer to an object of its actual type, and that type's description.
  const void* (*target)(const void* ptr);
  const TypeDesc& (*targetType)(const void* ptr);
  // Points the reference at a new default object of the declared element type (throws
  // InvalidOperation when that type cannot be made) and returns the object's address.
  void* (*makeTarget)(void* ptr);
  // Points the reference at `object`, whose actual type is `objectType`; throws InvalidCast when
  // the element type cannot hold it.
  void (*assign)(void* ptr, const std::shared_ptr<void>& object, const TypeDesc& objectType);
  void (*reset)(void* ptr);
};

struct ListOps {
  size_t (*size)(const void* list);
  void (*resize)(void* list, size_t n);
  void (*reserve)(void* list, size_t n);
  void* (*at)(void* list, size_t i);
  void (*clear)(void* list);
};

struct MapOps {
  size_t (*size)(const void* map);
  // Calls fn(ctx, key, value) for every entry in order.
  void (*forEach)(const void* map, void* ctx,
                  void (*fn)(void* ctx, const void* key, const void* value));
  // Adds `key` with a default value and returns the value's address; throws ArgumentError when
  // the key is present.
  void* (*add)(void* map, const void* key);
  void (*clear)(void* map);
  // The entries as the map keeps them, one array in order: the first entry's key (null when the
  // map is empty); each entry lies `stride` bytes after the one before, its value `valueOffset`
  // bytes after its key. Null for a map whose entries cannot be measured.
  const void* (*entries)(const void* map) = nullptr;
  size_t stride = 0;
  size_t valueOffset = 0;
};

struct RecordOps {
  std::vector<Member> members;  // in declaration order, bases' members first
  TypeFn baseType = nullptr;    // the record this one extends, if any
  bool polymorphic = false;
  // The actual type of an object of this type and the address of that whole object.
  const TypeDesc& (*actualType)(const void* obj) = nullptr;
  const void* (*actualObject)(const void* obj) = nullptr;
};

struct TypeDesc {
  TypeKind kind = TypeKind::Opaque;
  std::string_view name;  // simple name: "int", "Vec3", "List", ...
  const std::type_info* info = nullptr;
  size_t size = 0;
  size_t align = 0;

  // Life of a value in raw storage (null when the type does not allow it).
  void (*construct)(void* mem) = nullptr;
  void (*destroy)(void* mem) = nullptr;
  void (*copyAssign)(void* dst, const void* src) = nullptr;
  // A new shared default object, or a copy of `src`; null when the type does not allow it.
  std::shared_ptr<void> (*makeShared)() = nullptr;
  std::shared_ptr<void> (*cloneShared)(const void* src) = nullptr;
  // For types derived from base::Object: the shared object seen as an Object.
  std::shared_ptr<const void> (*asObject)(const std::shared_ptr<void>& obj) = nullptr;
  // operator== of the type, where it has one.
  bool (*equals)(const void* a, const void* b) = nullptr;
  // A std::any holding a copy of the value at `src`; null when the type cannot be copied.
  std::any (*toAny)(const void* src) = nullptr;
  // Stores the value that `src` holds when it holds exactly this type and answers true; answers
  // false (and changes nothing) otherwise. Null when the type cannot be assigned.
  bool (*fromAny)(void* dst, const std::any& src) = nullptr;

  TypeFn element = nullptr;   // Optional, Ptr, List: the element; Map: the key
  TypeFn mapValue = nullptr;  // Map: the value

  const EnumOps* enumOps = nullptr;
  const OptionalOps* optionalOps = nullptr;
  const PtrOps* ptrOps = nullptr;
  const ListOps* listOps = nullptr;
  const MapOps* mapOps = nullptr;
  const RecordOps* record = nullptr;

  bool IsRecord() const { return kind == TypeKind::Record; }
  bool Is(const std::type_info& t) const { return *info == t; }
  // The member of that name, or null.
  const Member* Find(std::string_view memberName) const;
  // Members in declaration order (empty for other kinds).
  std::span<const Member> Members() const;
  // True when `other` is this record or derives from it.
  bool IsBaseOf(const TypeDesc& other) const;
};

template <class T>
const TypeDesc& TypeOf();
template <class T>
std::string_view TypeOfName();

// A compile-time list of member declarations (a light tuple: records have many members, and
// std::tuple's constructors make the declarations slow to compile).
template <size_t I, class D>
struct DeclLeaf {
  D decl;
};
template <class Seq, class... D>
struct DeclListBase;
template <size_t... I, class... D>
struct DeclListBase<std::index_sequence<I...>, D...> : DeclLeaf<I, D>... {};
template <class... D>
struct DeclList : DeclListBase<std::index_sequence_for<D...>, D...> {
  static constexpr size_t size = sizeof...(D);
};

template <size_t I, class D>
constexpr const D& DeclGet(const DeclLeaf<I, D>& leaf) {
  return leaf.decl;
}
template <size_t I, class L>
using DeclAt = std::remove_cvref_t<decltype(DeclGet<I>(std::declval<const L&>()))>;

template <class... D>
constexpr DeclList<D...> MakeDecls(const D&... d) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return DeclList<D...>{{DeclLeaf<I, D>{d}...}};
  }
  (std::index_sequence_for<D...>{});
}

template <class... A, class... B>
constexpr auto ConcatDecls(const DeclList<A...>& a, const DeclList<B...>& b) {
  return [&]<size_t... IA, size_t... IB>(std::index_sequence<IA...>, std::index_sequence<IB...>) {
    return MakeDecls(DeclGet<IA>(a)..., DeclGet<IB>(b)...);
  }
  (std::index_sequence_for<A...>{}, std::index_sequence_for<B...>{});
}

// The root of record hierarchies whose objects are reached through base references.
class Object {
 public:
  using BaseReflectSelf = Object;
  static constexpr std::string_view BaseTypeName() { return "Object"; }
  static constexpr auto BaseMembers() { return DeclList<>{}; }

  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  virtual ~Object() = default;
  // The description of the object's actual type.
  virtual const TypeDesc& GetType() const = 0;
};

// ---- Declarations ------------------------------------------------------------------------------

template <class P>
struct FieldPointerTraits;
template <class C, class T>
struct FieldPointerTraits<T C::*> {
  using Class = C;
  using Value = T;
};

template <class G>
struct GetterTraits;
template <class C, class R>
struct GetterTraits<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct GetterTraits<R (C::*)() const noexcept> : GetterTraits<R (C::*)() const> {};

template <class S>
struct SetterTraits;
template <class C, class R, class A>
struct SetterTraits<R (C::*)(A)> {
  using Class = C;
};
template <class C, class R, class A>
struct SetterTraits<R (C::*)(A) noexcept> : SetterTraits<R (C::*)(A)> {};

template <auto P, class... Markers>
struct FieldDecl {
  using Value = typename FieldPointerTraits<decltype(P)>::Value;
  static constexpr MemberKind kind = MemberKind::Field;
  static constexpr auto pointer = P;
  std::string_view name;
};

template <auto Getter, auto Setter, class... Markers>
struct PropertyDecl {
  using Value = typename GetterTraits<decltype(Getter)>::Value;
  static constexpr MemberKind kind = MemberKind::Property;
  static constexpr auto getter = Getter;
  static constexpr auto setter = Setter;
  std::string_view name;
};

template <auto P, class... Markers>
struct StaticDecl {
  using Value = std::remove_pointer_t<decltype(P)>;
  static constexpr MemberKind kind = MemberKind::Static;
  static constexpr auto pointer = P;
  std::string_view name;
};

template <auto P, class... Markers>
constexpr FieldDecl<P, Markers...> field(std::string_view name) {
  return {name};
}
template <auto Getter, auto Setter, class... Markers>
constexpr PropertyDecl<Getter, Setter, Markers...> property(std::string_view name) {
  return {name};
}
template <auto P, class... Markers>
constexpr StaticDecl<P, Markers...> static_field(std::string_view name) {
  return {name};
}

// True for a type that declares its own member list (not only inherits one).
template <class T>
concept Declared = requires {
  typename T::BaseReflectSelf;
}
&&std::is_same_v<typename T::BaseReflectSelf, T>;

// Calls f(decl) for each member declaration of T, in order (compile-time walk).
template <class T, class F>
constexpr void ForEachDecl(F&& f) {
  constexpr auto decls = T::BaseMembers();
  [&]<size_t... I>(std::index_sequence<I...>) {
    (f(DeclGet<I>(decls)), ...);
  }
  (std::make_index_sequence<decltype(decls)::size>{});
}

// The actual type of an object and the address of the whole object.
struct ObjectView {
  const TypeDesc* type;
  const void* object;
};

template <class T>
ObjectView Actual(const T& obj) {
  if constexpr (std::is_polymorphic_v<T>) {
    const TypeDesc& t = TypeOf<T>();
    if (t.record && t.record->polymorphic)
      return {&t.record->actualType(&obj), t.record->actualObject(&obj)};
    return {&t, &obj};
  } else {
    // No virtual table: the object is of exactly its static type.
    return {&TypeOf<T>(), &obj};
  }
}

// ---- Generic walks -----------------------------------------------------------------------------

// Copies `src` into `dst` (both of type `type`) sharing nothing: every reference is followed and
// its target copied (keeping its actual type); absent references stay absent.
void DeepCopyInto(const TypeDesc& type, void* dst, const void* src);

template <class T>
T DeepCopy(const T& value) {
  T out{};
  DeepCopyInto(TypeOf<T>(), &out, &value);
  return out;
}

template <class T>
Ptr<T> DeepCopy(const Ptr<T>& value) {
  Ptr<T> out;
  DeepCopyInto(TypeOf<Ptr<T>>(), &out, &value);
  return out;
}

// Member-by-member equality through the descriptions (references compared by their targets).
bool DeepEquals(const TypeDesc& type, const void* a, const void* b);
template <class T>
bool DeepEquals(const T& a, const T& b) {
  return DeepEquals(TypeOf<T>(), &a, &b);
}

// Checks that a record's member list covers every data member of the type, in memory order:
// the declared fields, placed one after another with only alignment padding between them, must
// fill the object. Returns a description of the first problem, or "" when the list is whole.
// Only for records whose data members are all public, declared fields.
template <class T>
std::string CheckMemberLayout();

// ---- Implementation ----------------------------------------------------------------------------

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsPtr : std::false_type {};
// A reference to a const object is described by its object's type: it is read and written like
// any other reference, and a decoded one points at a new object made for it.
template <class E>
struct IsPtr<Ptr<E>> : std::true_type {
  using Element = std::remove_const_t<E>;
};
template <class T>
struct IsList : std::false_type {};
template <class E, class A>
struct IsList<std::vector<E, A>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class H>
struct IsMap<OrderedMap<K, V, H>> : std::true_type {
  using Key = K;
  using Value = V;
};

template <class... M>
std::span<const std::type_info* const> MarkerList() {
  if constexpr (sizeof...(M) == 0) {
    return {};
  } else {
    static const std::type_info* const list[] = {&typeid(M)...};
    return std::span<const std::type_info* const>(list, sizeof...(M));
  }
}

template <class T>
void AssignValue(void* dst, const void* src) {
  if constexpr (std::is_copy_assignable_v<T>) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
  } else {
    throw InvalidOperation(std::string("The type cannot be copied: ") + typeid(T).name());
  }
}

template <class C, auto P, class... M>
Member MakeMember(const FieldDecl<P, M...>& d) {
  using T = typename FieldDecl<P, M...>::Value;
  Member m;
  m.name = d.name;
  m.kind = MemberKind::Field;
  m.type = &TypeOf<T>;
  m.address = [](void* o) -> void* { return &(static_cast<C*>(o)->*P); };
  m.read = [](const void* o, void* out) { AssignValue<T>(out, &(static_cast<const C*>(o)->*P)); };
  m.write = [](void* o, const void* in) { AssignValue<T>(&(static_cast<C*>(o)->*P), in); };
  m.markers = MarkerList<M...>();
  return m;
}

template <class C, auto G, auto S, class... M>
Member MakeMember(const PropertyDecl<G, S, M...>& d) {
  using T = typename PropertyDecl<G, S, M...>::Value;
  Member m;
  m.name = d.name;
  m.kind = MemberKind::Property;
  m.type = &TypeOf<T>;
  // The accessors may be declared on a base of C: call them on the object seen as that base.
  using Owner = typename GetterTraits<decltype(G)>::Class;
  m.read = [](const void* o, void* out) {
    const Owner& self = *static_cast<const C*>(o);
    *static_cast<T*>(out) = (self.*G)();
  };
  m.write = [](void* o, const void* in) {
    typename SetterTraits<decltype(S)>::Class& self = *static_cast<C*>(o);
    (self.*S)(*static_cast<const T*>(in));
  };
  m.markers = MarkerList<M...>();
  return m;
}

template <class C, auto P, class... M>
Member MakeMember(const StaticDecl<P, M...>& d) {
  using T = typename StaticDecl<P, M...>::Value;
  Member m;
  m.name = d.name;
  m.kind = MemberKind::Static;
  m.type = &TypeOf<T>;
  m.address = [](void*) -> void* { return P; };
  m.read = [](const void*, void* out) { AssignValue<T>(out, P); };
  m.write = [](void*, const void* in) { AssignValue<T>(P, in); };
  m.markers = MarkerList<M...>();
  return m;
}

// equality_comparable that also looks into the elements of containers, whose operator== exists
// whatever the element type and fails to compile for elements without one.
template <class T>
struct Comparable : std::bool_constant<std::equality_comparable<T>> {};
template <class E, class A>
struct Comparable<std::vector<E, A>> : Comparable<E> {};
template <class E>
struct Comparable<std::optional<E>> : Comparable<E> {};
template <class K, class V, class H>
struct Comparable<OrderedMap<K, V, H>>
    : std::bool_constant<Comparable<K>::value && Comparable<V>::value> {};

template <class T>
void FillLifecycle(TypeDesc& d) {
  d.info = &typeid(T);
  d.size = sizeof(T);
  d.align = alignof(T);
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    d.construct = [](void* mem) { new (mem) T(); };
    d.makeShared = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
  }
  if constexpr (std::is_destructible_v<T>)
    d.destroy = [](void* mem) { static_cast<T*>(mem)->~T(); };
  if constexpr (std::is_copy_assignable_v<T>)
    d.copyAssign = [](void* dst, const void* src) {
      *static_cast<T*>(dst) = *static_cast<const T*>(src);
    };
  if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
    d.cloneShared = [](const void* src) -> std::shared_ptr<void> {
      return std::make_shared<T>(*static_cast<const T*>(src));
    };
  if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
    d.toAny = [](const void* src) { return std::any(*static_cast<const T*>(src)); };
  if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T> &&
                !std::is_abstract_v<T>)
    d.fromAny = [](void* dst, const std::any& src) {
      const T* value = std::any_cast<T>(&src);
      if (!value) return false;
      *static_cast<T*>(dst) = *value;
      return true;
    };
  if constexpr (Comparable<T>::value)
    d.equals = [](const void* a, const void* b) {
      return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    };
  if constexpr (std::is_base_of_v<Object, T>)
    d.asObject = [](const std::shared_ptr<void>& obj) -> std::shared_ptr<const void> {
      return std::static_pointer_cast<const Object>(std::static_pointer_cast<T>(obj));
    };
}

template <class T>
constexpr TypeKind ArithmeticKind() {
  if constexpr (std::is_same_v<T, bool>)
    return TypeKind::Bool;
  else if constexpr (std::is_same_v<T, char16_t>)
    return TypeKind::Char16;
  else if constexpr (std::is_same_v<T, float>)
    return TypeKind::Float;
  else if constexpr (std::is_same_v<T, double>)
    return TypeKind::Double;
  else if constexpr (std::is_signed_v<T>)
    return sizeof(T) == 1   ? TypeKind::Int8
           : sizeof(T) == 2 ? TypeKind::Int16
           : sizeof(T) == 4 ? TypeKind::Int32
                            : TypeKind::Int64;
  else
    return sizeof(T) == 1   ? TypeKind::UInt8
           : sizeof(T) == 2 ? TypeKind::UInt16
           : sizeof(T) == 4 ? TypeKind::UInt32
                            : TypeKind::UInt64;
}

template <class T>
constexpr std::string_view ArithmeticName() {
  switch (ArithmeticKind<T>()) {
    case TypeKind::Bool:
      return "bool";
    case TypeKind::Char16:
      return "char";
    case TypeKind::Float:
      return "float";
    case TypeKind::Double:
      return "double";
    case TypeKind::Int8:
      return "sbyte";
    case TypeKind::UInt8:
      return "byte";
    case TypeKind::Int16:
      return "short";
    case TypeKind::UInt16:
      return "ushort";
    case TypeKind::Int32:
      return "int";
    case TypeKind::UInt32:
      return "uint";
    case TypeKind::Int64:
      return "long";
    default:
      return "ulong";
  }
}

template <class E>
const EnumOps* MakeEnumOps() {
  static const EnumOps ops = [] {
    using U = std::underlying_type_t<E>;
    EnumOps o;
    o.underlying = ArithmeticKind<U>();
    o.get = [](const void* v) -> int64_t {
      return static_cast<int64_t>(static_cast<U>(*static_cast<const E*>(v)));
    };
    o.set = [](void* v, int64_t x) { *static_cast<E*>(v) = static_cast<E>(static_cast<U>(x)); };
    for (const auto& entry : EnumEntries<E>())
      o.names.emplace_back(entry.name, static_cast<int64_t>(static_cast<U>(entry.value)));
    return o;
  }();
  return &ops;
}

template <class T>
TypeDesc Describe() {
  TypeDesc d;
  FillLifecycle<T>(d);
  if constexpr (std::is_arithmetic_v<T>) {
    d.kind = ArithmeticKind<T>();
    d.name = ArithmeticName<T>();
  } else if constexpr (std::is_enum_v<T>) {
    d.kind = TypeKind::Enum;
    d.name = "enum";
    d.enumOps = MakeEnumOps<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    d.kind = TypeKind::String;
    d.name = "string";
  } else if constexpr (std::is_same_v<T, NullableString>) {
    d.kind = TypeKind::NullableString;
    d.name = "string";
  } else if constexpr (std::is_same_v<T, DateTime>) {
    d.kind = TypeKind::DateTime;
    d.name = "DateTime";
  } else if constexpr (std::is_same_v<T, TimeSpan>) {
    d.kind = TypeKind::TimeSpan;
    d.name = "TimeSpan";
  } else if constexpr (IsOptional<T>::value) {
    using E = typename IsOptional<T>::Element;
    d.kind = TypeKind::Optional;
    d.name = "Nullable";
    d.element = &TypeOf<E>;
    static const OptionalOps ops{
        [](const void* o) { return static_cast<const T*>(o)->has_value(); },
        [](const void* o) -> const void* {
          auto* opt = static_cast<const T*>(o);
          return opt->has_value() ? &**opt : nullptr;
        },
        [](void* o) -> void* { return &static_cast<T*>(o)->emplace(); },
        [](void* o) { static_cast<T*>(o)->reset(); }};
    d.optionalOps = &ops;
  } else if constexpr (IsPtr<T>::value) {
    using E = typename IsPtr<T>::Element;
    d.kind = TypeKind::Ptr;
    d.name = TypeOfName<E>();
    d.element = &TypeOf<E>;
    static const PtrOps ops{
        [](const void* p) { return static_cast<bool>(*static_cast<const T*>(p)); },
        [](const void* p) -> const void* {
          const E* e = static_cast<const T*>(p)->get();
          if constexpr (std::is_polymorphic_v<E>) {
            if (!e) return nullptr;
            return Actual(*e).object;
          } else {
            return e;
          }
        },
        [](const void* p) -> const TypeDesc& {
          if constexpr (std::is_polymorphic_v<E>) {
            const E* e = static_cast<const T*>(p)->get();
            if (!e) return TypeOf<E>();
            return *Actual(*e).type;
          } else {
            return TypeOf<E>();
          }
        },
        [](void* p) -> void* {
          if constexpr (std::is_default_constructible_v<E> && !std::is_abstract_v<E>) {
            auto obj = std::make_shared<E>();
            E* raw = obj.get();
            *static_cast<T*>(p) = T(std::move(obj));
            return raw;
          } else {
            throw InvalidOperation("Cannot create an instance of an abstract type");
          }
        },
        [](void* p, const std::shared_ptr<void>& object, const TypeDesc& objectType) {
          if (objectType.Is(typeid(E))) {
            *static_cast<T*>(p) = T(std::static_pointer_cast<E>(object));
            return;
          }
          if constexpr (std::is_base_of_v<Object, E>) {
            if (objectType.asObject) {
              auto obj = std::const_pointer_cast<Object>(
                  std::static_pointer_cast<const Object>(objectType.asObject(object)));
              auto cast = std::dynamic_pointer_cast<E>(obj);
              if (cast) {
                *static_cast<T*>(p) = T(std::move(cast));
                return;
              }
            }
          }
          throw InvalidCast();
        },
        [](void* p) { static_cast<T*>(p)->reset(); }};
    d.ptrOps = &ops;
  } else if constexpr (IsList<T>::value) {
    using E = typename IsList<T>::Element;
    d.kind = TypeKind::List;
    d.name = "List";
    d.element = &TypeOf<E>;
    static const ListOps ops{[](const void* l) { return static_cast<const T*>(l)->size(); },
                             [](void* l, size_t n) {
                               if constexpr (std::is_default_constructible_v<E>)
                                 static_cast<T*>(l)->resize(n);
                               else
                                 throw InvalidOperation("List elements cannot be made");
                             },
                             [](void* l, size_t n) { static_cast<T*>(l)->reserve(n); },
                             [](void* l, size_t i) -> void* {
                               auto& v = *static_cast<T*>(l);
                               if (i >= v.size()) throw IndexOutOfRange();
                               if constexpr (std::is_same_v<E, bool>) {
                                 throw InvalidOperation("A list of bool has no element addresses");
                               } else {
                                 return &v[i];
                               }
                             },
                             [](void* l) { static_cast<T*>(l)->clear(); }};
    d.listOps = &ops;
  } else if constexpr (IsMap<T>::value) {
    using K = typename IsMap<T>::Key;
    using V = typename IsMap<T>::Value;
    d.kind = TypeKind::Map;
    d.name = "Dictionary";
    d.element = &TypeOf<K>;
    d.mapValue = &TypeOf<V>;
    static const MapOps ops = [] {
      MapOps o{[](const void* m) { return static_cast<const T*>(m)->size(); },
               [](const void* m, void* ctx, void (*fn)(void*, const void*, const void*)) {
                 for (const auto& [k, v] : *static_cast<const T*>(m)) fn(ctx, &k, &v);
               },
               [](void* m, const void* key) -> void* {
                 return &static_cast<T*>(m)->Add(*static_cast<const K*>(key), V{});
               },
               [](void* m) { static_cast<T*>(m)->Clear(); }};
      using Entry = typename T::value_type;
      if constexpr (std::is_default_constructible_v<Entry>) {
        // The value's place beside its key, measured on a real entry.
        const Entry probe{};
        o.entries = [](const void* m) -> const void* {
          const T& map = *static_cast<const T*>(m);
          return map.empty() ? nullptr : &map.begin()->first;
        };
        o.stride = sizeof(Entry);
        o.valueOffset = static_cast<size_t>(reinterpret_cast<const char*>(&probe.second) -
                                            reinterpret_cast<const char*>(&probe.first));
      }
      return o;
    }();
    d.mapOps = &ops;
  } else if constexpr (Declared<T>) {
    d.kind = TypeKind::Record;
    d.name = T::BaseTypeName();
    static const RecordOps ops = [] {
      RecordOps r;
      ForEachDecl<T>([&](const auto& decl) { r.members.push_back(MakeMember<T>(decl)); });
      if constexpr (requires { typename T::BaseReflectBase; })
        r.baseType = &TypeOf<typename T::BaseReflectBase>;
      if constexpr (std::is_polymorphic_v<T>) {
        r.polymorphic = true;
        if constexpr (std::is_base_of_v<Object, T>) {
          r.actualType = [](const void* o) -> const TypeDesc& {
            return static_cast<const T*>(o)->GetType();
          };
        } else {
          r.actualType = [](const void*) -> const TypeDesc& { return TypeOf<T>(); };
        }
        r.actualObject = [](const void* o) -> const void* {
          return dynamic_cast<const void*>(static_cast<const T*>(o));
        };
      }
      return r;
    }();
    d.record = &ops;
  } else {
    d.kind = TypeKind::Opaque;
    d.name = "object";
  }
  return d;
}

}  // namespace detail

template <class T>
const TypeDesc& TypeOf() {
  static const TypeDesc desc = detail::Describe<T>();
  return desc;
}

template <class T>
std::string_view TypeOfName() {
  if constexpr (Declared<T>)
    return T::BaseTypeName();
  else
    return "object";
}

std::string TypeMismatchText(const Member& m, const std::type_info& asked);

template <class T>
T Member::Get(const void* obj) const {
  if (!Type().Is(typeid(T))) throw InvalidCast(TypeMismatchText(*this, typeid(T)));
  T out{};
  read(obj, &out);
  return out;
}

template <class T>
void Member::Set(void* obj, const T& value) const {
  if (!Type().Is(typeid(T))) throw InvalidCast(TypeMismatchText(*this, typeid(T)));
  write(obj, &value);
}

template <class T>
T& Member::Ref(void* obj) const {
  if (!Type().Is(typeid(T)) || !address) throw InvalidCast(TypeMismatchText(*this, typeid(T)));
  return *static_cast<T*>(address(obj));
}

namespace detail {

struct AnyInit {
  template <class U>
  operator U() const;
};

template <class T, class... A>
constexpr size_t CountAggregateFields() {
  if constexpr (sizeof...(A) < 128 && requires { T{std::declval<A>()..., AnyInit{}}; })
    return CountAggregateFields<T, A..., AnyInit>();
  else
    return sizeof...(A);
}

std::string CheckLayout(const TypeDesc& type, const void* obj, size_t objectSize,
                        size_t objectAlign, bool polymorphic, size_t aggregateFields);

}  // namespace detail

template <class T>
std::string CheckMemberLayout() {
  static_assert(Declared<T>, "CheckMemberLayout needs a record with a member declaration");
  auto obj = std::make_unique<T>();
  size_t aggregate = 0;
  if constexpr (std::is_aggregate_v<T> && !std::is_polymorphic_v<T>)
    aggregate = detail::CountAggregateFields<T>();
  return detail::CheckLayout(TypeOf<T>(), obj.get(), sizeof(T), alignof(T),
                             std::is_polymorphic_v<T>, aggregate);
}

}  // namespace base

// ---- Declaration macros ------------------------------------------------------------------------

#define BASE_FIELD(m) ::base::field<&BaseReflectSelf::m>(#m)
#define BASE_MARKED_FIELD(m, ...) ::base::field<&BaseReflectSelf::m, __VA_ARGS__>(#m)
#define BASE_PROPERTY(Name, Getter, Setter) \
  ::base::property<&BaseReflectSelf::Getter, &BaseReflectSelf::Setter>(#Name)
#define BASE_STATIC(m) ::base::static_field<&BaseReflectSelf::m>(#m)

#define BASE_PP_HEAD(Self)                           \
  using BaseReflectSelf = Self;                      \
  static constexpr std::string_view BaseTypeName() { \
    return #Self;                                    \
  }

// A record's plain fields, in declaration order.
#define BASE_MEMBERS(Self, ...)                                             \
  BASE_PP_HEAD(Self)                                                        \
  static constexpr auto BaseMembers() {                                     \
    return ::base::MakeDecls(BASE_FOR_EACH_COMMA(BASE_FIELD, __VA_ARGS__)); \
  }

// A record's members given as declarations (BASE_FIELD, BASE_PROPERTY, BASE_STATIC, ...).
#define BASE_MEMBER_LIST(Self, ...)        \
  BASE_PP_HEAD(Self)                       \
  static constexpr auto BaseMembers() {    \
    return ::base::MakeDecls(__VA_ARGS__); \
  }

// A derived record: its base's members, then its own plain fields.
#define BASE_DERIVED_MEMBERS(Self, Base, ...)                                                    \
  BASE_PP_HEAD(Self)                                                                             \
  using BaseReflectBase = Base;                                                                  \
  static constexpr auto BaseMembers() {                                                          \
    return ::base::ConcatDecls(Base::BaseMembers(),                                              \
                               ::base::MakeDecls(BASE_FOR_EACH_COMMA(BASE_FIELD, __VA_ARGS__))); \
  }                                                                                              \
  const ::base::TypeDesc& GetType() const override {                                             \
    return ::base::TypeOf<Self>();                                                               \
  }

// A derived record: its base's members, then its own declarations.
#define BASE_DERIVED_MEMBER_LIST(Self, Base, ...)                                    \
  BASE_PP_HEAD(Self)                                                                 \
  using BaseReflectBase = Base;                                                      \
  static constexpr auto BaseMembers() {                                              \
    return ::base::ConcatDecls(Base::BaseMembers(), ::base::MakeDecls(__VA_ARGS__)); \
  }                                                                                  \
  const ::base::TypeDesc& GetType() const override {                                 \
    return ::base::TypeOf<Self>();                                                   \
  }
