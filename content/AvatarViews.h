#pragma once
// The avatar view templates as the editor made them: the local player "Player_Module", other
// players "ForeignPlayer" and bots "AiForeignPlayer" with their capsules, joints, sounds and
// masks; the mech's leg-landing effect on its walk cycle, and the spawn capsule.

namespace content {

// Replaces the base avatar views of the battle assets: call after RegisterBattleAssets.
void RegisterAvatarViews();

}  // namespace content
