#pragma once
// The weapons that lie on the battlefield as pick-up bonuses, by tier. The tier lists are built
// once, on first use, from the rows of `weapon_loot` in their stored order: a row's weapon id
// joins the list of every tier whose flag column holds exactly 1 (no sorting, duplicates kept).
//
// The bonus list holds, at position w, the bonus of weapon row w for every weapon id of the
// database, so that a bonus id drawn from a tier list (or named by the battle server) finds its
// weapon; an id without a weapon row is a thrown error.
//
// Both are snapshots taken at the build; readers share them and only read them.

#include <cstdint>
#include <vector>

#include "base/Enum.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "staticdb/Data.h"

namespace StaticData::Bonuses {

// The tiers; each is filled from the `weapon_loot` column named in the comment.
BASE_ENUM(EBonusType, int32_t,
          LOW = 1,             // low
          MEDIUM = 2,          // medium
          HIGHT = 3,           // hight
          EPIC = 4,            // epic
          GRENATE_LOW = 5,     // consumables_low
          GRENATE_MEDIUM = 6,  // consumables_medium
          GRENATE_HIGHT = 7)   // consumables_hight

class Bonus {
 public:
  base::Ptr<::StaticData::weapon> m_recordWeapon;  // the shared row of the bonus's weapon
  int32_t m_bulletStorage = 0;                     // the weapon's full reserve
  bool m_bAutoUse = false;
};

// The bonuses by bonus id (a weapon id). Indexing throws IndexOutOfRange for an id that has no
// weapon row, inside the list's range or outside it.
class BonusList {
 public:
  const Bonus& at(int64_t bonusId) const;
  const Bonus& operator[](int64_t bonusId) const { return at(bonusId); }
  // True when `bonusId` names a bonus.
  bool Contains(int64_t bonusId) const;
  // The number of positions: the highest weapon id plus 1 (0 for a database without weapons).
  int64_t Count() const { return m_count; }

  // Puts the bonus of `record` at the position of its id.
  void Set(const base::Ptr<::StaticData::weapon>& record);

 private:
  // Keyed by position; positions without a weapon row hold nothing, so a large id sent by a
  // server costs one entry, not a list that long.
  base::OrderedMap<int64_t, base::Ptr<Bonus>> m_items;
  int64_t m_count = 0;
};

using TierLists = base::OrderedMap<EBonusType, std::vector<int32_t>>;

class BonusDb {
 public:
  BonusDb() = default;

  // The bonus list and the tier lists (the keys LOW to GRENATE_HIGHT, in that order, each with
  // its own list, possibly empty), built together from StaticDb on the first use of either.
  static const BonusList& m_bonuses();
  static const TierLists& m_type2bouse();

  struct Lists {
    BonusList m_bonuses;
    TierLists m_type2bouse;
  };
  // Builds both from `db`. A `weapon_loot` row without its weapon id or one of its seven flag
  // cells stops the build with NullReference.
  static Lists Build(const Data& db);
};

}  // namespace StaticData::Bonuses
