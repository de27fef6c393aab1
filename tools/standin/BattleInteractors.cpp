/*
 * Ties an effect instance to an avatar and unties it again, telling the players each time. Both
 * calls hold the world's lock from the look-up to the broadcast, so the shared interactors map and
 * the events about it change in the same order. The instance id returned when adding is the key
 * needed for removing.
 */
#include "tools/standin/BattleInteractors.h"

#include <string>

#include "protocol/events/SceneEvents.h"

namespace standin {

int32_t AddInteractor(BattleWorld& world, int32_t avatarItemId, int32_t interactorId) {
  auto lock = world.Lock();
  if (!world.Avatar(avatarItemId)) return 0;
  const int32_t instanceId = world.NextItemId();
  world.interactors[instanceId] = avatarItemId;
  MMO::Common::CreateInteractor created;
  created.m_interactorId = interactorId;
  created.m_instanceId = instanceId;
  created.m_objects->push_back(avatarItemId);
  world.Broadcast(created);
  world.Log().Info("Interactor " + std::to_string(interactorId) + " instance:" +
                   std::to_string(instanceId) + " on item:" + std::to_string(avatarItemId));
  return instanceId;
}

bool RemoveInteractor(BattleWorld& world, int32_t instanceId) {
  auto lock = world.Lock();
  const auto found = world.interactors.find(instanceId);
  // A second removal of the same instance ends here, without an event.
  if (found == world.interactors.end()) return false;
  world.interactors.erase(found);
  MMO::Common::DestroyInteractor destroyed;
  destroyed.m_instanceId = instanceId;
  world.Broadcast(destroyed);
  world.Log().Info("Interactor instance:" + std::to_string(instanceId) + " removed");
  return true;
}

}  // namespace standin
