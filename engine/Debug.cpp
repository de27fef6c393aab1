/*
 * Turns each log call into an entry that is written to the sink under the hub's lock on the
 * calling thread and then passed to the listeners. Entries from the main thread go into the main
 * queue and are drained at once, while those from other threads wait in a second queue until
 * DeliverPending moves them over. The lock covers the writer and that second queue; the listeners,
 * the main queue and the delivering flag have no lock and belong to the main thread.
 */
#include "engine/Debug.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Failure.h"

namespace engine {

namespace {

struct Entry {
  std::string message;
  std::string stackTrace;
  LogType type;
};

// The owned flag separates a listener added without an owner, whose token stays empty, from one
// that is dropped when its owner expires.
struct ListenerSlot {
  Debug::ListenerToken token;
  Debug::Listener fn;
  base::LifeToken owner;
  bool owned;
};

struct Hub {
  std::mutex lock;  // guards the sink and the queue of other threads' entries
  std::deque<Entry> otherThreads;
  std::function<void(const std::string&)> writer;
  std::atomic<int> sinkLevel{static_cast<int>(LogType::Log)};
  std::atomic<bool> sinkEnabled{true};
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};

  // Main thread only.
  std::vector<ListenerSlot> listeners;
  // Incremented before use, so the first token handed out is 1.
  Debug::ListenerToken nextToken = 0;
  std::deque<Entry> mainQueue;
  bool delivering = false;
};

Hub& TheHub() {
  static Hub* hub = new Hub();  // never destroyed: threads may log during exit
  return *hub;
}

// Binds the main thread before main() runs, on the thread that runs static initialisation.
[[maybe_unused]] const bool kBound = (TheHub(), true);

// Keeps an entry on one sink line. Backslashes already in the text are not doubled, so the result
// can't be turned back reliably.
std::string Escaped(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// The caller must hold the hub's lock. The writer runs under it too, so a writer must not log:
// std::mutex can't be locked twice by one thread.
void WriteSinkLocked(Hub& hub, const Entry& e) {
  if (!hub.sinkEnabled.load()) return;
  // Compares ranks, not enum values, which are ordered differently. With a Warning threshold (rank
  // 1), Log (0) is dropped and Error (3) is written.
  if (LogSeverity(e.type) < LogSeverity(static_cast<LogType>(hub.sinkLevel.load()))) return;
  std::string line = Debug::FormatLine(e.type, e.message, e.stackTrace);
  if (hub.writer) {
    hub.writer(line);
  } else {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

// Goes straight to the sink instead of through Write, so a listener that throws is not handed an
// entry about its own failure.
void ReportListenerFailure(Hub& hub, const std::string& what) {
  std::lock_guard<std::mutex> guard(hub.lock);
  WriteSinkLocked(hub, Entry{"A log listener threw: " + what, {}, LogType::Error});
}

// Delivers the main queue; main thread only.
void Drain(Hub& hub) {
  // A listener that logs gets here again through Write. Its entry is already queued, and the outer
  // loop delivers it after the current one.
  if (hub.delivering) return;
  hub.delivering = true;
  while (!hub.mainQueue.empty()) {
    Entry e = std::move(hub.mainQueue.front());
    hub.mainQueue.pop_front();
    // Listeners may add or remove listeners while they run, so the loop walks a copy. Such changes
    // count from the next entry; one removed now can still receive this one.
    std::vector<ListenerSlot> snapshot = hub.listeners;
    bool expired = false;
    for (auto& slot : snapshot) {
      if (slot.owned && slot.owner.expired()) {
        expired = true;
        continue;
      }
      try {
        slot.fn(e.message, e.stackTrace, e.type);
      } catch (const std::exception& ex) {
        ReportListenerFailure(hub, base::ExceptionFullText(ex));
      } catch (...) {
        ReportListenerFailure(hub, "Unknown exception");
      }
    }
    if (expired)
      std::erase_if(hub.listeners,
                    [](const ListenerSlot& s) { return s.owned && s.owner.expired(); });
  }
  hub.delivering = false;
}

}  // namespace

int LogSeverity(LogType type) {
  switch (type) {
    case LogType::Log:
      return 0;
    case LogType::Warning:
      return 1;
    case LogType::Assert:
      return 2;
    case LogType::Error:
      return 3;
    case LogType::Exception:
      return 4;
  }
  return 0;
}

void Debug::Log(std::string_view message) {
  Write(LogType::Log, std::string(message));
}
void Debug::LogWarning(std::string_view message) {
  Write(LogType::Warning, std::string(message));
}
void Debug::LogError(std::string_view message) {
  Write(LogType::Error, std::string(message));
}
void Debug::LogAssertion(std::string_view message) {
  Write(LogType::Assert, std::string(message));
}

void Debug::LogException(const std::exception& e) {
  Write(LogType::Exception, e.what(), base::ExceptionTypeName(e));
}

void Debug::LogException(std::exception_ptr e) {
  // A null pointer must be turned away here, because rethrowing it is undefined behaviour.
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    LogException(ex);
  } catch (...) {
    Write(LogType::Exception, "Unknown exception", "unknown");
  }
}

void Debug::Write(LogType type, std::string message, std::string stackTrace) {
  Hub& hub = TheHub();
  Entry e{std::move(message), std::move(stackTrace), type};
  bool main = std::this_thread::get_id() == hub.mainThread.load();
  {
    std::lock_guard<std::mutex> guard(hub.lock);
    // The sink comes first, while the entry is still whole; both queues take it by move.
    WriteSinkLocked(hub, e);
    if (!main) {
      hub.otherThreads.push_back(std::move(e));
      return;
    }
  }
  // The lock is released by now, as it must be: a listener that logs takes it again in Write.
  hub.mainQueue.push_back(std::move(e));
  Drain(hub);
}

Debug::ListenerToken Debug::AddListener(Listener fn) {
  Hub& hub = TheHub();
  ListenerToken token = ++hub.nextToken;
  hub.listeners.push_back(ListenerSlot{token, std::move(fn), {}, false});
  return token;
}

Debug::ListenerToken Debug::AddListener(base::LifeToken owner, Listener fn) {
  Hub& hub = TheHub();
  ListenerToken token = ++hub.nextToken;
  hub.listeners.push_back(ListenerSlot{token, std::move(fn), std::move(owner), true});
  return token;
}

bool Debug::RemoveListener(ListenerToken token) {
  Hub& hub = TheHub();
  return std::erase_if(hub.listeners, [&](const ListenerSlot& s) { return s.token == token; }) > 0;
}

void Debug::RemoveAllListeners() {
  TheHub().listeners.clear();
}

void Debug::DeliverPending() {
  Hub& hub = TheHub();
  {
    // The lock is held just for the transfer, so other threads can go on logging while the
    // listeners run.
    std::lock_guard<std::mutex> guard(hub.lock);
    while (!hub.otherThreads.empty()) {
      hub.mainQueue.push_back(std::move(hub.otherThreads.front()));
      hub.otherThreads.pop_front();
    }
  }
  Drain(hub);
}

void Debug::SetMainThread() {
  TheHub().mainThread.store(std::this_thread::get_id());
}

bool Debug::IsMainThread() {
  return std::this_thread::get_id() == TheHub().mainThread.load();
}

void Debug::SetSinkLevel(LogType minimum) {
  TheHub().sinkLevel.store(static_cast<int>(minimum));
}

LogType Debug::SinkLevel() {
  return static_cast<LogType>(TheHub().sinkLevel.load());
}

void Debug::SetSinkEnabled(bool enabled) {
  TheHub().sinkEnabled.store(enabled);
}

bool Debug::SinkEnabled() {
  return TheHub().sinkEnabled.load();
}

void Debug::SetSinkWriter(std::function<void(const std::string& line)> writer) {
  Hub& hub = TheHub();
  std::lock_guard<std::mutex> guard(hub.lock);
  hub.writer = std::move(writer);
}

std::string Debug::FormatLine(LogType type, const std::string& message,
                              const std::string& stackTrace) {
  std::string line = base::EnumName(type) + ": " + Escaped(message);
  if (!stackTrace.empty()) line += " | " + Escaped(stackTrace);
  return line;
}

}  // namespace engine
