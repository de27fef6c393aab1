#include "engine/Input.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {

namespace {

class NoInput final : public InputSource {
 public:
  bool GetKey(KeyCode) override { return false; }
  bool GetKeyDown(KeyCode) override { return false; }
  bool GetKeyUp(KeyCode) override { return false; }
};

std::shared_ptr<InputSource>& Slot() {
  static std::shared_ptr<InputSource> source = std::make_shared<NoInput>();
  return source;
}

}  // namespace

bool Input::GetKey(KeyCode key) {
  return Current().GetKey(key);
}

bool Input::GetKeyDown(KeyCode key) {
  return Current().GetKeyDown(key);
}

bool Input::GetKeyUp(KeyCode key) {
  return Current().GetKeyUp(key);
}

void Input::Install(std::shared_ptr<InputSource> source) {
  Slot() = source ? std::move(source) : std::make_shared<NoInput>();
}

InputSource& Input::Current() {
  return *Slot();
}

void ManualInput::Press(KeyCode key) {
  Add(key, true);
}

void ManualInput::Release(KeyCode key) {
  Add(key, false);
}

void ManualInput::Add(KeyCode key, bool down) {
  std::vector<Change>& changes = m_changes[key];
  bool pendingState = !changes.empty() && changes.back().down;
  if (pendingState == down) return;
  int frame = Time::frameCount() + 1;
  // Only the last change before the current frame still matters.
  int now = Time::frameCount();
  auto firstCurrent = std::find_if(changes.begin(), changes.end(),
                                   [now](const Change& c) { return c.frame >= now; });
  if (firstCurrent - changes.begin() > 1) changes.erase(changes.begin(), firstCurrent - 1);
  changes.push_back(Change{frame, down});
}

bool ManualInput::HeldAt(KeyCode key, int frame) const {
  auto it = m_changes.find(key);
  if (it == m_changes.end()) return false;
  bool held = false;
  for (const Change& c : it->second) {
    if (c.frame > frame) break;
    held = c.down;
  }
  return held;
}

bool ManualInput::ChangedAt(KeyCode key, int frame, bool down) const {
  auto it = m_changes.find(key);
  if (it == m_changes.end()) return false;
  for (const Change& c : it->second)
    if (c.frame == frame && c.down == down) return true;
  return false;
}

bool ManualInput::GetKey(KeyCode key) {
  return HeldAt(key, Time::frameCount());
}

bool ManualInput::GetKeyDown(KeyCode key) {
  return ChangedAt(key, Time::frameCount(), true);
}

bool ManualInput::GetKeyUp(KeyCode key) {
  return ChangedAt(key, Time::frameCount(), false);
}

}  // namespace engine
