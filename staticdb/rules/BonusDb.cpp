/*
 * Builds the bonus list and the tier lists together from the static database and hands out
 * references to that one shared result. Build fills the tiers from the loot rows, then gives every
 * weapon row a bonus, whether or not a tier names it.
 */
#include "staticdb/rules/BonusDb.h"

#include <string>

#include "base/Failure.h"
#include "staticdb/StaticDb.h"

namespace StaticData::Bonuses {
namespace {

const BonusDb::Lists& Built() {
  // Once only, even when two threads arrive together.
  static const BonusDb::Lists lists = BonusDb::Build(StaticDb::Instance());
  return lists;
}

}  // namespace

const Bonus& BonusList::at(int64_t bonusId) const {
  // Tested first so that a gap and an id past the end fail with the same error.
  if (!Contains(bonusId))
    throw base::IndexOutOfRange("No bonus for weapon id " + std::to_string(bonusId) + ".");
  return *m_items.at(bonusId);
}

bool BonusList::Contains(int64_t bonusId) const {
  return m_items.ContainsKey(bonusId);
}

void BonusList::Set(const base::Ptr<::StaticData::weapon>& record) {
  const int64_t id = record->id->Value();
  if (id < 0) throw base::IndexOutOfRange("No bonus position for weapon id " + std::to_string(id));
  auto bonus = base::New<Bonus>();
  bonus->m_recordWeapon = record;
  bonus->m_bulletStorage = record->bullets_storage ? record->bullets_storage->Value() : 0;
  m_items.Set(id, bonus);
  // Ids 3, 10, 5 in turn give counts 4, 11, 11.
  if (id >= m_count) m_count = id + 1;
}

const BonusList& BonusDb::m_bonuses() {
  return Built().m_bonuses;
}

const TierLists& BonusDb::m_type2bouse() {
  return Built().m_type2bouse;
}

BonusDb::Lists BonusDb::Build(const Data& db) {
  Lists lists;
  // Every tier gets its list up front, so the at() below finds its key and unused tiers stay
  // present but empty.
  for (const auto& entry : base::EnumEntries<EBonusType>()) lists.m_type2bouse.Add(entry.value, {});

  for (const auto& [key, row] : *db.weapon_loot) {
    const int32_t weaponId = row->weapon_id->Value();
    const Sql2Cs::IntColumn* flags[] = {&row->low,
                                        &row->medium,
                                        &row->hight,
                                        &row->epic,
                                        &row->consumables_low,
                                        &row->consumables_medium,
                                        &row->consumables_hight};
    // The flags must stand in the order of the EBonusType values, since the tier is only counted
    // up: the fourth flag gives 4, EPIC.
    int tier = static_cast<int>(EBonusType::LOW);
    for (const Sql2Cs::IntColumn* flag : flags) {
      if ((*flag)->Value() == 1)
        lists.m_type2bouse.at(static_cast<EBonusType>(tier)).push_back(weaponId);
      ++tier;
    }
  }

  for (const auto& [key, record] : *db.weapon) lists.m_bonuses.Set(record);
  return lists;
}

}  // namespace StaticData::Bonuses
