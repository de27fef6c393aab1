/*
 * Checks a text script in full and then plays it, frame by frame, into a ManualInput. Loading
 * turns each line that is neither blank nor a comment into an Action, so running can convert
 * arguments without checking them again. Step picks the current action, holds it until its due
 * time and hands it to Run, which reports whether it is done. An action that spans frames keeps
 * its progress in members between calls. App actions must be registered before loading, because
 * parsing looks their names up.
 */
#include "engine/InputScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "base/Enum.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/UiQuery.h"

namespace engine {

namespace {

constexpr int kDragFrames = 5;

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole word must be a finite number: "5px" fails because stof uses only one of its three
// characters, and "nan" and "inf" fail the isfinite test. `out` may be written even when the
// result is false.
bool Number(const std::string& s, float& out) {
  if (s.empty()) return false;
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

// The 1e6 limit stays within the range where a float holds every integer exactly, so the cast
// loses nothing. "2.0" gives 2, "2.5" is refused.
bool WholeNumber(const std::string& s, int& out) {
  float f;
  if (!Number(s, f) || f != std::floor(f) || std::fabs(f) > 1e6f) return false;
  out = static_cast<int>(f);
  return true;
}

// The text after the first `n` words of `s`, trimmed.
std::string After(const std::string& s, size_t n) {
  // Works on the original line, not on the split words, so runs of spaces inside a path or text
  // survive. With n = 2, "1.5 tap Root/My  Button" gives "Root/My  Button".
  size_t i = 0;
  for (size_t k = 0; k < n; ++k) {
    i = s.find_first_not_of(" \t", i);
    if (i == std::string::npos) return {};
    i = s.find_first_of(" \t", i);
    if (i == std::string::npos) return {};
  }
  size_t b = s.find_first_not_of(" \t", i);
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash before any character other than n, b or t yields that character itself, so a
    // doubled one gives a single backslash. A lone backslash at the end has nothing to escape and
    // is kept.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 'b' ? '\b' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// A null `input` is replaced by a fresh ManualInput, so m_input can be dereferenced without a
// check.
InputScript::InputScript(std::shared_ptr<ManualInput> input)
    : m_input(input ? std::move(input) : std::make_shared<ManualInput>()) {}

// Registering a name again replaces its entry. Parse and Run test the built-in verbs first, so an
// entry named like one of them is not reached.
void InputScript::Register(const std::string& name, int minArgs, int maxArgs, Handler handler) {
  m_registered[name] = Registered{minArgs, maxArgs, std::move(handler), {}};
}

void InputScript::RegisterWait(const std::string& name, int minArgs, int maxArgs, Condition done) {
  // The time limit counts as an argument, hence the + 1: a wait taking 0 to 2 words is stored as 1
  // to 3. The empty handler and the set condition mark the entry as a wait.
  m_registered[name] = Registered{minArgs + 1, maxArgs + 1, {}, std::move(done)};
}

// `error` must be empty on entry, since an empty `error` at the end is what counts as success. The
// branches fill in `a` even for a bad line; the caller then drops it.
bool InputScript::Parse(const std::string& raw, int number, Action& a, std::string& error) const {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> w = Words(line);
  a.line = number;
  size_t first = 0;
  float delay;
  // A first word that reads as a number is the delay. In "0.5 tap Menu/Play" the verb is therefore
  // word 1, and `first` shifts everything after it.
  if (!w.empty() && Number(w[0], delay)) {
    if (delay < 0.0f) {
      error = "the delay cannot be negative";
      return false;
    }
    a.delay = delay;
    first = 1;
  }
  if (w.size() <= first) {
    error = "an action is missing after the delay";
    return false;
  }
  a.verb = w[first];
  std::vector<std::string> args(w.begin() + static_cast<std::ptrdiff_t>(first) + 1, w.end());
  // `fixed` counts the words between the verb and the free text. For "drag 40 0 Panel/Knob" it is
  // 2, so three words are skipped, or four when a delay leads the line.
  auto rest = [&](size_t fixed) { return After(line, first + 1 + fixed); };
  const std::string& v = a.verb;
  float f;
  int n;
  if (v == "tap" || v == "press" || v == "release") {
    a.rest = rest(0);
    if (a.rest.empty()) error = v + " needs a control path";
  } else if (v == "drag") {
    if (args.size() < 3 || !Number(args[0], f) || !Number(args[1], f))
      error = "drag needs DX DY and a control path";
    a.args = {args.size() > 0 ? args[0] : "", args.size() > 1 ? args[1] : ""};
    a.rest = rest(2);
  } else if (v == "wait") {
    if (args.size() < 2 || !Number(args[0], f) || f < 0.0f)
      error = "wait needs a time limit in seconds and a path";
    a.args = {args.empty() ? "" : args[0]};
    a.rest = rest(1);
  } else if (v == "touch") {
    bool ok = args.size() >= 2 && WholeNumber(args[0], n);
    if (ok && (args[1] == "down" || args[1] == "move"))
      ok = args.size() == 4 && Number(args[2], f) && Number(args[3], f);
    else if (ok)
      ok = args[1] == "up" &&
           (args.size() == 2 || (args.size() == 4 && Number(args[2], f) && Number(args[3], f)));
    if (!ok) error = "touch needs ID down|move X Y, or ID up";
    a.args = args;
  } else if (v == "mouse") {
    // Two numbers are a position; "down" or "up" takes an optional button from 0 to 6, the range
    // that maps onto Mouse0 to Mouse6.
    bool ok = (args.size() == 2 && Number(args[0], f) && Number(args[1], f)) ||
              ((args.size() == 1 || args.size() == 2) && (args[0] == "down" || args[0] == "up") &&
               (args.size() == 1 || (WholeNumber(args[1], n) && n >= 0 && n <= 6)));
    if (!ok) error = "mouse needs X Y, or down|up [BUTTON]";
    a.args = args;
  } else if (v == "key") {
    KeyCode key;
    if (args.size() != 2 || (args[0] != "down" && args[0] != "up" && args[0] != "tap") ||
        !base::TryParseEnum(args[1], key))
      error = "key needs down|up|tap and a key name";
    a.args = args;
  } else if (v == "axis") {
    if (args.size() != 2 || !Number(args[1], f)) error = "axis needs a name and a value";
    a.args = args;
  } else if (v == "type") {
    a.rest = Unescape(rest(0));
    if (a.rest.empty()) error = "type needs a text";
  } else if (v == "quit") {
    if (!args.empty()) error = "quit takes no arguments";
  } else if (auto it = m_registered.find(v); it != m_registered.end()) {
    int count = static_cast<int>(args.size());
    // For a wait, the time limit is checked before the argument count, so a missing limit gets its
    // own message.
    if (it->second.done && (args.empty() || !Number(args[0], f) || f < 0.0f))
      error = v + " needs a time limit in seconds first";
    else if (count < it->second.minArgs || count > it->second.maxArgs)
      error =
          v + " takes " + std::to_string(it->second.minArgs) +
          (it->second.maxArgs != it->second.minArgs ? " to " + std::to_string(it->second.maxArgs)
                                                    : "") +
          " arguments";
    a.args = args;
  } else {
    error = "unknown action '" + v + "'";
  }
  return error.empty();
}

// The new list and the reset state are stored only after every line has parsed, so a failed load
// leaves the earlier ones as they were. Skipped lines are still counted, which keeps the reported
// number equal to the line in the text.
bool InputScript::Load(const std::string& text, std::string& error) {
  std::vector<Action> actions;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == '#') continue;
    Action a;
    std::string why;
    if (!Parse(line, number, a, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    actions.push_back(std::move(a));
  }
  m_actions = std::move(actions);
  m_next = 0;
  m_started = false;
  m_scheduled = false;
  m_failed = false;
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error) {
  // Binary mode passes line endings through unchanged; Parse strips the carriage return.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return Load(ss.str(), error);
}

void InputScript::Fail(const Action& a, const std::string& message) {
  Debug::LogError("Input script line " + std::to_string(a.line) + ": " + message);
  m_failed = true;
}

// Takes the lowest id not on the screen, so a tap or drag does not reuse a finger that is still
// held: with 0 down, the result is 1.
int InputScript::FreeFinger() const {
  for (int id = 0;; ++id)
    if (!m_input->IsTouching(id)) return id;
}

void InputScript::Step() {
  // Checked on every step, so a source installed elsewhere in the meantime is replaced again.
  if (&Input::Current() != m_input.get()) Input::Install(m_input);
  float now = Time::realtimeSinceStartup();
  // Instant actions due now run together; one that spans frames ends the step.
  for (int guard = 0; guard < 10000 && !finished(); ++guard) {
    Action& a = m_actions[m_next];
    if (!m_started) {
      // Only the first action is scheduled here, so its delay runs from the first step and not
      // from loading. Later ones are scheduled when their predecessor ends.
      if (!m_scheduled) {
        m_scheduled = true;
        m_startAt = now + a.delay;
      }
      if (now < m_startAt) return;
      m_started = true;
      m_begunAt = now;
      m_phase = 0;
    }
    bool done = Run(a);
    if (m_failed) return;
    // m_started stays true, so the next step goes straight back to Run without testing the delay
    // again.
    if (!done) return;
    m_started = false;
    m_phase = 0;
    ++m_next;
    // Counted from this step's time: an action ending at 2.0 followed by a delay of 0.5 makes the
    // next due at 2.5. With no delay it runs in this same loop.
    if (m_next < m_actions.size()) m_startAt = now + m_actions[m_next].delay;
  }
}

// False means either "call again next frame" or "failed"; Step tells them apart by m_failed.
bool InputScript::Run(Action& a) {
  const std::string& v = a.verb;
  ManualInput& in = *m_input;
  if (v == "tap" || v == "press" || v == "drag") {
    if (m_phase == 0) {
      ui::EnsureEventSystem();
      // The path is looked up when the action begins, not at load, so it can name a control that
      // appears while the script plays.
      Ref<GameObject> go = ui::FindPath(a.rest);
      std::optional<Vector2> p = go ? ui::ScreenPoint(*go) : std::nullopt;
      if (!p) {
        Fail(a, "no control at " + a.rest);
        return false;
      }
      m_finger = FreeFinger();
      m_from = *p;
      in.TouchDown(m_finger, *p);
      if (v == "press") {
        m_held[a.rest] = m_finger;
        return true;
      }
      // Returning false here ends the step, which puts the touch and the lift in different frames.
      m_phase = 1;
      return false;
    }
    // Phases 1 to 5 give t = 0.2 to 1.0, so "drag 40 0" moves to 8, 16, 24, 32 and 40 pixels from
    // the start; phase 6 lifts. Each point is computed from m_from, so rounding does not add up.
    if (v == "drag" && m_phase <= kDragFrames) {
      float t = static_cast<float>(m_phase) / static_cast<float>(kDragFrames);
      Vector2 d(std::stof(a.args[0]), std::stof(a.args[1]));
      in.TouchMove(m_finger, m_from + d * t);
      ++m_phase;
      return false;
    }
    in.TouchUp(m_finger);
    return true;
  }
  if (v == "release") {
    // The path must be spelled as in the press. One that is not held is ignored and the action
    // still succeeds.
    auto it = m_held.find(a.rest);
    if (it != m_held.end()) {
      in.TouchUp(it->second);
      m_held.erase(it);
    }
    return true;
  }
  if (v == "wait") {
    Ref<GameObject> go = ui::FindPath(a.rest);
    // Tested before the time limit, so an object found shown on a late step still ends the wait
    // successfully.
    if (go && ui::IsShown(*go)) return true;
    if (Time::realtimeSinceStartup() - m_begunAt > std::stof(a.args[0])) {
      Fail(a, "timed out waiting for " + a.rest);
      return false;
    }
    return false;
  }
  if (v == "touch") {
    int id = std::stoi(a.args[0]);
    if (a.args[1] == "up") {
      if (a.args.size() == 4)
        in.TouchUp(id, Vector2(std::stof(a.args[2]), std::stof(a.args[3])));
      else
        in.TouchUp(id);
    } else {
      Vector2 p(std::stof(a.args[2]), std::stof(a.args[3]));
      ui::EnsureEventSystem();
      if (a.args[1] == "down")
        in.TouchDown(id, p);
      else
        in.TouchMove(id, p);
    }
    return true;
  }
  if (v == "mouse") {
    if (a.args[0] == "down" || a.args[0] == "up") {
      int button = a.args.size() > 1 ? std::stoi(a.args[1]) : 0;
      auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
      ui::EnsureEventSystem();
      if (a.args[0] == "down")
        in.Press(key);
      else
        in.Release(key);
    } else {
      in.SetMousePosition(Vector2(std::stof(a.args[0]), std::stof(a.args[1])));
    }
    return true;
  }
  if (v == "key") {
    KeyCode key = KeyCode::None;
    base::TryParseEnum(a.args[1], key);
    // "tap" is neither "up" nor "down", so both lines run: the key goes down and up in the next
    // frame and is not held after it.
    if (a.args[0] != "up") in.Press(key);
    if (a.args[0] != "down") in.Release(key);
    return true;
  }
  if (v == "axis") {
    in.SetAxis(a.args[0], std::stof(a.args[1]));
    return true;
  }
  if (v == "type") {
    in.Type(a.rest);
    return true;
  }
  if (v == "quit") {
    Application::Quit();
    return true;
  }
  auto it = m_registered.find(v);
  if (it != m_registered.end() && it->second.done) {
    // Drops the time limit, so the condition sees only its own words. Parse has made sure that the
    // first one exists.
    const std::vector<std::string> args(a.args.begin() + 1, a.args.end());
    try {
      if (it->second.done(args)) return true;
    } catch (const std::exception& e) {
      Fail(a, std::string(v) + " failed: " + e.what());
      return false;
    }
    if (Time::realtimeSinceStartup() - m_begunAt > std::stof(a.args[0])) {
      Fail(a, v + " timed out");
      return false;
    }
    return false;
  }
  if (it != m_registered.end() && it->second.handler) {
    // A standard exception from the handler ends the script as failed instead of leaving Step.
    try {
      it->second.handler(a.args);
    } catch (const std::exception& e) {
      Fail(a, std::string(v) + " failed: " + e.what());
      return false;
    }
  }
  return true;
}

}  // namespace engine
