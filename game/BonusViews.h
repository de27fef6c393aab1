#pragma once
// The views of the pick-up weapons that bonus generators lay out: on each bonus change of a
// generator, the bonus weapon's view is shown under the generator's own view (the weapon of that
// entry of the bonus list); an id the list lacks shows nothing. The view shown before goes.

#include <cstdint>

#include "base/Event.h"
#include "client/objects/ServerWorldObjects.h"
#include "engine/GameObject.h"

namespace Core {

class BonusViews {
 public:
  // Follows the generator's bonus changes for as long as both `owner` and the generator live.
  static void Follow(MMO::Server::World::Objects::BonusGenerator& generator, base::LifeToken owner);
  // Shows the view of bonus `bonusId` under the generator's view in place of `shown`; `shown`
  // becomes the new view, or none when the bonus list lacks the id.
  static void Show(MMO::Server::World::Objects::BonusGenerator& generator, int32_t bonusId,
                   engine::Ref<engine::GameObject>& shown);
};

}  // namespace Core
