/*
 * Turns a rank-change event into the local player's place. The avatars of the net game's item
 * table are scored and sorted by Ranking, and the place is the position of the local item's id
 * among the rows. When the player, its item, the net game or the matching row is absent,
 * LocalPlayerRank keeps its last value.
 */
#include "world/Deathmatch.h"

#include <algorithm>

#include "client/NetGame.h"
#include "game/Player.h"
#include "protocol/WorldRules.h"

namespace Rules {

namespace {

// Two's-complement wrapping, as the server's 32-bit integers behave.
int32_t Wrap(uint32_t value) {
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t Deathmatch::LocalPlayerRank = 0;

std::vector<Deathmatch::RankRow> Deathmatch::Ranking(const std::vector<base::Ptr<Item>>& avatars) {
  struct Keyed {
    RankRow row;
    int32_t key = 0;
  };
  std::vector<Keyed> rows;
  for (const base::Ptr<Item>& item : avatars) {
    const auto* avatar = dynamic_cast<const AvatarItem*>(item.get());
    if (!avatar) continue;
    // Computed unsigned, because overflow of signed integers is undefined in C++.
    const uint32_t kills = static_cast<uint32_t>(avatar->KillsStats());
    const uint32_t deaths = static_cast<uint32_t>(avatar->DeathStats());
    Keyed keyed;
    keyed.row.id = avatar->Id();
    keyed.row.rank = Wrap(kills * 100u - deaths);
    // The key turns the order round, so an ascending sort puts the best first: 3 kills and 5
    // deaths give rank 295 and key 999705, while 0 kills and 2 deaths give rank -2 and key
    // 1000002.
    keyed.key = Wrap(1000000u - static_cast<uint32_t>(keyed.row.rank));
    rows.push_back(keyed);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<RankRow> sorted;
  sorted.reserve(rows.size());
  for (const Keyed& keyed : rows) sorted.push_back(keyed.row);
  return sorted;
}

void Deathmatch::Init() {
  LocalPlayerRank = 0;
}

void Deathmatch::OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) {
  using Events = World::Rules::Deathmatch::EEvents;
  if (iEventId == static_cast<int32_t>(Events::ON_CHANGE_RANKS) && LocalPlayer) UpdateLocalRank();
  GameRules::OnGameRulerEvent(iEventId, param);
}

void Deathmatch::UpdateLocalRank() {
  const LevelObjects::Player* player = LocalPlayer.get();
  const base::Ptr<NetGame> net = NetGame::Instance();
  if (!player || !player->Item() || !net) return;
  std::vector<base::Ptr<Item>> avatars;
  if (const NetGame::ItemMap* table = net->Items().find(MMO::Common::EItemType::Avatar))
    for (const auto& [id, item] : *table) avatars.push_back(item);
  const int32_t localId = player->Item()->Id();
  // Tied avatars still get different places: of two equal rows, the one met earlier in the item
  // table is placed higher.
  int32_t place = 1;
  for (const RankRow& row : Ranking(avatars)) {
    if (row.id == localId) {
      LocalPlayerRank = place;
      return;
    }
    ++place;
  }
}

}  // namespace Rules
