#pragma once
// The road against both stand-ins on loopback: a fixture holding the network layer, the
// stand-ins, the account and battle clients and a second player, the stand-ins' settings with
// the run's key, and the check that no log line carries a secret.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/testing/SceneFixture.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/client/BattleTestSupport.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleStandin.h"

namespace client_test {

class StandinRoadFixture : public GameFixture {
 protected:
  StandinRoadFixture();
  ~StandinRoadFixture() override;

  // The battle stand-in's settings: the run's key and data, one dummy, the fixture map's rules
  // object.
  standin::BattleSettings BattleSettingsWith(std::shared_ptr<standin::Tickets> tickets) const;
  // Starts the battle stand-in on 5140 of the first free loopback address (battleAddress).
  void StartBattle(standin::BattleSettings settings);
  // The account stand-in's settings, sending players to `battleHost`.
  standin::AccountSettings AccountSettingsWith(std::shared_ptr<standin::Tickets> tickets,
                                               const std::string& battleHost) const;
  // Updates both clients and the second player until `done` holds (within `bound`).
  bool Pump(const std::function<bool()>& done,
            std::chrono::milliseconds bound = platform::net::testing::kWaitBound);
  // No line of any log holds one of `secrets`.
  void ExpectSecretsInNoLogLine(const std::vector<std::string>& secrets);

  std::string key;
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> standinLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  std::shared_ptr<const StaticData::Data> data;
  std::unique_ptr<standin::BattleStandin> battle;
  std::unique_ptr<standin::AccountStandin> account;
  std::string battleAddress;

  std::shared_ptr<std::vector<std::string>> rcTrace = std::make_shared<std::vector<std::string>>();
  base::Ptr<RecordingHolder> rcHolder = base::New<RecordingHolder>(rcTrace);
  base::Ptr<Reseption::Rc> rc;
  base::Ptr<Peer> rcPeer;
  base::Ptr<Peer> battlePeer;
  base::Ptr<RawPlayer> rawPlayer;
  World::testing::FixtureMap map;
};

}  // namespace client_test
