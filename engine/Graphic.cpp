/*
 * Implements the state and measuring behind the UI graphics: materials, canvas lookup, text size
 * and native sizes. Text is measured in steps: VisibleText drops the tags, Lines splits at line
 * breaks, and CodePoints gives each line's length to MeasureWidth and LineCount. Materials and
 * textures are read through a Ref, while a separate shared pointer keeps alive the ones a graphic
 * owns.
 */
#include "engine/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"

namespace engine {

namespace {

// Code points of UTF-8 text (a stray byte counts as one).
int CodePoints(std::string_view s) {
  int n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter adds 1.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Yields at least one line, even for empty text, and a trailing break adds an empty one: "a\n"
// gives "a" and "". The views point into `s`, which must outlive them.
std::vector<std::string_view> Lines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
}

bool IsTag(std::string_view name) {
  static const char* const kTags[] = {"b", "i", "size", "color", "material", "quad"};
  for (const char* t : kTags)
    if (name == t) return true;
  return false;
}

}  // namespace

void Graphic::Awake() {
  RectTransform::Of(gameObject());
}

void Graphic::SetMaterial(const Ref<Material>& material) {
  m_material = material;
  // Setting another material releases the owned one; passing the owned one back in keeps it alive.
  if (m_ownMaterial && material.get() != m_ownMaterial.get()) m_ownMaterial.reset();
}

void Graphic::SetMaterial(std::shared_ptr<Material> own) {
  m_ownMaterial = std::move(own);
  m_material = m_ownMaterial ? Ref<Material>(m_ownMaterial.get()) : Ref<Material>();
}

// A disabled canvas does not stop the climb; the search goes on to the object's other canvases and
// then to its parents.
Canvas* Graphic::canvas() const {
  for (Transform* t = &transform(); t; t = t->parentRaw())
    for (const Ref<Canvas>& c : t->gameObject().GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return c.get();
  return nullptr;
}

float Graphic::EffectiveAlpha() const {
  return m_color.a * CanvasGroup::EffectiveAlpha(gameObject());
}

void Graphic::CrossFadeColor(const Color& target, float, bool, bool useAlpha) {
  // Saved before the colour is overwritten, so that the old alpha can be put back when `useAlpha`
  // is false.
  float a = m_color.a;
  m_color = target;
  if (!useAlpha) m_color.a = a;
}

void Graphic::CrossFadeAlpha(float alpha, float, bool) {
  m_color.a = alpha;
}

void Graphic::SetNativeSizeFrom(const Vector2& size) {
  RectTransform& rt = rectTransform();
  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

std::string Text::StripTags(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string_view inner(text.data() + i + 1, close - i - 1);
        if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
        // Cuts off the value, so "size=20" is looked up as "size". Names must match exactly, in
        // lower case, and a tag is removed even when its partner is missing.
        size_t end = inner.find_first_of("= ");
        if (IsTag(inner.substr(0, end))) {
          i = close + 1;
          continue;
        }
      }
    }
    // Only this one character is copied when no known tag starts here, so a tag right after a
    // stray "<" is still found: "<<b>" gives "<".
    out += text[i++];
  }
  return out;
}

std::string Text::VisibleText() const {
  return m_richText ? StripTags(m_text) : m_text;
}

float Text::MeasureWidth(const std::string& visible, int fontSize) {
  int widest = 0;
  for (std::string_view line : Lines(visible)) widest = std::max(widest, CodePoints(line));
  return static_cast<float>(widest) * 0.5f * static_cast<float>(fontSize);
}

// With font size 14 a character is 7 wide, so a wrap width of 50 fits 7 per line and 15 characters
// take (15 + 6) / 7 = 3 lines. An empty line counts as 1.
int Text::LineCount(const std::string& visible, int fontSize, float wrapWidth) {
  float charWidth = 0.5f * static_cast<float>(fontSize);
  int perLine = 0;
  // At least one character per line, or a width narrower than a character would turn wrapping off
  // below.
  if (wrapWidth > 0.0f && charWidth > 0.0f)
    perLine = std::max(1, static_cast<int>(std::floor(wrapWidth / charWidth)));
  int count = 0;
  for (std::string_view line : Lines(visible)) {
    int n = CodePoints(line);
    count += (perLine > 0 && n > perLine) ? (n + perLine - 1) / perLine : 1;
  }
  return count;
}

float Text::preferredWidth() const {
  return MeasureWidth(VisibleText(), m_fontSize);
}

float Text::preferredHeight() const {
  std::string visible = VisibleText();
  // Needed because LineCount gives 1 for empty text.
  if (visible.empty()) return 0.0f;
  float wrap =
      m_horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform().rect().width : 0.0f;
  return static_cast<float>(LineCount(visible, m_fontSize, wrap)) * static_cast<float>(m_fontSize) *
         m_lineSpacing;
}

void Image::SetFillAmount(float value) {
  m_fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
  if (Ref<Sprite> s = overrideSprite()) SetNativeSizeFrom(s->rect().size());
}

float Image::preferredWidth() const {
  Ref<Sprite> s = overrideSprite();
  return s ? s->rect().width : 0.0f;
}

float Image::preferredHeight() const {
  Ref<Sprite> s = overrideSprite();
  return s ? s->rect().height : 0.0f;
}

void RawImage::SetTexture(std::shared_ptr<Texture> own) {
  m_ownTexture = std::move(own);
  m_texture = m_ownTexture ? Ref<Texture>(m_ownTexture.get()) : Ref<Texture>();
}

void RawImage::SetNativeSize() {
  if (Ref<Texture> t = m_texture)
    SetNativeSizeFrom(Vector2(static_cast<float>(t->width()) * m_uvRect.width,
                              static_cast<float>(t->height()) * m_uvRect.height));
}

}  // namespace engine
