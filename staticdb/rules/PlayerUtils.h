#pragma once
// Player rules: the player tag of an account id and back, match and kill rewards by level, and
// the level of an experience total. Every operation reads the live tables and keeps nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "staticdb/StaticDb.h"

namespace StaticData::Player {

class PlayerUtils {
 public:
  // The id in upper-case hexadecimal without prefix or leading zeros; a negative id as its
  // 32-bit two's-complement pattern ("FFFFFFFF" for -1).
  static std::string Id2Tag(int32_t id);
  // Reads a tag: hexadecimal digits in either case, white space allowed around them, no sign or
  // prefix; the unsigned 32-bit value is returned with the same bits. Throws FormatError for any
  // other text and OverflowError for a value past 32 bits.
  static int32_t Tag2Id(std::string_view tag);

  // One cell of the `exp_info` row of `myLevel` (KeyNotFound when the level has none).
  static int32_t CalcWinnerExp(int32_t myLevel,
                               const ::StaticData::Data& db = StaticDb::Instance());
  static int32_t CalcLooserExp(int32_t myLevel,
                               const ::StaticData::Data& db = StaticDb::Instance());
  static int32_t CalcWinnerGold(int32_t myLevel,
                                const ::StaticData::Data& db = StaticDb::Instance());
  static int32_t CalcLooserGold(int32_t myLevel,
                                const ::StaticData::Data& db = StaticDb::Instance());

  // Golds of a kill: the victim's `exp_info.gold`; the killer's level does not enter.
  static float CalcRewardMultGold(int32_t myLevel, int32_t targetLvl,
                                  const ::StaticData::Data& db = StaticDb::Instance());
  // Experience of a kill: the `level2killxp` factor of killer `myLevel` for victim `targetLvl`
  // (1 for a victim level outside 1 to 11) times the victim's `exp_info.exp`.
  static float CalcRewardMult(int32_t myLevel, int32_t targetLvl,
                              const ::StaticData::Data& db = StaticDb::Instance());

  // The last `levelup` row in stored order whose `xp` the total reaches; level 1 when none does.
  static int32_t Xp2Level(int32_t xp, const ::StaticData::Data& db = StaticDb::Instance());
};

}  // namespace StaticData::Player
