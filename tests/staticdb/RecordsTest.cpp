/*
 * Checks the record types of the static database in two ways, both through their run-time type
 * descriptions. The first group turns each type in RecordTypes into a text of column names and
 * cell types and compares it with a hand-written catalogue, then checks totals, memory layout and
 * the state of new records. The second group copies records and checks that every cell keeps its
 * state while no cell is shared. Throughout, a cell may be missing (a null pointer), empty (its
 * null flag set, perhaps with a value behind it) or valued.
 */
#include <gtest/gtest.h>

#include <map>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/Type.h"
#include "staticdb/Records.h"

namespace {

// The column lists of the 39 tables, in table order: "name:type" in column order.
struct ExpectedTable {
  // Compared with the name in the type description, so it must be spelled exactly like the record.
  std::string_view name;
  // Entries are parted by one blank, with none at the end, because the whole text is compared at
  // once. It is empty for a table without columns.
  std::string_view columns;
};
// Paired with RecordTypes by index, so a new table must be entered at the same position in both.
// Long lists are split into adjacent literals that the compiler joins, which is why each piece but
// the last ends in a blank.
const ExpectedTable kTables[] = {
    {"account",
     "id:int access_guid:string game_center_id:string google_play_id:string fb_id:string "
     "name:string money:int gold:int storage_id:int last_connected_time:DateTime expirience:int "
     "type:int ban_chat:DateTime upgrade_start_time:DateTime box_open_start_time:DateTime "
     "box_open_slot_index:int create_time:DateTime vehicle_id:int custom_hat_id:int "
     "vip_end_time:DateTime clan_id:int reward_step:int remove_ads:int daily_step:int happy:float"},
    {"account_daily_reward",
     "id:int account_id:uint day0:int day1:int day2:int day3:int day4:int day5:int day6:int "
     "day7:int"},
    {"account_event_types", "id:int name:string"},
    {"account_settings",
     "id:int account_id:int current_starter_bundle:int starter_bundle_endtime:DateTime "
     "current_rotate_bundle:int rotate_bundle_endtime:DateTime"},
    {"bans",
     "id:int type:string message:string account_id:int moderator_account_id:int "
     "date_begin:DateTime date_end:DateTime"},
    {"box",
     "id:int name:string open_time:int open_cost:int is_hard_price:int level:int gold_min:int "
     "gold_max:int type:int"},
    {"box_drop", "id:int box_id:int"},
    {"box_item",
     "id:int box_id:int weapon_id:int custom_item_id:int vehicle_id:int add_gold:int add_money:int "
     "add_vip_minutes:int count:int happy_add:float chance_min:float chance:float "
     "chance_max:float"},
    {"box_item_drop", ""},
    {"bullet",
     "id:int name:string bullet_type_id:int speed:float explosion_radius:float life_time:float "
     "life_time_random:float armor_penetration:float interactor_id:int interactor_time:float "
     "power:float interactor2_id:int power2:float interactor2_time:float trajectory_id:int"},
    {"bullet_trajectory", "id:int name:string"},
    {"bullet_type", "id:int name:string"},
    {"bundles",
     "id:int name:string store_id:string hard_money:int soft_money:int customitem_id1:int "
     "customitem_id2:int customitem_id3:int weapon_id1:int weapon_id2:int weapon_id3:int "
     "weapon_id4:int weapon_id4_count:int vehicle_id1:int vehicle_id2:int vehicle_id3:int "
     "starter:int time:int repeatability:int priority:int repeatability_views:int"},
    {"bundles_purchased", "id:int user_id:int bundle_id:int count:int viewed:int"},
    {"clan", "id:int name:string min_name:string score:int level:int leader_id:int"},
    {"custom_item",
     "id:int name:string type:int price:int is_hard_price:int grade:int can_buy:int "
     "parts_to_craft:int weapon_id:int"},
    {"custom_item_type", "id:int name:string"},
    {"daily_reward",
     "id:int weapon_id:int custom_item_id:int vehicle_id:int add_gold:int add_money:int count:int"},
    {"events_log", "id:int event_id:int time:DateTime account_id:int"},
    {"exp_info",
     "id:int exp:int gold:int exp_winner:int exp_looser:int gold_winner:int gold_looser:int"},
    {"friends", "id:int first:int second:int"},
    {"inapp",
     "id:int account_id:int name:string order:string token:string product_name:string cost:int"},
    {"interactor", "id:int name:string max_stack:int is_damage:int"},
    {"item",
     "id:int storage_id:int vehicle_id:int upgrade_tower:int upgrade_gun:int upgrade_armor:int "
     "upgrade_engine:int upgrade_track:int weapon_id:int custom_item_id:int count:int skin_id:int"},
    {"level2killxp",
     "caster_level:int target_level_1:float target_level_2:float target_level_3:float "
     "target_level_4:float target_level_5:float target_level_6:float target_level_7:float "
     "target_level_8:float target_level_9:float target_level_10:float target_level_11:float"},
    {"levelup",
     "id:int name:string xp:int box_gold_mult:float reward_gold:int reward_money:int "
     "reward_weapon_1:int reward_weapon_2:int reward_weapon_3:int reward_weapon_4:int "
     "reward_weapon_1_count:int reward_weapon_2_count:int reward_vip_add:int"},
    {"npc", "id:int level:int vehicle_id:int accuracy:float min_player_hp:int"},
    {"reward_info", "id:int name:string exp:int gold:int money:int rating:int"},
    {"sales",
     "id:int user_id:int small_x15:int small_x20:int medium_x15:int medium_x20:int big_x15:int "
     "big_x20:int big2_x15:int big2_x20:int ultra_x15:int ultra_x20:int"},
    {"special_offers",
     "id:int name:string ui_lable:string type:int place:string priority:int level_start:int "
     "level_end:int begin_time:DateTime end_time:DateTime value:string"},
    {"storage",
     "id:int auto1:int auto2:int pistol:int head:int body:int support:int grenade:int "
     "box_slot1:int box_slot2:int box_slot3:int box_slot4:int"},
    {"text", "id:int key:string ru:string en:string pl:string"},
    {"vehicle",
     "id:int name:string price:int is_hard_price:int show_in_game:int speed:int hardness:int "
     "attackspeed:int damage:int upgrade_price_mult:float upgrade_time_mult:float gold_mult:float "
     "level:int type:int grade:int parts_to_craft:int can_buy:int enable:int view_id:int "
     "armored_weapon_id:int armored_weapon_sec_id:int"},
    {"weapon",
     "id:int name:string cooldown:float reload_time:float rays_per_attack:int "
     "bullets_per_attack:int bullets_count:int bullets_storage:int bullet_id:int "
     "weapon_type_id:int scatter:float scatter_in_move:float weapon_slot_type_id:int "
     "show_in_game:int shoot_delay:float reticle_zoom:float can_move:int can_rotate:int "
     "move_speed_mult:float price:int is_hard_price:int buy_count:int description:string level:int "
     "upgrade_time:int upgrade_time_add:int upgrade_price_mult:float is_consumable:int "
     "is_upgradable:int is_reload_per_bullet:int"},
    {"weapon_loot",
     "id:int weapon_id:int low:int medium:int hight:int epic:int consumables_low:int "
     "consumables_medium:int consumables_hight:int"},
    {"weapon_slot_type", "id:int name:string"},
    {"weapon_type", "id:int name:string"},
    {"weapon_upgrade", "id:int weapon_id:int upgrade_level:int price:int time:int"},
    {"week_xp_event", "id:int account_id:int xp:int name:string"},
};

// The cell type of a record member, as the column lists name it ("" for anything else).
std::string CellTypeName(const base::Member& m) {
  const base::TypeDesc& t = m.Type();
  // Cells are held through pointers, so a method or a plain field is no column and gets the empty
  // name.
  if (!m.IsField() || t.kind != base::TypeKind::Ptr) return "";
  // The cell's type is read from its Value member, not from the name of the cell class. For an int
  // column the pointer leads to the cell type, whose Value has kind Int32, which gives "int".
  const base::Member* value = t.element().Find("Value");
  if (!value) return "";
  switch (value->Type().kind) {
    case base::TypeKind::Int32:
      return "int";
    case base::TypeKind::Float:
      return "float";
    // Text cells hold a nullable string, so a text can lack a value even when the cell's own null
    // flag is clear.
    case base::TypeKind::NullableString:
      return "string";
    case base::TypeKind::UInt32:
      return "uint";
    case base::TypeKind::DateTime:
      return "DateTime";
    default:
      // A kind not listed above leaves an entry such as "id:" with nothing after the colon, which
      // makes the comparison with the catalogue fail.
      return "";
  }
}

// Follows the order of Members(), so two swapped columns change the text even if they have the
// same type. A result looks like "id:int name:string".
std::string DescribeColumns(const base::TypeDesc& record) {
  std::string out;
  for (const base::Member& m : record.Members()) {
    // The blank goes before every entry but the first, which leaves none at the end.
    if (!out.empty()) out += ' ';
    out += std::string(m.name) + ":" + CellTypeName(m);
  }
  return out;
}

// Turns the compile-time list of records into a vector that can be walked with an index, in the
// same order as the tuple.
std::vector<const base::TypeDesc*> AllRecordTypes() {
  // The tuple is built only so that the lambda can deduce the record types from its elements;
  // their values are never read.
  return std::apply(
      [](const auto&... r) {
        // Each r is a const reference, so its qualifiers are stripped before TypeOf is asked for
        // the record type.
        return std::vector<const base::TypeDesc*>{
            &base::TypeOf<std::remove_cvref_t<decltype(r)>>()...};
      },
      StaticData::RecordTypes{});
}

TEST(Records, EveryTableHasItsColumnsInOrderWithTheirCellTypes) {
  auto types = AllRecordTypes();
  // Must stop the test when the counts differ, because the loop runs over types.size() and would
  // otherwise index past the end of kTables.
  ASSERT_EQ(types.size(), std::size(kTables));
  for (size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(kTables[i].name);
    EXPECT_EQ(types[i]->name, kTables[i].name);
    EXPECT_EQ(types[i]->kind, base::TypeKind::Record);
    EXPECT_EQ(DescribeColumns(*types[i]), kTables[i].columns);
  }
}

// A second check that does not depend on kTables: the totals add up to 329 columns. When a column
// is added or removed, both the catalogue and the total of its type have to change.
TEST(Records, CatalogueTotalsByCellType) {
  std::map<std::string, int> byType;
  int tablesWithoutColumns = 0;
  for (const base::TypeDesc* t : AllRecordTypes()) {
    if (t->Members().empty()) ++tablesWithoutColumns;
    // A missing key starts at 0 in the map, so no type needs to be entered beforehand. Columns
    // whose type has no name are counted under the empty key.
    for (const base::Member& m : t->Members()) ++byType[CellTypeName(m)];
  }
  EXPECT_EQ(byType["int"], 238);
  EXPECT_EQ(byType["float"], 38);
  EXPECT_EQ(byType["string"], 39);
  EXPECT_EQ(byType["DateTime"], 13);
  EXPECT_EQ(byType["uint"], 1);
  // The lookups above insert any key that was absent, so the size is at least five here. What
  // makes it larger is a column counted under the empty key.
  EXPECT_EQ(byType.size(), 5u) << "a member of another type";
  // The one table without columns is box_item_drop.
  EXPECT_EQ(tablesWithoutColumns, 1);
}

// The declaration must cover every data member of each record, in memory order.
TEST(Records, DeclarationsCoverEveryField) {
  // The fold over the comma operator runs the inner lambda once for each record type, in tuple
  // order. The lambda is needed so that R can be named for each element.
  std::apply(
      [](const auto&... r) {
        (
            [&] {
              using R = std::remove_cvref_t<decltype(r)>;
              // The check answers with text, and an empty text means that the declared members
              // match the record's layout; otherwise the text appears in the failure message.
              EXPECT_EQ(base::CheckMemberLayout<R>(), "") << R::BaseTypeName();
            }(),
            ...);
      },
      StaticData::RecordTypes{});
}

TEST(Records, ANewRecordHasEveryCellMissing) {
  std::apply(
      [](const auto&... r) {
        (
            [&] {
              using R = std::remove_cvref_t<decltype(r)>;
              R fresh;
              // Goes through the type description, so the test also covers columns added later.
              // ptrOps tests a pointer of any cell type by its address inside the record.
              for (const base::Member& m : base::TypeOf<R>().Members())
                EXPECT_FALSE(m.Type().ptrOps->has(m.address(&fresh)))
                    << R::BaseTypeName() << "." << m.name;
            }(),
            ...);
      },
      StaticData::RecordTypes{});
}

// A weapon row with every kind of cell state: valued, empty (with a value behind the flag),
// missing, and text cells holding "" and no text at all.
base::Ptr<StaticData::weapon> MixedWeapon() {
  auto w = base::New<StaticData::weapon>();
  w->id = Sql2Cs::Cell(14);
  w->name = Sql2Cs::Cell("AK-47");
  // The second argument is the null flag: this cell counts as empty but still carries 0.25, and a
  // copy must keep both.
  w->cooldown = base::New<Sql2Cs::FloatCell>(0.25f, true);
  w->description = Sql2Cs::Cell("");
  // With the flag clear this is an ordinary valued cell, in the same state as one made by Cell().
  w->reload_time = base::New<Sql2Cs::FloatCell>(2.5f, false);
  // Here the cell exists but is flagged empty, unlike the columns that are not set at all, such as
  // scatter, whose pointers stay null.
  w->bullet_id = Sql2Cs::EmptyCell<int32_t>();
  w->level = base::New<Sql2Cs::IntCell>(3, true);
  return w;
}

// Compares the copy with the original in three ways: as a whole, column by column for presence and
// identity, and then by the literal values set in MixedWeapon. The literals would catch a change
// made to both records alike, which a comparison between the two cannot.
TEST(RecordCopy, KeepsEveryCellStateAndSharesNoCell) {
  auto original = MixedWeapon();
  auto copy = base::DeepCopy(original);
  ASSERT_TRUE(copy);
  // The copy must be another record; with the same pointer on both sides the equality check below
  // would prove nothing.
  ASSERT_NE(copy.get(), original.get());
  EXPECT_TRUE(base::DeepEquals(original, copy));

  const auto& t = base::TypeOf<StaticData::weapon>();
  for (const base::Member& m : t.Members()) {
    SCOPED_TRACE(std::string(m.name));
    const auto& ops = *m.Type().ptrOps;
    bool had = ops.has(m.address(original.get()));
    EXPECT_EQ(ops.has(m.address(copy.get())), had);
    // Only cells that exist can be told apart by address; two missing ones have no target to
    // compare.
    if (had) {
      EXPECT_NE(ops.target(m.address(copy.get())), ops.target(m.address(original.get())));
    }
  }

  EXPECT_EQ(copy->id->Value(), 14);
  EXPECT_FALSE(copy->id->IsNull());
  EXPECT_EQ(copy->name->Value(), "AK-47");
  EXPECT_TRUE(copy->cooldown->IsNull());
  EXPECT_EQ(copy->cooldown->Value(), 0.25f);
  // The empty text must stay a text with a value, distinct from a text without one.
  EXPECT_FALSE(copy->description->Value().IsNull());
  EXPECT_EQ(copy->description->Value(), "");
  EXPECT_TRUE(copy->bullet_id->IsNull());
  EXPECT_TRUE(copy->level->IsNull());
  EXPECT_EQ(copy->level->Value(), 3);
  EXPECT_FALSE(copy->scatter);
  EXPECT_FALSE(copy->is_reload_per_bullet);
}

// Mixes two kinds of change. Setting a value or a flag writes into a cell and would show in the
// original if the cell were shared, while assigning or resetting a pointer changes only the record
// that holds it.
TEST(RecordCopy, ChangesToTheCopyLeaveTheOriginal) {
  auto original = MixedWeapon();
  auto copy = base::DeepCopy(original);
  copy->reload_time->SetValue(1.0f);
  copy->cooldown->SetIsNull(false);
  copy->name->SetValue(base::NullableString());
  copy->scatter = Sql2Cs::Cell(3.0f);
  // Drops the copy's cell altogether; the original must still own its id, which is asserted below
  // before the value is read.
  copy->id.reset();

  EXPECT_EQ(original->reload_time->Value(), 2.5f);
  EXPECT_TRUE(original->cooldown->IsNull());
  EXPECT_EQ(original->name->Value(), "AK-47");
  EXPECT_FALSE(original->scatter);
  ASSERT_TRUE(original->id);
  EXPECT_EQ(original->id->Value(), 14);
}

// Copies a record held by value, not through a pointer. The key cell is present and not flagged,
// but its text has no value; ru holds a real empty text; en is flagged empty with "x" behind the
// flag; pl is missing.
TEST(RecordCopy, TextWithoutValueStaysDistinctFromEmptyText) {
  StaticData::text row;
  row.key = Sql2Cs::Cell(base::NullableString());
  row.ru = Sql2Cs::Cell("");
  row.en = base::New<Sql2Cs::TextCell>(base::NullableString("x"), true);
  auto copy = base::DeepCopy(row);
  EXPECT_TRUE(copy.key->Value().IsNull());
  EXPECT_FALSE(copy.key->IsNull());
  EXPECT_FALSE(copy.ru->Value().IsNull());
  EXPECT_EQ(copy.ru->Value(), "");
  EXPECT_TRUE(copy.en->IsNull());
  EXPECT_EQ(copy.en->Value(), "x");
  EXPECT_FALSE(copy.pl);
  EXPECT_NE(copy.ru.get(), row.ru.get());
}

TEST(RecordCopy, EveryCellTypeIsCopied) {
  StaticData::account_daily_reward reward;
  // 4000000000 is above the largest int, 2147483647, so the value would not survive a copy that
  // went through a signed 32-bit cell.
  reward.account_id = Sql2Cs::Cell(4000000000u);
  StaticData::events_log log;
  // The null flag is set on a real time, so the copy has to carry both the flag and the time
  // behind it.
  log.time = base::New<Sql2Cs::DateTimeCell>(base::DateTime(2019, 12, 17, 6, 18, 50), true);
  auto rewardCopy = base::DeepCopy(reward);
  auto logCopy = base::DeepCopy(log);
  EXPECT_EQ(rewardCopy.account_id->Value(), 4000000000u);
  EXPECT_NE(rewardCopy.account_id.get(), reward.account_id.get());
  EXPECT_EQ(logCopy.time->Value(), base::DateTime(2019, 12, 17, 6, 18, 50));
  EXPECT_TRUE(logCopy.time->IsNull());
  EXPECT_NE(logCopy.time.get(), log.time.get());
}

}  // namespace
