/*
 * Turns pointer events and per-frame pointer positions into named values that game code polls.
 * Pointer events start or end a press and remember which pointer made it; Update then reads that
 * pointer, moves knob and base, and writes the result to the table. A JoystickPanel shares that
 * table: as a tap area it publishes the pointer position, while in edit mode it moves its joystick
 * and saves the place. Joystick::Awake has to come before a press, because the travel radius it
 * sets is the divisor in Press and Update.
 */
#include "foundation/Joystick.h"

#include <map>

#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

namespace Utils::Joystick {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

std::map<std::string, Vector4>& Values() {
  static std::map<std::string, Vector4> values;
  return values;
}

std::map<std::string, engine::Ref<Joystick>>& Registry() {
  static std::map<std::string, engine::Ref<Joystick>> sticks;
  return sticks;
}

Vector3 ToWorld(const Vector2& screen) {
  return Vector3(screen.x, screen.y, 0.0f);
}

// The position of the touch with that finger id; zero when no touch has it.
Vector2 TouchPosition(int fingerId, bool* found = nullptr) {
  for (const engine::Touch& touch : engine::Input::touches()) {
    if (touch.fingerId == fingerId) {
      if (found) *found = true;
      return touch.position;
    }
  }
  if (found) *found = false;
  return Vector2();
}

Vector2 SizeOf(const engine::Ref<engine::Image>& image) {
  return image->rectTransform().rect().size();
}

}  // namespace

// ---- Joystick -----------------------------------------------------------------------------------

Vector4 Joystick::GetValue(const std::string& name) {
  auto it = Values().find(name);
  return it == Values().end() ? Vector4() : it->second;
}

void Joystick::SetValue(const std::string& name, const Vector4& value) {
  Values()[name] = value;
}

engine::Ref<Joystick> Joystick::GetJoystick(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? engine::Ref<Joystick>() : it->second;
}

// A live stick stores its value again at its next Update, but it enters the registry only in
// Awake, so GetJoystick stays empty for it after this.
void Joystick::ClearAll() {
  Values().clear();
  Registry().clear();
}

void Joystick::Awake() {
  Button::Awake();
  // Half the base's diagonal less a quarter of the knob's: a 200 x 200 base with an 80 x 80 knob
  // gives 141.4 - 28.3, about 113.1.
  m_fSize = 0.5f * SizeOf(m_view).magnitude() - 0.25f * SizeOf(m_stick).magnitude();
  m_startPosition = m_view->transform().position();
  // A value already stored under the name is kept, so waking a stick does not reset what readers
  // see before its first Update.
  if (Values().find(m_name) == Values().end()) {
    SetValue(m_name, Vector4(m_value.x, m_value.y, m_value.z, 0.0f));
  }
  Registry()[m_name] = engine::Ref<Joystick>(this);
}

void Joystick::OnEnable() {
  Button::OnEnable();
  EndInteraction();
}

// Keeps the knob's direction and sets its distance to the radius: with a radius of 100, a local
// (30, 40) becomes (60, 80).
void Joystick::PutKnobOnRim() {
  engine::Transform& knob = m_stick->transform();
  knob.SetLocalPosition(knob.localPosition().normalized() * m_fSize);
}

void Joystick::Press(const engine::PointerEventData& eventData) {
  const Vector3 pointer = ToWorld(eventData.position);
  // A floating base jumps under the pointer first, so the reach measured below starts from its new
  // place.
  if (!m_isStaticPos) m_view->transform().SetPosition(pointer);
  m_bDown = true;
  const float reach = Vector3::Distance(m_view->transform().position(), pointer) / m_fSize;
  // Without the border mode, a press closer than the threshold leaves the knob where it is.
  if (m_bZBorder || !(reach < m_ZThreshold)) {
    m_stick->transform().SetPosition(pointer);
    if (m_bReturn) PutKnobOnRim();
  }
  m_bLookUpPointer = false;
  m_iPointerId = eventData.pointerId;
}

void Joystick::OnPointerDown(engine::PointerEventData& eventData) {
  Button::OnPointerDown(eventData);
  Press(eventData);
}

void Joystick::OnPointerEnter(engine::PointerEventData& eventData) {
  Button::OnPointerEnter(eventData);
  // Sliding onto the control counts as a press only for sticks that do not spring back.
  if (m_bReturn) return;
  Press(eventData);
  m_bLookUpPointer = true;
}

// Leaving the control does not end the press: Update goes on following the pointer until its
// release.
void Joystick::OnPointerExit(engine::PointerEventData& eventData) {
  Button::OnPointerExit(eventData);
}

void Joystick::OnPointerUp(engine::PointerEventData& eventData) {
  Button::OnPointerUp(eventData);
  if (!m_isStaticPos) m_view->transform().SetPosition(m_startPosition);
  // The release of another finger must not end the press that Update is following.
  if (eventData.pointerId == m_iPointerId) EndInteraction();
  onPointerUp.Raise();
}

void Joystick::EndInteraction() {
  m_bDown = false;
  // A stick that does not return keeps its knob where it was last put, and Update keeps its x and
  // y.
  if (m_bReturn) m_stick->transform().SetLocalPosition(Vector3());
  m_bLookUpPointer = false;
}

void Joystick::Update() {
  if (m_bDown) {
    const Vector3 p =
        m_iPointerId == -1 ? engine::Input::mousePosition() : ToWorld(TouchPosition(m_iPointerId));
    engine::Transform& base = m_view->transform();
    engine::Transform& knob = m_stick->transform();
    const float reach = Vector3::Distance(base.position(), p) / m_fSize;
    if (!m_bZBorder && reach < m_ZThreshold) {
      // Inside the threshold x and y keep their last values and z = 1 marks the press as central.
      m_value.z = 1.0f;
    } else {
      knob.SetPosition(p);
      if (m_bReturn) {
        const Vector3 offset = knob.position() - base.position();
        const float distance = offset.magnitude();
        // With a radius of 100 and the pointer 130 from the base, the base moves 30 toward it and
        // the distance is 100 again. A static base stays, and its knob may go past the rim, giving
        // values longer than 1.
        if (distance > m_fSize && !m_isStaticPos) {
          // Dragged along: the base follows the knob by the excess.
          base.SetPosition(base.position() + offset.normalized() * (distance - m_fSize));
          // Moving the base can carry the knob along, so the knob is put back on the pointer.
          knob.SetPosition(p);
        }
        // Here x and y are fractions of the radius: a local (30, 40) with a radius of 100 gives
        // (0.3, 0.4).
        const Vector3 local = knob.localPosition() / m_fSize;
        m_value = Vector3(local.x, local.y, 0.0f);
      } else {
        PutKnobOnRim();
        // In this mode x and y stay in local units, so their length is the radius and not 1.
        const Vector3 rim = knob.localPosition();
        m_value = Vector3(rim.x, rim.y, 0.0f);
      }
      if (m_bZBorder) {
        const float length = m_value.magnitude();
        // In border mode z is how far out the knob is, or 0 up to the threshold. For a returning
        // stick with threshold 0.5 and radius 100, a knob 80 out gives 0.8 and one 40 out gives 0.
        m_value.z = length > m_ZThreshold ? knob.localPosition().magnitude() / m_fSize : 0.0f;
      } else {
        m_value.z = 0.0f;
      }
    }
  } else if (m_bReturn) {
    m_value = Vector3();
  } else {
    m_value.z = 0.0f;
  }
  // Stored in idle frames too, so a value written under this name from elsewhere lasts only until
  // the next Update.
  SetValue(m_name, Vector4(m_value.x, m_value.y, m_value.z, 0.0f));
}

// ---- JoystickPanel ------------------------------------------------------------------------------

void JoystickPanel::Awake() {
  Button::Awake();
  engine::Transform& stick = m_joystick->transform();
  const Vector3 local = stick.localPosition();
  // The joystick's current place is the default, so an axis with no saved preference does not
  // move.
  stick.SetLocalPosition(Vector3(engine::PlayerPrefs::GetFloat(KeyX(), local.x),
                                 engine::PlayerPrefs::GetFloat(KeyY(), local.y), local.z));
}

void JoystickPanel::OnPointerDown(engine::PointerEventData& eventData) {
  Button::OnPointerDown(eventData);
  if (m_bEdit) {
    // A stick in use is not moved, since its base and knob are following a pointer.
    if (m_joystick->IsUsing()) return;
    engine::Transform& stick = m_joystick->transform();
    stick.SetPosition(ToWorld(eventData.position));
    // The local position is read back after the move because Awake restores local coordinates, not
    // screen ones.
    const Vector3 local = stick.localPosition();
    engine::PlayerPrefs::SetFloat(KeyX(), local.x);
    engine::PlayerPrefs::SetFloat(KeyY(), local.y);
    engine::PlayerPrefs::Save();
  } else if (m_bTapControll) {
    m_value = eventData.position;
    m_bDown = true;
    m_iPointerId = eventData.pointerId;
    Vector4 value = Joystick::GetValue(m_strName);
    // Each new press starts w from zero and leaves x, y and z for Update to fill.
    value.w = 0.0f;
    Joystick::SetValue(m_strName, value);
  }
}

void JoystickPanel::OnPointerUp(engine::PointerEventData& eventData) {
  Button::OnPointerUp(eventData);
  m_bDown = false;
}

void JoystickPanel::Update() {
  // A panel without tap control leaves the table alone, so it cannot overwrite a stick of the same
  // name.
  if (!m_bTapControll) return;
  Vector4 value = Joystick::GetValue(m_strName);
  if (!m_bDown) {
    // Only z is cleared on release; x and y still tell where the last press was.
    value.z = 0.0f;
  } else {
    // The touch is looked up by finger id, as the stick does: touch indices shift when an
    // earlier finger lifts, so an index would follow the wrong finger.
    bool found = true;
    Vector2 p;
    if (m_iPointerId == -1) {
      p = engine::Input::mousePosition();
    } else {
      p = TouchPosition(m_iPointerId, &found);
    }
    const float dt = engine::Time::deltaTime();
    // While the touch is found, w is this frame's time alone. While it is missing, x and y hold
    // and w grows: 0.02 becomes 0.04 after another 0.02 s frame.
    value = found ? Vector4(p.x, p.y, 1.0f, dt) : Vector4(value.x, value.y, 1.0f, value.w + dt);
  }
  Joystick::SetValue(m_strName, value);
}

}  // namespace Utils::Joystick
