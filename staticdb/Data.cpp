/*
 * Fills the compiled tables and brings in tables sent by the account server. There are two ways
 * in: OwerrideDbTables swaps the table handles of a database, while ApplyDatabaseUpdate keeps the
 * table objects and replaces their entries. In both, the records themselves are shared, not
 * copied.
 */
#include "staticdb/Data.h"

#include "staticdb/tables/Tables.h"

namespace StaticData {

void Data::Init() {
  Fill_account_daily_reward(*this);
  Fill_box(*this);
  Fill_box_drop(*this);
  Fill_box_item(*this);
  Fill_bullet(*this);
  Fill_bullet_trajectory(*this);
  Fill_bullet_type(*this);
  Fill_bundles(*this);
  Fill_custom_item(*this);
  Fill_custom_item_type(*this);
  Fill_daily_reward(*this);
  Fill_exp_info(*this);
  Fill_interactor(*this);
  Fill_level2killxp(*this);
  Fill_levelup(*this);
  Fill_npc(*this);
  Fill_reward_info(*this);
  Fill_text(*this);
  Fill_vehicle(*this);
  Fill_weapon(*this);
  Fill_weapon_loot(*this);
  Fill_weapon_slot_type(*this);
  Fill_weapon_type(*this);
  Fill_weapon_upgrade(*this);
}

base::Ptr<Data::ReplicateTables> Data::GetReplicationTables() const {
  // The empty tables that the new set is born with are dropped as each handle is replaced.
  auto set = base::New<ReplicateTables>();
  set->bullet = bullet;
  set->interactor = interactor;
  set->vehicle = vehicle;
  set->weapon = weapon;
  set->exp_info = exp_info;
  set->levelup = levelup;
  set->weapon_upgrade = weapon_upgrade;
  set->box = box;
  set->bundles = bundles;
  set->box_item = box_item;
  set->box_item_drop = box_item_drop;
  return set;
}

void Data::ReplicateTables::OwerrideDbTables(Data& db) const {
  // A handle taken from db earlier keeps the old table and does not see the new rows.
  db.bullet = bullet;
  db.interactor = interactor;
  db.vehicle = vehicle;
  db.weapon = weapon;
  db.exp_info = exp_info;
  db.levelup = levelup;
  db.weapon_upgrade = weapon_upgrade;
  db.box = box;
  db.bundles = bundles;
  db.box_item = box_item;
  db.box_item_drop = box_item_drop;
}

namespace {

template <class R>
void Refill(Table<R>& live, const TableRef<R>& received) {
  // Refilling a table from itself would clear its only source.
  if (&live == received.get()) return;
  // Entries missing from the received table disappear: live keys 1 and 2 refilled from 2 and 3
  // leave 2 and 3. The table object stays, so handles held elsewhere see the change.
  live.Clear();
  for (const auto& [key, record] : *received) live.Add(key, record);
}

}  // namespace

void ApplyDatabaseUpdate(Data& db, const Data::ReplicateTables& update) {
  // Check every table first, so that an incomplete event leaves the live tables as they were.
  if (!update.bullet || !update.interactor || !update.vehicle || !update.weapon)
    throw base::NullReference();
  // These handles are db's own tables, so refilling through them changes db itself.
  auto live = db.GetReplicationTables();
  Refill(*live->bullet, update.bullet);
  Refill(*live->interactor, update.interactor);
  Refill(*live->vehicle, update.vehicle);
  Refill(*live->weapon, update.weapon);
}

}  // namespace StaticData
