#pragma once
// The log hub. Entries carry a message, a stack trace and a level; listeners receive them on
// the main thread (the thread that runs the frame loop). An entry written on the main thread
// reaches the listeners at once (one written by a listener waits until the current delivery
// ends); entries written on other threads are queued and handed to the listeners on the main
// thread at the start of the next frame (or by DeliverPending). Every entry is also written, at
// once and from any thread, as one line to the sink (standard error by default), when its level
// passes the sink's threshold.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <vector>

#include "base/Enum.h"
#include "base/Event.h"
#include "engine/Color.h"
#include "engine/Vector3.h"

namespace engine {

// The engine's log levels and their names.
BASE_ENUM(LogType, int32_t, Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4)

// Rank of a level for the sink threshold: Log < Warning < Assert < Error < Exception.
int LogSeverity(LogType type);

class Debug {
 public:
  using Listener =
      std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
  using ListenerToken = uint64_t;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogAssertion(std::string_view message);
  // Message: what(); stack trace: the exception's demangled type name.
  static void LogException(const std::exception& e);
  // The same for any thrown object; one that is no std::exception logs "Unknown exception".
  static void LogException(std::exception_ptr e);
  // An entry of any level with its own stack trace.
  static void Write(LogType type, std::string message, std::string stackTrace = {});

  // Listeners run in the order they were added; one that throws is reported on the sink and
  // the others still run. A listener with an owner is dropped once the owner has gone.
  static ListenerToken AddListener(Listener fn);
  static ListenerToken AddListener(base::LifeToken owner, Listener fn);
  static bool RemoveListener(ListenerToken token);
  static void RemoveAllListeners();

  // Hands the entries queued by other threads to the listeners; main thread only.
  static void DeliverPending();
  // Makes the calling thread the main thread (the frame loop does this on every frame).
  static void SetMainThread();
  static bool IsMainThread();

  // Sink: entries whose level ranks at least `minimum` are written; the default is Log (all).
  static void SetSinkLevel(LogType minimum);
  static LogType SinkLevel();
  static void SetSinkEnabled(bool enabled);
  static bool SinkEnabled();
  // Replaces the sink's writer (one call per line, without the newline); null restores standard
  // error. Called under the hub's lock, from the thread that logs.
  static void SetSinkWriter(std::function<void(const std::string& line)> writer);
  // The sink's line for an entry: "<Level>: <message>", then " | <stack trace>" when there is
  // one; line breaks inside are written as "\n".
  static std::string FormatLine(LogType type, const std::string& message,
                                const std::string& stackTrace);

  // Lines for the scene view, recorded (nothing is drawn). A line stays recorded through the
  // frame it was drawn in and, with a duration, until that much scaled time has passed.
  struct DrawnLine {
    Vector3 start;
    Vector3 end;
    Color color;
    float duration = 0.0f;
    bool depthTest = true;
    int frame = 0;
    float time = 0.0f;
  };
  static void DrawLine(const Vector3& start, const Vector3& end,
                       const Color& color = Color::white(), float duration = 0.0f,
                       bool depthTest = true);
  static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color = Color::white(),
                      float duration = 0.0f, bool depthTest = true) {
    DrawLine(start, start + dir, color, duration, depthTest);
  }
  static const std::vector<DrawnLine>& drawnLines();
  // Forgets the lines of earlier frames whose duration is over.
  static void PruneDrawnLines();
};

}  // namespace engine
