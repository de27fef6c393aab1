/*
 * Joins a fixed table of box contents with the gold ranges of the box rows and caches the
 * descriptions by box id. GetByBoxId starts the build when no list is published yet. The gold
 * methods then scale the copied ranges by level, while CaclPrice works from a box row alone and
 * needs no cache.
 */
#include "staticdb/rules/BoxesInfo.h"

#include <array>

#include "staticdb/rules/Truncate.h"

namespace StaticData::Boxes {

namespace {

struct GradeCounts {
  int32_t common;
  int32_t rare;
  int32_t legendary;
};

struct BoxContents {
  int32_t moneyMin;
  int32_t moneyMax;
  GradeCounts vehicles;
  GradeCounts customItems;
  int32_t weaponsMin;
  int32_t weaponsMax;
  // Heal, grenade, mass heal, energy shield, speed boots, jump boots, auto turret.
  std::array<int32_t, 7> weapons;
};

// Boxes 1 to 6, in order.
constexpr BoxContents kContents[] = {
    {0, 3, {2, 1, 0}, {2, 1, 0}, 1, 2, {36, 63, 90, 81, 84, 87, 93}},
    {3, 10, {5, 2, 0}, {3, 2, 0}, 1, 5, {32, 63, 90, 81, 84, 87, 93}},
    {10, 30, {15, 5, 1}, {15, 5, 1}, 4, 10, {32, 64, 90, 81, 84, 87, 93}},
    {0, 0, {25, 15, 3}, {25, 15, 3}, 4, 10, {32, 64, 90, 81, 84, 87, 93}},
    {0, 0, {40, 35, 15}, {40, 35, 15}, 10, 40, {32, 65, 92, 83, 86, 89, 95}},
    {0, 0, {135, 90, 60}, {135, 90, 60}, 20, 60, {32, 65, 92, 83, 86, 89, 95}},
};

// Each call makes a new object, so vehicles and custom items never share one, even when their
// counts are equal.
base::Ptr<BoxesInfo::Grades> MakeGrades(const GradeCounts& counts) {
  auto grades = base::New<BoxesInfo::Grades>();
  grades->m_commonCount = counts.common;
  grades->m_rareCount = counts.rare;
  grades->m_legendaryCount = counts.legendary;
  return grades;
}

}  // namespace

base::Ptr<BoxesInfo::BoxMap> BoxesInfo::s_boxesById;

base::Ptr<BoxesInfo::BoxMap> BoxesInfo::BuildBoxList(const ::StaticData::Data& db) {
  auto boxes = base::New<BoxMap>();
  // The id is the position in kContents plus 1, so reordering the table would give boxes each
  // other's contents.
  int32_t id = 1;
  for (const BoxContents& c : kContents) {
    // A missing row throws here, before anything is returned to InitBoxList.
    const auto& row = db.box->at(id);
    auto info = base::New<BoxesInfo>();
    info->m_goldMin = row->gold_min->Value();
    info->m_goldMax = row->gold_max->Value();
    info->m_moneyMin = c.moneyMin;
    info->m_moneyMax = c.moneyMax;
    info->m_vehicles = MakeGrades(c.vehicles);
    info->m_customItems = MakeGrades(c.customItems);
    info->m_weaponsMin = c.weaponsMin;
    info->m_weaponsMax = c.weaponsMax;
    for (int32_t weaponId : c.weapons) {
      auto weapon = base::New<WeaponInfo>();
      weapon->m_weaponId = weaponId;
      weapon->m_chance = 1.0f;
      info->m_weapons.push_back(weapon);
    }
    boxes->Add(id, info);
    ++id;
  }
  return boxes;
}

void BoxesInfo::InitBoxList() {
  // Published only once complete: a build that fails on a missing box row must not leave a
  // partial list that later answers "no description" for the boxes it did not reach.
  s_boxesById = BuildBoxList(StaticDb::Instance());
}

base::Ptr<BoxesInfo> BoxesInfo::GetByBoxId(int32_t id) {
  if (!s_boxesById) InitBoxList();
  // An unknown id gives a null pointer from find, which becomes an absent reference instead of an
  // error.
  const base::Ptr<BoxesInfo>* info = s_boxesById->find(id);
  return info ? *info : base::Ptr<BoxesInfo>();
}

int32_t BoxesInfo::CalcGold(int32_t gold, int32_t level, const ::StaticData::Data& db) const {
  // The level row is read at every call, so the cached range stays unscaled. With 15 golds and a
  // multiplier of 1.5, 22.5 is truncated to 22.
  const float mult = db.levelup->at(level)->box_gold_mult->Value();
  return Rules::TruncToInt32(static_cast<float>(gold) * mult);
}

int32_t BoxesInfo::CalcGoldMin(int32_t level, const ::StaticData::Data& db) const {
  return CalcGold(m_goldMin, level, db);
}

int32_t BoxesInfo::CalcGoldMax(int32_t level, const ::StaticData::Data& db) const {
  return CalcGold(m_goldMax, level, db);
}

int32_t BoxesInfo::CaclPrice(int32_t sec2Open, const ::StaticData::box& boxRecord) {
  const int32_t openTime = boxRecord.open_time->Value();
  // Leaves before the division below, which would otherwise divide by zero.
  if (openTime == 0) return 0;
  // Divided as floats, since an integer division would give 0 for any part of the time. With
  // open_time 3600, open_cost 10 and 900 seconds left, 0.25 times 10 is 2.5, so the price is 2.
  const float share = static_cast<float>(sec2Open) / static_cast<float>(openTime);
  const int32_t price =
      Rules::TruncToInt32(share * static_cast<float>(boxRecord.open_cost->Value()));
  // With 100 of those 3600 seconds left the share is worth about 0.28, truncated to 0 and raised
  // to 1; 0 seconds left also costs 1.
  return price <= 1 ? 1 : price;
}

}  // namespace StaticData::Boxes
