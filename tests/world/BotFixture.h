#pragma once
// Bots over the real road of a battle client: a battle client connected through the scripted
// peer, the battle context making the avatar views from the factory, avatars subscribed and
// given their properties by pushed events, AI events pushed as the server sends them, and every
// AI request read back from the peer.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/BattleOperations.h"
#include "client/NetGame.h"
#include "client/testing/ScriptedPeer.h"
#include "engine/Vector3.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/ForeignPlayer.h"
#include "game/IGameRules.h"
#include "game/Player.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/events/BattleEvents.h"

namespace world_test {

// A rule view that registers itself with the battle context when it starts.
class BotRules : public Core::IGameRules {
 public:
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>&) override {}
  void OnRespawnItemView(LevelObjects::ItemView&) override {}
  void OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>&, int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(int32_t, const MMO::Common::PropertyTable&) override {}
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnLocalHit(int32_t, const engine::RaycastHit&, const engine::Vector3&) override {}

 protected:
  void Start() override;
  void OnDestroy() override;
};

// One AI request as the peer received it.
struct AiRequest {
  using EAiReqType = Operations::Cl2Sv_AiRequest::EAiReqType;
  EAiReqType type{};
  int32_t itemId = 0;
  int32_t messageId = 0;
  engine::Vector3 target;
  int32_t targetItemId = 0;
  engine::Vector3 clPos;
  // None when the request carried no path.
  std::optional<std::vector<engine::Vector3>> path;
  bool reliable = false;
};

class BotFixture : public ::testing::Test {
 protected:
  using EAiReqType = AiRequest::EAiReqType;

  BotFixture();
  ~BotFixture() override;

  // The local avatar entered the world (id 1, team 1) with its view as the rule view's player.
  void EnterLocal(const engine::Vector3& at = engine::Vector3());
  // Subscribes an avatar as the server does: its view is made by the battle context. Slot ids
  // given in `weapons` get weapon 14.
  base::Ptr<ForeignItem> Subscribe(int32_t id, MMO::Common::EAiType ai, const engine::Vector3& at,
                                   std::vector<int32_t> weapons = {});
  // A full property set of the item (vehicle 40, team, hp 100, speed 10, name), plus `extra`.
  void SetProperties(int32_t id, int32_t team, const MMO::Common::ItemCustomProperties& extra = {});
  // Delivers what was pushed.
  void Service() { net->OnUpdate(); }
  void Push(const MMO::Common::Data& event) {
    peer->Push(event);
    Service();
  }
  // An AI event for the item.
  static MMO::Common::Sv2Cl_AiChangeState AiEvent(int32_t itemId, int32_t messageId);

  engine::Ref<LevelObjects::ForeignPlayer> ViewOf(int32_t id) const;
  engine::Ref<LevelObjects::ItemView> AnyViewOf(int32_t id) const;
  // Every AI request sent so far, in order; `since` skips the first ones.
  std::vector<AiRequest> Requests(size_t since = 0) const;
  std::vector<AiRequest> RequestsOf(EAiReqType type, size_t since = 0) const;
  size_t RequestCount() const { return Requests().size(); }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<NetGame> net;
  base::Ptr<client::testing::ScriptedPeer> peer;
  engine::Ref<BotRules> rules;
  engine::Ref<LevelObjects::Player> local;
};

}  // namespace world_test
