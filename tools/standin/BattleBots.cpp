/*
 * Places walking bots and turrets in a battle world and answers the AI requests that clients send
 * about them. A placed bot becomes an ordinary avatar with an AI type, and a walking one also gets
 * a route stored under its item id. Requests are recorded first, then turned into events broadcast
 * from the bot's last reported position. The helpers at the end take the world's lock themselves;
 * the placing methods and the request handler do not.
 */
#include "tools/standin/BattleBots.h"

#include <string>

#include "protocol/events/ItemEvents.h"
#include "tools/standin/BattleStandin.h"

namespace standin {

using ::Mathv::Vec3;
namespace Ops = MMO::Common;
using EAiReqType = Ops::Cl2Sv_AiRequest::EAiReqType;

namespace {

constexpr auto kAvatar = static_cast<uint8_t>(Ops::EItemType::Avatar);

Vec3 Or(const base::Ptr<Vec3>& v) {
  return v ? *v : Vec3();
}

}  // namespace

int32_t BattleBots::PlaceWalkingBot(BattleWorld& world, const Vec3& at, int32_t team, int32_t npcId,
                                    std::vector<Vec3> points) {
  const auto kit = ChooseStarterKit(world.Data());
  Loadout loadout;
  loadout.weapons = kit.weapons;
  BattleAvatar bot;
  bot.itemId = world.NextItemId();
  bot.accountId = -bot.itemId;
  bot.name = "Bot " + std::to_string(bot.itemId);
  bot.vehicleId = kit.vehicleId;
  bot.hp = BattleWorld::kMaxHp;
  bot.aiType = kWalkingBot;
  bot.equipment = world.EquipmentOf(loadout);
  bot.extraProperties.Add("npcid", npcId);
  bot.extraProperties.Add("svai", 1);
  BattleAvatar& placed = world.AddAvatar(std::move(bot));
  // Team and position are set on the stored avatar, since the local one has been moved from, and
  // before the broadcast that announces it.
  placed.team = team;
  placed.position = at;
  m_walkers[placed.itemId] = Walker{std::move(points), 0};
  world.Broadcast(world.SubscribedOf(placed));
  world.Log().Info("Walking bot:" + std::to_string(placed.itemId));
  return placed.itemId;
}

int32_t BattleBots::PlaceTurret(BattleWorld& world, int32_t ownerItemId, const Vec3& at,
                                const Vec3& initLook, int32_t vehicleId) {
  const BattleAvatar* owner = world.Avatar(ownerItemId);
  if (!owner) return 0;
  // Copied now so that the owner pointer is not used after AddAvatar has changed the world's
  // avatars. An unknown owner places nothing and yields 0.
  const int32_t team = owner->team;
  const auto kit = ChooseStarterKit(world.Data());
  Loadout loadout;
  loadout.weapons = kit.weapons;
  BattleAvatar turret;
  turret.itemId = world.NextItemId();
  turret.accountId = -turret.itemId;
  turret.name = "Turret " + std::to_string(turret.itemId);
  turret.vehicleId = vehicleId;
  turret.hp = BattleWorld::kMaxHp;
  turret.aiType = kTurret;
  turret.equipment = world.EquipmentOf(loadout);
  turret.extraProperties.Add("aiowner", ownerItemId);
  turret.extraProperties.Add("initlook", base::New<Vec3>(initLook));
  BattleAvatar& placed = world.AddAvatar(std::move(turret));
  placed.team = team;
  placed.position = at;
  world.Broadcast(world.SubscribedOf(placed));
  world.Log().Info("Turret:" + std::to_string(placed.itemId) +
                   " owner:" + std::to_string(ownerItemId));
  return placed.itemId;
}

Ops::Sv2Cl_AiChangeState BattleBots::NewEvent(int32_t itemId, const Vec3& svPos) {
  Ops::Sv2Cl_AiChangeState event;
  event.itemId = itemId;
  // One counter serves all bots, so message ids rise across the events of different bots too.
  event.messageId = ++m_messageId;
  event.svPos = base::New<Vec3>(svPos);
  return event;
}

void BattleBots::OnRequest(BattleSession& session, const Ops::Cl2Sv_AiRequest::Request& request) {
  BattleWorld& world = session.World();
  AiRecord record;
  record.senderItemId = session.AvatarId();
  record.itemId = request.m_itemId;
  record.type = request.m_type;
  record.messageId = request.m_messageId;
  record.target = Or(request.m_target);
  record.targetItemId = request.m_targetItemId;
  record.clPos = Or(request.m_clPos);
  if (request.m_path) {
    // An absent path stays unset in the record, while a path without points is kept as an empty
    // list, so the two can be told apart.
    record.path.emplace();
    for (const auto& point : *request.m_path) record.path->push_back(Or(point));
  }
  // Recorded before any check, so requests for unknown items or unhandled types also show up in
  // the record.
  m_record.push_back(record);

  BattleAvatar* bot = world.Avatar(request.m_itemId);
  // An avatar with AI type 0 is no bot; returning here keeps a request from moving it.
  if (!bot || bot->aiType == 0) return;
  // The client's view of the bot is where the server keeps it.
  if (request.m_clPos) bot->position = *request.m_clPos;

  switch (static_cast<EAiReqType>(request.m_type)) {
    case EAiReqType::eNEED_NEXT_NAV_POINT: {
      auto walker = m_walkers.find(bot->itemId);
      // Turrets have no route, so they get no answer here. The test for an empty route also guards
      // the modulo below against division by zero.
      if (walker == m_walkers.end() || walker->second.points.empty()) return;
      Walker& w = walker->second;
      // The counter keeps growing and the remainder wraps it: with four points the answers run 0,
      // 1, 2, 3, 0. The index doubles as the nav point's id.
      const size_t index = w.next++ % w.points.size();
      Ops::Sv2Cl_AiChangeState event = NewEvent(bot->itemId, bot->position);
      event.newNavPoint = base::New<Ops::Sv2Cl_AiChangeState::NewNavPoint>();
      event.newNavPoint->navPointId = static_cast<int32_t>(index);
      event.newNavPoint->navTargetPoint = base::New<Vec3>(w.points[index]);
      world.Broadcast(event);
      return;
    }
    case EAiReqType::eSET_PATH: {
      // The record's path is set exactly when the request has one, so this test also covers the
      // dereference below.
      if (!request.m_path) return;
      Ops::Sv2Cl_AiChangeState event = NewEvent(bot->itemId, bot->position);
      event.newPath = base::New<Ops::Sv2Cl_AiChangeState::NewPath>();
      event.newPath->path = Ops::NewList<base::Ptr<Vec3>>();
      for (const Vec3& point : *record.path) event.newPath->path->push_back(base::New<Vec3>(point));
      world.Broadcast(event);
      return;
    }
    case EAiReqType::eNEW_TARGET: {
      Ops::Sv2Cl_AiChangeState event = NewEvent(bot->itemId, bot->position);
      event.newTarget = base::New<Ops::Sv2Cl_AiChangeState::NewTarget>();
      event.newTarget->targetItemId = request.m_targetItemId;
      world.Broadcast(event);
      return;
    }
    case EAiReqType::eLOOK_AT: {
      Ops::ItemLookToPoint look;
      look.m_itemId = bot->itemId;
      look.m_itemType = kAvatar;
      look.m_fTargetX = record.target.x;
      look.m_fTargetY = record.target.y;
      look.m_fTargetZ = record.target.z;
      world.Broadcast(look, &session);
      return;
    }
    default:
      return;
  }
}

// Holds the world's lock until all bots are placed. Offsets from the spawn point: bot 0 starts at
// z 40 and circles corners at x 20 and -20, z 40 and 15; bot 1 has z 46 and 21. The start lies
// midway between the last corner and the first, and the npc ids repeat after 5, so bot 6 gets 0
// again.
void PlaceSpawnWalkers(BattleWorld& world, int count) {
  auto lock = world.Lock();
  const Vec3 spawn = BattleWorld::SpawnPoint(0);
  for (int i = 0; i < count; ++i) {
    const float z = 40.0f + 6.0f * static_cast<float>(i);
    const Vec3 start = spawn + Vec3(0, 0, z);
    std::vector<Vec3> square{spawn + Vec3(20, 0, z), spawn + Vec3(20, 0, z - 25),
                             spawn + Vec3(-20, 0, z - 25), spawn + Vec3(-20, 0, z)};
    world.Bots().PlaceWalkingBot(world, start, 1, i % 6, std::move(square));
  }
}

std::vector<AiRecord> RecordedAiRequests(BattleWorld& world) {
  // The returned list is built while the lock is held, so the caller can read it freely while
  // requests keep arriving.
  auto lock = world.Lock();
  return world.Bots().Record();
}

}  // namespace standin
