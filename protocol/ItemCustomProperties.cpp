/*
 * Keeps named property values in one map per value kind and converts between those maps and a flat
 * table of tagged values. The setters and getters touch just the map of their own kind, so a name
 * stored under two kinds goes unnoticed until ToHashtable merges the maps into one table.
 * FromHashtable and the table constructor go the other way, sending each entry to the setter of
 * its alternative.
 */
#include "protocol/ItemCustomProperties.h"

#include <utility>

namespace MMO::Common {

namespace {

// A null from find means the name is missing, so a stored value that equals the default still
// counts as found.
template <class V>
V GetOr(const NetMap<std::string, V>& map, const std::string& name, V def) {
  const V* v = map->find(name);
  return v ? *v : std::move(def);
}

// Naming the alternative through in_place_type keeps a bool, byte or int as its own kind, with no
// conversion picking among them.
template <class V>
void AddAll(PropertyTable& table, const NetMap<std::string, V>& map) {
  for (const auto& [name, value] : *map)
    table.Add(name, PropertyValue(std::in_place_type<V>, value));
}

}  // namespace

ItemCustomProperties::ItemCustomProperties(const PropertyTable& table) {
  FromHashtable(table);
}

void ItemCustomProperties::SetInt(const std::string& name, int32_t value) {
  m_ints->Set(name, value);
}
void ItemCustomProperties::SetFloat(const std::string& name, float value) {
  m_floats->Set(name, value);
}
void ItemCustomProperties::SetString(const std::string& name, base::NullableString value) {
  m_strings->Set(name, std::move(value));
}
void ItemCustomProperties::SetVec3(const std::string& name, base::Ptr<Mathv::Vec3> value) {
  m_vec3->Set(name, std::move(value));
}
void ItemCustomProperties::SetVec4(const std::string& name, base::Ptr<Mathv::Vec4> value) {
  m_vec4->Set(name, std::move(value));
}
void ItemCustomProperties::SetByte(const std::string& name, uint8_t value) {
  m_bytes->Set(name, value);
}
void ItemCustomProperties::SetBool(const std::string& name, bool value) {
  m_bools->Set(name, value);
}

float ItemCustomProperties::GetFloat(const std::string& name, float def) const {
  return GetOr(m_floats, name, def);
}
int32_t ItemCustomProperties::GetInt(const std::string& name, int32_t def) const {
  return GetOr(m_ints, name, def);
}
uint8_t ItemCustomProperties::GetByte(const std::string& name, uint8_t def) const {
  return GetOr(m_bytes, name, def);
}
bool ItemCustomProperties::GetBool(const std::string& name, bool def) const {
  return GetOr(m_bools, name, def);
}
base::NullableString ItemCustomProperties::GetStr(const std::string& name,
                                                  base::NullableString def) const {
  return GetOr(m_strings, name, std::move(def));
}
base::Ptr<const Mathv::Vec3> ItemCustomProperties::GetVec3(const std::string& name) const {
  // The fallback covers a missing name; a name stored with an absent vector gives back that absent
  // reference.
  const base::Ptr<Mathv::Vec3>* v = m_vec3->find(name);
  return v ? base::Ptr<const Mathv::Vec3>(*v) : Mathv::Vec3::ZERO();
}
base::Ptr<const Mathv::Vec4> ItemCustomProperties::GetVec4(const std::string& name) const {
  const base::Ptr<Mathv::Vec4>* v = m_vec4->find(name);
  return v ? base::Ptr<const Mathv::Vec4>(*v) : Mathv::Vec4::ZERO();
}

// Entries already in the bag stay, unless the table holds the same name with the same kind.
void ItemCustomProperties::FromHashtable(const PropertyTable& table) {
  for (const auto& [name, value] : table) {
    std::visit(
        [&, &key = name](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The last branch takes bool, the one kind left, so a new alternative in PropertyValue
          // needs its own branch before it.
          if constexpr (std::is_same_v<T, float>)
            SetFloat(key, v);
          else if constexpr (std::is_same_v<T, int32_t>)
            SetInt(key, v);
          else if constexpr (std::is_same_v<T, base::NullableString>)
            SetString(key, v);
          else if constexpr (std::is_same_v<T, base::Ptr<Mathv::Vec3>>)
            SetVec3(key, v);
          else if constexpr (std::is_same_v<T, base::Ptr<Mathv::Vec4>>)
            SetVec4(key, v);
          else if constexpr (std::is_same_v<T, uint8_t>)
            SetByte(key, v);
          else
            SetBool(key, v);
        },
        value);
  }
}

PropertyTable ItemCustomProperties::ToHashtable() const {
  PropertyTable table;
  // The order is fixed by kind: an int set before a float still comes after it.
  AddAll(table, m_floats);
  AddAll(table, m_ints);
  AddAll(table, m_strings);
  AddAll(table, m_vec3);
  AddAll(table, m_vec4);
  AddAll(table, m_bytes);
  AddAll(table, m_bools);
  return table;
}

}  // namespace MMO::Common
