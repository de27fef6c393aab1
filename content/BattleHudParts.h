#pragma once
// The parts of "Map_5"'s battle screen around the local player: the health bar, one control
// panel per layout, the sniper lock-on indicator, the reticle's frame, shot-delay fill and
// alpha, the pick-up row with its offer buttons, the tile mini-map
// with its layers and marker templates (the rule view's mini-map), the proximity and zone radars
// with the radar camera, the big map's zone radar, and the name-plate template of the other
// players' views.

#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"

class GameRules;

namespace UI::Battle {
class BattleUi;
}

namespace content {

inline constexpr const char* kNamePlateTemplate = "Battle/ObjectLable";

// Builds the parts on the battle canvas and hands the mini-map to the rule view.
void AddBattleHudParts(GameRules& rules, const engine::Ref<engine::RectTransform>& canvas,
                       const engine::Ref<UI::Battle::BattleUi>& root);
// The name plate's template (registered on first use).
engine::Ref<engine::Template> NamePlateTemplate();

}  // namespace content
