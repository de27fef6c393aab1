// Placeholder definitions that add no rows; each is replaced by the table's own file.
#include "staticdb/tables/Tables.h"

#include "staticdb/Data.h"

namespace StaticData {

void Fill_account_daily_reward(Data&) {}
void Fill_bullet(Data&) {}
void Fill_bullet_trajectory(Data&) {}
void Fill_bullet_type(Data&) {}
void Fill_text(Data&) {}
void Fill_weapon(Data&) {}
void Fill_weapon_loot(Data&) {}
void Fill_weapon_slot_type(Data&) {}
void Fill_weapon_type(Data&) {}
void Fill_weapon_upgrade(Data&) {}

}  // namespace StaticData
