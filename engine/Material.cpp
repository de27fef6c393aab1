/*
 * Keeps a material's properties in one sorted map per type and its enabled keywords in a sorted
 * set. Setters insert or overwrite, getters return a zero or empty value for an unknown name, and
 * the overloads taking an id turn it into a name first, so both routes reach the same entry. The
 * maps are independent: one name can hold a colour and a float at once.
 */
#include "engine/Material.h"

#include "engine/RenderTexture.h"

namespace engine {

namespace {

// Uses find rather than operator[], so reading an unset property does not create it and
// HasProperty stays false. The maps' std::less<> comparator allows the lookup by string_view
// without building a string.
template <class M>
typename M::mapped_type ValueOr(const M& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? typename M::mapped_type{} : it->second;
}

}  // namespace

Material::Material(std::string shaderName) : m_shaderName(std::move(shaderName)) {}

// The Object base starts fresh instead of being copied, so the name is set in the body. A new
// member must be added to this list by hand, or copies would silently lose it.
Material::Material(const Material& source)
    : Object(),
      m_shaderName(source.m_shaderName),
      m_renderQueue(source.m_renderQueue),
      m_colors(source.m_colors),
      m_floats(source.m_floats),
      m_vectors(source.m_vectors),
      m_matrices(source.m_matrices),
      m_textures(source.m_textures),
      m_keywords(source.m_keywords) {
  SetName(source.name());
}

std::shared_ptr<Material> Material::Create(std::string name, std::string shaderName) {
  auto material = std::make_shared<Material>(std::move(shaderName));
  material->SetName(std::move(name));
  return material;
}

std::shared_ptr<Material> Material::Copy(const Material& source) {
  return std::make_shared<Material>(source);
}

// True if the name is set in any of the maps. A texture slot set to an empty Ref still counts.
bool Material::HasProperty(std::string_view name) const {
  return m_colors.count(name) || m_floats.count(name) || m_vectors.count(name) ||
         m_matrices.count(name) || m_textures.count(name);
}

void Material::SetColor(std::string_view name, const Color& c) {
  m_colors.insert_or_assign(std::string(name), c);
}

Color Material::GetColor(std::string_view name) const {
  return ValueOr(m_colors, name);
}

void Material::SetFloat(std::string_view name, float v) {
  m_floats.insert_or_assign(std::string(name), v);
}

float Material::GetFloat(std::string_view name) const {
  return ValueOr(m_floats, name);
}

void Material::SetVector(std::string_view name, const Vector4& v) {
  m_vectors.insert_or_assign(std::string(name), v);
}

Vector4 Material::GetVector(std::string_view name) const {
  return ValueOr(m_vectors, name);
}

void Material::SetMatrix(std::string_view name, const Matrix4x4& m) {
  m_matrices.insert_or_assign(std::string(name), m);
}

Matrix4x4 Material::GetMatrix(std::string_view name) const {
  return ValueOr(m_matrices, name);
}

void Material::SetFloat(int id, float v) {
  SetFloat(Shader::IdToName(id), v);
}

void Material::SetVector(int id, const Vector4& v) {
  SetVector(Shader::IdToName(id), v);
}

void Material::SetColor(int id, const Color& c) {
  SetColor(Shader::IdToName(id), c);
}

void Material::SetMatrix(int id, const Matrix4x4& m) {
  SetMatrix(Shader::IdToName(id), m);
}

void Material::SetTexture(int id, const Ref<Texture>& texture) {
  SetTexture(Shader::IdToName(id), texture);
}

void Material::SetTexture(std::string_view name, const Ref<Texture>& texture) {
  m_textures.insert_or_assign(std::string(name), texture);
}

Ref<Texture> Material::GetTexture(std::string_view name) const {
  return ValueOr(m_textures, name);
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> names;
  for (const auto& [name, texture] : m_textures) names.push_back(name);
  return names;
}

void Material::EnableKeyword(std::string_view keyword) {
  m_keywords.emplace(keyword);
}

// Erases through the iterator, because find accepts a string_view where erase by key would need a
// std::string. A keyword that is not enabled is ignored.
void Material::DisableKeyword(std::string_view keyword) {
  auto it = m_keywords.find(keyword);
  if (it != m_keywords.end()) m_keywords.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return m_keywords.find(keyword) != m_keywords.end();
}

std::vector<std::string> Material::shaderKeywords() const {
  return {m_keywords.begin(), m_keywords.end()};
}

}  // namespace engine
