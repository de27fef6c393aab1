#pragma once
// The bots as the editor made them: the walking bot's state machine and its parts on the
// "AiForeignPlayer" view, and the turret models with their controller, spinning barrel and
// destroy effect.

#include <string>

namespace content {

// The walking bot's state machine asset.
inline constexpr const char* kBotAnimator = "Battle/Animators/AiSimplePlayer";
// The effect left where a turret goes.
inline constexpr const char* kTurretDestroyEffect = "Effects/TurretDestroy";
// A walking bot chases a target farther than this and attacks one nearer.
inline constexpr float kBotAttackDistance = 15.0f;
// Once attacking it chases again only beyond this.
inline constexpr float kBotChaseAgainDistance = 18.0f;

// Wraps the "AiForeignPlayer" view and the turret models: call after the avatar views and the
// battle assets are registered.
void RegisterBotAssets();

}  // namespace content
