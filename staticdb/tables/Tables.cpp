// Placeholder definitions that add no rows; each is replaced by the table's own file.
#include "staticdb/tables/Tables.h"

#include "staticdb/Data.h"

namespace StaticData {

void Fill_account_daily_reward(Data&) {}
void Fill_box(Data&) {}
void Fill_box_drop(Data&) {}
void Fill_box_item(Data&) {}
void Fill_bullet(Data&) {}
void Fill_bullet_trajectory(Data&) {}
void Fill_bullet_type(Data&) {}
void Fill_bundles(Data&) {}
void Fill_custom_item(Data&) {}
void Fill_custom_item_type(Data&) {}
void Fill_daily_reward(Data&) {}
void Fill_exp_info(Data&) {}
void Fill_interactor(Data&) {}
void Fill_level2killxp(Data&) {}
void Fill_levelup(Data&) {}
void Fill_npc(Data&) {}
void Fill_reward_info(Data&) {}
void Fill_text(Data&) {}
void Fill_vehicle(Data&) {}
void Fill_weapon(Data&) {}
void Fill_weapon_loot(Data&) {}
void Fill_weapon_slot_type(Data&) {}
void Fill_weapon_type(Data&) {}
void Fill_weapon_upgrade(Data&) {}

}  // namespace StaticData
