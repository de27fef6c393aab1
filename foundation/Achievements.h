#pragma once
// Achievements: game code raises signals (a chest opened, a kill, a win); the manager passes each
// to its tasks, which unlock or increment achievements at the platform's game services. A
// one-shot task asks for its unlock at every matching signal until the game services confirm
// one; the confirmation is stored in the preference store, so it is not asked again after a
// restart. Main thread only; completions arrive from the game services' poll.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"

namespace Achievements {

BASE_ENUM(ESignal, int32_t, OPEN_CHEST = 0, START_BATTLE = 1, END_BATTLE = 2, KILL = 3, WIN = 4,
          PICK_UP = 5)

BASE_ENUM(ESignalParamName, int32_t, INT_WEAPON_ID = 0)

// A signal's optional parameters; every signal is raised without them.
using SignalParams = base::OrderedMap<ESignalParamName, int32_t>;

// The game-services ids of the game's achievements (configuration values).
struct AchievementIds {
  std::string FirstBlood;   // the first kill
  std::string Survivor;     // a win
  std::string OpenChests1;  // the first opened-chest counter
  std::string OpenChests2;  // the second opened-chest counter
};

class IAchievement {
 public:
  virtual ~IAchievement() = default;
  virtual void Init() = 0;
  virtual void OnSignal(ESignal signal, const base::Ptr<SignalParams>& param) = 0;
};

// Increments both opened-chest counters by one step at every OPEN_CHEST, in that order.
class OpenChests : public IAchievement {
 public:
  void Init() override {}
  void OnSignal(ESignal signal, const base::Ptr<SignalParams>& param) override;
};

// An achievement unlocked once, at the first matching signal the game services confirm.
class OneShotAchievement : public IAchievement,
                           public std::enable_shared_from_this<OneShotAchievement> {
 public:
  void Init() override;
  void OnSignal(ESignal signal, const base::Ptr<SignalParams>& param) override;
  bool Finished() const { return m_finished; }

 protected:
  OneShotAchievement(ESignal signal, std::string prefsKey)
      : m_signal(signal), m_prefsKey(std::move(prefsKey)) {}
  virtual std::string AchievementId() const = 0;

  bool m_finished = false;

 private:
  void OnUnlocked(bool success);

  ESignal m_signal;
  std::string m_prefsKey;
};

// The first kill; stored as "Achievements_FirstBlood".
class FirstBlood : public OneShotAchievement {
 public:
  FirstBlood();

 protected:
  std::string AchievementId() const override;
};

// A won match; stored as "Achievements_Survivor".
class Survivor : public OneShotAchievement {
 public:
  Survivor();

 protected:
  std::string AchievementId() const override;
};

class Manager {
 public:
  // The single manager, made on first use.
  static Manager& Instance();
  // Drops the manager and its tasks (tests); completions still on their way then do nothing.
  static void DropInstance();

  // The ids the tasks use (the app hands in the configured ones; empty until then).
  static void SetIds(AchievementIds ids);
  static const AchievementIds& Ids();

  // Adds OpenChests, FirstBlood and Survivor, then initialises each; a task that throws is
  // logged and the next one is still initialised. Called once per process.
  void Init();
  // Passes the signal to every task in order; a task that throws is logged and the next one
  // still gets the signal.
  void OnSignal(ESignal signal, const base::Ptr<SignalParams>& param = {});

  const std::vector<std::shared_ptr<IAchievement>>& Tasks() const { return m_tasks; }
  // Replaces the tasks (tests).
  void SetTasks(std::vector<std::shared_ptr<IAchievement>> tasks) { m_tasks = std::move(tasks); }

 private:
  static std::unique_ptr<Manager> s_manager;
  std::vector<std::shared_ptr<IAchievement>> m_tasks;
};

}  // namespace Achievements
