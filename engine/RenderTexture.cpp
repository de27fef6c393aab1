/*
 * Keeps a software model of the rendering state: the active target, a pool of temporary textures,
 * registered shaders and global shader values, viewports, blit records and counters. Apart from
 * the property ids this sits in one RenderingState, which ResetRendering empties. A blit is
 * recorded, its pixels are copied unchanged, and its destination becomes the active target, which
 * later viewport and clear calls act on. An empty target stands for the screen buffer.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/Application.h"
#include "engine/detail/Presentation.h"

namespace engine {

namespace {

// The pool owns its textures; releasing one clears the flag and leaves the slot for reuse.
struct Pooled {
  std::shared_ptr<RenderTexture> texture;
  bool inUse = false;
};

struct RenderingState {
  int created = 0;
  Ref<RenderTexture> active;
  std::vector<Pooled> pool;
  // std::less<> lets these maps be searched with a string_view without building a string.
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Vector4, std::less<>> vectors;
  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, Matrix4x4, std::less<>> matrices;
  std::map<std::string, Ref<Texture>, std::less<>> textures;
  std::set<std::string, std::less<>> keywords;
  std::vector<Graphics::BlitRecord> blits;
  std::map<const Texture*, Rect> viewports;  // per target (null: the screen)
  int clears = 0;
  std::shared_ptr<Texture2D> screen;
};

RenderingState& State() {
  static RenderingState s;
  return s;
}

// The index in names equals the id, so both containers must grow together. Slot 0 is taken from
// the start, which makes 1 the first id given out.
struct PropertyIds {
  std::map<std::string, int, std::less<>> ids;
  std::vector<std::string> names{""};
};

PropertyIds& Ids() {
  static PropertyIds p;
  return p;
}

// A name that was never set reads as a value-initialised object: 0 for a float, an empty reference
// for a texture.
template <class M>
typename M::mapped_type ValueOr(const M& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? typename M::mapped_type{} : it->second;
}

Texture& Target(const Ref<RenderTexture>& rt) {
  if (RenderTexture* t = rt.get()) return *t;
  return RenderTexture::ScreenBuffer();
}

void CopyInto(const Ref<Texture>& source, const Ref<RenderTexture>& dest) {
  Texture& to = Target(dest);
  // With no source the pixels stay as they are, but dest still becomes active. Copying a texture
  // onto itself is skipped.
  if (Texture* from = source.get())
    if (from != &to) to.CopyPixelsFrom(*from);
  RenderTexture::SetActive(dest);
}

}  // namespace

void detail::ResetRendering() {
  // Property ids are left alone, so ids that callers hold keep their names across a reset.
  RenderingState& s = State();
  s.created = 0;
  s.active.reset();
  s.pool.clear();
  s.shaders.clear();
  s.floats.clear();
  s.vectors.clear();
  s.colors.clear();
  s.matrices.clear();
  s.textures.clear();
  s.keywords.clear();
  s.blits.clear();
  s.viewports.clear();
  s.clears = 0;
  s.screen.reset();
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : Texture(width, height), m_depth(depth), m_format(format), m_readWrite(readWrite) {
  // Counts constructions since the last reset, temporaries included; destruction does not lower
  // it.
  ++State().created;
}

RenderTexture::~RenderTexture() = default;

std::shared_ptr<RenderTexture> RenderTexture::Create(std::string name, int width, int height,
                                                     int depth, RenderTextureFormat format) {
  auto rt = std::make_shared<RenderTexture>(width, height, depth, format);
  rt->SetName(std::move(name));
  return rt;
}

bool RenderTexture::Create() {
  m_created = true;
  return true;
}

void RenderTexture::Release() {
  m_created = false;
  pixelData().clear();
}

Ref<RenderTexture> RenderTexture::active() {
  return State().active;
}

void RenderTexture::SetActive(const Ref<RenderTexture>& target) {
  State().active = target;
}

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                               RenderTextureFormat format,
                                               RenderTextureReadWrite readWrite, int antiAliasing) {
  RenderingState& s = State();
  // Every property compared here must match for reuse. A reused texture is neither renamed nor
  // cleared here, so draw or clear before reading its pixels.
  for (Pooled& p : s.pool) {
    RenderTexture& t = *p.texture;
    if (!p.inUse && t.width() == width && t.height() == height && t.depth() == depthBuffer &&
        t.format() == format && t.m_readWrite == readWrite && t.antiAliasing() == antiAliasing) {
      p.inUse = true;
      return Ref<RenderTexture>(p.texture.get());
    }
  }
  auto t = std::make_shared<RenderTexture>(width, height, depthBuffer, format, readWrite);
  // The constructor has already raised the count, so the first texture after a reset is number 1,
  // as in TempBuffer 1 256x128.
  t->SetName("TempBuffer " + std::to_string(s.created) + " " + std::to_string(width) + "x" +
             std::to_string(height));
  t->SetAntiAliasing(antiAliasing);
  t->Create();
  s.pool.push_back({t, true});
  return Ref<RenderTexture>(t.get());
}

// An empty reference or a texture from outside the pool changes nothing. The pool shrinks only in
// ResetRendering.
void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
  RenderTexture* t = texture.get();
  if (!t) return;
  for (Pooled& p : State().pool)
    if (p.texture.get() == t) p.inUse = false;
}

int RenderTexture::createdCount() {
  return State().created;
}

int RenderTexture::temporaryInUseCount() {
  int n = 0;
  for (const Pooled& p : State().pool) n += p.inUse ? 1 : 0;
  return n;
}

Texture& RenderTexture::ScreenBuffer() {
  RenderingState& s = State();
  int w = Screen::width(), h = Screen::height();
  if (!s.screen) {
    s.screen = Texture2D::Create("Screen", w, h);
  } else if (s.screen->width() != w || s.screen->height() != h) {
    // Resizes the same object, so references handed out earlier still lead to the current screen.
    s.screen->Reinitialize(w, h);
  }
  return *s.screen;
}

Shader::Shader(std::string name) {
  SetName(std::move(name));
}

Ref<Shader> Shader::Register(const std::string& name) {
  auto& shaders = State().shaders;
  auto it = shaders.find(name);
  if (it == shaders.end()) it = shaders.emplace(name, std::make_shared<Shader>(name)).first;
  return Ref<Shader>(it->second.get());
}

Ref<Shader> Shader::Find(const std::string& name) {
  auto& shaders = State().shaders;
  auto it = shaders.find(name);
  return it == shaders.end() ? Ref<Shader>() : Ref<Shader>(it->second.get());
}

int Shader::PropertyToID(std::string_view name) {
  PropertyIds& p = Ids();
  auto it = p.ids.find(name);
  if (it != p.ids.end()) return it->second;
  int id = static_cast<int>(p.names.size());
  p.names.emplace_back(name);
  p.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::IdToName(int id) {
  PropertyIds& p = Ids();
  // Unknown ids, 0 and negatives share slot 0. The reference points into a vector, so a later
  // PropertyToID with a new name may invalidate it.
  if (id <= 0 || id >= static_cast<int>(p.names.size())) return p.names[0];
  return p.names[static_cast<size_t>(id)];
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
  State().floats.insert_or_assign(std::string(name), value);
}
float Shader::GetGlobalFloat(std::string_view name) {
  return ValueOr(State().floats, name);
}
void Shader::SetGlobalInt(std::string_view name, int value) {
  // Integers share the float table, so a float of the same name is overwritten, and above 2^24
  // they may round: 16777217 is stored as 16777216.
  SetGlobalFloat(name, static_cast<float>(value));
}
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
  State().vectors.insert_or_assign(std::string(name), value);
}
Vector4 Shader::GetGlobalVector(std::string_view name) {
  return ValueOr(State().vectors, name);
}
void Shader::SetGlobalColor(std::string_view name, const Color& value) {
  State().colors.insert_or_assign(std::string(name), value);
}
Color Shader::GetGlobalColor(std::string_view name) {
  return ValueOr(State().colors, name);
}
void Shader::SetGlobalMatrix(std::string_view name, const Matrix4x4& value) {
  State().matrices.insert_or_assign(std::string(name), value);
}
Matrix4x4 Shader::GetGlobalMatrix(std::string_view name) {
  return ValueOr(State().matrices, name);
}
void Shader::SetGlobalTexture(std::string_view name, const Ref<Texture>& texture) {
  auto& t = State().textures;
  // An empty texture removes the entry instead of storing an empty reference.
  if (!texture) {
    auto it = t.find(name);
    if (it != t.end()) t.erase(it);
    return;
  }
  t.insert_or_assign(std::string(name), texture);
}
Ref<Texture> Shader::GetGlobalTexture(std::string_view name) {
  return ValueOr(State().textures, name);
}
void Shader::EnableKeyword(std::string_view keyword) {
  State().keywords.emplace(keyword);
}
void Shader::DisableKeyword(std::string_view keyword) {
  auto& k = State().keywords;
  auto it = k.find(keyword);
  if (it != k.end()) k.erase(it);
}
bool Shader::IsKeywordEnabled(std::string_view keyword) {
  return State().keywords.count(keyword) > 0;
}
std::vector<std::string> Shader::enabledGlobalKeywords() {
  // The set gives the keywords sorted and without duplicates.
  return {State().keywords.begin(), State().keywords.end()};
}

void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest) {
  Blit(source, dest, Ref<Material>(), -1);
}

void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest,
                    const Ref<Material>& material, int pass) {
  // The material and pass are kept only in the record; the copy below does not apply them.
  State().blits.push_back({source, dest, material, pass, {}});
  CopyInto(source, dest);
}

void Graphics::BlitMultiTap(const Ref<Texture>& source, const Ref<RenderTexture>& dest,
                            const Ref<Material>& material, const std::vector<Vector2>& offsets) {
  // The offsets likewise go into the record and do not alter the copied pixels.
  State().blits.push_back({source, dest, material, -1, offsets});
  CopyInto(source, dest);
}

const std::vector<Graphics::BlitRecord>& Graphics::blits() {
  return State().blits;
}

void Graphics::ClearRecords() {
  State().blits.clear();
}

void GL::Viewport(const Rect& pixelRect) {
  RenderTexture* t = State().active.get();
  // Switching to another target and back finds this rectangle again.
  State().viewports[t] = pixelRect;
}

Rect GL::viewport() {
  RenderingState& s = State();
  RenderTexture* t = s.active.get();
  auto it = s.viewports.find(t);
  // Without a stored rectangle the whole target is the viewport, at its current size.
  if (it != s.viewports.end()) return it->second;
  Texture& target = Target(s.active);
  return {0.0f, 0.0f, static_cast<float>(target.width()), static_cast<float>(target.height())};
}

void GL::Clear(bool, bool clearColor, const Color& backgroundColor, float) {
  // Counts each call, even one that leaves the colour alone; the fill is limited to the viewport.
  ++State().clears;
  if (clearColor) Target(State().active).Fill(viewport(), backgroundColor);
}

int GL::clearCount() {
  return State().clears;
}

}  // namespace engine
