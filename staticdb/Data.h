#pragma once
// The static game database: one table per SQL table, each a shared handle to a map from the row's
// key (its first column) to the shared row record, enumerated in the order the rows were added.
// Readers get the table's own records; a lookup of a missing key (`at`) throws KeyNotFound and
// adds nothing, and adding a key twice throws ArgumentError.
//
// The process-wide instance is `StaticDb::Instance()` (staticdb/StaticDb.h). A `Data` can also be
// made and filled on its own, for code that needs a private copy of the database.

#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "staticdb/Records.h"

namespace StaticData {

template <class R>
using Table = base::OrderedMap<int64_t, base::Ptr<R>>;
// A shared handle to a table: whoever holds it sees the live dictionary.
template <class R>
using TableRef = base::Ptr<Table<R>>;

template <class R>
TableRef<R> NewTable() {
  return base::New<Table<R>>();
}

// Adds `row` to `table` under its key, the value of its first column, and returns the stored
// record. Throws NullReference when the first cell is missing and ArgumentError when the key is
// present.
template <class R>
base::Ptr<R> AddRow(Table<R>& table, R row) {
  using KeyDecl = base::DeclAt<0, decltype(R::BaseMembers())>;
  const int64_t key = (row.*KeyDecl::pointer)->Value();
  auto record = base::New<R>(std::move(row));
  table.Add(key, record);
  return record;
}

class Data {
 public:
  // Identifies the compiled rows; the login request carries it.
  static constexpr std::string_view DATA_VERSION = "17.12.2019 6:18:50";
  static constexpr std::string_view DATA_JSON = "";

  // The member names are the table names, which are also the record type names: inside this
  // class the record types are spelled `::StaticData::<table>`.
  TableRef<::StaticData::account> account = NewTable<::StaticData::account>();
  TableRef<::StaticData::account_daily_reward> account_daily_reward =
      NewTable<::StaticData::account_daily_reward>();
  TableRef<::StaticData::account_event_types> account_event_types =
      NewTable<::StaticData::account_event_types>();
  TableRef<::StaticData::account_settings> account_settings =
      NewTable<::StaticData::account_settings>();
  TableRef<::StaticData::bans> bans = NewTable<::StaticData::bans>();
  TableRef<::StaticData::box> box = NewTable<::StaticData::box>();
  TableRef<::StaticData::box_drop> box_drop = NewTable<::StaticData::box_drop>();
  TableRef<::StaticData::box_item> box_item = NewTable<::StaticData::box_item>();
  TableRef<::StaticData::box_item_drop> box_item_drop = NewTable<::StaticData::box_item_drop>();
  TableRef<::StaticData::bullet> bullet = NewTable<::StaticData::bullet>();
  TableRef<::StaticData::bullet_trajectory> bullet_trajectory =
      NewTable<::StaticData::bullet_trajectory>();
  TableRef<::StaticData::bullet_type> bullet_type = NewTable<::StaticData::bullet_type>();
  TableRef<::StaticData::bundles> bundles = NewTable<::StaticData::bundles>();
  TableRef<::StaticData::bundles_purchased> bundles_purchased =
      NewTable<::StaticData::bundles_purchased>();
  TableRef<::StaticData::clan> clan = NewTable<::StaticData::clan>();
  TableRef<::StaticData::custom_item> custom_item = NewTable<::StaticData::custom_item>();
  TableRef<::StaticData::custom_item_type> custom_item_type =
      NewTable<::StaticData::custom_item_type>();
  TableRef<::StaticData::daily_reward> daily_reward = NewTable<::StaticData::daily_reward>();
  TableRef<::StaticData::events_log> events_log = NewTable<::StaticData::events_log>();
  TableRef<::StaticData::exp_info> exp_info = NewTable<::StaticData::exp_info>();
  TableRef<::StaticData::friends> friends = NewTable<::StaticData::friends>();
  TableRef<::StaticData::inapp> inapp = NewTable<::StaticData::inapp>();
  TableRef<::StaticData::interactor> interactor = NewTable<::StaticData::interactor>();
  TableRef<::StaticData::item> item = NewTable<::StaticData::item>();
  TableRef<::StaticData::level2killxp> level2killxp = NewTable<::StaticData::level2killxp>();
  TableRef<::StaticData::levelup> levelup = NewTable<::StaticData::levelup>();
  TableRef<::StaticData::npc> npc = NewTable<::StaticData::npc>();
  TableRef<::StaticData::reward_info> reward_info = NewTable<::StaticData::reward_info>();
  TableRef<::StaticData::sales> sales = NewTable<::StaticData::sales>();
  TableRef<::StaticData::special_offers> special_offers = NewTable<::StaticData::special_offers>();
  TableRef<::StaticData::storage> storage = NewTable<::StaticData::storage>();
  TableRef<::StaticData::text> text = NewTable<::StaticData::text>();
  TableRef<::StaticData::vehicle> vehicle = NewTable<::StaticData::vehicle>();
  TableRef<::StaticData::weapon> weapon = NewTable<::StaticData::weapon>();
  TableRef<::StaticData::weapon_loot> weapon_loot = NewTable<::StaticData::weapon_loot>();
  TableRef<::StaticData::weapon_slot_type> weapon_slot_type =
      NewTable<::StaticData::weapon_slot_type>();
  TableRef<::StaticData::weapon_type> weapon_type = NewTable<::StaticData::weapon_type>();
  TableRef<::StaticData::weapon_upgrade> weapon_upgrade = NewTable<::StaticData::weapon_upgrade>();
  TableRef<::StaticData::week_xp_event> week_xp_event = NewTable<::StaticData::week_xp_event>();

  // The 39 tables are made empty, in the order above.
  Data() = default;
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

  // Fills the 24 tables that have compiled rows, in table order. Called once, by StaticDb.
  void Init();

  // The tables that the account server may send, in the order in which they travel.
  class ReplicateTables {
   public:
    base::NullableString m_version = base::NullableString(DATA_VERSION);
    TableRef<::StaticData::bullet> bullet = NewTable<::StaticData::bullet>();
    TableRef<::StaticData::interactor> interactor = NewTable<::StaticData::interactor>();
    TableRef<::StaticData::vehicle> vehicle = NewTable<::StaticData::vehicle>();
    TableRef<::StaticData::weapon> weapon = NewTable<::StaticData::weapon>();
    TableRef<::StaticData::exp_info> exp_info = NewTable<::StaticData::exp_info>();
    TableRef<::StaticData::levelup> levelup = NewTable<::StaticData::levelup>();
    TableRef<::StaticData::weapon_upgrade> weapon_upgrade =
        NewTable<::StaticData::weapon_upgrade>();
    TableRef<::StaticData::box> box = NewTable<::StaticData::box>();
    TableRef<::StaticData::bundles> bundles = NewTable<::StaticData::bundles>();
    TableRef<::StaticData::box_item> box_item = NewTable<::StaticData::box_item>();
    TableRef<::StaticData::box_item_drop> box_item_drop = NewTable<::StaticData::box_item_drop>();

    // Makes each of these tables the very table object of `db` (the records are not copied; the
    // other tables of `db` stay).
    void OwerrideDbTables(Data& db) const;

    BASE_MEMBERS(ReplicateTables, m_version, bullet, interactor, vehicle, weapon, exp_info, levelup,
                 weapon_upgrade, box, bundles, box_item, box_item_drop)
  };

  // A new set whose tables are this database's own table objects, shared, not copied.
  base::Ptr<ReplicateTables> GetReplicationTables() const;

  BASE_MEMBERS(Data, account, account_daily_reward, account_event_types, account_settings, bans,
               box, box_drop, box_item, box_item_drop, bullet, bullet_trajectory, bullet_type,
               bundles, bundles_purchased, clan, custom_item, custom_item_type, daily_reward,
               events_log, exp_info, friends, inapp, interactor, item, level2killxp, levelup, npc,
               reward_info, sales, special_offers, storage, text, vehicle, weapon, weapon_loot,
               weapon_slot_type, weapon_type, weapon_upgrade, week_xp_event)
};

// Applies the account server's database-update event to `db`: the live `bullet`, `interactor`,
// `vehicle` and `weapon` tables, in this order, are cleared and refilled with the entries of the
// event's tables of the same names, keys and enumeration order kept. The event's version and its
// other tables are ignored. When one of the four tables is absent from the event, nothing is
// changed and NullReference is thrown.
void ApplyDatabaseUpdate(Data& db, const Data::ReplicateTables& update);

}  // namespace StaticData
