#pragma once
// Events of the battle server about the match: its end and results, emojis, damage and bots.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/EventDataReader.h"
#include "protocol/Mathv.h"

namespace MMO::Common {

// One player's line of the match result.
struct GameEndPlayerResult {
  int32_t m_accountId = 0;
  int32_t m_golds = 0;
  int32_t m_money = 0;
  int32_t m_xp = 0;
  int32_t m_kills = 0;
  int32_t m_death = 0;
  int32_t m_clanRespect = 0;
  bool m_winner = false;
  BASE_MEMBERS(GameEndPlayerResult, m_accountId, m_golds, m_money, m_xp, m_kills, m_death,
               m_clanRespect, m_winner)
};

// The end of a match; also carried by the game-result operation of the servers.
class GameEnd : public Data {
 public:
  int32_t m_winnerTeamId = 0;
  NetList<base::Ptr<GameEndPlayerResult>> m_results;
  NetMap<int32_t, int32_t> m_clansRespectAdd;
  EDataType Type() const override { return EDataType::GameEnd; }
  BASE_DERIVED_MEMBERS(GameEnd, Data, m_winnerTeamId, m_results, m_clansRespectAdd)
};

class Sv2Cl_ShowEmoji : public Data {
 public:
  int32_t m_itemId = 0;
  base::NullableString m_emoji = "";
  EDataType Type() const override { return EDataType::Sv2Cl_ShowEmoji; }
  BASE_DERIVED_MEMBERS(Sv2Cl_ShowEmoji, Data, m_itemId, m_emoji)
};

// The local player's own result of the match.
class PlayerGameResult : public Data {
 public:
  int32_t m_kills = 0;
  int32_t m_addGolds = 0;
  int32_t m_addMoney = 0;
  int32_t m_addXp = 0;
  int32_t m_place = 0;
  EDataType Type() const override { return EDataType::PlayerGameResult; }
  BASE_DERIVED_MEMBERS(PlayerGameResult, Data, m_kills, m_addGolds, m_addMoney, m_addXp, m_place)
};

class Sv2Cl_DamageInfo : public Data {
 public:
  int32_t casterItemId = 0;
  uint8_t chunkId = 0;
  int16_t damage = 0;
  float rewardXp = 0;
  float rewardGold = 0;
  int32_t targetItemId = 0;
  EDataType Type() const override { return EDataType::Sv2Cl_DamageInfo; }
  BASE_DERIVED_MEMBERS(Sv2Cl_DamageInfo, Data, casterItemId, chunkId, damage, rewardXp, rewardGold,
                       targetItemId)
};

// A bot's new navigation point, target or path, and its position on the server.
class Sv2Cl_AiChangeState : public Data {
 public:
  struct NewNavPoint {
    int32_t navPointId = 0;
    base::Ptr<Mathv::Vec3> navTargetPoint;
    BASE_MEMBERS(NewNavPoint, navPointId, navTargetPoint)
  };
  struct NewTarget {
    int32_t targetItemId = 0;
    BASE_MEMBERS(NewTarget, targetItemId)
  };
  struct NewPath {
    NetList<base::Ptr<Mathv::Vec3>> path;
    BASE_MEMBERS(NewPath, path)
  };

  int32_t itemId = 0;
  int32_t messageId = 0;
  base::Ptr<NewNavPoint> newNavPoint;
  base::Ptr<NewTarget> newTarget;
  base::Ptr<NewPath> newPath;
  // The shared zero vector itself until a body sets it; receivers only read it.
  base::Ptr<const Mathv::Vec3> svPos = Mathv::Vec3::ZERO();
  EDataType Type() const override { return EDataType::Sv2Cl_AiChangeState; }
  BASE_DERIVED_MEMBERS(Sv2Cl_AiChangeState, Data, itemId, messageId, newNavPoint, newTarget,
                       newPath, svPos)
};

}  // namespace MMO::Common
