/*
 * Keeps one process-wide list of poll functions that Poll runs in turn under a guard, and gives
 * services a queue for handing work back from their own poll.
 */
#include "engine/PlatformServices.h"

#include <memory>
#include <vector>

#include "base/Failure.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

struct Entry {
  PlatformServices::Token token;
  std::function<void()> poll;
  bool removed = false;
};

struct Registry {
  std::vector<std::shared_ptr<Entry>> entries;
  PlatformServices::Token next = 0;
};

// Never destroyed: services that live in statics unregister during the process's exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

PlatformServices::Token PlatformServices::Register(std::function<void()> poll) {
  if (!poll) throw base::ArgumentError("PlatformServices::Register: no poll function");
  Registry& r = TheRegistry();
  auto entry = std::make_shared<Entry>();
  // Counting starts at 1, so token 0 is not handed out first.
  entry->token = ++r.next;
  entry->poll = std::move(poll);
  r.entries.push_back(entry);
  return entry->token;
}

bool PlatformServices::Unregister(Token token) {
  Registry& r = TheRegistry();
  for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
    if ((*it)->token == token) {
      (*it)->removed = true;
      // Erasing alone would not stop a round under way, whose snapshot still shares this entry;
      // the flag does.
      r.entries.erase(it);
      return true;
    }
  }
  return false;
}

void PlatformServices::Poll() {
  // The copy lets a poll register or unregister without upsetting this loop, and its shared
  // pointers keep a removed entry alive while it runs.
  std::vector<std::shared_ptr<Entry>> snapshot = TheRegistry().entries;
  for (const auto& entry : snapshot) {
    if (entry->removed) continue;
    detail::Guard([&] { entry->poll(); });
  }
}

size_t PlatformServices::Count() {
  return TheRegistry().entries.size();
}

void DueCalls::Later(std::function<void()> fn) {
  if (fn) m_due.push_back(std::move(fn));
}

void DueCalls::RunDue() {
  std::deque<std::function<void()>> due;
  // The swap empties the queue first, so work added meanwhile is not run by this loop.
  due.swap(m_due);
  for (auto& fn : due) detail::Guard(fn);
}

}  // namespace engine
