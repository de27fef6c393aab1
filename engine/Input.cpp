/*
 * Answers the static Input queries from one replaceable source and implements ManualInput, a
 * source driven by calls. ManualInput stamps each change with a coming frame, normally the next
 * one, and its queries compare the stamps with Time::frameCount(). A change therefore stays unseen
 * in the frame that made it and takes effect as the count advances, with no update call. The
 * histories must stay in ascending frame order, since the queries stop at the first later entry.
 */
#include "engine/Input.h"

#include <algorithm>

#include "base/Failure.h"
#include "engine/Time.h"

namespace engine {

namespace {

// The source in place until another is installed; queries it does not override fall to the
// defaults of InputSource.
class NoInput final : public InputSource {
 public:
  bool GetKey(KeyCode) override { return false; }
  bool GetKeyDown(KeyCode) override { return false; }
  bool GetKeyUp(KeyCode) override { return false; }
};

// Never holds null, because Install puts a NoInput in place of a null source; Current relies on
// this when it dereferences.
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

// Buttons 0 to 6 are read as key codes 323 to 329, so button 2 asks for 325. Other numbers give
// false without asking the source.
bool Input::GetMouseButton(int button) {
  return button >= 0 && button <= 6 && GetKey(static_cast<KeyCode>(323 + button));
}

bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button <= 6 && GetKeyDown(static_cast<KeyCode>(323 + button));
}

bool Input::GetMouseButtonUp(int button) {
  return button >= 0 && button <= 6 && GetKeyUp(static_cast<KeyCode>(323 + button));
}

Vector3 Input::mousePosition() {
  return Current().MousePosition();
}

bool Input::mousePresent() {
  return Current().MousePresent();
}

std::string Input::inputString() {
  return Current().InputString();
}

int Input::touchCount() {
  return static_cast<int>(Current().Touches().size());
}

Touch Input::GetTouch(int index) {
  std::vector<Touch> all = Current().Touches();
  if (index < 0 || index >= static_cast<int>(all.size()))
    throw base::IndexOutOfRange("Input::GetTouch: index " + std::to_string(index));
  return all[static_cast<size_t>(index)];
}

std::vector<Touch> Input::touches() {
  return Current().Touches();
}

// A value from the source wins, even 0; the keys are read only when it has none. Opposite keys
// held together cancel to 0, and an unknown name gives 0.
float Input::GetAxis(const std::string& name) {
  if (std::optional<float> v = Current().Axis(name)) return *v;
  auto keys = [](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
  if (name == "Horizontal")
    return (keys(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) -
           (keys(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
  if (name == "Vertical")
    return (keys(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) -
           (keys(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
  return 0.0f;
}

// Null goes back to no input. A reference obtained earlier from Current may dangle after this, as
// the slot gives up its share of the old source.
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
  // Runs before the check for repeats, so even an ignored mouse release makes the mouse present
  // from the next frame.
  if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse6 && m_mouseFrom < 0)
    m_mouseFrom = Time::frameCount() + 1;
  std::vector<Change>& changes = m_changes[key];
  // Compares with the last recorded change, which may not have taken effect yet. A repeated press,
  // or a release without a press, is dropped. A press and release within frame 10 are both stamped
  // 11: in frame 11 GetKeyDown and GetKeyUp are true while GetKey is false.
  bool pendingState = !changes.empty() && changes.back().down;
  if (pendingState == down) return;
  int frame = Time::frameCount() + 1;
  // Only the last change before the current frame still matters.
  int now = Time::frameCount();
  auto firstCurrent = std::find_if(changes.begin(), changes.end(),
                                   [now](const Change& c) { return c.frame >= now; });
  // The newest change before the current frame stays, as it tells whether the key is held now. In
  // frame 10, changes at 3, 5, 8 and 11 shrink to 8 and 11.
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
  // Looks at every change, because one frame can hold both a press and a release.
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

bool ManualInput::MousePresent() {
  return m_mouseFrom >= 0 && m_mouseFrom <= Time::frameCount();
}

void ManualInput::SetMousePosition(const Vector2& position) {
  int frame = Time::frameCount() + 1;
  if (m_mouseFrom < 0) m_mouseFrom = frame;
  // Several positions set within one frame collapse into the last.
  if (!m_mouse.empty() && m_mouse.back().frame == frame)
    m_mouse.back().value = position;
  else
    m_mouse.push_back({frame, position});
  // Only the last value before the current frame still matters.
  while (m_mouse.size() > 2 && m_mouse[1].frame <= Time::frameCount())
    m_mouse.erase(m_mouse.begin());
}

Vector3 ManualInput::MousePosition() {
  Vector2 p;
  for (const auto& m : m_mouse) {
    if (m.frame > Time::frameCount()) break;
    p = m.value;
  }
  return Vector3(p.x, p.y, 0.0f);
}

void ManualInput::Type(const std::string& utf8) {
  int frame = Time::frameCount() + 1;
  // Text stamped with the current frame is kept, since InputString may still be asked for it.
  std::erase_if(m_typed, [](const Timed<std::string>& t) { return t.frame < Time::frameCount(); });
  if (!m_typed.empty() && m_typed.back().frame == frame)
    m_typed.back().value += utf8;
  else
    m_typed.push_back({frame, utf8});
}

std::string ManualInput::InputString() {
  for (const auto& t : m_typed)
    if (t.frame == Time::frameCount()) return t.value;
  return {};
}

void ManualInput::SetAxis(const std::string& name, float value) {
  m_axes[name].push_back({Time::frameCount() + 1, value});
}

// Records an empty value, so that GetAxis falls back to the keys from the next frame; setting 0
// would instead hold the axis at 0.
void ManualInput::ClearAxis(const std::string& name) {
  m_axes[name].push_back({Time::frameCount() + 1, std::nullopt});
}

std::optional<float> ManualInput::Axis(const std::string& name) {
  auto it = m_axes.find(name);
  if (it == m_axes.end()) return std::nullopt;
  std::optional<float> v;
  for (const auto& a : it->second) {
    if (a.frame > Time::frameCount()) break;
    v = a.value;
  }
  return v;
}

void ManualInput::TouchDown(int fingerId, const Vector2& position) {
  AddTouch(fingerId, TouchKind::Down, &position);
}

void ManualInput::TouchMove(int fingerId, const Vector2& position) {
  AddTouch(fingerId, TouchKind::Move, &position);
}

void ManualInput::TouchUp(int fingerId) {
  AddTouch(fingerId, TouchKind::Up, nullptr);
}

void ManualInput::TouchUp(int fingerId, const Vector2& position) {
  AddTouch(fingerId, TouchKind::Up, &position);
}

// Judges by the last recorded event, even one still to come, so a move can follow a down in the
// same frame.
bool ManualInput::IsTouching(int fingerId) const {
  auto it = m_fingers.find(fingerId);
  return it != m_fingers.end() && !it->second.events.empty() &&
         it->second.events.back().kind != TouchKind::Up;
}

// Queues one event, delaying it where needed so that each phase gets a frame of its own. Down, up
// and down again in frame 10 are stamped 11, 12 and 13, which Touches reports as Began, Ended and
// Began. A down while touching becomes a move; a move or up without a touch is ignored.
void ManualInput::AddTouch(int fingerId, TouchKind kind, const Vector2* position) {
  int now = Time::frameCount();
  int frame = now + 1;
  bool touching = IsTouching(fingerId);
  Finger& f = m_fingers[fingerId];
  if (kind == TouchKind::Down && touching) kind = TouchKind::Move;
  if (kind != TouchKind::Down && !touching) return;
  if (kind == TouchKind::Down) {
    if (!f.events.empty()) {
      const TouchEvent& last = f.events.back();
      if (last.frame < now)
        f.events.clear();  // the earlier touch is over
      else
        frame = std::max(frame, last.frame + 1);
    }
  } else {
    const TouchEvent& last = f.events.back();
    // Never earlier than the last event, which may itself have been delayed.
    frame = std::max(frame, last.frame);
    // A touch ends at the earliest in the frame after it began.
    if (kind == TouchKind::Up) {
      for (auto it = f.events.rbegin(); it != f.events.rend(); ++it)
        if (it->kind == TouchKind::Down) {
          frame = std::max(frame, it->frame + 1);
          break;
        }
    }
  }
  // An up without a position ends the touch where it last was.
  Vector2 p = position ? *position : f.events.empty() ? Vector2() : f.events.back().position;
  f.events.push_back({frame, kind, p});
}

std::vector<Touch> ManualInput::Touches() {
  int now = Time::frameCount();
  std::vector<std::pair<uint64_t, Touch>> found;
  for (const auto& [id, finger] : m_fingers) {
    // The touch that began last at or before this frame.
    int down = -1;
    for (int i = 0; i < static_cast<int>(finger.events.size()); ++i) {
      const TouchEvent& e = finger.events[static_cast<size_t>(i)];
      if (e.frame > now) break;
      if (e.kind == TouchKind::Down) down = i;
    }
    if (down < 0) continue;
    const TouchEvent& begin = finger.events[static_cast<size_t>(down)];
    Vector2 pos = begin.position, prev = begin.position;
    bool ended = false, gone = false;
    for (size_t i = static_cast<size_t>(down); i < finger.events.size(); ++i) {
      const TouchEvent& e = finger.events[i];
      if (e.frame > now) break;
      if (i > static_cast<size_t>(down) && e.kind == TouchKind::Down) break;
      // `prev` ends as the position before this frame and `pos` as the newest one. Moves from x =
      // 0 to 5 and then 8 within one frame give a delta of 8, and the next frame without a move
      // gives Stationary.
      if (e.frame < now) prev = e.position;
      pos = e.position;
      if (e.kind == TouchKind::Up) {
        // An up in an earlier frame was already reported as Ended, so the touch is left out from
        // now on.
        if (e.frame < now) gone = true;
        ended = true;
        break;
      }
    }
    if (gone) continue;
    Touch t;
    t.fingerId = id;
    t.position = pos;
    // The first frame is Began with no delta set, even if the finger also moved in it; `pos`
    // already includes that move.
    if (begin.frame == now) {
      t.phase = TouchPhase::Began;
    } else {
      t.deltaPosition = pos - prev;
      t.phase = ended                          ? TouchPhase::Ended
                : t.deltaPosition != Vector2() ? TouchPhase::Moved
                                               : TouchPhase::Stationary;
    }
    found.push_back({static_cast<uint64_t>(begin.frame), t});
  }
  // By the frame each touch began, then by finger id.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Touch> out;
  for (auto& [order, t] : found) out.push_back(t);
  return out;
}

}  // namespace engine
