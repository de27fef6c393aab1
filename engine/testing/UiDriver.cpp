/*
 * Turns actions on UI paths into touches and keys on the installed ManualInput, running a frame
 * after each so that it takes effect before the next. Tap, Drag and Type are built from the
 * smaller steps PressAt, MoveTo, Release and TypeKeys. Paths are looked up again at every call,
 * and the reading methods run no frame.
 */
#include "engine/testing/UiDriver.h"

#include "base/Failure.h"
#include "engine/Controls.h"
#include "engine/Loop.h"
#include "engine/UiQuery.h"

namespace engine::testing {

namespace {

// Checked once, at construction: the driver keeps the reference, so that ManualInput must outlive
// it.
ManualInput& InstalledManualInput() {
  auto* m = dynamic_cast<ManualInput*>(&Input::Current());
  if (!m) throw base::InvalidOperation("UiDriver needs a ManualInput installed (InputScope)");
  return *m;
}

}  // namespace

UiDriver::UiDriver(std::function<void()> frame)
    : m_input(InstalledManualInput()), m_frame(std::move(frame)) {
  if (!m_frame) m_frame = [] { Loop::Frame(1.0f / 60.0f); };
  ui::EnsureEventSystem();
}

GameObject& UiDriver::Find(std::string_view path) const {
  Ref<GameObject> go = ui::FindPath(path);
  if (!go) throw base::KeyNotFound("No UI object at " + std::string(path));
  return *go;
}

bool UiDriver::Exists(std::string_view path) const {
  return ui::FindPath(path).alive();
}

Vector2 UiDriver::ScreenPoint(std::string_view path) const {
  std::optional<Vector2> p = ui::ScreenPoint(Find(path));
  if (!p) throw base::InvalidOperation("No screen point for " + std::string(path));
  return *p;
}

bool UiDriver::Press(std::string_view path, int fingerId) {
  GameObject& go = Find(path);
  Vector2 p = ScreenPoint(path);
  // Tested before the frame runs, because the press itself may move, hide or destroy the control.
  // The touch is sent even when the test fails.
  bool hit = ui::IsTopmostAt(go, p);
  PressAt(p, fingerId);
  return hit;
}

void UiDriver::PressAt(const Vector2& point, int fingerId) {
  m_input.TouchDown(fingerId, point);
  m_frame();
}

void UiDriver::MoveTo(const Vector2& point, int fingerId) {
  m_input.TouchMove(fingerId, point);
  m_frame();
}

void UiDriver::Release(int fingerId) {
  m_input.TouchUp(fingerId);
  m_frame();
}

bool UiDriver::Tap(std::string_view path, int fingerId) {
  bool hit = Press(path, fingerId);
  Release(fingerId);
  return hit;
}

void UiDriver::TapAt(const Vector2& point, int fingerId) {
  PressAt(point, fingerId);
  Release(fingerId);
}

void UiDriver::Drag(std::string_view path, const Vector2& delta, int steps, int fingerId) {
  Vector2 start = ScreenPoint(path);
  PressAt(start, fingerId);
  // At least one step, which avoids a division by zero below and makes sure the finger moves
  // before it lifts.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // Each point is measured from the start, so rounding does not add up and the last step (t = 1)
    // gets the whole delta. A delta of 100 in 5 steps gives 20, 40, 60, 80 and 100.
    MoveTo(start + delta * t, fingerId);
  }
  Release(fingerId);
}

void UiDriver::Type(std::string_view path, const std::string& text) {
  // The tap's result is ignored: the text is typed even when another control covers the field.
  Tap(path);
  TypeKeys(text);
}

void UiDriver::TypeKeys(const std::string& text) {
  m_input.Type(text);
  m_frame();
}

std::string UiDriver::Text(std::string_view path) const {
  std::optional<std::string> t = ui::ReadText(Find(path));
  if (!t) throw base::KeyNotFound("No text at " + std::string(path));
  return *t;
}

// A missing object counts as not shown, whereas the reads that go through Find throw.
bool UiDriver::IsShown(std::string_view path) const {
  Ref<GameObject> go = ui::FindPath(path);
  return go && ui::IsShown(*go);
}

float UiDriver::EffectiveAlpha(std::string_view path) const {
  return ui::EffectiveAlpha(Find(path));
}

float UiDriver::Fill(std::string_view path) const {
  Ref<Image> image = Find(path).GetComponent<Image>();
  if (!image) throw base::KeyNotFound("No image at " + std::string(path));
  return image->fillAmount();
}

// An object without a Selectable gives false; a missing object throws.
bool UiDriver::IsInteractable(std::string_view path) const {
  Ref<Selectable> s = Find(path).GetComponent<Selectable>();
  return s && s->IsInteractable();
}

}  // namespace engine::testing
