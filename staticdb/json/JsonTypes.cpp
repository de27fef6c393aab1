/*
 * Gives types the names used in JSON text and keeps the registry that leads from a name back to a
 * type. JsonFullName asks the registry first, then the fixed names of the built-in kinds, and last
 * the demangled C++ name. The way back goes through FindAll, which knows registered names only.
 * StaticDataJsonTypes supplies the single module of the default registry, so with that registry a
 * name leads to a type only when the type is listed there.
 */
#include "staticdb/json/JsonTypes.h"

#include "base/Failure.h"
#include "staticdb/Data.h"
#include "staticdb/Records.h"
#include "staticdb/Variant.h"

namespace MMO::DbProxy {

namespace {

using base::TypeDesc;
using base::TypeKind;

// The last part of a C++ type name, a template written as "Name`N" (N its arguments).
std::string SimpleFromCpp(std::string_view name) {
  // One scan tracks the angle-bracket depth, so that only a :: outside template arguments moves
  // the start. For "Sql2Cs::Variant<int>" the :: sets start to 8, the < at 15 ends the name, and
  // one argument gives "Variant`1".
  size_t start = 0, templateStart = std::string_view::npos;
  int depth = 0, args = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<') {
      if (depth == 0) {
        templateStart = i;
        args = 1;
      }
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (c == ',' && depth == 1) {
      // Deeper commas belong to an argument's own template: map<int, pair<a, b>> counts two
      // arguments, not three.
      ++args;
    } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      start = i + 2;
      // A further name part drops the template before it, so Outer<int>::Inner gives "Inner"
      // without a count.
      templateStart = std::string_view::npos;
      args = 0;
      ++i;
    }
  }
  size_t end = templateStart == std::string_view::npos ? name.size() : templateStart;
  std::string out(name.substr(start, end - start));
  if (templateStart != std::string_view::npos) out += "`" + std::to_string(args);
  return out;
}

// An empty result means that the kind has no fixed name; callers test for it and fall back to the
// C++ name.
std::string_view BuiltInName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Bool:
      return "Boolean";
    case TypeKind::Int8:
      return "SByte";
    case TypeKind::UInt8:
      return "Byte";
    case TypeKind::Int16:
      return "Int16";
    case TypeKind::UInt16:
      return "UInt16";
    case TypeKind::Int32:
      return "Int32";
    case TypeKind::UInt32:
      return "UInt32";
    case TypeKind::Int64:
      return "Int64";
    case TypeKind::UInt64:
      return "UInt64";
    case TypeKind::Float:
      return "Single";
    case TypeKind::Double:
      return "Double";
    case TypeKind::Char16:
      return "Char";
    case TypeKind::String:
    case TypeKind::NullableString:
      return "String";
    case TypeKind::DateTime:
      return "DateTime";
    case TypeKind::TimeSpan:
      return "TimeSpan";
    case TypeKind::Optional:
      return "Nullable`1";
    case TypeKind::List:
      return "List`1";
    case TypeKind::Map:
      return "Dictionary`2";
    default:
      return "";
  }
}

template <class R>
JsonType Record() {
  return MakeJsonType<R>("StaticData." + std::string(R::BaseTypeName()));
}

template <class V>
JsonType Cell(std::string_view valueName) {
  // MakeJsonType looks for its cut before the bracket, so the dot in "System." does no harm and
  // the simple name is "Variant`1".
  return MakeJsonType<Sql2Cs::Variant<V>>("Sql2Cs.Variant`1[System." + std::string(valueName) +
                                          "]");
}

}  // namespace

void JsonTypeRegistry::AddModule(std::string name, std::vector<JsonType> types) {
  // The whole module is checked before it is stored, so a throw leaves the registry as it was.
  // Names are compared within this module only; another module may repeat one.
  for (size_t i = 0; i < types.size(); ++i) {
    if (!types[i].type) throw base::ArgumentError("A registered type needs a description");
    for (size_t j = 0; j < i; ++j)
      if (types[j].fullName == types[i].fullName)
        throw base::ArgumentError("The module " + name + " defines " + types[i].fullName +
                                  " twice");
  }
  m_modules.push_back(Module{std::move(name), std::move(types)});
}

// The pointers lead to the registry's own entries and must not outlive it.
std::vector<const JsonType*> JsonTypeRegistry::FindAll(std::string_view fullName) const {
  std::vector<const JsonType*> found;
  for (const Module& module : m_modules) {
    for (const JsonType& t : module.types) {
      if (t.fullName == fullName) {
        found.push_back(&t);
        break;
      }
    }
  }
  return found;
}

const JsonType* JsonTypeRegistry::Find(const TypeDesc& type) const {
  for (const Module& module : m_modules)
    for (const JsonType& t : module.types)
      if (t.type == &type || *t.type->info == *type.info) return &t;
  return nullptr;
}

const JsonTypeRegistry& JsonTypeRegistry::Default() {
  // Built on the first call, then shared as const; the lambda adds the module before the object
  // becomes const.
  static const JsonTypeRegistry registry = [] {
    JsonTypeRegistry r;
    r.AddModule("StaticData", StaticDataJsonTypes());
    return r;
  }();
  return registry;
}

std::vector<JsonType> StaticDataJsonTypes() {
  using namespace ::StaticData;
  // A type missing here still gets a name from JsonFullName, but FindAll has no entry for that
  // name.
  return {
      Record<account>(),
      Record<account_daily_reward>(),
      Record<account_event_types>(),
      Record<account_settings>(),
      Record<bans>(),
      Record<box>(),
      Record<box_drop>(),
      Record<box_item>(),
      Record<box_item_drop>(),
      Record<bullet>(),
      Record<bullet_trajectory>(),
      Record<bullet_type>(),
      Record<bundles>(),
      Record<bundles_purchased>(),
      Record<clan>(),
      Record<custom_item>(),
      Record<custom_item_type>(),
      Record<daily_reward>(),
      Record<events_log>(),
      Record<exp_info>(),
      Record<friends>(),
      Record<inapp>(),
      Record<interactor>(),
      Record<item>(),
      Record<level2killxp>(),
      Record<levelup>(),
      Record<npc>(),
      Record<reward_info>(),
      Record<sales>(),
      Record<special_offers>(),
      Record<storage>(),
      Record<text>(),
      Record<vehicle>(),
      Record<weapon>(),
      Record<weapon_loot>(),
      Record<weapon_slot_type>(),
      Record<weapon_type>(),
      Record<weapon_upgrade>(),
      Record<week_xp_event>(),
      Cell<int32_t>("Int32"),
      Cell<float>("Single"),
      Cell<base::NullableString>("String"),
      Cell<uint32_t>("UInt32"),
      Cell<base::DateTime>("DateTime"),
      Cell<int64_t>("Int64"),
      MakeJsonType<Data::ReplicateTables>("StaticData.Data+ReplicateTables"),
      MakeJsonType<Data>("StaticData.Data"),
  };
}

std::string JsonSimpleName(const TypeDesc& type) {
  // A reference is named after what it refers to, so Ptr<weapon> and weapon both give "weapon".
  if (type.kind == TypeKind::Ptr) return JsonSimpleName(type.element());
  std::string_view builtIn = BuiltInName(type.kind);
  if (!builtIn.empty()) return std::string(builtIn);
  return SimpleFromCpp(base::DemangledName(*type.info));
}

std::string JsonFullName(const TypeDesc& type, const JsonTypeRegistry& registry) {
  if (type.kind == TypeKind::Ptr) return JsonFullName(type.element(), registry);
  // Asked before the built-in names, so a registered entry decides the name even for a built-in
  // kind.
  if (const JsonType* t = registry.Find(type)) return t->fullName;
  std::string_view builtIn = BuiltInName(type.kind);
  if (type.kind == TypeKind::List || type.kind == TypeKind::Map)
    return "System.Collections.Generic." + std::string(builtIn);
  if (!builtIn.empty()) return "System." + std::string(builtIn);
  std::string name = base::DemangledName(*type.info);
  std::string out;
  // Turns A::B::C into A.B.C. Template arguments stay in the name, unlike in the simple name.
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else {
      out += name[i];
    }
  }
  return out;
}

}  // namespace MMO::DbProxy
