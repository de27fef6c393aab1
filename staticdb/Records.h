/*
 * Gives code typed rows of the game database to read. A field is a reference to a cell and may be
 * null, so a reader checks the reference first, then IsNull, and then takes Value. The fields of a
 * record are listed twice, as declarations and again in its member macro, and the two lists have
 * to change together and keep one order. Rows point at one another by plain integer ids, such as
 * `bullet_id` in `weapon`; the types hold no reference to the target row and do not check that it
 * exists. RecordTypes at the end gathers the types, so a new table has to be added there as well
 * to be reached by code that walks them.
 */
#pragma once
// The record types of the static game database: one type per SQL table, named as the table, with
// one public cell per column, named as the column and in the table's column order. A record made
// with its constructor (or `{}`) has every cell missing. Records are shared by reference: a
// table holds the instance and every lookup returns that same instance; code that needs changed
// values works on a copy (`base::DeepCopy`) or on a fresh record.
//
// The member declarations are the records' wire form: the serializer writes a record as its
// cells in this order, each cell as a presence byte, then Value and IsNull.
//
// Two namespaces are named StaticData: this one (`::StaticData`, the records and the database)
// and `::MMO::DbProxy::StaticData` (enumerations). Code inside `MMO` names the records with the
// leading `::`.

#include <tuple>

#include "staticdb/Variant.h"

namespace StaticData {

// The wire form carries positions, not names. Many neighbours here have the same cell type
// (`money` and `gold`, for example), so two sides that disagree on the order would swap their
// values without any type mismatch.
struct account {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn access_guid{};
  Sql2Cs::TextColumn game_center_id{};
  Sql2Cs::TextColumn google_play_id{};
  Sql2Cs::TextColumn fb_id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn money{};
  Sql2Cs::IntColumn gold{};
  Sql2Cs::IntColumn storage_id{};
  // An empty date cell still holds the zero date, so test IsNull before comparing any of this
  // record's dates with the current time; otherwise an unset date reads as one long past.
  Sql2Cs::DateTimeColumn last_connected_time{};
  Sql2Cs::IntColumn expirience{};
  Sql2Cs::IntColumn type{};
  Sql2Cs::DateTimeColumn ban_chat{};
  Sql2Cs::DateTimeColumn upgrade_start_time{};
  Sql2Cs::DateTimeColumn box_open_start_time{};
  Sql2Cs::IntColumn box_open_slot_index{};
  Sql2Cs::DateTimeColumn create_time{};
  Sql2Cs::IntColumn vehicle_id{};
  Sql2Cs::IntColumn custom_hat_id{};
  Sql2Cs::DateTimeColumn vip_end_time{};
  // `clan_id` here and `leader_id` in `clan` are numbers, so an account and its clan can name each
  // other without forming a loop of shared references.
  Sql2Cs::IntColumn clan_id{};
  Sql2Cs::IntColumn reward_step{};
  Sql2Cs::IntColumn remove_ads{};
  Sql2Cs::IntColumn daily_step{};
  // A float cell, as is `happy_add` in `box_item`, so the two can be added without conversion.
  Sql2Cs::FloatColumn happy{};
  BASE_MEMBERS(account, id, access_guid, game_center_id, google_play_id, fb_id, name, money, gold,
               storage_id, last_connected_time, expirience, type, ban_chat, upgrade_start_time,
               box_open_start_time, box_open_slot_index, create_time, vehicle_id, custom_hat_id,
               vip_end_time, clan_id, reward_step, remove_ads, daily_step, happy)
};

// The day columns run from `day0` to `day7`, which makes eight and not seven; a loop over them has
// to cover both ends.
struct account_daily_reward {
  Sql2Cs::IntColumn id{};
  // Unsigned here, while `account_id` in the other records is a signed cell. Comparing the two
  // directly converts the signed side, so -1 would become 4294967295.
  Sql2Cs::UIntColumn account_id{};
  Sql2Cs::IntColumn day0{};
  Sql2Cs::IntColumn day1{};
  Sql2Cs::IntColumn day2{};
  Sql2Cs::IntColumn day3{};
  Sql2Cs::IntColumn day4{};
  Sql2Cs::IntColumn day5{};
  Sql2Cs::IntColumn day6{};
  Sql2Cs::IntColumn day7{};
  BASE_MEMBERS(account_daily_reward, id, account_id, day0, day1, day2, day3, day4, day5, day6, day7)
};

struct account_event_types {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(account_event_types, id, name)
};

// Each bundle number is followed by its own end time. The pairs are separate cells, so one can be
// present while its partner is missing, and both need a check.
struct account_settings {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn account_id{};
  Sql2Cs::IntColumn current_starter_bundle{};
  Sql2Cs::DateTimeColumn starter_bundle_endtime{};
  Sql2Cs::IntColumn current_rotate_bundle{};
  Sql2Cs::DateTimeColumn rotate_bundle_endtime{};
  BASE_MEMBERS(account_settings, id, account_id, current_starter_bundle, starter_bundle_endtime,
               current_rotate_bundle, rotate_bundle_endtime)
};

struct bans {
  Sql2Cs::IntColumn id{};
  // Text in this record, whereas `type` in `account`, `box`, `vehicle` and `custom_item` is an
  // integer.
  Sql2Cs::TextColumn type{};
  Sql2Cs::TextColumn message{};
  Sql2Cs::IntColumn account_id{};
  Sql2Cs::IntColumn moderator_account_id{};
  // Nothing in the record keeps `date_begin` before `date_end`, and either cell may be missing or
  // empty.
  Sql2Cs::DateTimeColumn date_begin{};
  Sql2Cs::DateTimeColumn date_end{};
  BASE_MEMBERS(bans, id, type, message, account_id, moderator_account_id, date_begin, date_end)
};

struct box {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn open_time{};
  Sql2Cs::IntColumn open_cost{};
  // There is no bool cell type, so yes/no columns such as this one are integers. A cell that holds
  // 0 is still present: test its Value, not merely whether the reference is set.
  Sql2Cs::IntColumn is_hard_price{};
  Sql2Cs::IntColumn level{};
  // The type does not enforce `gold_min` <= `gold_max`; code that draws from the range relies on
  // the table's data for that.
  Sql2Cs::IntColumn gold_min{};
  Sql2Cs::IntColumn gold_max{};
  Sql2Cs::IntColumn type{};
  BASE_MEMBERS(box, id, name, open_time, open_cost, is_hard_price, level, gold_min, gold_max, type)
};

struct box_drop {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn box_id{};
  BASE_MEMBERS(box_drop, id, box_id)
};

// One row can name a weapon, a custom item and a vehicle and also carry gold, money and VIP
// minutes. No column says which of these applies, so a reader has to look at the cells one by one,
// and the type does not rule out several being set.
struct box_item {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn box_id{};
  Sql2Cs::IntColumn weapon_id{};
  Sql2Cs::IntColumn custom_item_id{};
  Sql2Cs::IntColumn vehicle_id{};
  Sql2Cs::IntColumn add_gold{};
  Sql2Cs::IntColumn add_money{};
  Sql2Cs::IntColumn add_vip_minutes{};
  Sql2Cs::IntColumn count{};
  Sql2Cs::FloatColumn happy_add{};
  // The middle value stands between its two limits in the column order: `chance_min`, `chance`,
  // `chance_max`. All three are floats, so a mix-up would not show as a type error.
  Sql2Cs::FloatColumn chance_min{};
  Sql2Cs::FloatColumn chance{};
  Sql2Cs::FloatColumn chance_max{};
  BASE_MEMBERS(box_item, id, box_id, weapon_id, custom_item_id, vehicle_id, add_gold, add_money,
               add_vip_minutes, count, happy_add, chance_min, chance, chance_max)
};

// A table without columns. The macro therefore gets the type name alone, and a serialized record
// contributes no cells. The type still has its place in RecordTypes, so code that walks the tables
// must cope with an empty member list.
struct box_item_drop {
  BASE_MEMBER_LIST(box_item_drop)
};

struct bullet {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  // Compared with EBulletType, whose members are 1 to 3. The value 4 is a real row of
  // `bullet_type` without a member, so a switch over the enumeration needs a path for it.
  Sql2Cs::IntColumn bullet_type_id{};
  Sql2Cs::FloatColumn speed{};
  Sql2Cs::FloatColumn explosion_radius{};
  Sql2Cs::FloatColumn life_time{};
  Sql2Cs::FloatColumn life_time_random{};
  Sql2Cs::FloatColumn armor_penetration{};
  // The two interactor groups are not laid out alike: the first runs id, time, power, the second
  // id, power, time. Copying the first group's order for the second would exchange two floats
  // unnoticed.
  Sql2Cs::IntColumn interactor_id{};
  Sql2Cs::FloatColumn interactor_time{};
  Sql2Cs::FloatColumn power{};
  Sql2Cs::IntColumn interactor2_id{};
  Sql2Cs::FloatColumn power2{};
  Sql2Cs::FloatColumn interactor2_time{};
  // Compared with EBulletTrajectory, where LINE is 0. An empty cell also stores 0, so reading
  // Value without testing IsNull would take an unset trajectory for LINE.
  Sql2Cs::IntColumn trajectory_id{};
  BASE_MEMBERS(bullet, id, name, bullet_type_id, speed, explosion_radius, life_time,
               life_time_random, armor_penetration, interactor_id, interactor_time, power,
               interactor2_id, power2, interactor2_time, trajectory_id)
};

// Ids start at 0 here, so 0 is a valid row and cannot serve as a "none" mark.
struct bullet_trajectory {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(bullet_trajectory, id, name)
};

// Ids start at 1, unlike `bullet_trajectory`, so the zero of an empty cell matches no EBulletType
// member.
struct bullet_type {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(bullet_type, id, name)
};

// The contents are spread over numbered columns instead of child rows: three custom items, four
// weapons and three vehicles. Another item of a kind needs a new column here and in the member
// list.
struct bundles {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::TextColumn store_id{};
  Sql2Cs::IntColumn hard_money{};
  Sql2Cs::IntColumn soft_money{};
  Sql2Cs::IntColumn customitem_id1{};
  Sql2Cs::IntColumn customitem_id2{};
  Sql2Cs::IntColumn customitem_id3{};
  Sql2Cs::IntColumn weapon_id1{};
  Sql2Cs::IntColumn weapon_id2{};
  Sql2Cs::IntColumn weapon_id3{};
  Sql2Cs::IntColumn weapon_id4{};
  // The fourth weapon alone has a count column; the other weapons, the custom items and the
  // vehicles have none.
  Sql2Cs::IntColumn weapon_id4_count{};
  Sql2Cs::IntColumn vehicle_id1{};
  Sql2Cs::IntColumn vehicle_id2{};
  Sql2Cs::IntColumn vehicle_id3{};
  Sql2Cs::IntColumn starter{};
  // An integer, not a date; `time` in `events_log` is a date cell, so the two are not
  // interchangeable despite the shared name.
  Sql2Cs::IntColumn time{};
  Sql2Cs::IntColumn repeatability{};
  Sql2Cs::IntColumn priority{};
  Sql2Cs::IntColumn repeatability_views{};
  BASE_MEMBERS(bundles, id, name, store_id, hard_money, soft_money, customitem_id1, customitem_id2,
               customitem_id3, weapon_id1, weapon_id2, weapon_id3, weapon_id4, weapon_id4_count,
               vehicle_id1, vehicle_id2, vehicle_id3, starter, time, repeatability, priority,
               repeatability_views)
};

// Ties a user to a bundle by two numbers. The account column is called `user_id` here and in
// `sales`, while other records call it `account_id`.
struct bundles_purchased {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn user_id{};
  Sql2Cs::IntColumn bundle_id{};
  Sql2Cs::IntColumn count{};
  Sql2Cs::IntColumn viewed{};
  BASE_MEMBERS(bundles_purchased, id, user_id, bundle_id, count, viewed)
};

struct clan {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::TextColumn min_name{};
  Sql2Cs::IntColumn score{};
  Sql2Cs::IntColumn level{};
  Sql2Cs::IntColumn leader_id{};
  BASE_MEMBERS(clan, id, name, min_name, score, level, leader_id)
};

// Carries a weapon id besides its own id. The two are separate number ranges, so a value from one
// must not be used to look up the other.
struct custom_item {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn type{};
  Sql2Cs::IntColumn price{};
  Sql2Cs::IntColumn is_hard_price{};
  Sql2Cs::IntColumn grade{};
  Sql2Cs::IntColumn can_buy{};
  Sql2Cs::IntColumn parts_to_craft{};
  Sql2Cs::IntColumn weapon_id{};
  BASE_MEMBERS(custom_item, id, name, type, price, is_hard_price, grade, can_buy, parts_to_craft,
               weapon_id)
};

struct custom_item_type {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(custom_item_type, id, name)
};

// Shaped like `box_item` without the chances: weapon, custom item and vehicle ids share the row,
// and no column tells which one is meant. The single `count` does not say which of them it belongs
// to either.
struct daily_reward {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn weapon_id{};
  Sql2Cs::IntColumn custom_item_id{};
  Sql2Cs::IntColumn vehicle_id{};
  Sql2Cs::IntColumn add_gold{};
  Sql2Cs::IntColumn add_money{};
  Sql2Cs::IntColumn count{};
  BASE_MEMBERS(daily_reward, id, weapon_id, custom_item_id, vehicle_id, add_gold, add_money, count)
};

struct events_log {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn event_id{};
  Sql2Cs::DateTimeColumn time{};
  Sql2Cs::IntColumn account_id{};
  BASE_MEMBERS(events_log, id, event_id, time, account_id)
};

// The last four columns go winner then looser for exp, and then the same for gold. So `exp_looser`
// comes before `gold_winner`; all are integers, and a wrong order would pass unnoticed.
struct exp_info {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn exp{};
  Sql2Cs::IntColumn gold{};
  Sql2Cs::IntColumn exp_winner{};
  Sql2Cs::IntColumn exp_looser{};
  Sql2Cs::IntColumn gold_winner{};
  Sql2Cs::IntColumn gold_looser{};
  BASE_MEMBERS(exp_info, id, exp, gold, exp_winner, exp_looser, gold_winner, gold_looser)
};

// The pair has no fixed order: 5, 9 and 9, 5 are different rows to this type. A search for a link
// between two ids has to try both ways round.
struct friends {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn first{};
  Sql2Cs::IntColumn second{};
  BASE_MEMBERS(friends, id, first, second)
};

struct inapp {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn account_id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::TextColumn order{};
  Sql2Cs::TextColumn token{};
  Sql2Cs::TextColumn product_name{};
  Sql2Cs::IntColumn cost{};
  BASE_MEMBERS(inapp, id, account_id, name, order, token, product_name, cost)
};

// A bullet can name two of these, through `interactor_id` and `interactor2_id`, each with its own
// power and time stored in the bullet and not here.
struct interactor {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn max_stack{};
  Sql2Cs::IntColumn is_damage{};
  BASE_MEMBERS(interactor, id, name, max_stack, is_damage)
};

// One type serves for vehicles, weapons and custom items. The five upgrade columns are present
// whatever the row holds, so find out what the item is before reading them.
struct item {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn storage_id{};
  Sql2Cs::IntColumn vehicle_id{};
  Sql2Cs::IntColumn upgrade_tower{};
  Sql2Cs::IntColumn upgrade_gun{};
  Sql2Cs::IntColumn upgrade_armor{};
  Sql2Cs::IntColumn upgrade_engine{};
  Sql2Cs::IntColumn upgrade_track{};
  Sql2Cs::IntColumn weapon_id{};
  Sql2Cs::IntColumn custom_item_id{};
  Sql2Cs::IntColumn count{};
  Sql2Cs::IntColumn skin_id{};
  BASE_MEMBERS(item, id, storage_id, vehicle_id, upgrade_tower, upgrade_gun, upgrade_armor,
               upgrade_engine, upgrade_track, weapon_id, custom_item_id, count, skin_id)
};

// A grid with no `id` column: the row is chosen by `caster_level`, the column by the target's
// level. Caster level 3 against target level 5 is `target_level_5` in the row whose `caster_level`
// is 3. Generic code that expects an `id` in first place does not fit this record.
struct level2killxp {
  Sql2Cs::IntColumn caster_level{};
  Sql2Cs::FloatColumn target_level_1{};
  Sql2Cs::FloatColumn target_level_2{};
  Sql2Cs::FloatColumn target_level_3{};
  Sql2Cs::FloatColumn target_level_4{};
  Sql2Cs::FloatColumn target_level_5{};
  Sql2Cs::FloatColumn target_level_6{};
  Sql2Cs::FloatColumn target_level_7{};
  Sql2Cs::FloatColumn target_level_8{};
  Sql2Cs::FloatColumn target_level_9{};
  Sql2Cs::FloatColumn target_level_10{};
  // The last target column. A target level of 0 or of 12 and more has no cell, so the caller has
  // to limit the level to 1 to 11 first.
  Sql2Cs::FloatColumn target_level_11{};
  BASE_MEMBERS(level2killxp, caster_level, target_level_1, target_level_2, target_level_3,
               target_level_4, target_level_5, target_level_6, target_level_7, target_level_8,
               target_level_9, target_level_10, target_level_11)
};

// Four reward weapons but just two counts: `reward_weapon_3` and `reward_weapon_4` have no count
// column, so a loop over the four cannot read a count for each.
struct levelup {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn xp{};
  Sql2Cs::FloatColumn box_gold_mult{};
  Sql2Cs::IntColumn reward_gold{};
  Sql2Cs::IntColumn reward_money{};
  Sql2Cs::IntColumn reward_weapon_1{};
  Sql2Cs::IntColumn reward_weapon_2{};
  Sql2Cs::IntColumn reward_weapon_3{};
  Sql2Cs::IntColumn reward_weapon_4{};
  Sql2Cs::IntColumn reward_weapon_1_count{};
  Sql2Cs::IntColumn reward_weapon_2_count{};
  Sql2Cs::IntColumn reward_vip_add{};
  BASE_MEMBERS(levelup, id, name, xp, box_gold_mult, reward_gold, reward_money, reward_weapon_1,
               reward_weapon_2, reward_weapon_3, reward_weapon_4, reward_weapon_1_count,
               reward_weapon_2_count, reward_vip_add)
};

// Has a `level` of its own, separate from the `level` of the vehicle it names; changing one leaves
// the other as it was.
struct npc {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn level{};
  Sql2Cs::IntColumn vehicle_id{};
  Sql2Cs::FloatColumn accuracy{};
  Sql2Cs::IntColumn min_player_hp{};
  BASE_MEMBERS(npc, id, level, vehicle_id, accuracy, min_player_hp)
};

struct reward_info {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn exp{};
  Sql2Cs::IntColumn gold{};
  Sql2Cs::IntColumn money{};
  Sql2Cs::IntColumn rating{};
  BASE_MEMBERS(reward_info, id, name, exp, gold, money, rating)
};

// Five sizes, each with an x15 and then an x20 column. Counting `id` as 0, size s starts at
// position 2 + 2 * s: big is s = 2, so `big_x15` is at 6 and `big_x20` at 7.
struct sales {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn user_id{};
  Sql2Cs::IntColumn small_x15{};
  Sql2Cs::IntColumn small_x20{};
  Sql2Cs::IntColumn medium_x15{};
  Sql2Cs::IntColumn medium_x20{};
  Sql2Cs::IntColumn big_x15{};
  Sql2Cs::IntColumn big_x20{};
  Sql2Cs::IntColumn big2_x15{};
  Sql2Cs::IntColumn big2_x20{};
  Sql2Cs::IntColumn ultra_x15{};
  Sql2Cs::IntColumn ultra_x20{};
  BASE_MEMBERS(sales, id, user_id, small_x15, small_x20, medium_x15, medium_x20, big_x15, big_x20,
               big2_x15, big2_x20, ultra_x15, ultra_x20)
};

// The level limits and the two dates are independent cells; nothing here orders them or says
// whether the end itself still counts.
struct special_offers {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::TextColumn ui_lable{};
  Sql2Cs::IntColumn type{};
  Sql2Cs::TextColumn place{};
  Sql2Cs::IntColumn priority{};
  Sql2Cs::IntColumn level_start{};
  Sql2Cs::IntColumn level_end{};
  Sql2Cs::DateTimeColumn begin_time{};
  Sql2Cs::DateTimeColumn end_time{};
  // Text, so a number kept here has to be parsed, and the parser must be ready for a cell without
  // text.
  Sql2Cs::TextColumn value{};
  BASE_MEMBERS(special_offers, id, name, ui_lable, type, place, priority, level_start, level_end,
               begin_time, end_time, value)
};

// The columns do not follow the values of EWeaponSlotType: `auto2` comes right after `auto1` here,
// but AUTO2 is 7 and PISTOL is 1. Map slots to columns by name, never by offset.
struct storage {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn auto1{};
  Sql2Cs::IntColumn auto2{};
  Sql2Cs::IntColumn pistol{};
  Sql2Cs::IntColumn head{};
  Sql2Cs::IntColumn body{};
  Sql2Cs::IntColumn support{};
  Sql2Cs::IntColumn grenade{};
  Sql2Cs::IntColumn box_slot1{};
  Sql2Cs::IntColumn box_slot2{};
  Sql2Cs::IntColumn box_slot3{};
  Sql2Cs::IntColumn box_slot4{};
  BASE_MEMBERS(storage, id, auto1, auto2, pistol, head, body, support, grenade, box_slot1,
               box_slot2, box_slot3, box_slot4)
};

// One column per language. A text cell can be missing, be empty, or be valued and yet hold no
// text, so a reader needs a fallback for all three. A further language means a new column and a
// new entry in the member list.
struct text {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn key{};
  Sql2Cs::TextColumn ru{};
  Sql2Cs::TextColumn en{};
  Sql2Cs::TextColumn pl{};
  BASE_MEMBERS(text, id, key, ru, en, pl)
};

// StaticDb::InstantiateVehicleRecord makes records of this type with just `speed`, `hardness`,
// `attackspeed` and `damage` set. Code that may receive such a record must not follow `id`, `name`
// or another field before checking that it is there.
struct vehicle {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::IntColumn price{};
  Sql2Cs::IntColumn is_hard_price{};
  Sql2Cs::IntColumn show_in_game{};
  Sql2Cs::IntColumn speed{};
  Sql2Cs::IntColumn hardness{};
  Sql2Cs::IntColumn attackspeed{};
  Sql2Cs::IntColumn damage{};
  // Multiplying the integer `price` by this float is done in float, which is exact for whole
  // numbers up to 16777216; the result then needs rounding back to an integer.
  Sql2Cs::FloatColumn upgrade_price_mult{};
  Sql2Cs::FloatColumn upgrade_time_mult{};
  Sql2Cs::FloatColumn gold_mult{};
  Sql2Cs::IntColumn level{};
  Sql2Cs::IntColumn type{};
  Sql2Cs::IntColumn grade{};
  Sql2Cs::IntColumn parts_to_craft{};
  Sql2Cs::IntColumn can_buy{};
  Sql2Cs::IntColumn enable{};
  Sql2Cs::IntColumn view_id{};
  Sql2Cs::IntColumn armored_weapon_id{};
  Sql2Cs::IntColumn armored_weapon_sec_id{};
  BASE_MEMBERS(vehicle, id, name, price, is_hard_price, show_in_game, speed, hardness, attackspeed,
               damage, upgrade_price_mult, upgrade_time_mult, gold_mult, level, type, grade,
               parts_to_craft, can_buy, enable, view_id, armored_weapon_id, armored_weapon_sec_id)
};

// The widest record, with thirty columns. Firing values that belong to the projectile, such as its
// speed, are not here but in the `bullet` row that `bullet_id` names.
struct weapon {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  Sql2Cs::FloatColumn cooldown{};
  Sql2Cs::FloatColumn reload_time{};
  Sql2Cs::IntColumn rays_per_attack{};
  Sql2Cs::IntColumn bullets_per_attack{};
  Sql2Cs::IntColumn bullets_count{};
  Sql2Cs::IntColumn bullets_storage{};
  Sql2Cs::IntColumn bullet_id{};
  // Compared with EWeaponType, whose members start at 1, so the zero of an empty cell matches none
  // of them.
  Sql2Cs::IntColumn weapon_type_id{};
  Sql2Cs::FloatColumn scatter{};
  Sql2Cs::FloatColumn scatter_in_move{};
  // Compared with EWeaponSlotType, where AUTO1 is 0. An empty cell read without its flag would put
  // the weapon in that slot.
  Sql2Cs::IntColumn weapon_slot_type_id{};
  Sql2Cs::IntColumn show_in_game{};
  Sql2Cs::FloatColumn shoot_delay{};
  Sql2Cs::FloatColumn reticle_zoom{};
  Sql2Cs::IntColumn can_move{};
  Sql2Cs::IntColumn can_rotate{};
  Sql2Cs::FloatColumn move_speed_mult{};
  Sql2Cs::IntColumn price{};
  Sql2Cs::IntColumn is_hard_price{};
  Sql2Cs::IntColumn buy_count{};
  Sql2Cs::TextColumn description{};
  Sql2Cs::IntColumn level{};
  // Both upgrade times are integers while the price multiplier below is a float, so a shared
  // formula for time and price has to convert.
  Sql2Cs::IntColumn upgrade_time{};
  Sql2Cs::IntColumn upgrade_time_add{};
  Sql2Cs::FloatColumn upgrade_price_mult{};
  Sql2Cs::IntColumn is_consumable{};
  Sql2Cs::IntColumn is_upgradable{};
  Sql2Cs::IntColumn is_reload_per_bullet{};
  BASE_MEMBERS(weapon, id, name, cooldown, reload_time, rays_per_attack, bullets_per_attack,
               bullets_count, bullets_storage, bullet_id, weapon_type_id, scatter, scatter_in_move,
               weapon_slot_type_id, show_in_game, shoot_delay, reticle_zoom, can_move, can_rotate,
               move_speed_mult, price, is_hard_price, buy_count, description, level, upgrade_time,
               upgrade_time_add, upgrade_price_mult, is_consumable, is_upgradable,
               is_reload_per_bullet)
};

struct weapon_loot {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn weapon_id{};
  Sql2Cs::IntColumn low{};
  Sql2Cs::IntColumn medium{};
  // Spelled `hight`, as in `consumables_hight`; the field follows the column name, so keep the
  // spelling. The consumables group has no `epic` column, so the two groups differ in length.
  Sql2Cs::IntColumn hight{};
  Sql2Cs::IntColumn epic{};
  Sql2Cs::IntColumn consumables_low{};
  Sql2Cs::IntColumn consumables_medium{};
  Sql2Cs::IntColumn consumables_hight{};
  BASE_MEMBERS(weapon_loot, id, weapon_id, low, medium, hight, epic, consumables_low,
               consumables_medium, consumables_hight)
};

struct weapon_slot_type {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(weapon_slot_type, id, name)
};

struct weapon_type {
  Sql2Cs::IntColumn id{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(weapon_type, id, name)
};

// A row belongs to a weapon and an upgrade level together, so finding a step means matching both
// `weapon_id` and `upgrade_level`; `id` by itself does not give the level.
struct weapon_upgrade {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn weapon_id{};
  Sql2Cs::IntColumn upgrade_level{};
  Sql2Cs::IntColumn price{};
  Sql2Cs::IntColumn time{};
  BASE_MEMBERS(weapon_upgrade, id, weapon_id, upgrade_level, price, time)
};

// Holds a name next to the account id. It is a cell of its own, so a later change to `name` in
// `account` does not reach it.
struct week_xp_event {
  Sql2Cs::IntColumn id{};
  Sql2Cs::IntColumn account_id{};
  Sql2Cs::IntColumn xp{};
  Sql2Cs::TextColumn name{};
  BASE_MEMBERS(week_xp_event, id, account_id, xp, name)
};

// The 39 record types in the database's table order, for code that walks every table type.
using RecordTypes =
    std::tuple<account, account_daily_reward, account_event_types, account_settings, bans, box,
               box_drop, box_item, box_item_drop, bullet, bullet_trajectory, bullet_type, bundles,
               bundles_purchased, clan, custom_item, custom_item_type, daily_reward, events_log,
               exp_info, friends, inapp, interactor, item, level2killxp, levelup, npc, reward_info,
               sales, special_offers, storage, text, vehicle, weapon, weapon_loot, weapon_slot_type,
               weapon_type, weapon_upgrade, week_xp_event>;

}  // namespace StaticData
