/*
 * Checks how the achievement manager turns game signals into requests to the game services and
 * remembers confirmed unlocks in the preference file. Signals go through the manager to its tasks
 * in order; the fake services hold each request until a test completes it with success or failure.
 * What was saved is read back from the file, and a restart is played by dropping the manager and
 * building it again over that file.
 */
#include "foundation/Achievements.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Failure.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "platform/gameservices/testing/FakeGameServices.h"
#include "tests/support/TempDir.h"

namespace {

using Achievements::ESignal;
using Achievements::Manager;
using engine::LogType;
using platform::gameservices::testing::RequestKind;

class AchievementsTest : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  support::TempDir dir;
  std::filesystem::path file = dir / "prefs.json";
  platform::gameservices::testing::FakeGameServicesScope services;

  AchievementsTest() { Restart(); }
  // The manager and the ids are static, so they would leak into the next test. This body runs
  // before the members are destroyed, so the manager goes while the fake services still exist.
  ~AchievementsTest() override {
    Manager::DropInstance();
    Manager::SetIds({});
  }

  // A start of the application over the same preference file.
  void Restart() {
    // The order matters: the old manager goes first, and the store is installed before Init,
    // because the tasks read their stored unlocks there.
    Manager::DropInstance();
    engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(file));
    Manager::Instance().Init();
  }

  auto& fake() { return services.fake(); }
  // Opens the file afresh, so it sees what was really saved and not just what the installed store
  // holds in memory. A missing key reads as 0.
  int Stored(const std::string& key) { return engine::JsonPreferenceStore(file).GetInt(key, 0); }
  void Signal(ESignal s) { Manager::Instance().OnSignal(s); }
};

TEST_F(AchievementsTest, ManagerHoldsTheThreeTasksInOrder) {
  const auto& tasks = Manager::Instance().Tasks();
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Achievements::OpenChests>(tasks[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<Achievements::FirstBlood>(tasks[1]));
  EXPECT_TRUE(std::dynamic_pointer_cast<Achievements::Survivor>(tasks[2]));
}

TEST_F(AchievementsTest, EveryKillAsksUntilTheFirstConfirmation) {
  Manager::SetIds({"first-blood", "survivor", "chests-a", "chests-b"});
  Signal(ESignal::KILL);
  Signal(ESignal::KILL);
  ASSERT_EQ(fake().pending(), 2u);
  EXPECT_EQ(fake().requests()[0].kind, RequestKind::Unlock);
  EXPECT_EQ(fake().requests()[0].id, "first-blood");
  EXPECT_EQ(fake().requests()[1].id, "first-blood");
  EXPECT_EQ(Stored("Achievements_FirstBlood"), 0);

  // Completes the oldest pending request. The second confirmation then arrives for an unlock that
  // is already stored and changes nothing.
  fake().CompleteNext(true);
  EXPECT_EQ(Stored("Achievements_FirstBlood"), 1);  // saved with the confirmation
  fake().CompleteNext(true);
  Signal(ESignal::KILL);
  // requests() keeps completed entries, so a size that stays at 2 means that the last kill asked
  // for nothing.
  EXPECT_EQ(fake().requests().size(), 2u);
  EXPECT_EQ(Stored("Achievements_Survivor"), 0);
}

TEST_F(AchievementsTest, AFailedUnlockIsAskedAgainAtTheNextSignal) {
  Manager::SetIds({"first-blood", "survivor", "chests-a", "chests-b"});
  Signal(ESignal::WIN);
  fake().CompleteNext(false);
  EXPECT_EQ(Stored("Achievements_Survivor"), 0);
  // A failure does not even write a 0; the key stays absent.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Achievements_Survivor"));

  Signal(ESignal::WIN);
  ASSERT_EQ(fake().requests().size(), 2u);
  EXPECT_EQ(fake().requests()[1].id, "survivor");
  fake().CompleteNext(true);
  EXPECT_EQ(Stored("Achievements_Survivor"), 1);
  Signal(ESignal::WIN);
  EXPECT_EQ(fake().requests().size(), 2u);
}

TEST_F(AchievementsTest, AnUnlockConfirmedBeforeARestartIsNotAskedAgain) {
  Signal(ESignal::KILL);
  fake().CompleteNext(true);
  // The fake services belong to the fixture and survive the restart, so the count of 1 below still
  // includes the request made before it.
  Restart();
  Signal(ESignal::KILL);
  EXPECT_EQ(fake().requests().size(), 1u);
  // The other one-shot achievement is still open.
  Signal(ESignal::WIN);
  ASSERT_EQ(fake().requests().size(), 2u);
  EXPECT_EQ(fake().requests()[1].kind, RequestKind::Unlock);
}

TEST_F(AchievementsTest, AnOpenedChestIncrementsBothCountersByOneInOrder) {
  Manager::SetIds({"first-blood", "survivor", "chests-a", "chests-b"});
  Signal(ESignal::OPEN_CHEST);
  ASSERT_EQ(fake().requests().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fake().requests()[i].kind, RequestKind::Increment);
    EXPECT_EQ(fake().requests()[i].steps, 1);
  }
  EXPECT_EQ(fake().requests()[0].id, "chests-a");
  EXPECT_EQ(fake().requests()[1].id, "chests-b");
  // Their completions change nothing, and a failed increment is not asked again.
  fake().CompleteNext(true);
  fake().CompleteNext(false);
  EXPECT_EQ(fake().requests().size(), 2u);
  // The file must equal a store that holds nothing, so chests leave no trace in the preferences.
  EXPECT_EQ(engine::JsonPreferenceStore(file).Serialize(),
            engine::JsonPreferenceStore().Serialize());
}

TEST_F(AchievementsTest, OtherSignalsChangeNothing) {
  for (ESignal s : {ESignal::START_BATTLE, ESignal::END_BATTLE, ESignal::PICK_UP}) {
    SCOPED_TRACE(base::EnumName(s));
    Signal(s);
  }
  EXPECT_TRUE(fake().requests().empty());
  // The file does not exist at all, which also shows that Init alone saves nothing.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AchievementsTest, AConfirmationAfterTheTaskIsGoneDoesNothing) {
  Signal(ESignal::KILL);
  // The request is still pending here, and its completion arrives with no manager or task left to
  // receive it.
  Manager::DropInstance();
  fake().CompleteNext(true);
  EXPECT_EQ(Stored("Achievements_FirstBlood"), 0);
}

// A task that throws in both operations.
class ThrowingTask : public Achievements::IAchievement {
 public:
  int calls = 0;
  void Init() override {
    ++calls;
    throw base::InvalidOperation("init failed");
  }
  void OnSignal(ESignal, const base::Ptr<Achievements::SignalParams>&) override {
    ++calls;
    throw base::InvalidOperation("signal failed");
  }
};

TEST_F(AchievementsTest, AThrowingTaskIsLoggedAndTheOthersStillRun) {
  // A stored unlock read by FirstBlood's Init, after the throwing task's.
  engine::PlayerPrefs::SetInt("Achievements_FirstBlood", 1);
  Manager::DropInstance();
  auto throwing = std::make_shared<ThrowingTask>();
  // Restart would call Init before the extra task could be added. Init appends the three standard
  // tasks behind this one, which makes four and puts FirstBlood at index 2.
  Manager::Instance().SetTasks({throwing});
  engine::testing::LogCapture log;
  Manager::Instance().Init();
  EXPECT_EQ(log.Messages(LogType::Exception), std::vector<std::string>{"init failed"});
  ASSERT_EQ(Manager::Instance().Tasks().size(), 4u);
  auto firstBlood =
      std::dynamic_pointer_cast<Achievements::FirstBlood>(Manager::Instance().Tasks()[2]);
  ASSERT_TRUE(firstBlood);
  EXPECT_TRUE(firstBlood->Finished());

  log.Clear();
  Signal(ESignal::WIN);
  EXPECT_EQ(log.Messages(LogType::Exception), std::vector<std::string>{"signal failed"});
  // One call from Init and one from the signal: failing in Init does not take a task out of the
  // list.
  EXPECT_EQ(throwing->calls, 2);
  ASSERT_EQ(fake().requests().size(), 1u);  // Survivor, after the throwing task

  // A game-services request that throws ends only its own task's handling.
  log.Clear();
  fake().throwOnRequest = true;
  Signal(ESignal::OPEN_CHEST);
  // OpenChests has two counters but logs one exception, because the first request that throws ends
  // its handling. The refused request is not recorded, so the count stays at 1.
  EXPECT_EQ(log.Count(LogType::Exception), 2);  // the throwing task and OpenChests
  EXPECT_EQ(fake().requests().size(), 1u);
}

}  // namespace
