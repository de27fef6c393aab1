#pragma once
// Drives the UI the way a player would: every action goes through the installed ManualInput
// (as touches, finger 0 unless told otherwise) and the event system, frame by frame, so a
// control covered by another one is missed. Reads texts, visibility, alpha, fill and
// interactivity by path (see engine/UiQuery.h). Makes an event system when there is none.

#include <functional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Vector2.h"

namespace engine::testing {

class UiDriver {
 public:
  // `frame` runs one frame (default: Loop::Frame of 1/60 s). Throws base::InvalidOperation when
  // the installed input source is not a ManualInput.
  explicit UiDriver(std::function<void()> frame = {});

  // The object at the path; throws base::KeyNotFound when there is none.
  GameObject& Find(std::string_view path) const;
  bool Exists(std::string_view path) const;

  // Touches down on the control's centre, runs a frame, lifts, runs a frame. True when the
  // control (or something below it) was the topmost target at that point.
  bool Tap(std::string_view path, int fingerId = 0);
  void TapAt(const Vector2& point, int fingerId = 0);
  // Down on the control and one frame; Release lifts the finger and runs one frame.
  bool Press(std::string_view path, int fingerId = 0);
  void PressAt(const Vector2& point, int fingerId = 0);
  void MoveTo(const Vector2& point, int fingerId = 0);
  void Release(int fingerId = 0);
  // Down on the control, moves by `delta` in `steps` frames, lifts.
  void Drag(std::string_view path, const Vector2& delta, int steps = 5, int fingerId = 0);
  // Taps the input field and types the text (a frame), without submitting.
  void Type(std::string_view path, const std::string& text);
  void TypeKeys(const std::string& text);
  void Frame() { m_frame(); }

  Vector2 ScreenPoint(std::string_view path) const;
  std::string Text(std::string_view path) const;
  bool IsShown(std::string_view path) const;
  float EffectiveAlpha(std::string_view path) const;
  float Fill(std::string_view path) const;
  bool IsInteractable(std::string_view path) const;

 private:
  ManualInput& m_input;
  std::function<void()> m_frame;
};

}  // namespace engine::testing
