#pragma once
// The id of a scene object, fixed in the map and the same on server and client, with the game
// mode whose rule object is an ancestor of the object.

#include <cstdint>

#include "engine/MonoBehaviour.h"
#include "protocol/ops/OpCodes.h"

namespace World {

class UniqueId : public engine::MonoBehaviour {
 public:
  int32_t id = 0;
  MMO::Common::EGameRules rulesId = MMO::Common::EGameRules::TEAM_DEATHMATCH;
  // The last id handed out by a renumbering of the map's objects.
  static inline int32_t s_oldId = 0;

  BASE_DERIVED_MEMBER_LIST(UniqueId, engine::MonoBehaviour, BASE_FIELD(id), BASE_FIELD(rulesId),
                           BASE_STATIC(s_oldId))
};

}  // namespace World
