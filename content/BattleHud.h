#pragma once
// The battle screen's interface of "Map_5": the HUD root on its own canvas with the touch
// controls, the in-game panel (round timer, reticle, the map, scoreboard, pause, exit and
// video-capture buttons, the network-problem marker, the emoji picker), the pre-battle panel,
// the overlays, the big map, the scoreboard, the squad spectator view, the respawn countdown,
// the connection-lost dialog and, made after the root so that one Escape closes it, the pause
// menu with its options panel. The final dialog is a template the root makes at the match's end.

#include "engine/Object.h"

class GameRules;

namespace UI::Battle {
class BattleUi;
}

namespace content {

inline constexpr const char* kBattleCanvas = "BattleCanvas";
inline constexpr const char* kFinalDlgTemplate = "Battle/GameFinalDlg";

// Registers the final dialog's template.
void RegisterBattleHudTemplates();
// Builds the HUD and makes it the rule view's HUD root.
engine::Ref<UI::Battle::BattleUi> AddBattleHud(GameRules& rules);

}  // namespace content
