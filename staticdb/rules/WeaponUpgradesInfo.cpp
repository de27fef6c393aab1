/*
 * Turns the five upgrade levels stored on a weapon item into upgraded weapon and bullet values,
 * and prices and times those upgrades. LevelColumn picks the level's cell, Rows finds the base
 * rows, Step gives the gain of one level, and GetCurrValue combines them for ApplyUpgrades. Costs
 * take another path: CalcStartPrice and CalcTimeSeconds read a `weapon_upgrade` row, and
 * CalcEndPrice puts the time left through TimePrice. Overloads without a database forward to those
 * that take one.
 */
#include "staticdb/rules/WeaponUpgradesInfo.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/Failure.h"
#include "base/Type.h"
#include "staticdb/Item.h"
#include "staticdb/StaticDb.h"
#include "staticdb/rules/Truncate.h"

namespace StaticData::Upgrades {
namespace {

using Rules::TruncToInt32;

// The column names are those of vehicle parts and do not describe the weapon property, so this
// switch has to agree with the assignments in the ApplyUpgrades overload that takes plain levels.
// The pointer leads into `weaponItem` and is valid only as long as that item; null marks an
// unknown type.
const Sql2Cs::IntColumn* LevelColumn(const item& weaponItem, EWeaponUpgradeType type) {
  switch (type) {
    case EWeaponUpgradeType::DAMAGE:
      return &weaponItem.upgrade_tower;
    case EWeaponUpgradeType::RANGE:
      return &weaponItem.upgrade_gun;
    case EWeaponUpgradeType::RELOAD:
      return &weaponItem.upgrade_armor;
    case EWeaponUpgradeType::AMMO:
      return &weaponItem.upgrade_track;
    case EWeaponUpgradeType::FIRE_RATE:
      return &weaponItem.upgrade_engine;
  }
  return nullptr;
}

// The weapon's own database row and the row of its bullet.
struct BaseRows {
  const weapon& weaponRow;
  const bullet& bulletRow;
};

// Two lookups in a chain: the item's `weapon_id` finds the weapon, whose `bullet_id` finds the
// bullet. A missing row at either step fails here, even for a property that needs just one of the
// two.
BaseRows Rows(const Data& db, const item& weaponItem) {
  const weapon& w = *db.weapon->at(weaponItem.weapon_id->Value());
  const bullet& b = *db.bullet->at(w.bullet_id->Value());
  return {w, b};
}

// The gain is derived from the base rows, not from already upgraded values, so it is the same at
// each level and levels add up linearly. It is a magnitude: GetCurrValue decides whether to add or
// subtract it.
float Step(const BaseRows& rows, EWeaponUpgradeType type) {
  switch (type) {
    case EWeaponUpgradeType::DAMAGE: {
      // Six per cent of the base power: 50 gives 3 per level, so 15 at level 5.
      float perCent = rows.bulletRow.power->Value() / 100.0f;
      return perCent * 6.0f;
    }
    case EWeaponUpgradeType::RANGE:
      // A speed of exactly 100 still gets the smaller step.
      return rows.bulletRow.speed->Value() > 100.0f ? 4.0f : 2.0f;
    case EWeaponUpgradeType::RELOAD:
      return 0.2f;
    case EWeaponUpgradeType::AMMO: {
      float share = static_cast<float>(rows.weaponRow.bullets_storage->Value()) * 0.2f;
      // Rounding up gives any weapon with a positive storage at least one more bullet per level: a
      // storage of 7 gives 1.4, so 2.
      return std::ceil(share);
    }
    case EWeaponUpgradeType::FIRE_RATE: {
      float perCent = rows.weaponRow.cooldown->Value() / 100.0f;
      return perCent * 3.0f;
    }
  }
  return 0.0f;
}

// The row that a start price or a duration needs; its absence is an error.
const weapon_upgrade& RequiredRow(const Data& db, int weaponId, int level) {
  auto row = WeaponUpgradesInfo::GetWeaponUpgradeDbRow(db, weaponId, level);
  if (!row)
    throw base::KeyNotFound("No weapon_upgrade row for weapon " + std::to_string(weaponId) +
                            " at level " + std::to_string(level) + ".");
  return *row;
}

int TimePrice(int remaining) {
  // Nothing left, or a negative remainder once the duration has passed, costs the minimum of 1.
  if (remaining < 1) return 1;
  const auto& points = TimePriceFunc::POINTS;
  for (size_t n = 1; n < points.size(); ++n) {
    // The first point later than `remaining` ends the segment, so the points must stay in
    // ascending time, which also keeps the divisor above zero. For 1830 seconds the segment runs
    // from 60 to 3600: the share is 1770 / 3540 = 0.5, the rise 9.5 and the price 10.5, truncated
    // to 10.
    if (remaining < points[n].time) {
      const auto& p0 = points[n - 1];
      const auto& p1 = points[n];
      float share = static_cast<float>(remaining - p0.time) / static_cast<float>(p1.time - p0.time);
      float rise = share * static_cast<float>(p1.price - p0.price);
      float price = rise + static_cast<float>(p0.price);
      return TruncToInt32(price);
    }
  }
  // Reached from the last point's time onwards: 29030400 seconds or more cost this flat amount,
  // not that point's own price.
  return 100000;
}

}  // namespace

int WeaponUpgradesInfo::GetUpgradeLevel(const item& weaponItem, EWeaponUpgradeType type) {
  const Sql2Cs::IntColumn* column = LevelColumn(weaponItem, type);
  if (!column) return -1;
  return (*column)->Value();
}

float WeaponUpgradesInfo::GetAdditionValuePerLevel(const item& weaponItem,
                                                   EWeaponUpgradeType type) {
  return GetAdditionValuePerLevel(StaticDb::Instance(), weaponItem, type);
}

float WeaponUpgradesInfo::GetAdditionValuePerLevel(const Data& db, const item& weaponItem,
                                                   EWeaponUpgradeType type) {
  return Step(Rows(db, weaponItem), type);
}

float WeaponUpgradesInfo::GetCurrValue(const item& weaponItem, EWeaponUpgradeType type) {
  return GetCurrValue(StaticDb::Instance(), weaponItem, type);
}

float WeaponUpgradesInfo::GetCurrValue(const Data& db, const item& weaponItem,
                                       EWeaponUpgradeType type) {
  // A running upgrade is stored as a negative level, so the magnitude is taken before multiplying.
  // With base power 50, a stored -2 gives 3 * 2 = 6 and a damage of 56.
  const float m = static_cast<float>(UpgradeLevel(GetUpgradeLevel(weaponItem, type)));
  const BaseRows rows = Rows(db, weaponItem);
  const float gain = Step(rows, type) * m;
  switch (type) {
    case EWeaponUpgradeType::DAMAGE:
      return rows.bulletRow.power->Value() + gain;
    case EWeaponUpgradeType::RANGE:
      return rows.bulletRow.speed->Value() + gain;
    case EWeaponUpgradeType::RELOAD:
      // Shorter is better for reload time and cooldown, so these two subtract the gain while the
      // others add it.
      return rows.weaponRow.reload_time->Value() - gain;
    case EWeaponUpgradeType::AMMO:
      return gain + static_cast<float>(rows.weaponRow.bullets_storage->Value());
    case EWeaponUpgradeType::FIRE_RATE:
      return rows.weaponRow.cooldown->Value() - gain;
  }
  return -1.0f;
}

void WeaponUpgradesInfo::ApplyUpgrades(const item& weaponItem, base::Ptr<weapon>& weaponRec,
                                       base::Ptr<bullet>& bulletRec) {
  ApplyUpgrades(StaticDb::Instance(), weaponItem, weaponRec, bulletRec);
}

void WeaponUpgradesInfo::ApplyUpgrades(const Data& db, const item& weaponItem,
                                       base::Ptr<weapon>& weaponRec, base::Ptr<bullet>& bulletRec) {
  // Both records must be present, because an empty one gives an empty copy and the writes below go
  // through it. Working on copies leaves the records passed in unchanged for other holders.
  base::Ptr<weapon> weaponCopy = WeaponRecCopy(weaponRec);
  base::Ptr<bullet> bulletCopy = BulletRecCopy(bulletRec);
  // Each value is computed from the database's base rows, not from the copy, so applying the
  // upgrades to an already upgraded record does not compound them.
  bulletCopy->power->SetValue(GetCurrValue(db, weaponItem, EWeaponUpgradeType::DAMAGE));
  bulletCopy->speed->SetValue(GetCurrValue(db, weaponItem, EWeaponUpgradeType::RANGE));
  weaponCopy->reload_time->SetValue(GetCurrValue(db, weaponItem, EWeaponUpgradeType::RELOAD));
  weaponCopy->bullets_storage->SetValue(
      TruncToInt32(GetCurrValue(db, weaponItem, EWeaponUpgradeType::AMMO)));
  weaponCopy->cooldown->SetValue(GetCurrValue(db, weaponItem, EWeaponUpgradeType::FIRE_RATE));
  // The caller's pointers are replaced last, so if a lookup above throws, they still refer to the
  // original records.
  weaponRec = weaponCopy;
  bulletRec = bulletCopy;
}

void WeaponUpgradesInfo::ApplyUpgrades(int weaponId, int damage, int range, int reload, int ammo,
                                       int fireRate, base::Ptr<weapon>& weaponRec,
                                       base::Ptr<bullet>& bulletRec) {
  ApplyUpgrades(StaticDb::Instance(), weaponId, damage, range, reload, ammo, fireRate, weaponRec,
                bulletRec);
}

void WeaponUpgradesInfo::ApplyUpgrades(const Data& db, int weaponId, int damage, int range,
                                       int reload, int ammo, int fireRate,
                                       base::Ptr<weapon>& weaponRec, base::Ptr<bullet>& bulletRec) {
  // A scratch item carries the levels into the shared path. It sets just the weapon id and the
  // five level cells, the cells that path reads; a new upgradable property would need its cell set
  // here as well.
  item levels;
  levels.weapon_id = Sql2Cs::Cell(weaponId);
  levels.upgrade_tower = Sql2Cs::Cell(damage);
  levels.upgrade_gun = Sql2Cs::Cell(range);
  levels.upgrade_armor = Sql2Cs::Cell(reload);
  levels.upgrade_engine = Sql2Cs::Cell(fireRate);
  levels.upgrade_track = Sql2Cs::Cell(ammo);
  ApplyUpgrades(db, levels, weaponRec, bulletRec);
}

base::Ptr<weapon> WeaponUpgradesInfo::WeaponRecCopy(const base::Ptr<weapon>& source) {
  return source ? base::DeepCopy(source) : base::Ptr<weapon>();
}

base::Ptr<bullet> WeaponUpgradesInfo::BulletRecCopy(const base::Ptr<bullet>& source) {
  return source ? base::DeepCopy(source) : base::Ptr<bullet>();
}

base::Ptr<weapon_upgrade> WeaponUpgradesInfo::GetWeaponUpgradeDbRow(int weaponId, int level) {
  return GetWeaponUpgradeDbRow(StaticDb::Instance(), weaponId, level);
}

base::Ptr<weapon_upgrade> WeaponUpgradesInfo::GetWeaponUpgradeDbRow(const Data& db, int weaponId,
                                                                    int level) {
  // A linear scan, since the lookup is by two columns and not by the table's key. If rows repeat a
  // weapon and level, the stored order decides which one counts.
  for (const auto& [key, row] : *db.weapon_upgrade) {
    if (row->weapon_id->Value() == weaponId && row->upgrade_level->Value() == level) return row;
  }
  return nullptr;
}

int WeaponUpgradesInfo::CalcStartPrice(const item& weaponItem, EWeaponUpgradeType type,
                                       int upgradeLevel) {
  return CalcStartPrice(StaticDb::Instance(), weaponItem, type, upgradeLevel);
}

int WeaponUpgradesInfo::CalcStartPrice(const Data& db, const item& weaponItem,
                                       EWeaponUpgradeType type, int upgradeLevel) {
  // With a negative `upgradeLevel`, a stored level of -3 or 3 is priced as level 3, not as the
  // next one. The item's level cell is read only in that case.
  int level = upgradeLevel < 0 ? UpgradeLevel(GetUpgradeLevel(weaponItem, type)) : upgradeLevel;
  // Returns before the table is searched, so these levels need no row.
  if (level == 0 || level > 5) return 0;
  return RequiredRow(db, weaponItem.weapon_id->Value(), level).price->Value();
}

int WeaponUpgradesInfo::CalcTimeSeconds(const item& weaponItem, EWeaponUpgradeType type) {
  return CalcTimeSeconds(StaticDb::Instance(), weaponItem, type);
}

int WeaponUpgradesInfo::CalcTimeSeconds(const Data& db, const item& weaponItem,
                                        EWeaponUpgradeType type) {
  int stored = GetUpgradeLevel(weaponItem, type);
  // Level 0 has no upgrade to time and needs no row. Unlike CalcStartPrice there is no upper limit
  // here, so a stored level above 5 must have a row.
  if (stored == 0) return 0;
  return RequiredRow(db, weaponItem.weapon_id->Value(), UpgradeLevel(stored)).time->Value();
}

int WeaponUpgradesInfo::CalcEndPrice(const item& weaponItem, EWeaponUpgradeType type,
                                     int timePassed) {
  return CalcEndPrice(StaticDb::Instance(), weaponItem, type, timePassed);
}

int WeaponUpgradesInfo::CalcEndPrice(const Data& db, const item& weaponItem,
                                     EWeaponUpgradeType type, int timePassed) {
  // 32-bit arithmetic that wraps around, as the servers' integers do, instead of overflowing.
  int64_t difference = static_cast<int64_t>(CalcTimeSeconds(db, weaponItem, type)) - timePassed;
  // Keeps the low 32 bits. A duration of 3600 with 1770 seconds passed leaves 1830 and costs 10;
  // 100 minus INT32_MIN is 2147483748, which wraps to a negative number and costs 1.
  int32_t remaining = static_cast<int32_t>(static_cast<uint32_t>(difference));
  return TimePrice(remaining);
}

}  // namespace StaticData::Upgrades
