#pragma once
// Materials as recorded data: the shader's name, named colour, float, vector and texture
// properties, the enabled shader keywords and the render queue. Nothing is drawn; every value set
// can be read back.
//
// `color` is the "_Color" property and `mainTexture` the "_MainTex" property. A property that was
// never set reads as zero (an empty Ref for a texture) and `HasProperty` answers false for it.
// Textures are referenced, not owned: a destroyed texture reads as an empty Ref.
//
// `Create` and `Copy` make a material owned by whoever holds the returned pointer; the factory
// registered for a resource path returns one, and a renderer owns the instances it makes.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/Vector4.h"

namespace engine {

class Material final : public Object {
 public:
  BASE_DERIVED_MEMBERS(Material, Object)

  explicit Material(std::string shaderName);
  // A copy of every recorded value, the name included.
  Material(const Material& source);

  static std::shared_ptr<Material> Create(std::string name, std::string shaderName);
  static std::shared_ptr<Material> Copy(const Material& source);

  const std::string& shaderName() const { return m_shaderName; }
  void SetShaderName(std::string name) { m_shaderName = std::move(name); }
  int renderQueue() const { return m_renderQueue; }
  void SetRenderQueue(int queue) { m_renderQueue = queue; }

  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  Ref<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(const Ref<Texture>& texture) { SetTexture("_MainTex", texture); }

  bool HasProperty(std::string_view name) const;
  void SetColor(std::string_view name, const Color& c);
  Color GetColor(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetVector(std::string_view name, const Vector4& v);
  Vector4 GetVector(std::string_view name) const;
  void SetMatrix(std::string_view name, const Matrix4x4& m);
  Matrix4x4 GetMatrix(std::string_view name) const;
  // The same by property id (Shader::PropertyToID).
  void SetFloat(int id, float v);
  void SetVector(int id, const Vector4& v);
  void SetColor(int id, const Color& c);
  void SetMatrix(int id, const Matrix4x4& m);
  void SetTexture(int id, const Ref<Texture>& texture);
  void SetTexture(std::string_view name, const Ref<Texture>& texture);
  Ref<Texture> GetTexture(std::string_view name) const;
  // Names of the properties that hold a texture slot (set, even if to none), in name order.
  std::vector<std::string> GetTexturePropertyNames() const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  // The enabled keywords, in name order.
  std::vector<std::string> shaderKeywords() const;

 private:
  std::string m_shaderName;
  int m_renderQueue = -1;  // -1: the shader's own queue
  std::map<std::string, Color, std::less<>> m_colors;
  std::map<std::string, float, std::less<>> m_floats;
  std::map<std::string, Vector4, std::less<>> m_vectors;
  std::map<std::string, Matrix4x4, std::less<>> m_matrices;
  std::map<std::string, Ref<Texture>, std::less<>> m_textures;
  std::set<std::string, std::less<>> m_keywords;
};

}  // namespace engine
