#pragma once
// The stand-ins' own static database: a private copy filled with the compiled rows, never the
// process-wide one (which a client in the same process may replace while they run).

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Ptr.h"
#include "staticdb/Data.h"

namespace standin {

std::shared_ptr<const StaticData::Data> MakeStandinData();

// What a new account owns: the first playable vehicle, and for each weapon slot type (automatic,
// pistol, melee, grenade) the first weapon of that slot shown in the game.
struct StarterKit {
  int32_t vehicleId = 0;
  // (slot type, weapon id) in slot order.
  std::vector<std::pair<uint8_t, int32_t>> weapons;
};
StarterKit ChooseStarterKit(const StaticData::Data& data);

}  // namespace standin
