/*
 * Implements the state and input handling of the interactive UI controls. Pointer, submit and text
 * events arrive at the handlers, which check that the control is usable and then pass the new
 * value to one central setter per control. That setter limits the value, returns early if nothing
 * changed, stores it and only then raises the change event, so listeners read the new state.
 * Scrolling works differently: the position is not stored but computed from where the content lies
 * relative to the view.
 */
#include "engine/Controls.h"

#include <algorithm>
#include <cmath>

#include "base/Text.h"
#include "engine/Canvas.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Code points of UTF-8 text; a malformed byte is taken as it is.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // Number of continuation bytes announced by the lead byte.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text, a stray continuation byte or a lead of 0xF8 and
    // above is read as a single byte. This also keeps the loop below from reading past the end.
    if (i + static_cast<size_t>(extra) >= s.size() + (extra ? 0 : 1) || c >= 0xF8 ||
        (c >= 0x80 && c < 0xC0))
      extra = 0;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // Only the lead byte is consumed here, so the bytes after it are decoded afresh on the next
    // rounds.
    if (!ok) {
      cp = c;
      extra = 0;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Writes one to four bytes depending on the size of the code point; 0xE9 becomes C3 A9. A
// malformed byte that Decode passed through, such as 0xFF, is therefore stored as a valid two-byte
// sequence.
std::string Encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Removes the last code point.
void EraseLast(std::string& s) {
  // Without this check, size() - 1 would wrap around on an empty string.
  if (s.empty()) return;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a multi-byte character goes
  // as a whole.
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

// The pointer's place in the rect as fractions (0..1 each way).
Vector2 Fraction(const RectTransform& rt, const Vector2& screen) {
  // The screen position is used directly as a world point at z = 0.
  Vector3 local = rt.transform().InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
  Rect r = rt.rect();
  // With xMin = -50 and width 200, a local x of 0 gives 0.25. A rect without width gives 0 instead
  // of dividing by zero.
  float x = r.width != 0.0f ? (local.x - r.xMin()) / r.width : 0.0f;
  float y = r.height != 0.0f ? (local.y - r.yMin()) / r.height : 0.0f;
  // A pointer dragged beyond the rect holds the nearest edge.
  return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

}  // namespace

// Selectable

void Selectable::Awake() {
  // A graphic assigned beforehand takes precedence over the one found on the object.
  if (!m_targetGraphic) m_targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // Reset here so that a control enabled again does not start out hovered or pressed.
  m_pointerInside = false;
  m_pointerDown = false;
}

bool Selectable::IsInteractable() const {
  // Both the control's own flag and the canvas groups must allow interaction.
  return m_interactable && CanvasGroup::EffectiveInteractable(gameObject());
}

void Selectable::Select() {
  // Without a current event system this does nothing. m_hasSelection is not set here but in
  // OnSelect.
  if (Ref<EventSystem> es = EventSystem::current())
    es->SetSelectedGameObject(Ref<GameObject>(&gameObject()));
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // Only the selection depends on being interactable; the pressed flag is tracked either way.
  if (IsInteractable()) Select();
  m_pointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  m_pointerDown = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  m_pointerInside = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
  m_pointerInside = false;
}

void Selectable::OnSelect(BaseEventData&) {
  m_hasSelection = true;
}

void Selectable::OnDeselect(BaseEventData&) {
  m_hasSelection = false;
}

// Button

void Button::Press() {
  // Clicks and submits both come through here, so this one check covers them along with direct
  // calls.
  if (!IsActive() || !IsInteractable()) return;
  onClick.Raise();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  Press();
}

// Toggle

void Toggle::SetGraphic(const Ref<Graphic>& g) {
  m_graphic = g;
  // A fade time of 0 brings the new graphic in line with the current state at once.
  if (m_graphic) m_graphic->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, 0.0f, true);
}

void Toggle::SetGroup(const Ref<ToggleGroup>& group) {
  if (m_group == group) return;
  // Leaves the old group before joining the new one, so the toggle is not registered in both.
  if (ToggleGroup* old = m_group.get()) old->UnregisterToggle(*this);
  m_group = group;
  if (ToggleGroup* g = m_group.get()) {
    g->RegisterToggle(*this);
    // A toggle that is already on when it joins switches off the others in the new group.
    if (m_isOn) g->NotifyToggleOn(*this);
  }
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = m_group.get()) g->UnregisterToggle(*this);
}

void Toggle::SetIsOn(bool value) {
  Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  Set(value, false);
}

// Common path for every change requested on the toggle itself. With A on in a group, switching B
// on raises A's event with false first and B's with true last.
void Toggle::Set(bool value, bool notify) {
  if (m_isOn == value) return;
  ToggleGroup* g = m_group.get();
  // The group's rules apply only while the group is enabled and this toggle is active; otherwise
  // the toggle changes freely.
  bool inGroup = g && g->isActiveAndEnabled() && IsActive();
  if (inGroup && !value && !g->allowSwitchOff()) {
    // The last one on stays on.
    bool othersOn = false;
    for (const Ref<Toggle>& t : g->ActiveToggles())
      if (t.get() != this) othersOn = true;
    if (!othersOn) return;
  }
  // Must be set before the group is notified, so listeners of the toggles being switched off
  // already see this one as on.
  m_isOn = value;
  if (inGroup && m_isOn) g->NotifyToggleOn(*this, notify);
  if (m_graphic) m_graphic->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, 0.0f, true);
  if (notify) onValueChanged.Raise(m_isOn);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!m_isOn);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!m_isOn);
}

bool ToggleGroup::AnyTogglesOn() const {
  return !ActiveToggles().empty();
}

// "Active" here means switched on; whether the toggle's object is active is not checked. Empty
// references are skipped.
std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
  std::vector<Ref<Toggle>> out;
  for (const Ref<Toggle>& t : m_toggles)
    if (t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = m_allowSwitchOff;
  // Switching off is allowed for the duration of the loop, because Toggle::Set would otherwise
  // refuse to turn off the last one. The previous setting is put back afterwards.
  m_allowSwitchOff = true;
  // Iterates over a copy, since a listener may add or remove toggles and so change m_toggles.
  std::vector<Ref<Toggle>> toggles = m_toggles;
  for (const Ref<Toggle>& t : toggles)
    if (t) t->Set(false, sendCallback);
  m_allowSwitchOff = keep;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  // A copy again, because the listeners raised below may change the group's membership.
  std::vector<Ref<Toggle>> toggles = m_toggles;
  for (const Ref<Toggle>& t : toggles) {
    if (!t || t.get() == &toggle || !t->isOn()) continue;
    // Writes the field directly instead of calling Toggle::Set, so the switch-off rule is not
    // consulted and the group is not entered again.
    t->m_isOn = false;
    if (t->m_graphic) t->m_graphic->CrossFadeAlpha(0.0f, 0.0f, true);
    if (sendCallback) t->onValueChanged.Raise(false);
  }
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  // Registering twice has no effect, so each toggle is listed and notified once.
  for (const Ref<Toggle>& t : m_toggles)
    if (t.get() == &toggle) return;
  m_toggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  // Also clears out references that have become empty.
  std::erase_if(m_toggles, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

// Slider

void Slider::SetMinValue(float v) {
  m_min = v;
  // Fits the current value into the new range, which can raise the event: raising the minimum to
  // 0.5 moves a value of 0.2 to 0.5.
  Set(m_value, true);
}

void Slider::SetMaxValue(float v) {
  m_max = v;
  Set(m_value, true);
}

void Slider::SetWholeNumbers(bool v) {
  m_wholeNumbers = v;
  Set(m_value, true);
}

void Slider::SetValue(float v) {
  Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  // The minimum may be larger than the maximum, but std::clamp requires its bounds in order.
  float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
  float clamped = std::clamp(v, lo, hi);
  if (m_wholeNumbers) clamped = std::round(clamped);
  // Compared after limiting and rounding, so a drag that stays on the same whole number raises
  // nothing.
  if (clamped == m_value) return;
  m_value = clamped;
  if (notify) onValueChanged.Raise(m_value);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero below.
  if (m_max == m_min) return 0.0f;
  // Also works for a reversed range: min 10, max 0 and value 7.5 give -2.5 / -10 = 0.25.
  return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
  float t = std::clamp(v, 0.0f, 1.0f);
  // The inverse of normalizedValue: with min 10 and max 0, t = 0.25 gives 7.5.
  SetValue(m_min + (m_max - m_min) * t);
}

void Slider::UpdateFromPointer(const PointerEventData& eventData) {
  Vector2 f = Fraction(RectTransform::Of(gameObject()), eventData.position);
  float t = 0.0f;
  // Turns the fraction around when the slider fills from the right or the top: at f.x = 0.25,
  // RightToLeft gives 0.75.
  switch (m_direction) {
    case SliderDirection::LeftToRight:
      t = f.x;
      break;
    case SliderDirection::RightToLeft:
      t = 1.0f - f.x;
      break;
    case SliderDirection::BottomToTop:
      t = f.y;
      break;
    case SliderDirection::TopToBottom:
      t = 1.0f - f.y;
      break;
  }
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  // The base call selects the control and marks it pressed; after that the value jumps to the
  // pointer, without waiting for a drag.
  Selectable::OnPointerDown(eventData);
  if (IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left)
    UpdateFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left)
    UpdateFromPointer(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
  // Lets the value follow the pointer from the first small movement.
  eventData.useDragThreshold = false;
}

// Scrollbar

void Scrollbar::SetValue(float v) {
  Set(v, true);
}

void Scrollbar::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Scrollbar::Set(float v, bool notify) {
  float c = std::clamp(v, 0.0f, 1.0f);
  // Snaps to m_steps evenly spaced positions including both ends: 5 steps are 0.25 apart, so 0.6
  // becomes 0.5. With 0 or 1 steps the value is continuous, which also avoids dividing by zero.
  if (m_steps > 1) {
    float step = 1.0f / static_cast<float>(m_steps - 1);
    c = std::round(c / step) * step;
  }
  if (c == m_value) return;
  m_value = c;
  if (notify) onValueChanged.Raise(m_value);
}

void Scrollbar::SetSize(float v) {
  m_size = std::clamp(v, 0.0f, 1.0f);
}

void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  if (!IsActive() || !IsInteractable()) return;
  // The value comes from the pointer's absolute place in the bar, not from how far it has moved.
  Vector2 f = Fraction(RectTransform::Of(gameObject()), eventData.position);
  switch (m_direction) {
    case Direction::LeftToRight:
      SetValue(f.x);
      break;
    case Direction::RightToLeft:
      SetValue(1.0f - f.x);
      break;
    case Direction::BottomToTop:
      SetValue(f.y);
      break;
    case Direction::TopToBottom:
      SetValue(1.0f - f.y);
      break;
  }
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) {
  eventData.useDragThreshold = false;
}

// Dropdown

void Dropdown::SetValue(int v) {
  Set(v, true);
}

void Dropdown::SetValueWithoutNotify(int v) {
  Set(v, false);
}

void Dropdown::Set(int v, bool notify) {
  int count = static_cast<int>(options.size());
  // With no options the index is 0, as std::clamp must not get an upper bound of -1. With three
  // options, 7 becomes 2.
  int c = count == 0 ? 0 : std::clamp(v, 0, count - 1);
  if (c == m_value) {
    // The index is the same but the option behind it may have changed, so the caption is refreshed
    // without an event.
    RefreshShownValue();
    return;
  }
  m_value = c;
  RefreshShownValue();
  if (notify) onValueChanged.Raise(m_value);
}

void Dropdown::RefreshShownValue() {
  // With an empty list, m_value is 0 and still has no entry, so the caption is cleared.
  const OptionData* shown = m_value >= 0 && m_value < static_cast<int>(options.size())
                                ? &options[static_cast<size_t>(m_value)]
                                : nullptr;
  if (captionText) captionText->SetText(shown ? shown->text : "");
  if (captionImage) {
    captionImage->SetSprite(shown ? shown->image : Ref<Sprite>());
    // The image is switched off when the option has no sprite.
    captionImage->SetEnabled(shown && shown->image);
  }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, Ref<Sprite>()});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& data) {
  options.insert(options.end(), data.begin(), data.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Written directly, so clearing the list raises no change event.
  m_value = 0;
  RefreshShownValue();
}

void Dropdown::Show() {
  // Only records the expanded state; no list is built here.
  if (IsActive() && IsInteractable()) m_expanded = true;
}

void Dropdown::Hide() {
  m_expanded = false;
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  Show();
}

void Dropdown::OnSubmit(BaseEventData&) {
  Show();
}

// InputField

void InputField::SetText(std::string value) {
  Apply(std::move(value), true);
}

void InputField::SetTextWithoutNotify(std::string value) {
  Apply(std::move(value), false);
}

void InputField::SetCharacterLimit(int limit) {
  // 0 means no limit, and negative values are turned into 0. Existing text is then cut to the new
  // limit, with an event if it got shorter.
  m_limit = std::max(0, limit);
  Apply(m_text, true);
}

void InputField::SetTextComponent(const Ref<Text>& t) {
  m_textComponent = t;
  if (m_textComponent) m_textComponent->SetText(m_text);
}

void InputField::SetPlaceholder(const Ref<Graphic>& g) {
  m_placeholder = g;
  if (m_placeholder) m_placeholder->SetEnabled(m_text.empty());
}

void InputField::Apply(std::string value, bool notify) {
  // The limit counts UTF-16 units, not bytes or code points, so a character above 0xFFFF uses up
  // two.
  if (m_limit > 0 && base::Utf16Length(value) > static_cast<size_t>(m_limit))
    value = base::Utf16Cut(value, static_cast<size_t>(m_limit));
  // Checked after the cut, so text that differs only beyond the limit counts as unchanged.
  if (value == m_text) return;
  m_text = std::move(value);
  if (m_textComponent) m_textComponent->SetText(m_text);
  if (m_placeholder) m_placeholder->SetEnabled(m_text.empty());
  if (notify) onValueChanged.Raise(m_text);
}

void InputField::ActivateInputField() {
  if (!IsActive() || !IsInteractable()) return;
  m_focused = true;
  Select();
}

void InputField::DeactivateInputField() {
  EndEdit();
}

void InputField::EndEdit() {
  if (!m_focused) return;
  // Cleared before the selection is changed, because that can bring OnDeselect and with it a
  // second EndEdit. The check above then stops it, and onEndEdit is raised once.
  m_focused = false;
  if (Ref<EventSystem> es = EventSystem::current())
    if (es->currentSelectedGameObject().get() == &gameObject())
      es->SetSelectedGameObject(Ref<GameObject>());
  onEndEdit.Raise(m_text);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
  EndEdit();
}

void InputField::OnDeselect(BaseEventData& eventData) {
  Selectable::OnDeselect(eventData);
  EndEdit();
}

void InputField::OnTextInput(const std::string& utf8) {
  if (!m_focused) return;
  for (char32_t c : Decode(utf8)) {
    // Listeners called from Apply may end the edit in mid-loop; the remaining characters are then
    // dropped.
    if (!m_focused) return;
    if (c == U'\b') {
      if (m_readOnly) continue;
      std::string t = m_text;
      EraseLast(t);
      Apply(std::move(t), true);
      continue;
    }
    // A line break ends the edit and discards the rest of the input. It is tested before the
    // read-only check, so it also ends the edit of a read-only field.
    if ((c == U'\n' || c == U'\r') && m_lineType != InputFieldLineType::MultiLineNewline) {
      BaseEventData data;
      OnSubmit(data);
      return;
    }
    if (m_readOnly) continue;
    bool allowed = true;
    switch (m_contentType) {
      case InputFieldContentType::IntegerNumber:
        // A minus sign is accepted only as the first character.
        allowed = (c >= U'0' && c <= U'9') || (c == U'-' && m_text.empty());
        break;
      case InputFieldContentType::DecimalNumber:
        // As for integers, plus a single decimal point: after "1.5" another '.' is ignored.
        allowed = (c >= U'0' && c <= U'9') || (c == U'-' && m_text.empty()) ||
                  (c == U'.' && m_text.find('.') == std::string::npos);
        break;
      case InputFieldContentType::Alphanumeric:
      case InputFieldContentType::Pin:
        allowed =
            (c >= U'0' && c <= U'9') || (m_contentType == InputFieldContentType::Alphanumeric &&
                                         ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')));
        break;
      default:
        break;
    }
    if (!allowed) continue;
    // Characters above 0xFFFF take a surrogate pair in UTF-16.
    size_t units = c > 0xFFFF ? 2 : 1;
    // Skips just this character, as a narrower one may still fit: with limit 5 and 4 units used,
    // an emoji is skipped but a following 'a' is added.
    if (m_limit > 0 && base::Utf16Length(m_text) + units > static_cast<size_t>(m_limit)) continue;
    if (onValidateInput)
      c = onValidateInput(m_text, static_cast<int>(base::Utf16Length(m_text)), c);
    if (c == 0) continue;
    Apply(m_text + Encode(c), true);
  }
}

// ScrollRect

RectTransform* ScrollRect::View() const {
  // Without a viewport, the scroll rect's own rectangle serves as the view.
  if (RectTransform* v = viewport.get()) return v;
  return &RectTransform::Of(gameObject());
}

// Gives both rectangles in the view's local space so that they can be compared directly. Without
// content, both are the view's rectangle.
void ScrollRect::Bounds(Rect& contentRect, Rect& viewRect) const {
  RectTransform* view = View();
  viewRect = view->rect();
  contentRect = viewRect;
  RectTransform* c = content.get();
  if (!c) return;
  std::array<Vector3, 4> corners = c->GetWorldCorners();
  Vector3 a = view->transform().InverseTransformPoint(corners[0]);
  Vector3 b = view->transform().InverseTransformPoint(corners[2]);
  // Sorting the two opposite corners keeps the width and height from going negative if the content
  // is mirrored relative to the view.
  contentRect = Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 std::max(a.y, b.y));
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect c, v;
  Bounds(c, v);
  auto axis = [](float cMin, float cSize, float vMin, float vSize) {
    // Content that fits has no scroll range, so the answer is just 0 or 1 by which side of the
    // view's edge it starts on. This also avoids dividing by zero.
    if (cSize <= vSize) return vMin > cMin ? 1.0f : 0.0f;
    // 0 means the lower edges meet, 1 the upper ones. With a view from 0 to 200 and content 500
    // wide starting at -150, it is 150 / 300 = 0.5.
    return (vMin - cMin) / (cSize - vSize);
  };
  return {axis(c.xMin(), c.width, v.xMin(), v.width), axis(c.yMin(), c.height, v.yMin(), v.height)};
}

namespace {

// The anchored position is relative to the parent, so the offset goes from view space to world
// space and then into the parent's. It is converted as a vector, so positions do not enter into
// it.
void MoveContent(RectTransform& content, const RectTransform& view, const Vector2& viewDelta) {
  Vector3 world = view.transform().TransformVector(Vector3(viewDelta.x, viewDelta.y, 0.0f));
  Transform* parent = content.transform().parentRaw();
  Vector3 local = parent ? parent->InverseTransformVector(world) : world;
  Vector2 a = content.anchoredPosition();
  content.SetAnchoredPosition(Vector2(a.x + local.x, a.y + local.y));
}

}  // namespace

void ScrollRect::SetNormalizedPosition(const Vector2& n) {
  RectTransform* c = content.get();
  if (!c) return;
  Rect cr, vr;
  Bounds(cr, vr);
  Vector2 delta;
  // Solves normalizedPosition for the content's edge and subtracts where it is now. For view 0 to
  // 200, content width 500 and n.x = 0.5, the target edge is -150. An axis on which the content
  // fits does not move.
  if (cr.width > vr.width) delta.x = (vr.xMin() - n.x * (cr.width - vr.width)) - cr.xMin();
  if (cr.height > vr.height) delta.y = (vr.yMin() - n.y * (cr.height - vr.height)) - cr.yMin();
  if (delta == Vector2()) return;
  MoveContent(*c, *View(), delta);
  onValueChanged.Raise(normalizedPosition());
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  // Passes the current value for the other axis so that it stays in place.
  SetNormalizedPosition(Vector2(v, normalizedPosition().y));
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  SetNormalizedPosition(Vector2(normalizedPosition().x, v));
}

void ScrollRect::Clamp() {
  RectTransform* c = content.get();
  if (!c || movementType == MovementType::Unrestricted) return;
  Rect cr, vr;
  Bounds(cr, vr);
  // A content larger than the view covers it; a smaller one keeps to its left and top edges.
  auto axis = [](float cMin, float cMax, float vMin, float vMax, bool alignMax) {
    // Larger content is moved only if it leaves a gap: starting at 20 in a view starting at 0, it
    // shifts by -20.
    if (cMax - cMin > vMax - vMin) {
      if (cMin > vMin) return vMin - cMin;
      if (cMax < vMax) return vMax - cMax;
      return 0.0f;
    }
    return alignMax ? vMax - cMax : vMin - cMin;
  };
  // The vertical axis aligns to the maximum because y grows upwards, making yMax the top edge.
  Vector2 delta(horizontal ? axis(cr.xMin(), cr.xMax(), vr.xMin(), vr.xMax(), false) : 0.0f,
                vertical ? axis(cr.yMin(), cr.yMax(), vr.yMin(), vr.yMax(), true) : 0.0f);
  if (delta != Vector2()) MoveContent(*c, *View(), delta);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // Pressing down drops the velocity left from an earlier drag.
  m_velocity = Vector2();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
  m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  // m_dragging is set only by an accepted OnBeginDrag, so drags with other buttons are ignored.
  if (!m_dragging || !content) return;
  RectTransform* view = View();
  // The pointer's movement in the view's local units.
  Vector3 d =
      view->transform().InverseTransformVector(Vector3(eventData.delta.x, eventData.delta.y, 0.0f));
  Vector2 delta(horizontal ? d.x : 0.0f, vertical ? d.y : 0.0f);
  if (delta == Vector2()) return;
  MoveContent(*content, *view, delta);
  // Clamping comes before the event, so listeners get the position after correction.
  Clamp();
  float dt = Time::deltaTime();
  // The velocity uses the pointer's movement, not the clamped one: 10 units in 0.02 s give 500 per
  // second. With a zero frame time the previous velocity stays, avoiding a division by zero.
  if (dt > 0.0f) m_velocity = delta / dt;
  onValueChanged.Raise(normalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  m_dragging = false;
}

}  // namespace engine
