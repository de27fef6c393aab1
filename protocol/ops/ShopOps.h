/*
 * Pairs the request of each shop or equipment operation with the shape of its answer, under a
 * class whose OpType gives the operation code. Purchases paid through a store carry order,
 * transaction and token strings, while weapons and custom items are bought by id alone. The answer
 * to a purchase holds a success flag, golds and money, followed by what was obtained. Flags start
 * false and numbers at 0, so a purchase response that nobody fills in reads as a failure. The
 * equipment changes follow no common form: they answer with a flag, an error byte or no fields of
 * their own.
 */
#pragma once
// Account operations that buy, consume and equip: vehicles, currency packs, VIP time, weapons,
// cosmetics, bundles, equipment slots, special offers, skins and the selected vehicle.

#include <cstdint>

#include "base/DateTime.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "protocol/ops/AccountRecords.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

// The strings are nullable, so a request can leave them null and name just the vehicle. In the
// response m_iItemId and m_iVehicleId are different numbers of the same type; the compiler will
// not notice if they are swapped.
class TryBuyVehicle : public BaseOperation {
 public:
  EType OpType() const override { return EType::TryBuyVehicle; }
  struct Request : OperationData {
    int32_t m_iVehicleId = 0;
    base::NullableString m_strOrder;        // store order id
    base::NullableString m_strTransaction;  // store receipt signature
    base::NullableString m_strSaleToken;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_iVehicleId, m_strOrder, m_strTransaction,
                         m_strSaleToken)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    int32_t m_iGolds = 0;
    int32_t m_iMoney = 0;
    int32_t m_iItemId = 0;
    int32_t m_iVehicleId = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess, m_iGolds, m_iMoney, m_iItemId,
                         m_iVehicleId)
  };
};

// Buys a soft-currency pack; goes to the account server despite its prefix.
class Cl2Sv_BuyGolds : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_BuyGolds; }
  struct Request : OperationData {
    base::NullableString m_strOrder;        // store order id
    base::NullableString m_strTransaction;  // store receipt signature
    base::NullableString m_strToken;        // purchase hash
    base::NullableString m_productName;     // store product id
    base::NullableString m_googleIapToken;  // store purchase token
    // Sent by the client and separate from the response's m_iGolds, which the server fills in; the
    // shared name does not link the two.
    int32_t m_iGolds = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_strOrder, m_strTransaction, m_strToken,
                         m_productName, m_googleIapToken, m_iGolds)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    int32_t m_iGolds = 0;
    int32_t m_iMoney = 0;
    // The helmet and the heal each have two ids, an instance id and a Db id, and m_healCount
    // belongs to the heal. All five stay 0 unless the server sets them, so test for 0 before
    // treating them as items received.
    int32_t m_helmetInstanceId = 0;
    int32_t m_helmetDbId = 0;
    int32_t m_healInstanceId = 0;
    int32_t m_healDbId = 0;
    int32_t m_healCount = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess, m_iGolds, m_iMoney,
                         m_helmetInstanceId, m_helmetDbId, m_healInstanceId, m_healDbId,
                         m_healCount)
  };
};

// Similar to Cl2Sv_BuyGolds, but the names differ, so code for one request cannot be reused field
// by field. Here m_storeId holds a hash, which must not be compared with a plain product id such
// as m_productName in Cl2Sv_BuyGolds.
class Cl2Rc_BuyVip : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_BuyVip; }
  struct Request : OperationData {
    base::NullableString m_order;        // store order id
    base::NullableString m_transaction;  // store transaction id
    base::NullableString m_token;
    base::NullableString m_storeId;  // purchase hash made from the store product id
    base::NullableString m_googleToken;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_order, m_transaction, m_token, m_storeId,
                         m_googleToken)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    int32_t m_golds = 0;
    int32_t m_money = 0;
    // Signed 32-bit seconds, so the largest value it can hold is 2147483647.
    int32_t m_vipTimeEndSeconds = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess, m_golds, m_money, m_vipTimeEndSeconds)
  };
};

// Takes no store strings, just the weapon id. Unlike the custom item purchase below, the response
// also has m_count, since a weapon can come with a quantity.
class Cl2Rc_TryBuyWeapon : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryBuyWeapon; }
  struct Request : OperationData {
    int32_t m_weaponId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_weaponId)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_golds = 0;
    int32_t m_money = 0;
    int32_t m_itemId = 0;
    int32_t m_weaponId = 0;
    int32_t m_count = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_golds, m_money, m_itemId, m_weaponId,
                         m_count)
  };
};

class Cl2Rc_TryBuyCustomItem : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryBuyCustomItem; }
  struct Request : OperationData {
    int32_t m_customItemId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_customItemId)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_golds = 0;
    int32_t m_money = 0;
    int32_t m_itemId = 0;
    int32_t m_customItemId = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_golds, m_money, m_itemId,
                         m_customItemId)
  };
};

// Names the weapon by its weapon id and not by an item id. The response repeats that id next to a
// count; look at m_success first, because an unfilled response also shows a count of 0.
class Cl2Rc_ConsumeWeapon : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ConsumeWeapon; }
  struct Request : OperationData {
    int32_t m_weaponId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_weaponId)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_weaponId = 0;
    int32_t m_count = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_weaponId, m_count)
  };
};

// Code 59, named Cl2Sv_BuyBundle among the codes.
class Cl2Rc_TryBuyBundle : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_BuyBundle; }
  struct Request : OperationData {
    base::NullableString m_strOrder;        // store order id
    base::NullableString m_strTransaction;  // store receipt signature
    base::NullableString m_strToken;        // purchase hash
    base::NullableString m_googleToken;
    int32_t m_bundleID = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_strOrder, m_strTransaction, m_strToken,
                         m_googleToken, m_bundleID)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    int32_t m_iGolds = 0;
    int32_t m_iMoney = 0;
    int32_t m_bundleID = 0;
    // A bundle can hold several items, so they come as a map. The values are pointers and have to
    // be checked for null before use.
    NetMap<int32_t, base::Ptr<SItemInfo>> m_items;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess, m_iGolds, m_iMoney, m_bundleID,
                         m_items)
  };
};

// One answer covers two bundles, rotate and starter, each with its own id and time. Both ids
// default to 0, so m_bSuccess must be tested before either is used.
class Cl2Rc_GetBundles : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetBundles; }
  struct Request : OperationData {
    int32_t m_accId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_accId)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    int32_t m_rotate_bundle = 0;
    int32_t m_starter_bundle = 0;
    // A TimeSpan and not a DateTime, despite the name: it holds a length of time and gives no
    // calendar date by itself.
    base::TimeSpan m_rotate_bundle_endtime;
    base::TimeSpan m_starter_bundle_endtime;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess, m_rotate_bundle, m_starter_bundle,
                         m_rotate_bundle_endtime, m_starter_bundle_endtime)
  };
};

// The request names the slot by text, but the response keys m_equip by a byte, so the string that
// was sent cannot be used to look up the answer.
class Cl2Rc_TryChangeEquipSlot : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryChangeEquipSlot; }
  struct Request : OperationData {
    base::NullableString m_slotName;
    int32_t m_itemInstanceId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_slotName, m_itemInstanceId)
  };
  struct Response : OperationData {
    NetMap<uint8_t, int32_t> m_equip;  // equipment slot type to item instance id
    // Stands in for a success flag, and its default is 0; the server has to set it when it wants
    // to report an error.
    uint8_t m_error = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_equip, m_error)
  };
};

class Cl2Rc_GetSpecialOffers : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetSpecialOffers; }
  struct Request : OperationData {
    // With no fields to name, the struct uses the list form of the macro, which takes just the
    // type and its base.
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    NetList<base::Ptr<SSpecialOfferInfo>> m_offers;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_offers)
  };
};

// The id travels as m_hatId although the operation speaks of a custom item. The response has a
// flag alone, so the caller must remember which id it asked for.
class Cl2Rc_ChangeCustomItem : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ChangeCustomItem; }
  struct Request : OperationData {
    int32_t m_hatId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_hatId)
  };
  struct Response : OperationData {
    bool m_success = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success)
  };
};

// The response neither repeats the vehicle id nor has a flag, so its data does not tell whether
// the change was made.
class Cl2Rc_ChangeVehicle : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ChangeVehicle; }
  struct Request : OperationData {
    int32_t m_vehicleId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_vehicleId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Needs both the weapon and the custom item. The response uses other names, m_itemId and m_skinId,
// so do not assume they equal the numbers sent.
class Cl2Rc_ChangeWeaponSkin : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ChangeWeaponSkin; }
  struct Request : OperationData {
    int32_t m_weaponId = 0;
    int32_t m_customItemId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_weaponId, m_customItemId)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_itemId = 0;
    int32_t m_skinId = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_itemId, m_skinId)
  };
};

}  // namespace MMO::Common
