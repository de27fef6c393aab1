/*
 * Converts account ids to hexadecimal tags and back, and reads rewards by level from the database
 * passed in. Tag2Id restores any id that Id2Tag wrote, because both work on the unsigned bit
 * pattern. The reward functions share ExpRow, so a level without a row fails there, and a kill's
 * experience also takes a factor from `level2killxp`. Xp2Level runs the other way, from an
 * experience total to a level.
 */
#include "staticdb/rules/PlayerUtils.h"

#include <array>

#include "base/Failure.h"

namespace StaticData::Player {

namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

const ::StaticData::exp_info& ExpRow(int32_t level, const ::StaticData::Data& db) {
  return *db.exp_info->at(level);
}

}  // namespace

std::string PlayerUtils::Id2Tag(int32_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint32_t value = static_cast<uint32_t>(id);
  std::string tag;
  // The body runs before the test, so id 0 still gives "0". Digits come out lowest first and go in
  // at the front: 26 gives 'A', then '1', so "1A".
  do {
    tag.insert(tag.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return tag;
}

int32_t PlayerUtils::Tag2Id(std::string_view tag) {
  size_t begin = 0;
  size_t end = tag.size();
  while (begin < end && IsWhiteSpace(tag[begin])) ++begin;
  while (end > begin && IsWhiteSpace(tag[end - 1])) --end;
  if (begin == end) throw base::FormatError("Input string was not in a correct format.");
  uint64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    const int digit = HexDigit(tag[i]);
    if (digit < 0) throw base::FormatError("Input string was not in a correct format.");
    value = value * 16 + static_cast<uint64_t>(digit);
    // Checking after each digit keeps `value` within 32 bits before the next multiplication, so
    // the 64-bit sum cannot overflow. "100000000" fails at its ninth digit, while leading zeros do
    // no harm.
    if (value > UINT32_MAX) {
      // Later characters still decide between a format and an overflow failure.
      for (size_t j = i + 1; j < end; ++j) {
        if (HexDigit(tag[j]) < 0)
          throw base::FormatError("Input string was not in a correct format.");
      }
      throw base::OverflowError("Value was either too large or too small for a UInt32.");
    }
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t PlayerUtils::CalcWinnerExp(int32_t myLevel, const ::StaticData::Data& db) {
  return ExpRow(myLevel, db).exp_winner->Value();
}

int32_t PlayerUtils::CalcLooserExp(int32_t myLevel, const ::StaticData::Data& db) {
  return ExpRow(myLevel, db).exp_looser->Value();
}

int32_t PlayerUtils::CalcWinnerGold(int32_t myLevel, const ::StaticData::Data& db) {
  return ExpRow(myLevel, db).gold_winner->Value();
}

int32_t PlayerUtils::CalcLooserGold(int32_t myLevel, const ::StaticData::Data& db) {
  return ExpRow(myLevel, db).gold_looser->Value();
}

float PlayerUtils::CalcRewardMultGold(int32_t /*myLevel*/, int32_t targetLvl,
                                      const ::StaticData::Data& db) {
  return static_cast<float>(ExpRow(targetLvl, db).gold->Value());
}

float PlayerUtils::CalcRewardMult(int32_t myLevel, int32_t targetLvl,
                                  const ::StaticData::Data& db) {
  float factor = 1.0f;
  // The killer's row is looked up only inside this range, so for a victim of level 12 a killer
  // level missing from `level2killxp` is no error.
  if (targetLvl >= 1 && targetLvl <= 11) {
    const ::StaticData::level2killxp& row = *db.level2killxp->at(myLevel);
    const std::array<const Sql2Cs::FloatColumn*, 11> cells = {
        &row.target_level_1, &row.target_level_2,  &row.target_level_3, &row.target_level_4,
        &row.target_level_5, &row.target_level_6,  &row.target_level_7, &row.target_level_8,
        &row.target_level_9, &row.target_level_10, &row.target_level_11};
    factor = (*cells[static_cast<size_t>(targetLvl - 1)])->Value();
  }
  return factor * static_cast<float>(ExpRow(targetLvl, db).exp->Value());
}

int32_t PlayerUtils::Xp2Level(int32_t xp, const ::StaticData::Data& db) {
  int64_t key = 1;
  // No early exit: a later row that is reached replaces an earlier one, so the stored order must
  // be ascending in `xp` to give the highest level. With thresholds 0, 100 and 300, a total of 250
  // ends on the second row.
  for (const auto& [rowKey, row] : *db.levelup) {
    if (row->xp->Value() <= xp) key = rowKey;
  }
  return db.levelup->at(key)->id->Value();
}

}  // namespace StaticData::Player
