#include "tests/client/StandinRoad.h"

#include "protocol/NetKey.h"
#include "tests/support/Loopback.h"
#include "tools/standin/StandinData.h"

namespace client_test {

StandinRoadFixture::StandinRoadFixture()
    : key(MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath())),
      data(standin::MakeStandinData()) {
  config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
}

StandinRoadFixture::~StandinRoadFixture() {
  if (rawPlayer && rawPlayer->peer) rawPlayer->peer->Stop();
  if (game) game->OnQuit();
  if (battlePeer) battlePeer->Stop();
  if (rcPeer) rcPeer->Stop();
  if (battle) battle->Stop();
  if (account) account->Stop();
  Reseption::Rc::SetInstance(nullptr);
  MMO::Network::NetCore::InitLibriry(nullptr);
}

standin::BattleSettings StandinRoadFixture::BattleSettingsWith(
    std::shared_ptr<standin::Tickets> tickets) const {
  standin::BattleSettings b;
  b.connectionKey = key;
  b.logger = standinLog;
  b.tickets = std::move(tickets);
  b.data = data;
  b.dummies = 1;
  b.rulesObjectId = World::testing::FixtureMap::kRulesIds[0];
  return b;
}

void StandinRoadFixture::StartBattle(standin::BattleSettings settings) {
  battleAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
    settings.address = address;
    battle = std::make_unique<standin::BattleStandin>(settings);
    return battle->Start();
  });
}

standin::AccountSettings StandinRoadFixture::AccountSettingsWith(
    std::shared_ptr<standin::Tickets> tickets, const std::string& battleHost) const {
  standin::AccountSettings a;
  a.connectionKey = key;
  a.logger = standinLog;
  a.tickets = std::move(tickets);
  a.data = data;
  a.battleHost = battleHost;
  return a;
}

bool StandinRoadFixture::Pump(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  return platform::net::testing::WaitUntil(
      [&] {
        // The updates come before the question, so done sees what this round delivered. A
        // rawPlayer must already have its peer here.
        if (rc) rc->Update();
        if (game) game->OnUpdate();
        if (rawPlayer) rawPlayer->peer->Service();
        return done();
      },
      bound);
}

void StandinRoadFixture::ExpectSecretsInNoLogLine(const std::vector<std::string>& secrets) {
  std::vector<std::string> lines;
  for (const auto& l : netLog->Lines()) lines.push_back(l.text);
  for (const auto& l : standinLog->Lines()) lines.push_back(l.text);
  for (const auto& e : engineLog.Entries()) lines.push_back(e.message);
  for (const auto& l : listener->debugLines) lines.push_back(l);
  for (const auto& l : listener->errorLines) lines.push_back(l);
  // An empty secret would be found at position 0 and fail on each line.
  for (const auto& line : lines)
    for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace client_test
