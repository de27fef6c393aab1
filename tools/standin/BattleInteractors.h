#pragma once
// Interactor effects the battle stand-in puts on an avatar and takes off again, as the battle
// server does when a bonus, a shield or a jump pad acts on it: every player in the world is told.

#include <cstdint>

#include "tools/standin/BattleStandin.h"

namespace standin {

// Puts an interactor of kind `interactorId` on the avatar; its new instance id, or 0 when the
// match has no such avatar. Takes the world's lock.
int32_t AddInteractor(BattleWorld& world, int32_t avatarItemId, int32_t interactorId);
// Takes the interactor instance off its avatar; false when no such instance is on. Takes the
// world's lock.
bool RemoveInteractor(BattleWorld& world, int32_t instanceId);

}  // namespace standin
