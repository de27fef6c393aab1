#pragma once
// The battle stand-in's bots: it places walking bots and turrets as avatars of the match,
// answers and records every AI request in the order it arrived, and directs the bots simply:
// the next point of a walking bot's list when a client asks for one, the client's planned path
// sent back as the bot's path, a proposed target confirmed, each event with a new message id;
// a turret's look requests go to the other clients as look points.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "protocol/Mathv.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/ops/BattleOps.h"

namespace standin {

class BattleSession;
class BattleWorld;

// One AI request as the stand-in received it.
struct AiRecord {
  // The avatar of the client that sent it.
  int32_t senderItemId = 0;
  int32_t itemId = 0;
  uint8_t type = 0;
  int32_t messageId = 0;
  ::Mathv::Vec3 target;
  int32_t targetItemId = 0;
  ::Mathv::Vec3 clPos;
  // None when the request carried no path.
  std::optional<std::vector<::Mathv::Vec3>> path;
};

class BattleBots {
 public:
  // AI types of the bots.
  static constexpr uint8_t kWalkingBot = 1;
  static constexpr uint8_t kTurret = 2;

  // ---- Under the world's lock ----
  // A walking bot of `team` at `at` with its "npcid", walking `points` in turn; its item id.
  int32_t PlaceWalkingBot(BattleWorld& world, const ::Mathv::Vec3& at, int32_t team, int32_t npcId,
                          std::vector<::Mathv::Vec3> points);
  // A turret of the owner's team at `at`, driven by the client of the avatar `ownerItemId`,
  // first looking along `initLook`; its item id (0 when the owner is not in the match).
  int32_t PlaceTurret(BattleWorld& world, int32_t ownerItemId, const ::Mathv::Vec3& at,
                      const ::Mathv::Vec3& initLook, int32_t vehicleId = 40);
  // Records and directs one request of a client.
  void OnRequest(BattleSession& session, const MMO::Common::Cl2Sv_AiRequest::Request& request);
  const std::vector<AiRecord>& Record() const { return m_record; }
  // The message id of the last AI event (0 before the first).
  int32_t LastMessageId() const { return m_messageId; }

 private:
  struct Walker {
    std::vector<::Mathv::Vec3> points;
    size_t next = 0;
  };
  // A new AI event for the bot at `svPos`, to every client.
  MMO::Common::Sv2Cl_AiChangeState NewEvent(int32_t itemId, const ::Mathv::Vec3& svPos);

  std::map<int32_t, Walker> m_walkers;
  std::vector<AiRecord> m_record;
  int32_t m_messageId = 0;
};

// `count` walking bots of team 1 beside the players' spawn points, each patrolling a square
// (the stand-in's command line places them).
void PlaceSpawnWalkers(BattleWorld& world, int count);

// The requests recorded so far, read under the world's lock.
std::vector<AiRecord> RecordedAiRequests(BattleWorld& world);

}  // namespace standin
