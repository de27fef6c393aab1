#pragma once
// What each shop box (ids 1 to 6) contains, and the price of opening a box at once. The
// descriptions are built together on the first GetByBoxId and kept for the process; the golds are
// copied from the box rows then, and scaled by the player's level at every call.

#include <cstdint>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "staticdb/Records.h"
#include "staticdb/StaticDb.h"

namespace StaticData::Boxes {

class BoxesInfo {
 public:
  // Counts of the common, rare and legendary grade.
  class Grades {
   public:
    int32_t m_commonCount = 0;
    int32_t m_rareCount = 0;
    int32_t m_legendaryCount = 0;
  };

  // A weapon that the box gives, with its chance.
  class WeaponInfo {
   public:
    int32_t m_weaponId = 0;
    float m_chance = 0.0f;
  };

  using BoxMap = base::OrderedMap<int32_t, base::Ptr<BoxesInfo>>;

  // The descriptions by box id; absent until the first GetByBoxId.
  static base::Ptr<BoxMap> s_boxesById;

  int32_t m_moneyMin = 0;
  int32_t m_moneyMax = 0;
  base::Ptr<Grades> m_vehicles;
  base::Ptr<Grades> m_customItems;
  int32_t m_weaponsMin = 0;
  int32_t m_weaponsMax = 0;
  std::vector<base::Ptr<WeaponInfo>> m_weapons;

  // The description of box `id`, or an absent reference for every id but 1 to 6. The first call
  // builds all six from the process-wide database; a failed build (a shop box row missing) throws
  // KeyNotFound and leaves nothing cached, so the next call builds again.
  static base::Ptr<BoxesInfo> GetByBoxId(int32_t id);

  // The least and most golds of the box at player level `level` (a `levelup` id): the box row's
  // range times the level's `box_gold_mult`, in single precision, truncated. KeyNotFound for a
  // level without a row.
  int32_t CalcGoldMin(int32_t level, const ::StaticData::Data& db = StaticDb::Instance()) const;
  int32_t CalcGoldMax(int32_t level, const ::StaticData::Data& db = StaticDb::Instance()) const;

  // The money price of opening the box of `boxRecord` now, with `sec2Open` seconds of its opening
  // time left: 0 when the row has no opening time, else the remaining share of `open_cost`,
  // truncated, and at least 1.
  static int32_t CaclPrice(int32_t sec2Open, const ::StaticData::box& boxRecord);

  // Builds `s_boxesById` from the process-wide database; called by GetByBoxId.
  static void InitBoxList();
  // The six descriptions built from the box rows of `db`.
  static base::Ptr<BoxMap> BuildBoxList(const ::StaticData::Data& db);

 private:
  int32_t CalcGold(int32_t gold, int32_t level, const ::StaticData::Data& db) const;

  int32_t m_goldMin = 0;
  int32_t m_goldMax = 0;
};

}  // namespace StaticData::Boxes
