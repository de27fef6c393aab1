#pragma once
// The battle screen's running record of "Map_5": the kill feed with its row template and the
// scoreboard's two containers with their row template, and the team modes' info view.

#include "engine/Canvas.h"

namespace UI::Battle {
class BattleUi;
}

namespace content {

inline constexpr const char* kKillRowTemplate = "Battle/KillListElement";
inline constexpr const char* kScoreRowTemplate = "Battle/InGameTeamListElement";

// Adds the kill feed to `canvas` and the rows' containers to the root's scoreboard.
void AddBattleFeed(const engine::Ref<engine::RectTransform>& canvas, UI::Battle::BattleUi& root);

}  // namespace content
