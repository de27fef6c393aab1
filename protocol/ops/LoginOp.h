/*
 * Carries the client's credentials and versions to the account server and brings back the result
 * together with the account's starting state. A new Request already holds the protocol id, while
 * the caller fills in the token, data version and platform.
 */
#pragma once
// The login to the account server.

#include <cstdint>
#include <string_view>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "protocol/ops/AccountRecords.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

class Login : public BaseOperation {
 public:
  // The protocol id every login request carries.
  static constexpr std::string_view PROTOCOL_ID = "OV1003";

  EType OpType() const override { return EType::Login; }

  struct Request : OperationData {
    base::NullableString m_accessGuid;  // the device access token
    // Set by the default initializer, so callers need not fill it in; changing PROTOCOL_ID changes
    // it for new requests.
    base::NullableString m_protocol = base::NullableString(PROTOCOL_ID);
    base::NullableString m_dataVersion;  // the static database's version
    base::NullableString m_jsonParams = "";
    // Counted in minutes so that zones off the full hour fit: 5 h 30 min is 330.
    int32_t m_timeUtcOffsetMinutes = 0;
    // The default 0 is neither ANDROID (1) nor IOS (2), so the sender has to set it.
    uint8_t m_platformId = 0;  // Platform
    BASE_DERIVED_MEMBERS(Request, OperationData, m_accessGuid, m_protocol, m_dataVersion,
                         m_jsonParams, m_timeUtcOffsetMinutes, m_platformId)
  };

  struct Response : OperationData {
    // Failures are the negative values, -1 to -3. Comparing with eNORMAL is not a test for
    // success, since eADMIN (777) is a login too.
    ELoginType m_eLoginType = ELoginType::eNORMAL;
    int32_t m_iAccontId = 0;
    base::NullableString m_strConnectionToken;
    int32_t m_iMoney = 0;  // hard currency
    int32_t m_iGolds = 0;  // soft currency
    base::NullableString m_strUserName;
    NetMap<int32_t, base::Ptr<SItemInfo>> m_vehicles;
    NetList<base::Ptr<FriendInfo>> m_friends;
    int32_t m_xp = 0;
    // Stays an int because 777 and 999 do not fit a byte. A chat moderator (999) shows up here and
    // not in m_eLoginType, which has no such value.
    int32_t m_iAccountType = 0;  // EAccountType
    int32_t m_iChatBannedMinutesTime = 0;
    int32_t m_iSelectedVechicleId = 0;
    int32_t m_customHatId = 0;
    int32_t m_iAccontCreateSecondsTime = 0;
    int32_t m_vipEndSecondsTime = 0;
    int32_t m_clanId = 0;
    base::Ptr<SalesInfo> m_sales;
    NetMap<uint8_t, int32_t> m_equip;  // equipment slot type to item instance id
    uint8_t m_removeAds = 0;
    int32_t m_dailyStep = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_eLoginType, m_iAccontId, m_strConnectionToken,
                         m_iMoney, m_iGolds, m_strUserName, m_vehicles, m_friends, m_xp,
                         m_iAccountType, m_iChatBannedMinutesTime, m_iSelectedVechicleId,
                         m_customHatId, m_iAccontCreateSecondsTime, m_vipEndSecondsTime, m_clanId,
                         m_sales, m_equip, m_removeAds, m_dailyStep)
  };
};

}  // namespace MMO::Common
