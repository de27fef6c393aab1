#pragma once
// The rules of weapon upgrades: each of five properties of an owned weapon has its own level
// from 0 to 5, stored in the weapon item's upgrade columns (a negative value -L: the upgrade to
// level L is running, and already counts at level L). Prices and durations of the levels come
// from `weapon_upgrade`, the finish-now price from the fixed curve TimePriceFunc, and the
// upgraded values from the weapon's `weapon` row and that row's `bullet` row.
//
// The rules keep no state. Every value is computed in single precision in the order written,
// and a conversion to int truncates toward zero. The weapon and bullet rows read are always the
// database's own rows of `weaponItem.weapon_id`, never a record passed in, and they are never
// written. Each rule reads StaticDb::Instance(); the overloads taking a database read that one.

#include <array>
#include <cstdint>

#include "base/Enum.h"
#include "base/Ptr.h"
#include "staticdb/Data.h"

namespace StaticData::Upgrades {

// The upgradable properties; the value is also the upgrade type of the account server's upgrade
// messages. Column of `item` that holds each level: DAMAGE upgrade_tower, RANGE upgrade_gun,
// RELOAD upgrade_armor, AMMO upgrade_track, FIRE_RATE upgrade_engine.
BASE_ENUM(EWeaponUpgradeType, int32_t, DAMAGE = 0, RANGE = 1, RELOAD = 2, AMMO = 3, FIRE_RATE = 4)

// The price in money of finishing an upgrade now, by remaining seconds: straight lines between
// the points, in ascending time.
class TimePriceFunc {
 public:
  struct Point {
    int32_t time;   // seconds
    int32_t price;  // money
  };

  TimePriceFunc() = default;

  static constexpr std::array<Point, 9> POINTS = {{
      {0, 1},
      {1, 1},
      {60, 1},
      {3600, 20},
      {86400, 260},
      {604800, 1000},
      {2419200, 2200},
      {9676800, 4840},
      {29030400, 7986},
  }};
};

class WeaponUpgradesInfo {
 public:
  // The stored level of the property, sign included; -1 for a type outside 0 to 4. The five
  // upgrade cells must be present (NullReference otherwise).
  static int GetUpgradeLevel(const ::StaticData::item& weaponItem, EWeaponUpgradeType type);

  // What one level adds to the property (RELOAD and FIRE_RATE take it away); 0 for another type.
  static float GetAdditionValuePerLevel(const ::StaticData::item& weaponItem,
                                        EWeaponUpgradeType type);
  static float GetAdditionValuePerLevel(const Data& db, const ::StaticData::item& weaponItem,
                                        EWeaponUpgradeType type);

  // The property's value at the magnitude of its stored level; -1 for another type. Not bounded.
  static float GetCurrValue(const ::StaticData::item& weaponItem, EWeaponUpgradeType type);
  static float GetCurrValue(const Data& db, const ::StaticData::item& weaponItem,
                            EWeaponUpgradeType type);

  // Replaces both records by private deep copies of the records passed in whose bullet `power`
  // and `speed` and weapon `reload_time`, `bullets_storage` and `cooldown` hold the upgraded
  // values (each written through Value, which clears its flag); every other cell keeps the value
  // of the record passed in.
  static void ApplyUpgrades(const ::StaticData::item& weaponItem,
                            base::Ptr<::StaticData::weapon>& weaponRec,
                            base::Ptr<::StaticData::bullet>& bulletRec);
  static void ApplyUpgrades(const Data& db, const ::StaticData::item& weaponItem,
                            base::Ptr<::StaticData::weapon>& weaponRec,
                            base::Ptr<::StaticData::bullet>& bulletRec);
  // The same for five levels given directly.
  static void ApplyUpgrades(int weaponId, int damage, int range, int reload, int ammo, int fireRate,
                            base::Ptr<::StaticData::weapon>& weaponRec,
                            base::Ptr<::StaticData::bullet>& bulletRec);
  static void ApplyUpgrades(const Data& db, int weaponId, int damage, int range, int reload,
                            int ammo, int fireRate, base::Ptr<::StaticData::weapon>& weaponRec,
                            base::Ptr<::StaticData::bullet>& bulletRec);

  // A copy that shares nothing with the source (absent cells stay absent); none for none.
  static base::Ptr<::StaticData::weapon> WeaponRecCopy(
      const base::Ptr<::StaticData::weapon>& source);
  static base::Ptr<::StaticData::bullet> BulletRecCopy(
      const base::Ptr<::StaticData::bullet>& source);

  // The first `weapon_upgrade` row, in stored order, of that weapon and level; none when absent.
  static base::Ptr<::StaticData::weapon_upgrade> GetWeaponUpgradeDbRow(int weaponId, int level);
  static base::Ptr<::StaticData::weapon_upgrade> GetWeaponUpgradeDbRow(const Data& db, int weaponId,
                                                                       int level);

  // Golds to start the upgrade to `upgradeLevel` (below 0: the stored level's magnitude); 0 for
  // level 0 or above 5. Throws KeyNotFound when the weapon has no row for that level.
  static int CalcStartPrice(const ::StaticData::item& weaponItem, EWeaponUpgradeType type,
                            int upgradeLevel);
  static int CalcStartPrice(const Data& db, const ::StaticData::item& weaponItem,
                            EWeaponUpgradeType type, int upgradeLevel);

  // Seconds that the upgrade to the stored level's magnitude takes; 0 at level 0. Throws
  // KeyNotFound when the weapon has no row for that level.
  static int CalcTimeSeconds(const ::StaticData::item& weaponItem, EWeaponUpgradeType type);
  static int CalcTimeSeconds(const Data& db, const ::StaticData::item& weaponItem,
                             EWeaponUpgradeType type);

  // Money to finish the running upgrade now, `timePassed` seconds after it started.
  static int CalcEndPrice(const ::StaticData::item& weaponItem, EWeaponUpgradeType type,
                          int timePassed);
  static int CalcEndPrice(const Data& db, const ::StaticData::item& weaponItem,
                          EWeaponUpgradeType type, int timePassed);
};

}  // namespace StaticData::Upgrades
