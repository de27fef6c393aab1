#pragma once
// The closed set of types that the JSON reader may build from a "__class" name, and the names
// that the writer puts there.
//
// Types are grouped in modules. A name is looked up in every module, one match at most per
// module; a module never defines a name twice. Each type carries its full name (namespace and
// enclosing types, a nested type after "+", a closed generic with its type arguments in
// brackets: "StaticData.weapon", "StaticData.Data+ReplicateTables",
// "Sql2Cs.Variant`1[System.Int32]") and its simple name ("weapon", "ReplicateTables",
// "Variant`1"). The writer writes the full name, the reader looks the full name up, so whatever
// the writer writes for a registered type is read back as that type.

#include <string>
#include <string_view>
#include <vector>

#include "base/Type.h"

namespace MMO::DbProxy {

struct JsonType {
  std::string fullName;
  std::string simpleName;
  const base::TypeDesc* type = nullptr;
};

// A registered type with the names derived from its C++ declaration: the full name is
// `fullName`, the simple name the text after its last "." or "+" (with "`N" of a generic kept).
template <class T>
JsonType MakeJsonType(std::string fullName) {
  std::string simple = fullName;
  size_t bracket = simple.find('[');
  size_t cut =
      simple.find_last_of(".+", bracket == std::string::npos ? std::string::npos : bracket - 1);
  if (cut != std::string::npos) simple = simple.substr(cut + 1);
  bracket = simple.find('[');
  if (bracket != std::string::npos) simple.resize(bracket);
  return JsonType{std::move(fullName), std::move(simple), &base::TypeOf<T>()};
}

class JsonTypeRegistry {
 public:
  // Adds a module; throws base::ArgumentError when it names a type twice.
  void AddModule(std::string name, std::vector<JsonType> types);

  // The types of that full name, one at most per module, in the order the modules were added.
  std::vector<const JsonType*> FindAll(std::string_view fullName) const;
  // The registered entry of a type (the first module's), or null.
  const JsonType* Find(const base::TypeDesc& type) const;

  // The registry of the static game database: the 39 record types, the cells that they use, the
  // table set `Data::ReplicateTables` and the database `Data`.
  static const JsonTypeRegistry& Default();

 private:
  struct Module {
    std::string name;
    std::vector<JsonType> types;
  };
  std::vector<Module> m_modules;
};

// The registered types of the static game database, as one module.
std::vector<JsonType> StaticDataJsonTypes();

// A type's simple name as the error texts give it: "Int32", "Single", "String", "weapon",
// "Variant`1", "EWeaponFilterType" ...
std::string JsonSimpleName(const base::TypeDesc& type);
// The name written into "__class": the registered full name, "System.<simple name>" for the
// built-in value types, or the C++ name with "." between its parts.
std::string JsonFullName(const base::TypeDesc& type, const JsonTypeRegistry& registry);

}  // namespace MMO::DbProxy
