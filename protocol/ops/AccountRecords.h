#pragma once
// Records nested in the account server's operation records.

#include <cstdint>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"

namespace MMO::Common {

// One friend of the account.
struct FriendInfo {
  int32_t m_id = 0;
  base::NullableString m_name;
  base::DateTime m_lastConnectionTime;
  int32_t m_expirience = 0;
  bool m_isOnline = false;
  BASE_MEMBERS(FriendInfo, m_id, m_name, m_lastConnectionTime, m_expirience, m_isOnline)
};

// Which bonus offers of the soft-currency packs are on (one pair per pack: 500, 1200, 2500,
// 6500 and 14000 golds).
struct SalesInfo {
  bool small_x15 = false;
  bool small_x20 = false;
  bool medium_x15 = false;
  bool medium_x20 = false;
  bool big_x15 = false;
  bool big_x20 = false;
  bool big2_x15 = false;
  bool big2_x20 = false;
  bool ultra_x15 = false;
  bool ultra_x20 = false;
  BASE_MEMBERS(SalesInfo, small_x15, small_x20, medium_x15, medium_x20, big_x15, big_x20, big2_x15,
               big2_x20, ultra_x15, ultra_x20)
};

// The box in each of the four box slots and the opening in progress.
struct RcBoxesState {
  int32_t m_boxId1 = 0;
  int32_t m_boxId2 = 0;
  int32_t m_boxId3 = 0;
  int32_t m_boxId4 = 0;
  int32_t m_openingIndex = 0;
  int32_t m_timeToEndOpening = 0;
  BASE_MEMBERS(RcBoxesState, m_boxId1, m_boxId2, m_boxId3, m_boxId4, m_openingIndex,
               m_timeToEndOpening)
};

// An open custom game.
struct SGameRoomInfo {
  base::NullableString m_guid;
  base::NullableString m_name;
  base::NullableString m_map;
  base::NullableString m_region;
  int32_t m_player = 0;
  int32_t m_maxPlayer = 0;
  bool m_isPrivate = false;
  BASE_MEMBERS(SGameRoomInfo, m_guid, m_name, m_map, m_region, m_player, m_maxPlayer, m_isPrivate)
};

struct SSpecialOfferBoxInfo {
  int32_t m_id = 0;
  BASE_MEMBERS(SSpecialOfferBoxInfo, m_id)
};

// A special offer; `m_type` carries an EType value in a byte.
struct SSpecialOfferInfo {
  BASE_NESTED_ENUM(EType, int32_t, SHOP = 0, BOX = 1, UNKNOWN = 2)

  base::NullableString m_name;
  uint8_t m_type = 0;
  base::NullableString m_place;
  base::NullableString m_value;
  int32_t m_sec2End = 0;
  base::Ptr<SSpecialOfferBoxInfo> m_boxInfo;
  BASE_MEMBERS(SSpecialOfferInfo, m_name, m_type, m_place, m_value, m_sec2End, m_boxInfo)
};

}  // namespace MMO::Common
