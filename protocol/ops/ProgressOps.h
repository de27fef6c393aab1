/*
 * Carries the timed progress of an account: upgrades and box openings are started by one operation
 * and ended by another, with an option to use money at the end. The slot box operations return an
 * RcBoxesState, so a client can replace its picture of the four slots after a call instead of
 * working out the change. Rewards take two steps, where Cl2Rc_GetNextRewardInfo describes the
 * reward and supplies a token and Cl2Rc_GetReward sends a token in. Roll boxes stand apart and do
 * not touch the slot state in their records.
 */
#pragma once
// Account operations of upgrades, boxes, rewards and account events.

#include <cstdint>

#include "base/Enum.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "protocol/ops/AccountRecords.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

// `m_upgrateType` carries an upgrade kind of the static database (eTOWER 0 .. eENGINE 4).
class Cl2Rc_TryStartUpgrade : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryStartUpgrade; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_upgrateType = 0;
    // False by default, so a request starts the upgrade unless the caller sets this to ask about
    // its status.
    bool m_checkStatusOnly = false;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_upgrateType, m_checkStatusOnly)
  };
  struct Response : OperationData {
    uint8_t m_iErrorCode = 0;
    int32_t m_upgradeTimeSec = 0;
    int32_t m_upgradeLevel = 0;
    int32_t m_itemId = 0;
    // Spelled m_upgradeType here but m_upgrateType in the request; code that looks fields up by
    // name must use the spelling of the record at hand.
    uint8_t m_upgradeType = 0;
    int32_t m_golds = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_iErrorCode, m_upgradeTimeSec, m_upgradeLevel,
                         m_itemId, m_upgradeType, m_golds)
  };
};

class Cl2Rc_TryEndUpgrade : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryEndUpgrade; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_upgrateType = 0;
    // Chooses payment in hard currency, and the response accordingly returns m_money, whereas
    // starting an upgrade returns m_golds.
    bool m_useMoney = false;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_upgrateType, m_useMoney)
  };
  struct Response : OperationData {
    // A numeric code, not a flag like m_success elsewhere, so it must not be read as true for
    // success.
    uint8_t m_retCode = 0;
    int32_t m_money = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_retCode, m_money)
  };
};

class Cl2Rc_GetReward : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetReward; }
  struct Request : OperationData {
    // The counterpart of m_token in the Cl2Rc_GetNextRewardInfo response.
    base::NullableString m_token;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_token)
  };
  struct Response : OperationData {
    int32_t m_money = 0;
    int32_t m_gold = 0;
    int32_t m_xp = 0;
    // Comes along because a reward can include a box, as m_boxId in the next-reward record shows,
    // and that changes the slots.
    base::Ptr<RcBoxesState> m_boxesState;
    bool m_levelUp = false;
    NetMap<int32_t, base::Ptr<SItemInfo>> m_items;
    int32_t m_addVipHours = 0;
    int32_t m_vipTimeEndSeconds = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_money, m_gold, m_xp, m_boxesState, m_levelUp,
                         m_items, m_addVipHours, m_vipTimeEndSeconds)
  };
};

class Cl2Rc_GetBoxesState : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetBoxesState; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    base::Ptr<RcBoxesState> m_state;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_state)
  };
};

// Unlike Cl2Rc_TryEndOpenBox, the answer has an explicit success flag next to the slot state.
class Cl2Rc_TryStartOpenBox : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryStartOpenBox; }
  struct Request : OperationData {
    int32_t m_boxSlotIndex = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_boxSlotIndex)
  };
  struct Response : OperationData {
    bool m_success = false;
    base::Ptr<RcBoxesState> m_state;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_state)
  };
};

class Cl2Rc_TryEndOpenBox : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryEndOpenBox; }
  struct Request : OperationData {
    int32_t m_boxSlotIndex = 0;
    // False by default, so spending money on the opening has to be asked for.
    bool m_useMoney = false;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_boxSlotIndex, m_useMoney)
  };
  // Has no success flag; the outcome has to be read from the slot state.
  struct Response : OperationData {
    int32_t m_money = 0;
    base::Ptr<RcBoxesState> m_state;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_money, m_state)
  };
};

class Cl2Rc_TryReleaseBox : public BaseOperation {
 public:
  // The kind of an item a box gave.
  BASE_NESTED_ENUM(EItemType, int32_t, CUSTOM = 0, WEAPON = 1, VEHICLE = 2)

  struct AdditiveItemInfo {
    // This is the nested EItemType, which inside this class hides an enum of the same name in the
    // namespace. The default CUSTOM is 0, so an unset type looks like a custom item.
    EItemType m_type = EItemType::CUSTOM;
    int32_t m_itemInstanceId = 0;
    int32_t m_id = 0;
    int32_t m_count = 0;
    int32_t m_addCount = 0;
    BASE_MEMBERS(AdditiveItemInfo, m_type, m_itemInstanceId, m_id, m_count, m_addCount)
  };

  EType OpType() const override { return EType::Cl2Rc_TryReleaseBox; }
  struct Request : OperationData {
    int32_t m_boxSlotIndex = 0;
    // The default -1 means that no box is bought, so releasing slot 2 needs just m_boxSlotIndex =
    // 2. Buying box 5 takes m_boxSlotIndex = -1 and m_buyBoxId = 5; the slot must be set
    // explicitly, since its own default is 0.
    int32_t m_buyBoxId = -1;  // with slot -1: the box to buy for money
    BASE_DERIVED_MEMBERS(Request, OperationData, m_boxSlotIndex, m_buyBoxId)
  };
  struct Response : OperationData {
    int32_t m_boxId = 0;
    // A list of what the box gave, with type and counts, while m_items holds full item records
    // under an integer key; the two are separate and need not have the same length.
    NetList<base::Ptr<AdditiveItemInfo>> m_addItems;
    NetMap<int32_t, base::Ptr<SItemInfo>> m_items;
    int32_t m_addMoney = 0;
    int32_t m_addGold = 0;
    int32_t m_money = 0;
    int32_t m_gold = 0;
    base::Ptr<RcBoxesState> m_state;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_boxId, m_addItems, m_items, m_addMoney,
                         m_addGold, m_money, m_gold, m_state)
  };
};

class Cl2Rc_GetNextRewardInfo : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetNextRewardInfo; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    // Keep it for the Cl2Rc_GetReward request; the amounts beside it are a preview of the reward.
    base::NullableString m_token;
    int32_t m_gold = 0;
    int32_t m_money = 0;
    int32_t m_xp = 0;
    int32_t m_boxId = 0;
    int32_t m_type = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_token, m_gold, m_money, m_xp, m_boxId, m_type)
  };
};

class Cl2Rc_TryExecAccountEvent : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryExecAccountEvent; }
  struct Request : OperationData {
    int32_t m_eventId = 0;  // an account event of the static database
    // Works as in Cl2Rc_TryStartUpgrade: true asks about the event without executing it.
    bool m_checkStatusOnly = false;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_eventId, m_checkStatusOnly)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_secPassed = 0;
    int32_t m_count = 0;
    int32_t m_gold = 0;
    int32_t m_money = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_secPassed, m_count, m_gold, m_money)
  };
};

class Cl2Rc_TryOpenRollBox : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryOpenRollBox; }
  struct Request : OperationData {
    bool m_useMoney = false;
    int32_t m_boxId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_useMoney, m_boxId)
  };
  // Describes a single item, with its instance id in a field beside the item record, where
  // Cl2Rc_TryReleaseBox returns collections.
  struct Response : OperationData {
    int32_t m_boxItemId = 0;
    int32_t m_money = 0;
    int32_t m_gold = 0;
    int32_t m_itemInstanceId = 0;
    base::Ptr<SItemInfo> m_item;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_boxItemId, m_money, m_gold, m_itemInstanceId,
                         m_item)
  };
};

class Cl2Rc_BuyTimeByVideoAds : public BaseOperation {
 public:
  // The timer a watched video shortens.
  BASE_NESTED_ENUM(ETimerType, uint8_t, OPEN_BOX = 0, UPGRADE_WEAPON = 1, OPEN_ROLL_BOX = 2,
                   GAME_REWARD_BONUS = 3)

  EType OpType() const override { return EType::Cl2Rc_BuyTimeByVideoAds; }
  struct Request : OperationData {
    // The default 0 is OPEN_BOX and not an empty choice, so a sender that forgets this field asks
    // for the box timer.
    uint8_t m_timerType = 0;  // ETimerType
    BASE_DERIVED_MEMBERS(Request, OperationData, m_timerType)
  };
  struct Response : OperationData {
    // The answer does not repeat the timer type, so the caller must remember which timer it asked
    // about.
    int32_t m_time2End = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_time2End)
  };
};

}  // namespace MMO::Common
