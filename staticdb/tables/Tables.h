#pragma once
// The compiled rows: one function per table with rows, each adding that table's rows to `db` in
// their stored order. Data::Init calls them in table order.

namespace StaticData {

class Data;

void Fill_account_daily_reward(Data& db);
void Fill_box(Data& db);
void Fill_box_drop(Data& db);
void Fill_box_item(Data& db);
void Fill_bullet(Data& db);
void Fill_bullet_trajectory(Data& db);
void Fill_bullet_type(Data& db);
void Fill_bundles(Data& db);
void Fill_custom_item(Data& db);
void Fill_custom_item_type(Data& db);
void Fill_daily_reward(Data& db);
void Fill_exp_info(Data& db);
void Fill_interactor(Data& db);
void Fill_level2killxp(Data& db);
void Fill_levelup(Data& db);
void Fill_npc(Data& db);
void Fill_reward_info(Data& db);
void Fill_text(Data& db);
void Fill_vehicle(Data& db);
void Fill_weapon(Data& db);
void Fill_weapon_loot(Data& db);
void Fill_weapon_slot_type(Data& db);
void Fill_weapon_type(Data& db);
void Fill_weapon_upgrade(Data& db);

}  // namespace StaticData
