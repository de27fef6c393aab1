#pragma once
// The screens' tests: the entry fixture with scripted remote settings and device, the content's
// start scenes, empty stand-ins for the scenes the screens lead to, and an account stand-in on
// loopback (port 0) that answers logins as a test asks. Frames run with the account-client
// holder serviced after each, as the application entry's timer does.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/Fakes.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/UiDriver.h"
#include "platform/store/testing/FakeStore.h"
#include "tests/support/EntryTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleStandin.h"

namespace screens_test {

class ScreensFixture : public support::AccountStandinFixture {
 protected:
  ScreensFixture();
  ~ScreensFixture() override;

  // A new stand-in (not started) answering logins with `type`, or failing them; its join event
  // names the battle stand-in when one was started.
  void UseStandin(MMO::Common::ELoginType type, bool failLogins = false);
  // Starts a battle stand-in on 5140 of the first free loopback address, sharing the account
  // stand-in's tickets; with `wrongKey` it refuses every connection.
  void StartBattle(bool wrongKey = false);
  // Starts the stand-in and names it in the remote settings (the start screen reads them).
  void StartStandinRemote();
  // With the content registered: logs in through the start screen against a new stand-in
  // (normal logins) and steps until the hangar root has started (its bottom step is pushed).
  void EnterHangar();

  // One frame of `dt`, then the holder is serviced.
  void Step(float dt = 0.05f);
  // Steps until `done` holds; false after `maxFrames` frames or 15 s of real time.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000);
  // Steps for `seconds` of game time.
  void StepFor(float seconds);

  std::string ActiveScene() const;
  // Names of the analytics events recorded so far, in order.
  std::vector<std::string> EventNames() const;
  // The text parameter `param` of the last event named `name` ("" when none).
  std::string LastParam(const std::string& name, const std::string& param) const;
  // No log line names the access token or the connection key.
  void ExpectNoSecretLogged(const std::string& token);

  // The scenes that became active, in order (seen after each step).
  std::vector<std::string> scenes;
  std::shared_ptr<standin::Tickets> tickets = std::make_shared<standin::Tickets>();
  std::string battleAddress;
  std::unique_ptr<standin::BattleStandin> battle;
  // The match length of the battle stand-in StartBattle makes, and whether its clock starts at
  // the first world entry.
  int32_t battleMatchSeconds = 300;
  bool battleClockAtEntry = false;
  std::shared_ptr<engine::testing::ScriptedRemoteSettings> remote =
      std::make_shared<engine::testing::ScriptedRemoteSettings>();
  std::shared_ptr<engine::testing::FakeDevice> device =
      std::make_shared<engine::testing::FakeDevice>();
  // The store the hangar's pack tiles reach, over a purchases file of the test's own.
  support::TempDir storeDir;
  std::shared_ptr<platform::store::testing::FakeStore> store =
      std::make_shared<platform::store::testing::FakeStore>(storeDir / "store_purchases.json");
  engine::testing::InputScope input;
  engine::testing::UiDriver ui{[this] { Step(); }};
};

}  // namespace screens_test
