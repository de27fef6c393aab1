/*
 * Passes each signal from the manager to its tasks, which call the game services. Manager::Init
 * makes the tasks and loads their stored state, so it has to run before the first signal; with an
 * empty list a signal reaches nobody. A one-shot task changes its state only when the services'
 * answer comes back.
 */
#include "foundation/Achievements.h"

#include <exception>

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "platform/gameservices/GameServices.h"

namespace Achievements {

namespace {

// Kept outside the manager, so the ids survive DropInstance.
AchievementIds& ConfiguredIds() {
  static AchievementIds ids;
  return ids;
}

// Runs f and logs whatever it throws, so the caller's loop goes on. The second handler takes
// exceptions not derived from std::exception.
template <class F>
void Isolated(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
  }
}

platform::gameservices::GameServicesClient& Services() {
  return platform::gameservices::GameServices::Current();
}

}  // namespace

void OpenChests::OnSignal(ESignal signal, const base::Ptr<SignalParams>&) {
  if (signal != ESignal::OPEN_CHEST) return;
  Services().IncrementAchievement(Manager::Ids().OpenChests1, 1, [](bool) {});
  Services().IncrementAchievement(Manager::Ids().OpenChests2, 1, [](bool) {});
}

void OneShotAchievement::Init() {
  m_finished = engine::PlayerPrefs::GetInt(m_prefsKey, 0) != 0;
}

void OneShotAchievement::OnSignal(ESignal signal, const base::Ptr<SignalParams>&) {
  if (signal != m_signal || m_finished) return;
  // The completion holds the task weakly, so a pending request does not keep a dropped task alive.
  // This needs tasks owned by a shared_ptr, as Init makes them.
  std::weak_ptr<OneShotAchievement> self = weak_from_this();
  Services().UnlockAchievement(AchievementId(), [self](bool success) {
    if (auto task = self.lock()) task->OnUnlocked(success);
  });
}

void OneShotAchievement::OnUnlocked(bool success) {
  // A refusal leaves the task unfinished, so the next matching signal asks again.
  if (!success) return;
  m_finished = true;
  engine::PlayerPrefs::SetInt(m_prefsKey, 1);
  engine::PlayerPrefs::Save();
}

FirstBlood::FirstBlood() : OneShotAchievement(ESignal::KILL, "Achievements_FirstBlood") {}

std::string FirstBlood::AchievementId() const {
  return Manager::Ids().FirstBlood;
}

Survivor::Survivor() : OneShotAchievement(ESignal::WIN, "Achievements_Survivor") {}

std::string Survivor::AchievementId() const {
  return Manager::Ids().Survivor;
}

std::unique_ptr<Manager> Manager::s_manager;

// After DropInstance the next call makes a manager without tasks, which needs its own Init.
Manager& Manager::Instance() {
  if (!s_manager) s_manager = std::make_unique<Manager>();
  return *s_manager;
}

void Manager::DropInstance() {
  s_manager.reset();
}

void Manager::SetIds(AchievementIds ids) {
  ConfiguredIds() = std::move(ids);
}

const AchievementIds& Manager::Ids() {
  return ConfiguredIds();
}

void Manager::Init() {
  // Appends without clearing: a second call would add a second OpenChests and count each chest
  // twice.
  m_tasks.push_back(std::make_shared<OpenChests>());
  m_tasks.push_back(std::make_shared<FirstBlood>());
  m_tasks.push_back(std::make_shared<Survivor>());
  for (const auto& task : m_tasks) Isolated([&] { task->Init(); });
}

void Manager::OnSignal(ESignal signal, const base::Ptr<SignalParams>& param) {
  // Over a copy: a task may raise a signal or change the list.
  std::vector<std::shared_ptr<IAchievement>> tasks = m_tasks;
  // The copied pointers also keep a task alive while it runs, even if it replaces the list.
  for (const auto& task : tasks) Isolated([&] { task->OnSignal(signal, param); });
}

}  // namespace Achievements
