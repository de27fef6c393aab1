#pragma once
// A player of timed input actions from a script (the app's --input-script FILE).
//
// One action per line, each after an optional delay in real seconds counted from the end of the
// previous action: "[SECONDS] ACTION ARGUMENTS". Blank lines and lines starting with '#' are
// skipped. A PATH is the rest of the line (names separated by '/', from a root object).
//   tap PATH               finger down on the control's centre, up in the next frame
//   press PATH             finger down on the control and held
//   release PATH           lifts the finger that pressed the control
//   drag DX DY PATH        down on the control, moves by (DX, DY) pixels over 5 frames, up
//   touch ID down X Y | touch ID move X Y | touch ID up
//   mouse X Y | mouse down [BUTTON] | mouse up [BUTTON]
//   key down NAME | key up NAME | key tap NAME      (names of KeyCode: A, Space, UpArrow...)
//   axis NAME VALUE        the source's value of an axis ("Horizontal", "Vertical", ...)
//   type TEXT              typed characters (\n submits, \b erases, \\ is a backslash)
//   wait SECONDS PATH      until the object at PATH is shown, at most SECONDS of real time
//   quit                   asks the application to quit
// and the actions registered by the app (a name and its arguments, separated by spaces).
// The whole script is checked when it is loaded: a malformed line fails the load with its
// number and nothing runs. A tap, press or drag of a missing control, or a wait that runs out,
// logs an error and ends the script as failed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace engine {

class InputScript {
 public:
  using Handler = std::function<void(const std::vector<std::string>& args)>;

  // Plays into `input` (installed as the input source when the first step runs, unless it is
  // the current one already).
  explicit InputScript(std::shared_ptr<ManualInput> input = nullptr);

  // An action of the app's own, with `minArgs` to `maxArgs` arguments; before Load.
  void Register(const std::string& name, int minArgs, int maxArgs, Handler handler);
  // A wait of the app's own: "NAME SECONDS ARGS..." holds the script until `done(ARGS)` is true
  // (tested first when the action begins, then before each frame) and fails it after SECONDS of
  // real time; ARGS are `minArgs` to `maxArgs` words. Before Load.
  using Condition = std::function<bool(const std::vector<std::string>& args)>;
  void RegisterWait(const std::string& name, int minArgs, int maxArgs, Condition done);
  // False with "line N: reason" in `error` on a malformed line (the script stays empty).
  bool Load(const std::string& text, std::string& error);
  bool LoadFile(const std::string& path, std::string& error);

  // Before each frame: performs the actions that are due.
  void Step();
  bool finished() const { return m_next >= m_actions.size() || m_failed; }
  bool failed() const { return m_failed; }
  size_t actionCount() const { return m_actions.size(); }
  ManualInput& input() { return *m_input; }

 private:
  struct Action {
    int line = 0;
    float delay = 0.0f;
    std::string verb;
    std::vector<std::string> args;
    std::string rest;  // a path or a text
  };
  struct Registered {
    int minArgs;
    int maxArgs;
    Handler handler;
    Condition done;  // set for a wait
  };
  bool Parse(const std::string& line, int number, Action& out, std::string& error) const;
  // Runs the current action one step; true when it is done.
  bool Run(Action& a);
  void Fail(const Action& a, const std::string& message);
  int FreeFinger() const;

  std::shared_ptr<ManualInput> m_input;
  std::map<std::string, Registered> m_registered;
  std::vector<Action> m_actions;
  size_t m_next = 0;
  bool m_scheduled = false;  // the first action's time is set
  bool m_started = false;    // the current action has begun
  float m_startAt = 0.0f;    // real time the current action is due
  float m_begunAt = 0.0f;    // real time it began
  int m_phase = 0;
  int m_finger = 0;
  Vector2 m_from;
  std::map<std::string, int> m_held;  // pressed paths and their fingers
  bool m_failed = false;
};

}  // namespace engine
