#pragma once
// Keyboard and mouse-button input from an injectable source. The default source reports no keys;
// a test (or the app's input script) installs a ManualInput and presses and releases keys
// between frames. A change takes effect in the next frame the loop runs: a key pressed before
// frame n is "down" during frame n, held from frame n on, and "up" in the frame after its
// release.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

// Key codes with the engine's numbering.
BASE_ENUM(KeyCode, int32_t, None = 0, Backspace = 8, Tab = 9, Clear = 12, Return = 13, Pause = 19,
          Escape = 27, Space = 32, Exclaim = 33, DoubleQuote = 34, Hash = 35, Dollar = 36,
          Percent = 37, Ampersand = 38, Quote = 39, LeftParen = 40, RightParen = 41, Asterisk = 42,
          Plus = 43, Comma = 44, Minus = 45, Period = 46, Slash = 47, Alpha0 = 48, Alpha1 = 49,
          Alpha2 = 50, Alpha3 = 51, Alpha4 = 52, Alpha5 = 53, Alpha6 = 54, Alpha7 = 55, Alpha8 = 56,
          Alpha9 = 57, Colon = 58, Semicolon = 59, Less = 60, Equals = 61, Greater = 62,
          Question = 63, At = 64, LeftBracket = 91, Backslash = 92, RightBracket = 93, Caret = 94,
          Underscore = 95, BackQuote = 96, A = 97, B = 98, C = 99, D = 100, E = 101, F = 102,
          G = 103, H = 104, I = 105, J = 106, K = 107, L = 108, M = 109, N = 110, O = 111, P = 112,
          Q = 113, R = 114, S = 115, T = 116, U = 117, V = 118, W = 119, X = 120, Y = 121, Z = 122,
          Delete = 127, Keypad0 = 256, Keypad1 = 257, Keypad2 = 258, Keypad3 = 259, Keypad4 = 260,
          Keypad5 = 261, Keypad6 = 262, Keypad7 = 263, Keypad8 = 264, Keypad9 = 265,
          KeypadPeriod = 266, KeypadDivide = 267, KeypadMultiply = 268, KeypadMinus = 269,
          KeypadPlus = 270, KeypadEnter = 271, KeypadEquals = 272, UpArrow = 273, DownArrow = 274,
          RightArrow = 275, LeftArrow = 276, Insert = 277, Home = 278, End = 279, PageUp = 280,
          PageDown = 281, F1 = 282, F2 = 283, F3 = 284, F4 = 285, F5 = 286, F6 = 287, F7 = 288,
          F8 = 289, F9 = 290, F10 = 291, F11 = 292, F12 = 293, F13 = 294, F14 = 295, F15 = 296,
          Numlock = 300, CapsLock = 301, ScrollLock = 302, RightShift = 303, LeftShift = 304,
          RightControl = 305, LeftControl = 306, RightAlt = 307, LeftAlt = 308, Menu = 319,
          Mouse0 = 323, Mouse1 = 324, Mouse2 = 325, Mouse3 = 326, Mouse4 = 327, Mouse5 = 328,
          Mouse6 = 329)

BASE_ENUM(TouchPhase, int32_t, Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4)

// One finger on the screen during the current frame; positions are screen pixels from the
// bottom left, `deltaPosition` the movement since the previous frame.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Held during the current frame.
  virtual bool GetKey(KeyCode key) = 0;
  // Went down in the current frame.
  virtual bool GetKeyDown(KeyCode key) = 0;
  // Went up in the current frame.
  virtual bool GetKeyUp(KeyCode key) = 0;
  // The fingers on the screen in the current frame, in the order they touched it.
  virtual std::vector<Touch> Touches() { return {}; }
  virtual Vector3 MousePosition() { return Vector3::zero(); }
  // Whether there is a mouse (the event system ignores it otherwise).
  virtual bool MousePresent() { return false; }
  // The characters typed in the current frame (UTF-8; "\b" erases, "\n" submits).
  virtual std::string InputString() { return {}; }
  // The value of a named axis when the source sets one (else Input reads the keys).
  virtual std::optional<float> Axis(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
};

class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  // Mouse buttons 0 (left), 1 (right), 2 (middle): the keys Mouse0 to Mouse2.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static bool mousePresent();
  static std::string inputString();
  static int touchCount();
  // Throws base::IndexOutOfRange for a bad index.
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();
  // "Horizontal" and "Vertical": the source's value when it sets one, else -1, 0 or 1 from the
  // arrow keys and WASD (left/down negative). Other names read 0 unless the source sets them.
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name) { return GetAxis(name); }

  static void Install(std::shared_ptr<InputSource> source);  // null: the default (no keys)
  static InputSource& Current();
};

// Keys, the mouse, fingers and axes set by hand. Each press or release applies from the next frame
// on (the frame after Time::frameCount()); a key pressed and released before the same frame is down
// and up in that frame and not held afterwards. Pressing a held key, or releasing a key that is
// not held, changes nothing. The mouse position, fingers and axes follow the same rule: a
// change applies from the next frame on. A finger's end never falls in its first frame: lifted
// before the frame in which it touched down, it ends in the frame after.
class ManualInput : public InputSource {
 public:
  void Press(KeyCode key);
  void Release(KeyCode key);
  void SetMousePosition(const Vector2& position);
  // A finger touches down, moves or lifts; a second TouchDown of a finger on the screen is a
  // move, a move or lift of a finger not on the screen is ignored.
  void TouchDown(int fingerId, const Vector2& position);
  void TouchMove(int fingerId, const Vector2& position);
  void TouchUp(int fingerId);
  void TouchUp(int fingerId, const Vector2& position);
  bool IsTouching(int fingerId) const;
  void SetAxis(const std::string& name, float value);
  void ClearAxis(const std::string& name);
  // Characters typed in the next frame.
  void Type(const std::string& utf8);

  bool GetKey(KeyCode key) override;
  bool GetKeyDown(KeyCode key) override;
  bool GetKeyUp(KeyCode key) override;
  std::vector<Touch> Touches() override;
  Vector3 MousePosition() override;
  // From the first mouse position or mouse button set on it.
  bool MousePresent() override;
  std::string InputString() override;
  std::optional<float> Axis(const std::string& name) override;

 private:
  enum class TouchKind { Down, Move, Up };
  struct TouchEvent {
    int frame;
    TouchKind kind;
    Vector2 position;
  };
  struct Finger {
    std::vector<TouchEvent> events;
  };
  template <class V>
  struct Timed {
    int frame;
    V value;
  };
  void AddTouch(int fingerId, TouchKind kind, const Vector2* position);

  std::map<int, Finger> m_fingers;
  std::vector<Timed<Vector2>> m_mouse;
  int m_mouseFrom = -1;  // the frame the mouse appears in
  std::vector<Timed<std::string>> m_typed;
  std::map<std::string, std::vector<Timed<std::optional<float>>>> m_axes;

  struct Change {
    int frame;
    bool down;
  };
  void Add(KeyCode key, bool down);
  bool HeldAt(KeyCode key, int frame) const;
  bool ChangedAt(KeyCode key, int frame, bool down) const;

  std::map<KeyCode, std::vector<Change>> m_changes;  // per key, by frame
};

}  // namespace engine
