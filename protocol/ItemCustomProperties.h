#pragma once
// The typed property bag of replicated items and scene objects, and the property names that the
// protocol fixes.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/Mathv.h"

namespace MMO::Common {

// The protocol's fixed item property names.
struct ItemPropertiesName {
  static constexpr std::string_view Name = "name";
  static constexpr std::string_view Xp = "xp";
  static constexpr std::string_view Ai = "ai";
  static constexpr std::string_view ServerAi = "svai";
  static constexpr std::string_view StaticPos = "statpos";
  static constexpr std::string_view AiOwnerId = "aiowner";
};

// One property value of the flattened table; each keeps its kind. The alternatives are in the
// order of the bag's flattening: float, int, text, Vec3, Vec4, byte, bool.
using PropertyValue = std::variant<float, int32_t, base::NullableString, base::Ptr<Mathv::Vec3>,
                                   base::Ptr<Mathv::Vec4>, uint8_t, bool>;
// Property name to value, in the order the entries were added.
using PropertyTable = base::OrderedMap<std::string, PropertyValue>;

// Named properties in seven typed maps. A name belongs in one map only; the set operations do not
// look at the other maps. Vector values are shared references, never copied.
class ItemCustomProperties {
 public:
  NetMap<std::string, float> m_floats = NewMap<std::string, float>();
  NetMap<std::string, int32_t> m_ints = NewMap<std::string, int32_t>();
  NetMap<std::string, base::NullableString> m_strings = NewMap<std::string, base::NullableString>();
  NetMap<std::string, base::Ptr<Mathv::Vec4>> m_vec4 =
      NewMap<std::string, base::Ptr<Mathv::Vec4>>();
  NetMap<std::string, base::Ptr<Mathv::Vec3>> m_vec3 =
      NewMap<std::string, base::Ptr<Mathv::Vec3>>();
  NetMap<std::string, uint8_t> m_bytes = NewMap<std::string, uint8_t>();
  NetMap<std::string, bool> m_bools = NewMap<std::string, bool>();

  // Seven empty maps.
  ItemCustomProperties() = default;
  // Seven empty maps, then every entry of the table.
  explicit ItemCustomProperties(const PropertyTable& table);

  // Each puts the value into the map of its kind, replacing the name's value there or adding
  // the name. A map made absent by a decoded body throws base::NullReference.
  void SetInt(const std::string& name, int32_t value);
  void SetFloat(const std::string& name, float value);
  void SetString(const std::string& name, base::NullableString value);
  void SetVec3(const std::string& name, base::Ptr<Mathv::Vec3> value);
  void SetVec4(const std::string& name, base::Ptr<Mathv::Vec4> value);
  void SetByte(const std::string& name, uint8_t value);
  void SetBool(const std::string& name, bool value);

  // The value of the name in the map of that kind, or `def` when it is not there.
  float GetFloat(const std::string& name, float def) const;
  int32_t GetInt(const std::string& name, int32_t def) const;
  uint8_t GetByte(const std::string& name, uint8_t def) const;
  bool GetBool(const std::string& name, bool def) const;
  base::NullableString GetStr(const std::string& name, base::NullableString def) const;
  // The vector of the name, or the shared zero vector.
  base::Ptr<const Mathv::Vec3> GetVec3(const std::string& name) const;
  base::Ptr<const Mathv::Vec4> GetVec4(const std::string& name) const;

  // Adds every entry of the table through the set operation of its value's kind.
  void FromHashtable(const PropertyTable& table);
  // A new table with every property: the floats, ints, texts, Vec3s, Vec4s, bytes and bools, in
  // that order. A name found in two maps throws base::ArgumentError; an absent map throws
  // base::NullReference.
  PropertyTable ToHashtable() const;

  BASE_MEMBERS(ItemCustomProperties, m_floats, m_ints, m_strings, m_vec4, m_vec3, m_bytes, m_bools)
};

}  // namespace MMO::Common
