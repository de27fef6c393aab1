#pragma once
// UI controls: the Selectable base and the button, toggle, slider, scrollbar, dropdown, input
// field and scroll view. Their handlers are virtual so that game controls can take them over
// and still call the base. Values out of range are clamped.

#include <functional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/UiEvent.h"

namespace engine {

BASE_ENUM(SelectableTransition, int32_t, None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3)

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

struct SpriteState {
  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> disabledSprite;
};

class Selectable : public MonoBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  BASE_DERIVED_MEMBERS(Selectable, MonoBehaviour)

  bool interactable() const { return m_interactable; }
  void SetInteractable(bool value) { m_interactable = value; }
  // Its own flag and every canvas group above it.
  bool IsInteractable() const;
  bool IsActive() const { return isActiveAndEnabled(); }
  Ref<Graphic> targetGraphic() const { return m_targetGraphic; }
  void SetTargetGraphic(const Ref<Graphic>& g) { m_targetGraphic = g; }
  // The target graphic as an Image (empty when it is not one).
  Ref<Image> image() const { return m_targetGraphic.As<Image>(); }
  SelectableTransition transition() const { return m_transition; }
  void SetTransition(SelectableTransition t) { m_transition = t; }
  ColorBlock colors;
  SpriteState spriteState;

  bool isPointerInside() const { return m_pointerInside; }
  bool isPointerDown() const { return m_pointerDown; }
  bool hasSelection() const { return m_hasSelection; }
  // Makes it the event system's selected object.
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  bool m_interactable = true;
  Ref<Graphic> m_targetGraphic;
  SelectableTransition m_transition = SelectableTransition::ColorTint;
  bool m_pointerInside = false;
  bool m_pointerDown = false;
  bool m_hasSelection = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  BASE_DERIVED_MEMBERS(Button, Selectable)

  UiEvent<> onClick;

  // Raises onClick when active and interactable.
  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 protected:
  void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  BASE_DERIVED_MEMBERS(Toggle, Selectable)

  UiEvent<bool> onValueChanged;

  bool isOn() const { return m_isOn; }
  // Raises onValueChanged when the value changes; in a group, turning on turns the others off
  // and turning the last one off is refused unless the group allows it.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  Ref<Graphic> graphic() const { return m_graphic; }
  // The graphic shows while the toggle is on.
  void SetGraphic(const Ref<Graphic>& g);
  Ref<ToggleGroup> group() const { return m_group; }
  void SetGroup(const Ref<ToggleGroup>& group);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 protected:
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  bool m_isOn = true;
  Ref<Graphic> m_graphic;
  Ref<ToggleGroup> m_group;
};

class ToggleGroup : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ToggleGroup, MonoBehaviour)

  bool allowSwitchOff() const { return m_allowSwitchOff; }
  void SetAllowSwitchOff(bool value) { m_allowSwitchOff = value; }
  bool AnyTogglesOn() const;
  std::vector<Ref<Toggle>> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);

 private:
  std::vector<Ref<Toggle>> m_toggles;
  bool m_allowSwitchOff = false;
};

BASE_ENUM(SliderDirection, int32_t, LeftToRight = 0, RightToLeft = 1, BottomToTop = 2,
          TopToBottom = 3)

// Common to the slider and the scrollbar: a value set by pressing and dragging in the rect.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  BASE_DERIVED_MEMBERS(Slider, Selectable)

  UiEvent<float> onValueChanged;

  float minValue() const { return m_min; }
  void SetMinValue(float v);
  float maxValue() const { return m_max; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return m_wholeNumbers; }
  void SetWholeNumbers(bool v);
  float value() const { return m_value; }
  // Clamped to [min, max] (rounded with whole numbers); raises onValueChanged on a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  SliderDirection direction() const { return m_direction; }
  void SetDirection(SliderDirection d) { m_direction = d; }
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;

 private:
  void Set(float v, bool notify);
  void UpdateFromPointer(const PointerEventData& eventData);
  float m_min = 0.0f;
  float m_max = 1.0f;
  bool m_wholeNumbers = false;
  float m_value = 0.0f;
  SliderDirection m_direction = SliderDirection::LeftToRight;
};

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  BASE_DERIVED_MEMBERS(Scrollbar, Selectable)
  BASE_NESTED_ENUM(Direction, int32_t, LeftToRight = 0, RightToLeft = 1, BottomToTop = 2,
                   TopToBottom = 3)

  UiEvent<float> onValueChanged;

  float value() const { return m_value; }
  void SetValue(float v);  // clamped to [0, 1], stepped when numberOfSteps > 1
  void SetValueWithoutNotify(float v);
  float size() const { return m_size; }
  void SetSize(float v);  // clamped to [0, 1]
  int numberOfSteps() const { return m_steps; }
  void SetNumberOfSteps(int n) { m_steps = n < 0 ? 0 : n; }
  Direction direction() const { return m_direction; }
  void SetDirection(Direction d) { m_direction = d; }
  Ref<RectTransform> handleRect;

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;

 private:
  void Set(float v, bool notify);
  float m_value = 0.0f;
  float m_size = 0.2f;
  int m_steps = 0;
  Direction m_direction = Direction::LeftToRight;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  BASE_DERIVED_MEMBERS(Dropdown, Selectable)

  struct OptionData {
    std::string text;
    Ref<Sprite> image;
  };

  UiEvent<int> onValueChanged;
  std::vector<OptionData> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;

  int value() const { return m_value; }
  // Clamped to the options (0 without options); the caption follows; raises onValueChanged on
  // a change.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& data);
  void ClearOptions();
  // The list of options opens on a click and closes when an option is chosen.
  void Show();
  void Hide();
  bool IsExpanded() const { return m_expanded; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 private:
  void Set(int v, bool notify);
  int m_value = 0;
  bool m_expanded = false;
};

BASE_ENUM(InputFieldContentType, int32_t, Standard = 0, Autocorrected = 1, IntegerNumber = 2,
          DecimalNumber = 3, Alphanumeric = 4, Name = 5, EmailAddress = 6, Password = 7, Pin = 8,
          Custom = 9)
BASE_ENUM(InputFieldLineType, int32_t, SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2)

// Text typed while focused (a click focuses it). `characterLimit` counts UTF-16 units (0: no
// limit); `onValidateInput` may change or drop (return 0) each typed character; "\b" erases the
// last character; a line break submits a single-line field (OnSubmit, overridable), which ends
// the edit: the focus goes and onEndEdit is raised with the text.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ITextInputReceiver {
 public:
  BASE_DERIVED_MEMBERS(InputField, Selectable)

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  // (text so far, UTF-16 index where the character goes, character) -> the character to add.
  std::function<char32_t(const std::string&, int, char32_t)> onValidateInput;

  const std::string& text() const { return m_text; }
  // Cut to the limit; raises onValueChanged on a change.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  int characterLimit() const { return m_limit; }
  void SetCharacterLimit(int limit);
  InputFieldContentType contentType() const { return m_contentType; }
  void SetContentType(InputFieldContentType t) { m_contentType = t; }
  InputFieldLineType lineType() const { return m_lineType; }
  void SetLineType(InputFieldLineType t) { m_lineType = t; }
  bool readOnly() const { return m_readOnly; }
  void SetReadOnly(bool v) { m_readOnly = v; }
  Ref<Text> textComponent() const { return m_textComponent; }
  void SetTextComponent(const Ref<Text>& t);
  // Shown while the text is empty.
  Ref<Graphic> placeholder() const { return m_placeholder; }
  void SetPlaceholder(const Ref<Graphic>& g);

  bool isFocused() const { return m_focused; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnTextInput(const std::string& utf8) override;

 private:
  void Apply(std::string value, bool notify);
  void EndEdit();
  std::string m_text;
  int m_limit = 0;
  InputFieldContentType m_contentType = InputFieldContentType::Standard;
  InputFieldLineType m_lineType = InputFieldLineType::SingleLine;
  bool m_readOnly = false;
  bool m_focused = false;
  Ref<Text> m_textComponent;
  Ref<Graphic> m_placeholder;
};

// Moves its content by drags. With Clamped or Elastic movement the content stays within the
// viewport's bounds once a drag step or a position change is done.
class ScrollRect : public MonoBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  BASE_DERIVED_MEMBERS(ScrollRect, MonoBehaviour)
  BASE_NESTED_ENUM(MovementType, int32_t, Unrestricted = 0, Elastic = 1, Clamped = 2)

  UiEvent<Vector2> onValueChanged;
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rect when empty
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;

  Vector2 velocity() const { return m_velocity; }
  void SetVelocity(const Vector2& v) { m_velocity = v; }
  // 0 at the left/bottom end, 1 at the right/top end.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(const Vector2& v);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  void StopMovement() { m_velocity = Vector2(); }
  bool dragging() const { return m_dragging; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  RectTransform* View() const;
  // The content's bounds and the view's, in the view's local space.
  void Bounds(Rect& contentRect, Rect& viewRect) const;
  void Clamp();
  Vector2 m_velocity;
  bool m_dragging = false;
};

}  // namespace engine
