#pragma once
// The rule view of deathmatch: the local player's place among all avatars (bots included),
// recomputed at each ON_CHANGE_RANKS event while the local player exists.

#include <cstdint>
#include <vector>

#include "world/GameRules.h"

namespace Rules {

class Deathmatch : public ::GameRules {
 public:
  BASE_DERIVED_MEMBERS(Deathmatch, ::GameRules)

  // One avatar's standing: its item id and kills x 100 - deaths.
  struct RankRow {
    int32_t id = 0;
    int32_t rank = 0;
  };

  // The local player's place, from 1; 0 before it was ranked. Class-wide: it outlives the view
  // and is reset by the next deathmatch view's Init.
  static int32_t LocalPlayerRank;

  // The rows of `avatars` (the avatar items among them, in their order), best first; equal
  // ranks keep their order. The arithmetic wraps as 32-bit integers do.
  static std::vector<RankRow> Ranking(const std::vector<base::Ptr<Item>>& avatars);

  void Init() override;
  void OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) override;

 private:
  void UpdateLocalRank();
};

}  // namespace Rules
