#pragma once
// What UI objects show: the Graphic base (colour, material, ray target) and the Text, Image
// and RawImage kinds. Nothing is drawn; every value set can be read back.
//
// Text keeps rich-text tags as written. Its preferred size comes from a fixed measure: every
// character (code point, tags excluded when rich text is on) is 0.5 x fontSize wide, a line is
// fontSize x lineSpacing high; lines break at "\n", and with wrapping on (the default) also
// where a line would pass the rectangle's width (character by character).

#include <memory>
#include <string>

#include "base/Enum.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {

class Canvas;

BASE_ENUM(TextAnchor, int32_t, UpperLeft = 0, UpperCenter = 1, UpperRight = 2, MiddleLeft = 3,
          MiddleCenter = 4, MiddleRight = 5, LowerLeft = 6, LowerCenter = 7, LowerRight = 8)
BASE_ENUM(HorizontalWrapMode, int32_t, Wrap = 0, Overflow = 1)
BASE_ENUM(VerticalWrapMode, int32_t, Truncate = 0, Overflow = 1)
BASE_ENUM(FontStyle, int32_t, Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3)

class Graphic : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Graphic, MonoBehaviour)

  Color color() const { return m_color; }
  void SetColor(const Color& c) { m_color = c; }
  // Hit by the event system's rays while enabled and active.
  bool raycastTarget() const { return m_raycastTarget; }
  void SetRaycastTarget(bool value) { m_raycastTarget = value; }
  // The material set (an empty Ref for the default one).
  Ref<Material> material() const { return m_material; }
  void SetMaterial(const Ref<Material>& material);
  // Sets a material the graphic owns (a copy made for it); it lives as long as the graphic.
  void SetMaterial(std::shared_ptr<Material> own);

  RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }
  // The nearest active canvas at or above the object, or null.
  Canvas* canvas() const;
  // The colour's alpha times the effective canvas-group alpha.
  float EffectiveAlpha() const;
  // Sets the colour at once (nothing fades in a headless build).
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  void SetAllDirty() {}
  void SetVerticesDirty() {}
  void SetMaterialDirty() {}
  void SetNativeSizeFrom(const Vector2& size);

  // The preferred size its content asks of a layout (0 when it has no content of its own).
  virtual float preferredWidth() const { return 0.0f; }
  virtual float preferredHeight() const { return 0.0f; }

 protected:
  void Awake() override;

 private:
  Color m_color = Color::white();
  bool m_raycastTarget = true;
  Ref<Material> m_material;
  std::shared_ptr<Material> m_ownMaterial;
};

class Text : public Graphic {
 public:
  BASE_DERIVED_MEMBERS(Text, Graphic)

  const std::string& text() const { return m_text; }
  void SetText(std::string value) { m_text = std::move(value); }
  int fontSize() const { return m_fontSize; }
  void SetFontSize(int size) { m_fontSize = size; }
  const std::string& font() const { return m_font; }
  void SetFont(std::string name) { m_font = std::move(name); }
  FontStyle fontStyle() const { return m_fontStyle; }
  void SetFontStyle(FontStyle style) { m_fontStyle = style; }
  TextAnchor alignment() const { return m_alignment; }
  void SetAlignment(TextAnchor a) { m_alignment = a; }
  bool supportRichText() const { return m_richText; }
  void SetSupportRichText(bool value) { m_richText = value; }
  float lineSpacing() const { return m_lineSpacing; }
  void SetLineSpacing(float value) { m_lineSpacing = value; }
  HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode m) { m_horizontalOverflow = m; }
  VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode m) { m_verticalOverflow = m; }
  bool resizeTextForBestFit() const { return m_bestFit; }
  void SetResizeTextForBestFit(bool value) { m_bestFit = value; }

  // The text without rich-text tags (as written when rich text is off).
  std::string VisibleText() const;
  float preferredWidth() const override;
  float preferredHeight() const override;

  // The measure of a text: the widest line's width and the line count, at a font size and,
  // when `wrapWidth` > 0, wrapped to that width.
  static float MeasureWidth(const std::string& visible, int fontSize);
  static int LineCount(const std::string& visible, int fontSize, float wrapWidth);
  static std::string StripTags(const std::string& text);

 private:
  std::string m_text;
  std::string m_font = "Arial";
  int m_fontSize = 14;
  FontStyle m_fontStyle = FontStyle::Normal;
  TextAnchor m_alignment = TextAnchor::UpperLeft;
  bool m_richText = true;
  float m_lineSpacing = 1.0f;
  HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
  bool m_bestFit = false;
};

class Image : public Graphic {
 public:
  BASE_DERIVED_MEMBERS(Image, Graphic)

  BASE_NESTED_ENUM(Type, int32_t, Simple = 0, Sliced = 1, Tiled = 2, Filled = 3)
  BASE_NESTED_ENUM(FillMethod, int32_t, Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3,
                   Radial360 = 4)

  Ref<Sprite> sprite() const { return m_sprite; }
  void SetSprite(const Ref<Sprite>& sprite) { m_sprite = sprite; }
  Ref<Sprite> overrideSprite() const { return m_override ? m_override : m_sprite; }
  void SetOverrideSprite(const Ref<Sprite>& sprite) { m_override = sprite; }
  Type type() const { return m_type; }
  void SetType(Type t) { m_type = t; }
  FillMethod fillMethod() const { return m_fillMethod; }
  void SetFillMethod(FillMethod m) { m_fillMethod = m; }
  float fillAmount() const { return m_fillAmount; }
  void SetFillAmount(float value);  // clamped to [0, 1]
  bool fillClockwise() const { return m_fillClockwise; }
  void SetFillClockwise(bool value) { m_fillClockwise = value; }
  int fillOrigin() const { return m_fillOrigin; }
  void SetFillOrigin(int origin) { m_fillOrigin = origin; }
  bool preserveAspect() const { return m_preserveAspect; }
  void SetPreserveAspect(bool value) { m_preserveAspect = value; }
  // The rectangle takes the sprite's size in pixels (nothing without a sprite).
  void SetNativeSize();

  float preferredWidth() const override;
  float preferredHeight() const override;

 private:
  Ref<Sprite> m_sprite;
  Ref<Sprite> m_override;
  Type m_type = Type::Simple;
  FillMethod m_fillMethod = FillMethod::Radial360;
  float m_fillAmount = 1.0f;
  bool m_fillClockwise = true;
  int m_fillOrigin = 0;
  bool m_preserveAspect = false;
};

class RawImage : public Graphic {
 public:
  BASE_DERIVED_MEMBERS(RawImage, Graphic)

  Ref<Texture> texture() const { return m_texture; }
  void SetTexture(const Ref<Texture>& texture) { m_texture = texture; }
  // Sets a texture the image owns; it lives as long as the image (or until replaced).
  void SetTexture(std::shared_ptr<Texture> own);
  Rect uvRect() const { return m_uvRect; }
  void SetUvRect(const Rect& r) { m_uvRect = r; }
  void SetNativeSize();

 private:
  Ref<Texture> m_texture;
  std::shared_ptr<Texture> m_ownTexture;
  Rect m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
