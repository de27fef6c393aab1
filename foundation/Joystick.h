#pragma once
// On-screen sticks and tap areas. Every control publishes its state as a four-component value
// under a name in one process-wide table; game code reads the table by name and never holds the
// controls. A joystick registers itself under its name; the last one made active wins.

#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/UiEvent.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace Utils::Joystick {

class Joystick : public engine::Button {
 public:
  BASE_DERIVED_MEMBERS(Joystick, engine::Button, m_name, m_bReturn, m_ZThreshold, m_bZBorder,
                       m_isStaticPos)

  // The value stored under `name`, (0, 0, 0, 0) when there is none.
  static engine::Vector4 GetValue(const std::string& name);
  // Stores `value` under `name`, replacing any earlier one.
  static void SetValue(const std::string& name, const engine::Vector4& value);
  // The joystick registered under `name`; empty when none is or it was destroyed.
  static engine::Ref<Joystick> GetJoystick(const std::string& name);
  // Empties the value table and the registry.
  static void ClearAll();

  engine::Ref<engine::Image> m_stick;  // the knob
  engine::Ref<engine::Image> m_view;   // the base
  std::string m_name;
  bool m_bReturn = false;
  float m_ZThreshold = 0.0f;
  bool m_bZBorder = false;
  bool m_isStaticPos = false;
  engine::UiEvent<> onPointerUp;

  bool IsUsing() const { return m_bDown; }
  engine::Vector3 Value() const { return m_value; }
  void SetValue(const engine::Vector3& value) { m_value = value; }
  float travelRadius() const { return m_fSize; }
  int pointerId() const { return m_iPointerId; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Press(const engine::PointerEventData& eventData);
  void EndInteraction();
  // The knob's offset from the base, put on the rim.
  void PutKnobOnRim();

  int m_iPointerId = -1;
  bool m_bDown = false;
  float m_fSize = 0.0f;
  bool m_bLookUpPointer = false;
  engine::Vector3 m_startPosition;
  engine::Vector3 m_value;
};

class JoystickPanel : public engine::Button {
 public:
  BASE_DERIVED_MEMBERS(JoystickPanel, engine::Button, m_strName, m_bTapControll, m_bEdit)

  engine::Ref<Joystick> m_joystick;
  std::string m_strName;
  bool m_bTapControll = false;
  bool m_bEdit = false;

  void SwitchEditMode() { m_bEdit = !m_bEdit; }
  bool isDown() const { return m_bDown; }
  engine::Vector2 pressPosition() const { return m_value; }

  // The preference keys of the joystick's local x and y.
  std::string KeyX() const { return "Joystick1." + m_strName + ".x"; }
  std::string KeyY() const { return "Joystick1." + m_strName + ".y"; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Vector2 m_value;
  int m_iPointerId = -1;
  bool m_bDown = false;
};

}  // namespace Utils::Joystick
