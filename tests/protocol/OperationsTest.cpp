/*
 * Checks the request and response records of the operation catalogue against literal wire bytes.
 * An OpCase joins a factory for a filled record with the hex it must produce; three builders list
 * the cases by group, and AllCases joins them. The body tests send that list through encoding,
 * decoding by the record's actual type, and truncation, and compare it with the catalogue, so an
 * operation added there without cases here fails. The remaining tests pin default values, refusal
 * of oversized counts, the table of codes and the numeric values of enumerations that both ends of
 * a connection must share.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "protocol/ops/Operations.h"
#include "tests/protocol/Hex.h"
#include "tests/protocol/RecordChecks.h"

namespace {

using namespace MMO::Common;
using Mathv::Vec3;
using protocol_test::Hex;
using protocol_test::ToHex;

// make builds a new record on each call, so tests do not share objects. The record comes back as
// OperationData, and its GetType() leads to the concrete type.
struct OpCase {
  std::string name;
  std::function<base::Ptr<OperationData>()> make;
  // Starts with the presence byte 00 of the record itself, followed by the members in wire order.
  std::string hex;
};

// R has to be spelled out at the call, since it cannot be deduced from a lambda passed as a
// std::function. Naming it also fixes the type of r in the generic fillers below.
template <class R>
OpCase Rec(std::string name, std::function<void(R&)> fill, std::string hex) {
  return {std::move(name),
          [fill] {
            // The closure owns a copy of fill, so the factory outlives this call and can run
            // repeatedly.
            auto r = base::New<R>();
            fill(*r);
            return base::Ptr<OperationData>(r);
          },
          std::move(hex)};
}

// For records whose body is the presence byte alone. A record that has members writes them even
// when nothing is set, as Sv2Rc_GameEnd::Request shows with "00 80", and needs Rec instead.
template <class R>
OpCase Empty(std::string name) {
  return Rec<R>(
      std::move(name), [](R&) {}, "00");
}

base::Ptr<Vec3> V(float x, float y, float z) {
  return base::New<Vec3>(x, y, z);
}

// The tick count is 637134336000000000. Zigzag doubles it, and the varint of the result is 80 80
// E0 B7 B1 93 C7 D7 11, the long run of bytes in the login response.
const base::DateTime kNewYear2020(2020, 1, 1, 0, 0, 0, 0, base::DateTimeKind::Utc);

// A member that a filler leaves out still takes its place in the hex with its default value, so a
// body can hold more bytes than the assignments suggest. Small distinct values and one-letter
// texts are used so that two swapped members would change the bytes.
std::vector<OpCase> AccountCases() {
  std::vector<OpCase> c;
  c.push_back(Rec<Login::Request>(
      "Login.Request",
      [](auto& r) {
        // The protocol id is not set here: 46 and the six bytes of "OV1003" come from the member's
        // default, and so does 40, the empty parameter text. The offset 60 zigzags to 78, while
        // the platform is a single raw byte 01.
        r.m_accessGuid = "g";
        r.m_dataVersion = "v";
        r.m_timeUtcOffsetMinutes = 60;
        r.m_platformId = 1;
      },
      "00 41 67 46 4F 56 31 30 30 33 41 76 40 78 01"));
  c.push_back(Rec<Login::Response>(
      "Login.Response",
      [](auto& r) {
        // A 32-bit enumeration is written like an int: 777 zigzags to 1554, which is 0x612, split
        // into 92 0C.
        r.m_eLoginType = ELoginType::eADMIN;
        r.m_iAccontId = 7;
        r.m_strConnectionToken = "t";
        r.m_iMoney = 100;
        r.m_iGolds = 3;
        r.m_strUserName = "u";
        // The item is written as 00, 62 for vehicle 49, the five upgrades as raw bytes 01 to 05,
        // 00 for the weapon id that is not set, 01 for -1, 02 for the count 1 and 04 for the skin
        // 2. Its map key 5 stands before it as 0A.
        auto car = base::New<SItemInfo>();
        car->m_vehicleId = 49;
        car->m_upgradeArmor = 1;
        car->m_upgradeTower = 2;
        car->m_upgradeGun = 3;
        car->m_upgradeTrack = 4;
        car->m_upgradeEngine = 5;
        car->m_customItemId = -1;
        car->m_count = 1;
        car->m_skinId = 2;
        r.m_vehicles = NewMap<int32_t, base::Ptr<SItemInfo>>();
        r.m_vehicles->Add(5, car);
        // In the list the friend is 00 for present, 12 for id 9 and 41 66 for the name. The date
        // follows, and 14 01 closes the record with the experience 10 and the online flag.
        auto f = base::New<FriendInfo>();
        f->m_id = 9;
        f->m_name = "f";
        f->m_lastConnectionTime = kNewYear2020;
        f->m_expirience = 10;
        f->m_isOnline = true;
        r.m_friends = NewList<base::Ptr<FriendInfo>>();
        r.m_friends->push_back(f);
        r.m_xp = 20;
        r.m_iAccountType = 777;
        r.m_iChatBannedMinutesTime = -1;
        r.m_iSelectedVechicleId = 49;
        r.m_customHatId = 3;
        // 63 and 64 lie on the two sides of the one-byte limit: 63 doubles to 126 and fits as 7E,
        // while 64 doubles to 128 and needs 80 01.
        r.m_iAccontCreateSecondsTime = 63;
        r.m_vipEndSecondsTime = 64;
        r.m_clanId = -1;
        r.m_sales = base::New<SalesInfo>();
        // Flags take one byte each. Setting the first and the last of ten gives 01, eight zeros
        // and 01, which fixes both the number of flags and the position of the ends.
        r.m_sales->small_x15 = true;
        r.m_sales->ultra_x20 = true;
        r.m_equip = NewMap<uint8_t, int32_t>();
        // A uint8_t key is one raw byte, here 00, while the value 1000 is a varint: 2000 becomes
        // D0 0F.
        r.m_equip->Add(0, 1000);
        r.m_removeAds = 1;
        r.m_dailyStep = 2;
      },
      "00 92 0C 0E 41 74 C8 01 06 41 75"
      " 00 02 0A 00 62 01 02 03 04 05 00 01 02 04"
      " 00 02 00 12 41 66 01 80 80 E0 B7 B1 93 C7 D7 11 14 01"
      " 28 92 0C 01 62 06 7E 80 01 01"
      " 00 01 00 00 00 00 00 00 00 00 01"
      " 00 02 00 D0 0F 01 04"));
  c.push_back(Rec<GameRequest::Request>(
      "GameRequest.Request",
      [](auto& r) {
        r.m_iVehicleId = 49;
        // CTF has the value 1 and appears as 02, because this member is declared as the
        // enumeration itself and gets the zigzag form.
        r.m_gameRules = EGameRules::CTF;
        r.m_cancelRequest = true;
      },
      "00 62 02 01"));
  c.push_back(Empty<GameRequest::Response>("GameRequest.Response"));
  c.push_back(Rec<TryBuyVehicle::Request>(
      "TryBuyVehicle.Request",
      [](auto& r) {
        // The final 80 is a text member that the filler leaves absent.
        r.m_iVehicleId = 49;
        r.m_strOrder = "o";
        r.m_strTransaction = "t";
      },
      "00 62 41 6F 41 74 80"));
  c.push_back(Rec<TryBuyVehicle::Response>(
      "TryBuyVehicle.Response",
      [](auto& r) {
        r.m_bSuccess = true;
        // 500 doubles to 1000, which is 0x3E8 and splits into E8 07.
        r.m_iGolds = 500;
        r.m_iMoney = 3;
        r.m_iItemId = 4;
        r.m_iVehicleId = 49;
      },
      "00 01 E8 07 06 08 62"));
  c.push_back(Rec<Cl2Rc_TryChangeName::Request>(
      "Cl2Rc_TryChangeName.Request", [](auto& r) { r.m_name = "ab"; }, "00 42 61 62"));
  // The error code is a raw byte, so 02 means 2 here; as a zigzag integer the same byte would mean
  // 1.
  c.push_back(Rec<Cl2Rc_TryChangeName::Response>(
      "Cl2Rc_TryChangeName.Response", [](auto& r) { r.m_iErrorCode = 2; }, "00 02"));
  c.push_back(Rec<Cl2Sv_BuyGolds::Request>(
      "Cl2Sv_BuyGolds.Request",
      [](auto& r) {
        r.m_strOrder = "o";
        r.m_strTransaction = "t";
        r.m_strToken = "h";
        r.m_productName = "p";
        r.m_googleIapToken = "g";
        r.m_iGolds = 500;
      },
      "00 41 6F 41 74 41 68 41 70 41 67 E8 07"));
  c.push_back(Rec<Cl2Sv_BuyGolds::Response>(
      "Cl2Sv_BuyGolds.Response",
      [](auto& r) {
        r.m_bSuccess = true;
        r.m_iGolds = 1;
        r.m_iMoney = 2;
        r.m_helmetInstanceId = 3;
        r.m_helmetDbId = 4;
        r.m_healInstanceId = 5;
        r.m_healDbId = 6;
        r.m_healCount = 7;
      },
      "00 01 02 04 06 08 0A 0C 0E"));
  c.push_back(Rec<Cl2Rc_ChatState::Request>(
      "Cl2Rc_ChatState.Request",
      [](auto& r) {
        r.m_iChatChannelId = 1;
        // The enumeration is one byte wide and the serializer refuses to write such members, so
        // the record holds a plain uint8_t and the test casts. The raw 01 stands between the
        // zigzag forms 02 for 1 and 0A for 5.
        r.m_state = static_cast<uint8_t>(EChatSatet::LEAVE);
        r.m_iMessageId = 5;
      },
      "00 02 01 0A"));
  c.push_back(Empty<Cl2Rc_ChatState::Response>("Cl2Rc_ChatState.Response"));
  c.push_back(Rec<Cl2Rc_ChatMessage::Request>(
      "Cl2Rc_ChatMessage.Request",
      [](auto& r) {
        r.m_type = static_cast<uint8_t>(EChatMessageType::ePRIVATE);
        r.m_iChannelId = 2;
        r.m_message = "hi";
        r.m_iMessageId = 3;
      },
      "00 01 04 42 68 69 06"));
  c.push_back(Empty<Cl2Rc_ChatMessage::Response>("Cl2Rc_ChatMessage.Response"));
  c.push_back(Rec<Cl2Rc_ChatBan::Request>(
      "Cl2Rc_ChatBan.Request",
      [](auto& r) {
        r.m_iChannelId = 1;
        r.m_userName = "u";
        r.m_message = "m";
        r.m_iHours = 24;
        r.m_iAccId = 9;
      },
      "00 02 41 75 41 6D 30 12"));
  c.push_back(Empty<Cl2Rc_ChatBan::Response>("Cl2Rc_ChatBan.Response"));
  c.push_back(Rec<Cl2Rc_FindFriend::Request>(
      "Cl2Rc_FindFriend.Request", [](auto& r) { r.m_name = "abc"; }, "00 43 61 62 63"));
  c.push_back(Rec<Cl2Rc_FindFriend::Response>(
      "Cl2Rc_FindFriend.Response",
      [](auto& r) {
        r.m_arNames = NewMap<int32_t, base::NullableString>();
        r.m_arNames->Add(1, "a");
        // A null map value is allowed and written as 80 after its key 04. A null key would make
        // reading fail.
        r.m_arNames->Add(2, nullptr);
      },
      "00 00 04 02 41 61 04 80"));
  c.push_back(Rec<Cl2Rc_GetUserInfo::Request>(
      "Cl2Rc_GetUserInfo.Request", [](auto& r) { r.m_accId = 9; }, "00 12"));
  c.push_back(Rec<Cl2Rc_GetUserInfo::Response>(
      "Cl2Rc_GetUserInfo.Response",
      [](auto& r) {
        r.m_id = 9;
        r.m_name = "n";
        r.m_xp = 300;
        r.m_online = true;
        // The sign sits in the lowest bit of the zigzag form: 300 becomes 600 (D8 04) and -300
        // becomes 599 (D7 04).
        r.m_onlineDateH = -300;
      },
      "00 12 41 6E D8 04 01 D7 04"));
  c.push_back(Rec<Cl2Rc_TryAddFriend::Request>(
      "Cl2Rc_TryAddFriend.Request", [](auto& r) { r.m_id = 4; }, "00 08"));
  c.push_back(Empty<Cl2Rc_TryAddFriend::Response>("Cl2Rc_TryAddFriend.Response"));
  c.push_back(Rec<Cl2Rc_AddFriendSuccess::Request>(
      "Cl2Rc_AddFriendSuccess.Request", [](auto& r) { r.m_id = 5; }, "00 0A"));
  c.push_back(Empty<Cl2Rc_AddFriendSuccess::Response>("Cl2Rc_AddFriendSuccess.Response"));
  c.push_back(Rec<Cl2Rc_TryAddToGroup::Request>(
      "Cl2Rc_TryAddToGroup.Request", [](auto& r) { r.m_id = 6; }, "00 0C"));
  c.push_back(Empty<Cl2Rc_TryAddToGroup::Response>("Cl2Rc_TryAddToGroup.Response"));
  c.push_back(Rec<Cl2Rc_AddToGroupSuccess::Request>(
      "Cl2Rc_AddToGroupSuccess.Request", [](auto& r) { r.m_id = 7; }, "00 0E"));
  c.push_back(Empty<Cl2Rc_AddToGroupSuccess::Response>("Cl2Rc_AddToGroupSuccess.Response"));
  c.push_back(Rec<Cl2Rc_GroupAction::Request>(
      "Cl2Rc_GroupAction.Request",
      [](auto& r) { r.m_action = static_cast<uint8_t>(EGroupAction::eSTART_LOBBY); }, "00 03"));
  c.push_back(Empty<Cl2Rc_GroupAction::Response>("Cl2Rc_GroupAction.Response"));
  c.push_back(Rec<Cl2Rc_TryStartUpgrade::Request>(
      "Cl2Rc_TryStartUpgrade.Request",
      [](auto& r) {
        r.m_itemId = 4;
        // The upgrade type is a raw byte, 02 for 2, while the item id before it is zigzagged, 08
        // for 4.
        r.m_upgrateType = 2;
        r.m_checkStatusOnly = true;
      },
      "00 08 02 01"));
  c.push_back(Rec<Cl2Rc_TryStartUpgrade::Response>(
      "Cl2Rc_TryStartUpgrade.Response",
      [](auto& r) {
        r.m_iErrorCode = 2;
        // 3600 doubles to 7200, which is 0x1C20 and splits into A0 38.
        r.m_upgradeTimeSec = 3600;
        r.m_upgradeLevel = 3;
        r.m_itemId = 4;
        r.m_upgradeType = 1;
        r.m_golds = 50;
      },
      "00 02 A0 38 06 08 01 64"));
  c.push_back(Rec<Cl2Rc_TryEndUpgrade::Request>(
      "Cl2Rc_TryEndUpgrade.Request",
      [](auto& r) {
        r.m_itemId = 4;
        r.m_upgrateType = 1;
        r.m_useMoney = true;
      },
      "00 08 01 01"));
  c.push_back(Rec<Cl2Rc_TryEndUpgrade::Response>(
      "Cl2Rc_TryEndUpgrade.Response",
      [](auto& r) {
        r.m_retCode = 1;
        r.m_money = 10;
      },
      "00 01 14"));
  c.push_back(Rec<Cl2Rc_GetReward::Request>(
      "Cl2Rc_GetReward.Request", [](auto& r) { r.m_token = "tk"; }, "00 42 74 6B"));
  c.push_back(Rec<Cl2Rc_GetReward::Response>(
      "Cl2Rc_GetReward.Response",
      [](auto& r) {
        r.m_money = 1;
        r.m_gold = 2;
        r.m_xp = 3;
        // The state is written as 00 for present, the four box ids as 02 04 06 08, 00 for the
        // opening index that is not set and 01 for -1.
        r.m_boxesState = base::New<RcBoxesState>();
        r.m_boxesState->m_boxId1 = 1;
        r.m_boxesState->m_boxId2 = 2;
        r.m_boxesState->m_boxId3 = 3;
        r.m_boxesState->m_boxId4 = 4;
        r.m_boxesState->m_timeToEndOpening = -1;
        r.m_levelUp = true;
        // A present map without entries is 00 00. Left null, it would be the single byte 01.
        r.m_items = NewMap<int32_t, base::Ptr<SItemInfo>>();
        r.m_addVipHours = 24;
        // 86400 doubles to 172800, which needs three varint bytes: 80 C6 0A.
        r.m_vipTimeEndSeconds = 86400;
      },
      "00 02 04 06 00 02 04 06 08 00 01 01 00 00 30 80 C6 0A"));
  c.push_back(Empty<Cl2Rc_GetTopInfo::Request>("Cl2Rc_GetTopInfo.Request"));
  c.push_back(Rec<Cl2Rc_GetTopInfo::Response>(
      "Cl2Rc_GetTopInfo.Response",
      [](auto& r) {
        r.m_success = true;
        // Between the name and the clan id stands the 80 of a member the filler leaves unset. The
        // 80 01 7E here is therefore that member, -1 and 63, and not a two-byte number.
        auto p = base::New<Cl2Rc_GetTopInfo::PlayerPositionInfo>();
        p->accId = 1;
        p->position = 2;
        p->name = "n";
        p->clanId = -1;
        p->exp = 63;
        r.m_players = NewList<base::Ptr<Cl2Rc_GetTopInfo::PlayerPositionInfo>>();
        r.m_players->push_back(p);
        r.m_myPos = 2;
        // 64 is also written as 80 01, so these two bytes have a meaning only when the reader
        // knows which member it has reached.
        r.m_myXp = 64;
      },
      "00 01 00 02 00 02 04 41 6E 80 01 7E 04 80 01"));
  c.push_back(Rec<Cl2Rc_BuyVip::Request>(
      "Cl2Rc_BuyVip.Request",
      [](auto& r) {
        r.m_order = "o";
        r.m_transaction = "t";
        r.m_token = "k";
        r.m_storeId = "s";
        r.m_googleToken = "g";
      },
      "00 41 6F 41 74 41 6B 41 73 41 67"));
  c.push_back(Rec<Cl2Rc_BuyVip::Response>(
      "Cl2Rc_BuyVip.Response",
      [](auto& r) {
        r.m_bSuccess = true;
        r.m_golds = 1;
        r.m_money = 2;
        r.m_vipTimeEndSeconds = 3;
      },
      "00 01 02 04 06"));
  c.push_back(Rec<Cl2Rc_TrySaveLoadAcc::Request>(
      "Cl2Rc_TrySaveLoadAcc.Request",
      [](auto& r) {
        r.m_type = static_cast<uint8_t>(EAccSynchType::GOOGLE_PLAY);
        r.m_account = "p";
      },
      "00 01 41 70"));
  c.push_back(Rec<Cl2Rc_TrySaveLoadAcc::Response>(
      "Cl2Rc_TrySaveLoadAcc.Response",
      [](auto& r) {
        r.m_otherAccounts = NewMap<std::string, base::NullableString>();
        r.m_otherAccounts->Add("a", "b");
      },
      "00 00 00 02 41 61 41 62"));
  c.push_back(Empty<Cl2Rc_GetGameServersList::Request>("Cl2Rc_GetGameServersList.Request"));
  c.push_back(Rec<Cl2Rc_GetGameServersList::Response>(
      "Cl2Rc_GetGameServersList.Response",
      [](auto& r) {
        r.m_servers = NewMap<std::string, base::NullableString>();
        // The address is nine bytes long, so its length byte is 49. Both key and value count
        // bytes, not entries.
        r.m_servers->Add("eu", "1.2.3.4:5");
      },
      "00 00 02 42 65 75 49 31 2E 32 2E 33 2E 34 3A 35"));
  c.push_back(Rec<Cl2Rc_UpdateGameServersInfo::Request>(
      "Cl2Rc_UpdateGameServersInfo.Request",
      [](auto& r) {
        r.m_serversInfo = NewMap<std::string, int32_t>();
        r.m_serversInfo->Add("eu", 35);
        // 35 doubles to 70 and stays in one byte, 46, while 120 doubles to 240 and takes two, F0
        // 01.
        r.m_serversInfo->Add("us", 120);
      },
      "00 00 04 42 65 75 46 42 75 73 F0 01"));
  c.push_back(Empty<Cl2Rc_UpdateGameServersInfo::Response>("Cl2Rc_UpdateGameServersInfo.Response"));
  c.push_back(Rec<Cl2Rc_CreateCustomGame::Request>(
      "Cl2Rc_CreateCustomGame.Request",
      [](auto& r) {
        // 8 becomes 10, and the 00 after it is a member that is not set. DOMINATION has the value
        // 3 and becomes 06.
        r.m_maxPlayers = 8;
        r.m_region = "eu";
        r.m_map = "m";
        r.m_rules = EGameRules::DOMINATION;
        // The password is present but empty and gives 40. The 80 after it is a different text that
        // was left null.
        r.m_password = "";
      },
      "00 10 00 42 65 75 41 6D 06 40 80"));
  c.push_back(Rec<Cl2Rc_CreateCustomGame::Response>(
      "Cl2Rc_CreateCustomGame.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_gameGuid = "g";
      },
      "00 01 41 67"));
  c.push_back(Empty<Cl2Rc_GetOpenGameRooms::Request>("Cl2Rc_GetOpenGameRooms.Request"));
  c.push_back(Rec<Cl2Rc_GetOpenGameRooms::Response>(
      "Cl2Rc_GetOpenGameRooms.Response",
      [](auto& r) {
        auto room = base::New<SGameRoomInfo>();
        room->m_guid = "g";
        room->m_name = "n";
        room->m_map = "m";
        room->m_region = "r";
        room->m_player = 3;
        room->m_maxPlayer = 8;
        room->m_isPrivate = true;
        r.m_rooms = NewList<base::Ptr<SGameRoomInfo>>();
        r.m_rooms->push_back(room);
      },
      "00 00 02 00 41 67 41 6E 41 6D 41 72 06 10 01"));
  c.push_back(Rec<Cl2Rc_JoinToCustomGame::Request>(
      "Cl2Rc_JoinToCustomGame.Request",
      [](auto& r) {
        r.m_guid = "g";
        r.m_password = "p";
      },
      "00 41 67 41 70"));
  c.push_back(Rec<Cl2Rc_JoinToCustomGame::Response>(
      "Cl2Rc_JoinToCustomGame.Response", [](auto& r) { r.m_success = true; }, "00 01"));
  c.push_back(Rec<Cl2Rc_TryCreateClan::Request>(
      "Cl2Rc_TryCreateClan.Request",
      [](auto& r) {
        r.m_name = "Clan";
        r.m_shortName = "CL";
      },
      "00 44 43 6C 61 6E 42 43 4C"));
  c.push_back(Rec<Cl2Rc_TryCreateClan::Response>(
      "Cl2Rc_TryCreateClan.Response",
      [](auto& r) {
        // The result code is a raw byte 06, followed by the clan id 12 in zigzag form as 18.
        r.m_retCode = static_cast<uint8_t>(Cl2Rc_TryCreateClan::ErrCode::USER_NOT_VIP);
        r.m_clanId = 12;
      },
      "00 06 18"));
  c.push_back(Empty<Cl2Rc_GetTopClans::Request>("Cl2Rc_GetTopClans.Request"));
  c.push_back(Rec<Cl2Rc_GetTopClans::Response>(
      "Cl2Rc_GetTopClans.Response",
      [](auto& r) {
        auto clan = base::New<Cl2Rc_GetTopClans::CashItem>();
        clan->m_id = 1;
        clan->m_name = "c";
        clan->m_members = 10;
        clan->m_score = 500;
        r.m_clans = NewList<base::Ptr<Cl2Rc_GetTopClans::CashItem>>();
        r.m_clans->push_back(clan);
        // The null entry counts towards the list length, hence 04 for two, and takes the single
        // byte 01.
        r.m_clans->push_back(nullptr);
      },
      "00 00 04 00 02 41 63 14 E8 07 01"));
  c.push_back(Rec<Cl2Rc_GetClanInfo::Request>(
      "Cl2Rc_GetClanInfo.Request", [](auto& r) { r.m_clanId = 12; }, "00 18"));
  c.push_back(Rec<Cl2Rc_GetClanInfo::Response>(
      "Cl2Rc_GetClanInfo.Response",
      [](auto& r) {
        r.m_name = "n";
        r.m_shortName = "s";
        r.m_clanInfo = "";
        r.m_score = 100;
        r.m_leaderId = 9;
        r.m_clanChatChannelId = 2;
        // The member record ends with two zero bytes for members the filler does not set. The 01
        // after them is already the clan's flag.
        auto m = base::New<Cl2Rc_GetClanInfo::MemberInfo>();
        m->m_id = 9;
        m->m_name = "m";
        r.m_members = NewList<base::Ptr<Cl2Rc_GetClanInfo::MemberInfo>>();
        r.m_members->push_back(m);
        r.m_vipClan = true;
      },
      "00 41 6E 41 73 40 C8 01 12 04 00 02 00 12 41 6D 00 00 01"));
  c.push_back(Rec<Cl2Rc_KickFromClan::Request>(
      "Cl2Rc_KickFromClan.Request",
      [](auto& r) {
        r.m_playerId = 9;
        r.m_clanId = 12;
      },
      "00 12 18"));
  c.push_back(Empty<Cl2Rc_KickFromClan::Response>("Cl2Rc_KickFromClan.Response"));
  c.push_back(Rec<Cl2Rc_ServerQuestionResult::Request>(
      "Cl2Rc_ServerQuestionResult.Request",
      [](auto& r) {
        r.m_guid = "q";
        r.m_result = true;
      },
      "00 41 71 01"));
  c.push_back(Empty<Cl2Rc_ServerQuestionResult::Response>("Cl2Rc_ServerQuestionResult.Response"));
  c.push_back(Rec<Cl2Rc_InviteToClan::Request>(
      "Cl2Rc_InviteToClan.Request", [](auto& r) { r.m_playerId = 9; }, "00 12"));
  c.push_back(Empty<Cl2Rc_InviteToClan::Response>("Cl2Rc_InviteToClan.Response"));
  c.push_back(Rec<Cl2Rc_TryBuyWeapon::Request>(
      "Cl2Rc_TryBuyWeapon.Request", [](auto& r) { r.m_weaponId = 57; }, "00 72"));
  c.push_back(Rec<Cl2Rc_TryBuyWeapon::Response>(
      "Cl2Rc_TryBuyWeapon.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_golds = 1;
        r.m_money = 2;
        r.m_itemId = 3;
        r.m_weaponId = 57;
        // 9999 doubles to 19998, which splits into 9E 9C 01.
        r.m_count = 9999;
      },
      "00 01 02 04 06 72 9E 9C 01"));
  c.push_back(Rec<Cl2Rc_TryBuyCustomItem::Request>(
      "Cl2Rc_TryBuyCustomItem.Request", [](auto& r) { r.m_customItemId = 3; }, "00 06"));
  c.push_back(Rec<Cl2Rc_TryBuyCustomItem::Response>(
      "Cl2Rc_TryBuyCustomItem.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_golds = 1;
        r.m_money = 2;
        r.m_itemId = 3;
        r.m_customItemId = 4;
      },
      "00 01 02 04 06 08"));
  c.push_back(Rec<Cl2Rc_DeleteFriend::Request>(
      "Cl2Rc_DeleteFriend.Request", [](auto& r) { r.m_friendId = 9; }, "00 12"));
  c.push_back(Rec<Cl2Rc_DeleteFriend::Response>(
      "Cl2Rc_DeleteFriend.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_friendId = 9;
      },
      "00 01 12"));
  c.push_back(Rec<Cl2Rc_ConsumeWeapon::Request>(
      "Cl2Rc_ConsumeWeapon.Request", [](auto& r) { r.m_weaponId = 57; }, "00 72"));
  c.push_back(Rec<Cl2Rc_ConsumeWeapon::Response>(
      "Cl2Rc_ConsumeWeapon.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_weaponId = 57;
        r.m_count = 2;
      },
      "00 01 72 04"));
  c.push_back(Rec<Cl2Rc_TryBuyBundle::Request>(
      "Cl2Rc_TryBuyBundle.Request",
      [](auto& r) {
        r.m_strOrder = "o";
        r.m_strTransaction = "t";
        r.m_strToken = "h";
        r.m_googleToken = "g";
        r.m_bundleID = 3;
      },
      "00 41 6F 41 74 41 68 41 67 06"));
  c.push_back(Rec<Cl2Rc_TryBuyBundle::Response>(
      "Cl2Rc_TryBuyBundle.Response",
      [](auto& r) {
        r.m_bSuccess = true;
        r.m_iGolds = 1;
        r.m_iMoney = 2;
        r.m_bundleID = 3;
        auto item = base::New<SItemInfo>();
        // The upgrade level is a signed raw byte, so -1 is FF. In the zigzag members of the same
        // record -1 would be 01. The other members stay zero and show the item's defaults.
        item->m_upgradeArmor = -1;
        r.m_items = NewMap<int32_t, base::Ptr<SItemInfo>>();
        r.m_items->Add(10, item);
      },
      "00 01 02 04 06 00 02 14 00 00 FF 00 00 00 00 00 00 00 00"));
  c.push_back(Rec<Cl2Rc_GetBundles::Request>(
      "Cl2Rc_GetBundles.Request", [](auto& r) { r.m_accId = 7; }, "00 0E"));
  c.push_back(Rec<Cl2Rc_GetBundles::Response>(
      "Cl2Rc_GetBundles.Response",
      [](auto& r) {
        r.m_bSuccess = true;
        r.m_rotate_bundle = 3;
        r.m_starter_bundle = 4;
        // One second is 10000000 ticks. Doubled to 20000000 it becomes 80 DA C4 09, and the 00
        // that follows is another member.
        r.m_rotate_bundle_endtime = base::TimeSpan(base::TimeSpan::TicksPerSecond);
      },
      "00 01 06 08 80 DA C4 09 00"));
  c.push_back(Rec<Cl2Rc_TryChangeEquipSlot::Request>(
      "Cl2Rc_TryChangeEquipSlot.Request",
      [](auto& r) {
        r.m_slotName = "AUTO1";
        r.m_itemInstanceId = 1000;
      },
      "00 45 41 55 54 4F 31 D0 0F"));
  c.push_back(Rec<Cl2Rc_TryChangeEquipSlot::Response>(
      "Cl2Rc_TryChangeEquipSlot.Response",
      [](auto& r) {
        r.m_equip = NewMap<uint8_t, int32_t>();
        r.m_equip->Add(0, 1000);
        // The key 7 is raw and the value -1 is zigzagged, giving 07 01. The last 00 of the body
        // stands outside the map, for a member that is not set.
        r.m_equip->Add(7, -1);
      },
      "00 00 04 00 D0 0F 07 01 00"));
  c.push_back(Empty<Cl2Rc_GetBoxesState::Request>("Cl2Rc_GetBoxesState.Request"));
  c.push_back(Rec<Cl2Rc_GetBoxesState::Response>(
      "Cl2Rc_GetBoxesState.Response",
      [](auto& r) {
        r.m_state = base::New<RcBoxesState>();
        r.m_state->m_boxId1 = 1;
        // The opening index is the fifth member of the state, so its 01 comes after the four box
        // ids; the closing 00 is the remaining time.
        r.m_state->m_openingIndex = -1;
      },
      "00 00 02 00 00 00 01 00"));
  c.push_back(Rec<Cl2Rc_TryStartOpenBox::Request>(
      "Cl2Rc_TryStartOpenBox.Request", [](auto& r) { r.m_boxSlotIndex = 2; }, "00 04"));
  c.push_back(Rec<Cl2Rc_TryStartOpenBox::Response>(
      "Cl2Rc_TryStartOpenBox.Response", [](auto& r) { r.m_success = true; }, "00 01 01"));
  c.push_back(Rec<Cl2Rc_TryEndOpenBox::Request>(
      "Cl2Rc_TryEndOpenBox.Request",
      [](auto& r) {
        r.m_boxSlotIndex = 2;
        r.m_useMoney = true;
      },
      "00 04 01"));
  c.push_back(Rec<Cl2Rc_TryEndOpenBox::Response>(
      "Cl2Rc_TryEndOpenBox.Response",
      [](auto& r) {
        r.m_money = 5;
        // An untouched state is the presence byte and six zero members, seven zero bytes in all.
        r.m_state = base::New<RcBoxesState>();
      },
      "00 0A 00 00 00 00 00 00 00"));
  c.push_back(Rec<Cl2Rc_TryReleaseBox::Request>(
      "Cl2Rc_TryReleaseBox.Request",
      [](auto& r) {
        r.m_boxSlotIndex = -1;
        r.m_buyBoxId = 4;
      },
      "00 01 08"));
  c.push_back(Rec<Cl2Rc_TryReleaseBox::Response>(
      "Cl2Rc_TryReleaseBox.Response",
      [](auto& r) {
        r.m_boxId = 4;
        // The added item reads as 00, 02 for WEAPON, C8 01 for instance 100, 72 for id 57 and 02
        // 02 for the two counts. The 01 between the list and the money values belongs to a member
        // the filler does not set.
        auto add = base::New<Cl2Rc_TryReleaseBox::AdditiveItemInfo>();
        add->m_type = Cl2Rc_TryReleaseBox::EItemType::WEAPON;
        add->m_itemInstanceId = 100;
        add->m_id = 57;
        add->m_count = 1;
        add->m_addCount = 1;
        r.m_addItems = NewList<base::Ptr<Cl2Rc_TryReleaseBox::AdditiveItemInfo>>();
        r.m_addItems->push_back(add);
        r.m_addMoney = 1;
        r.m_addGold = 2;
        r.m_money = 3;
        r.m_gold = 4;
      },
      "00 08 00 02 00 02 C8 01 72 02 02 01 02 04 06 08 01"));
  c.push_back(Empty<Cl2Rc_GetNextRewardInfo::Request>("Cl2Rc_GetNextRewardInfo.Request"));
  c.push_back(Rec<Cl2Rc_GetNextRewardInfo::Response>(
      "Cl2Rc_GetNextRewardInfo.Response",
      [](auto& r) {
        r.m_token = "t";
        r.m_gold = 1;
        r.m_money = 2;
        r.m_xp = 3;
        r.m_boxId = 4;
        r.m_type = 5;
      },
      "00 41 74 02 04 06 08 0A"));
  c.push_back(Rec<Cl2Rc_DeveloperHack::Request>(
      "Cl2Rc_DeveloperHack.Request", [](auto& r) { r.m_params = "x=1"; }, "00 43 78 3D 31"));
  c.push_back(Empty<Cl2Rc_DeveloperHack::Response>("Cl2Rc_DeveloperHack.Response"));
  c.push_back(Empty<Cl2Rc_GetSpecialOffers::Request>("Cl2Rc_GetSpecialOffers.Request"));
  c.push_back(Rec<Cl2Rc_GetSpecialOffers::Response>(
      "Cl2Rc_GetSpecialOffers.Response",
      [](auto& r) {
        auto offer = base::New<SSpecialOfferInfo>();
        offer->m_name = "n";
        // The offer type is a raw byte 01, while the 60 seconds become 78.
        offer->m_type = static_cast<uint8_t>(SSpecialOfferInfo::EType::BOX);
        offer->m_place = "p";
        offer->m_value = "v";
        offer->m_sec2End = 60;
        offer->m_boxInfo = base::New<SSpecialOfferBoxInfo>();
        offer->m_boxInfo->m_id = 5;
        r.m_offers = NewList<base::Ptr<SSpecialOfferInfo>>();
        r.m_offers->push_back(offer);
      },
      "00 00 02 00 41 6E 01 41 70 41 76 78 00 0A"));
  c.push_back(Rec<Cl2Rc_TryExecAccountEvent::Request>(
      "Cl2Rc_TryExecAccountEvent.Request", [](auto& r) { r.m_eventId = 4; }, "00 08 00"));
  c.push_back(Rec<Cl2Rc_TryExecAccountEvent::Response>(
      "Cl2Rc_TryExecAccountEvent.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_secPassed = 10;
        r.m_count = 2;
        r.m_gold = 3;
        r.m_money = 4;
      },
      "00 01 14 04 06 08"));
  c.push_back(Rec<Cl2Rc_TryOpenRollBox::Request>(
      "Cl2Rc_TryOpenRollBox.Request",
      [](auto& r) {
        // Both members are written as 01, one as the flag true and the other as the zigzag form of
        // -1. The declared member type alone tells them apart.
        r.m_useMoney = true;
        r.m_boxId = -1;
      },
      "00 01 01"));
  c.push_back(Rec<Cl2Rc_TryOpenRollBox::Response>(
      "Cl2Rc_TryOpenRollBox.Response",
      [](auto& r) {
        r.m_boxItemId = 3;
        r.m_money = 1;
        r.m_gold = 2;
        r.m_itemInstanceId = 100;
        // The weapon id 72 comes after the presence byte, the vehicle id and the five upgrades,
        // hence the seven zero bytes before it.
        r.m_item = base::New<SItemInfo>();
        r.m_item->m_weaponId = 57;
        r.m_item->m_count = 1;
      },
      "00 06 02 04 C8 01 00 00 00 00 00 00 00 72 00 02 00"));
  c.push_back(Rec<Cl2Rc_ChangeCustomItem::Request>(
      "Cl2Rc_ChangeCustomItem.Request", [](auto& r) { r.m_hatId = 3; }, "00 06"));
  c.push_back(Rec<Cl2Rc_ChangeCustomItem::Response>(
      "Cl2Rc_ChangeCustomItem.Response", [](auto& r) { r.m_success = true; }, "00 01"));
  c.push_back(Rec<Cl2Rc_ChangeVehicle::Request>(
      "Cl2Rc_ChangeVehicle.Request", [](auto& r) { r.m_vehicleId = 5; }, "00 0A"));
  c.push_back(Empty<Cl2Rc_ChangeVehicle::Response>("Cl2Rc_ChangeVehicle.Response"));
  c.push_back(Rec<Cl2Rc_GetAccountInfo::Request>(
      "Cl2Rc_GetAccountInfo.Request", [](auto& r) { r.m_accId = 9; }, "00 12"));
  c.push_back(Rec<Cl2Rc_GetAccountInfo::Response>(
      "Cl2Rc_GetAccountInfo.Response",
      [](auto& r) {
        r.m_name = "n";
        r.m_clanId = -1;
        r.m_exp = 300;
        r.m_vehicleId = 49;
        r.m_hatId = 3;
        r.m_online = true;
        r.m_itemId2WeaponId = NewMap<int32_t, int32_t>();
        // Both keys and values are varints here, so the entry is C8 01 72. In the slot map below
        // the key is a raw byte, and the entry is 01 C8 01.
        r.m_itemId2WeaponId->Add(100, 57);
        r.m_equip = NewMap<uint8_t, int32_t>();
        r.m_equip->Add(1, 100);
      },
      "00 41 6E 80 01 D8 04 62 06 01 00 02 C8 01 72 00 02 01 C8 01"));
  c.push_back(Rec<Cl2Rc_ChangeWeaponSkin::Request>(
      "Cl2Rc_ChangeWeaponSkin.Request",
      [](auto& r) {
        r.m_weaponId = 57;
        r.m_customItemId = -1;
      },
      "00 72 01"));
  c.push_back(Rec<Cl2Rc_ChangeWeaponSkin::Response>(
      "Cl2Rc_ChangeWeaponSkin.Response",
      [](auto& r) {
        r.m_success = true;
        r.m_itemId = 100;
        r.m_skinId = 3;
      },
      "00 01 C8 01 06"));
  c.push_back(Rec<Cl2Rc_BuyTimeByVideoAds::Request>(
      "Cl2Rc_BuyTimeByVideoAds.Request",
      [](auto& r) {
        r.m_timerType = static_cast<uint8_t>(Cl2Rc_BuyTimeByVideoAds::ETimerType::OPEN_ROLL_BOX);
      },
      "00 02"));
  c.push_back(Rec<Cl2Rc_BuyTimeByVideoAds::Response>(
      "Cl2Rc_BuyTimeByVideoAds.Response", [](auto& r) { r.m_time2End = 120; }, "00 F0 01"));
  return c;
}

// Many coordinates here have a single non-zero byte as floats and shrink to one byte with 0x80
// added: 2 is C0, 8 is C1, 32 is C2, 128 is C3, 0.5 is BF and 0.125 is BE.
std::vector<OpCase> BattleCases() {
  std::vector<OpCase> c;
  c.push_back(Rec<EnterToWorld::Request>(
      "EnterToWorld.Request",
      [](auto& r) {
        r.m_iAccountId = 7;
        r.m_strToken = "t";
      },
      "00 0E 41 74"));
  c.push_back(Rec<EnterToWorld::Response>(
      "EnterToWorld.Response",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_fPositionX = 2;
        r.m_fPositionY = 8;
        r.m_fPositionZ = 0.5f;
        r.m_rotate = 1;
        r.m_strWorldName = "w";
        // -2 is 0xC0000000. Its remaining byte C0 already has the high bit set and cannot be
        // folded, so it is written with a count as 01 C0.
        r.m_fBottomRightX = -2;
        r.m_fBottomRightY = 32;
        r.m_fBottomRightZ = 0;
        r.m_fTopLeftX = 128;
        r.m_fTopLeftY = 0.125f;
        // 100 is 0x42C80000 and keeps two bytes, 02 C8 42. The tile size 20 likewise gives 02 A0
        // 41, three times over.
        r.m_fTopLeftZ = 100;
        r.m_fTileDimensionsX = 20;
        r.m_fTileDimensionsY = 20;
        r.m_fTileDimensionsZ = 20;
        // The slot under key 0 is 00 for present, D0 0F for instance 1000, 72 for the weapon and
        // 02 for the count. Two nested records follow, each with its own 00: 3C E8 02 for the
        // bullets 30 and 180, and 02 04 06 08 0A for the upgrades 1 to 5.
        auto slot = base::New<ItemEquipmentSlotInfo>();
        slot->m_itemInstanceId = 1000;
        slot->m_weaponId = 57;
        slot->m_count = 1;
        slot->m_params = base::New<ItemEquipmentWeaponParams>();
        slot->m_params->m_armoredBullets = 30;
        slot->m_params->m_storageBullets = 180;
        slot->m_upgrades = base::New<ItemEquipmentSlotUpgrades>();
        slot->m_upgrades->m_damage = 1;
        slot->m_upgrades->m_range = 2;
        slot->m_upgrades->m_reload = 3;
        slot->m_upgrades->m_ammo = 4;
        slot->m_upgrades->m_fireRate = 5;
        r.m_equip = NewMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>>();
        r.m_equip->Add(0, slot);
        // An empty slot keeps its key: 02 for key 1, then 01 for the absent record.
        r.m_equip->Add(1, nullptr);
      },
      "00 3E C0 C1 BF 02 80 3F 41 77 01 C0 C2 80 C3 BE 02 C8 42 02 A0 41 02 A0 41 02 A0 41"
      " 00 04 00 00 D0 0F 72 02 00 3C E8 02 00 02 04 06 08 0A 02 01"));
  c.push_back(Empty<ExitWorld::Request>("ExitWorld.Request"));
  c.push_back(Empty<ExitWorld::Response>("ExitWorld.Response"));
  c.push_back(Rec<Move::Request>(
      "Move.Request",
      [](auto& r) {
        r.m_pos = V(1, 0, 2);
        r.m_dt = 0.5f;
        r.m_flags = 1;
      },
      "00 00 02 80 3F 80 C0 BF 01"));
  c.push_back(Empty<Move::Response>("Move.Response"));
  c.push_back(Rec<LookToPoint::Request>(
      "LookToPoint.Request",
      [](auto& r) {
        r.m_itemId = 12;
        r.m_itemType = 2;
        r.m_fTargetPosX = 2;
        r.m_fTargetPosY = 8;
        r.m_fTargetPosZ = -2;
      },
      "00 18 02 C0 C1 01 C0"));
  c.push_back(Empty<LookToPoint::Response>("LookToPoint.Response"));
  c.push_back(Rec<TryAttack::Request>(
      "TryAttack.Request",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_itemType = 0;
        r.m_fSpawnPosX = 2;
        r.m_fSpawnPosY = 8;
        r.m_fSpawnPosZ = 32;
        r.m_fSpawnDirX = 0.5f;
        r.m_fSpawnDirY = 0.125f;
        r.m_fSpawnDirZ = 0;
        // The weapon id is a 16-bit value here: 300 is a count of two and the bytes 2C 01, low
        // byte first. The slot 3 is folded into 83, and the bullet count is a raw byte 01.
        r.m_iWeaponId = 300;
        r.m_iSlotId = 3;
        r.m_spendingBullets = 1;
        // The hit is 00 0A 02, with the item id zigzagged and the chunk id raw. The null hit after
        // it is the byte 01.
        auto hit = base::New<TryAttack::HitInfo>();
        hit->m_itemId = 5;
        hit->m_chunkId = 2;
        r.m_hits = NewList<base::Ptr<TryAttack::HitInfo>>();
        r.m_hits->push_back(hit);
        r.m_hits->push_back(nullptr);
      },
      "00 3E 00 C0 C1 C2 BF BE 80 02 2C 01 83 01 00 04 00 0A 02 01"));
  c.push_back(Rec<TryAttack::Response>(
      "TryAttack.Response",
      [](auto& r) {
        r.m_bSuccess = true;
        // 30 fits the folded 16-bit form as 9E. -2 does not and is written as two bytes, FE FF,
        // after their count.
        r.m_bulletsCount = 30;
        r.m_storateBulletsCount = -2;
      },
      "00 01 9E 02 FE FF"));
  c.push_back(Rec<CreateExplosion::Request>(
      "CreateExplosion.Request",
      [](auto& r) {
        r.m_itemId = 1;
        r.m_bulletItemId = 2;
        r.m_targetItemId = 3;
        r.m_weaponDbId = 4;
        r.m_fPosX = 2;
        r.m_fPosY = 8;
        r.m_fPosZ = 32;
      },
      "00 02 04 06 08 C0 C1 C2"));
  c.push_back(Empty<CreateExplosion::Response>("CreateExplosion.Response"));
  c.push_back(Rec<GetProperties::Request>(
      "GetProperties.Request",
      [](auto& r) {
        r.m_itemId = 3;
        r.m_itemType = 1;
        // -3 zigzags to 5, so the 05 at the end stands for a negative revision.
        r.m_revision = -3;
      },
      "00 06 01 05"));
  c.push_back(Rec<GetProperties::Response>(
      "GetProperties.Response", [](auto& r) { r.m_bSuccess = true; }, "00 01"));
  c.push_back(Rec<TryPickUp::Request>(
      "TryPickUp.Request",
      [](auto& r) {
        // The 00 after 3E is a member that is not set. 10000 doubles to 20000 and gives A0 9C 01,
        // and the slot 2 is a folded 16-bit value, 82.
        r.m_itemId = 31;
        r.m_weaponItemId = 10000;
        r.m_weaponSlotId = 2;
      },
      "00 3E 00 A0 9C 01 82"));
  c.push_back(Rec<TryPickUp::Response>(
      "TryPickUp.Response", [](auto& r) { r.m_bSuccess = true; }, "00 01"));
  c.push_back(Rec<Cl2Sv_AiRequest::Request>(
      "Cl2Sv_AiRequest.Request",
      [](auto& r) {
        r.m_itemId = 3;
        // The request type goes out as the raw byte 05, and the message id 7 after it as 0E.
        r.m_type = static_cast<uint8_t>(Cl2Sv_AiRequest::EAiReqType::eSET_PATH);
        r.m_messageId = 7;
        r.m_target = V(1, 2, 3);
        r.m_targetItemId = -1;
        r.m_path = NewList<base::Ptr<Vec3>>();
        // A vector of zeros still takes four bytes, 00 for present and 80 for each zero float,
        // which keeps it distinct from an absent vector, 01.
        r.m_path->push_back(V(0, 0, 0));
        r.m_path->push_back(V(2, 8, 0.5f));
      },
      "00 06 05 0E 00 02 80 3F C0 02 40 40 01 01 00 04 00 80 80 80 00 C0 C1 BF"));
  c.push_back(Rec<Cl2Sv_AiRequest::Response>(
      "Cl2Sv_AiRequest.Response", [](auto& r) { r.m_pos = V(2, 2, 2); }, "00 00 C0 C0 C0"));
  c.push_back(Rec<Cl2Sv_EquipWeapon::Request>(
      "Cl2Sv_EquipWeapon.Request",
      [](auto& r) {
        r.m_weaponId = 57;
        // The slot id is zigzagged in this record, 06 for 3. The weapon state request below has it
        // as a raw byte and the attack request as a 16-bit value, so one record's coding cannot be
        // carried over to another.
        r.m_slotId = 3;
      },
      "00 72 06"));
  c.push_back(Empty<Cl2Sv_EquipWeapon::Response>("Cl2Sv_EquipWeapon.Response"));
  c.push_back(Rec<Cl2Sv_ChangeWeaponState::Request>(
      "Cl2Sv_ChangeWeaponState.Request",
      [](auto& r) {
        r.m_weaponId = 57;
        r.m_slotId = 1;
        r.m_state = static_cast<uint8_t>(EWeaponState::RELOAD);
      },
      "00 72 01 02"));
  c.push_back(Empty<Cl2Sv_ChangeWeaponState::Response>("Cl2Sv_ChangeWeaponState.Response"));
  c.push_back(Rec<Cl2Sv_TryChangeVehicle::Request>(
      "Cl2Sv_TryChangeVehicle.Request", [](auto& r) { r.m_vehicleId = 49; }, "00 62"));
  c.push_back(Rec<Cl2Sv_TryChangeVehicle::Response>(
      "Cl2Sv_TryChangeVehicle.Response", [](auto& r) { r.m_success = true; }, "00 01"));
  c.push_back(Empty<Cl2Sv_TrySpawn::Request>("Cl2Sv_TrySpawn.Request"));
  c.push_back(Empty<Cl2Sv_TrySpawn::Response>("Cl2Sv_TrySpawn.Response"));
  c.push_back(Rec<Cl2Sv_SendEmojiMessage::Request>(
      "Cl2Sv_SendEmojiMessage.Request", [](auto& r) { r.m_emoji = "e"; }, "00 41 65"));
  c.push_back(Empty<Cl2Sv_SendEmojiMessage::Response>("Cl2Sv_SendEmojiMessage.Response"));
  c.push_back(Empty<Cl2Sv_Jump::Request>("Cl2Sv_Jump.Request"));
  c.push_back(Empty<Cl2Sv_Jump::Response>("Cl2Sv_Jump.Response"));
  c.push_back(Rec<Cl2Sv_ChangeActiveWeapon::Request>(
      "Cl2Sv_ChangeActiveWeapon.Request", [](auto& r) { r.m_slotId = 2; }, "00 04"));
  c.push_back(Empty<Cl2Sv_ChangeActiveWeapon::Response>("Cl2Sv_ChangeActiveWeapon.Response"));
  c.push_back(Rec<Cl2Sv_SendGameRulesEvent::Request>(
      "Cl2Sv_SendGameRulesEvent.Request",
      [](auto& r) {
        r.m_eventId = 5;
        r.m_params = NewMap<std::string, base::NullableString>();
        r.m_params->Add("k", "v");
      },
      "00 0A 00 02 41 6B 41 76"));
  c.push_back(Rec<Cl2Sv_SendGameRulesEvent::Response>(
      "Cl2Sv_SendGameRulesEvent.Response", [](auto& r) { r.m_success = true; }, "00 01"));
  c.push_back(Rec<Cl2Sv_DropWeapon::Request>(
      "Cl2Sv_DropWeapon.Request",
      [](auto& r) {
        r.m_weaponId = 57;
        r.m_slotId = 3;
      },
      "00 72 06"));
  c.push_back(Empty<Cl2Sv_DropWeapon::Response>("Cl2Sv_DropWeapon.Response"));
  c.push_back(Rec<Cl2Sv_TrySelectSpawnPoint::Request>(
      "Cl2Sv_TrySelectSpawnPoint.Request", [](auto& r) { r.m_spawnId = 2; }, "00 04"));
  c.push_back(Empty<Cl2Sv_TrySelectSpawnPoint::Response>("Cl2Sv_TrySelectSpawnPoint.Response"));
  return c;
}

std::vector<OpCase> ServerCases() {
  std::vector<OpCase> c;
  c.push_back(Rec<Sv2Rc_GameResult::Request>(
      "Sv2Rc_GameResult.Request",
      [](auto& r) {
        r.m_gameToken = "g";
        // The nested result is 00 for present and 02 for the winning team 1, then a list with one
        // line, whose six numbers 2 to 7 follow the account id as 04 to 0E.
        r.m_gameEnd = base::New<GameEnd>();
        r.m_gameEnd->m_winnerTeamId = 1;
        auto line = base::New<GameEndPlayerResult>();
        line->m_accountId = 1;
        line->m_golds = 2;
        line->m_money = 3;
        line->m_xp = 4;
        line->m_kills = 5;
        line->m_death = 6;
        line->m_clanRespect = 7;
        line->m_winner = true;
        r.m_gameEnd->m_results = NewList<base::Ptr<GameEndPlayerResult>>();
        r.m_gameEnd->m_results->push_back(line);
        r.m_gameEnd->m_clansRespectAdd = NewMap<int32_t, int32_t>();
        // 3 becomes 06 and -4 becomes 07, neighbouring bytes with opposite signs.
        r.m_gameEnd->m_clansRespectAdd->Add(3, -4);
      },
      "00 41 67 00 02 00 02 00 02 04 06 08 0A 0C 0E 01 00 02 06 07"));
  c.push_back(Empty<Sv2Rc_GameResult::Response>("Sv2Rc_GameResult.Response"));
  c.push_back(Rec<Sv2Rc_BalansingStateChange::Request>(
      "Sv2Rc_BalansingStateChange.Request",
      [](auto& r) {
        // The new state is a raw byte, so the 02 is the enumeration's own value.
        r.m_newState = static_cast<uint8_t>(EBalansingState::eINVALID_WORLD);
        r.m_gameToken = "g";
      },
      "00 02 41 67"));
  c.push_back(Empty<Sv2Rc_BalansingStateChange::Response>("Sv2Rc_BalansingStateChange.Response"));
  // The command is set to the empty text, which gives 40. Left alone, a text without a default
  // would be 80.
  c.push_back(Rec<Cmd2Rc_ExecCommand::Request>(
      "Cmd2Rc_ExecCommand.Request", [](auto& r) { r.m_command = ""; }, "00 40"));
  c.push_back(Rec<Cmd2Rc_ExecCommand::Response>(
      "Cmd2Rc_ExecCommand.Response",
      [](auto& r) {
        r.m_bIsCorrect = true;
        r.m_text = "ok";
      },
      "00 01 42 6F 6B"));
  // Nothing is filled in, yet the record has a member, and its absence is written as 80.
  c.push_back(Rec<Sv2Rc_GameEnd::Request>(
      "Sv2Rc_GameEnd.Request", [](auto&) {}, "00 80"));
  c.push_back(Empty<Sv2Rc_GameEnd::Response>("Sv2Rc_GameEnd.Response"));
  c.push_back(Rec<Sv2Rc_PlayerGameResult::Request>(
      "Sv2Rc_PlayerGameResult.Request",
      [](auto& r) {
        r.m_gameToken = "g";
        r.m_accountId = 9;
        r.m_kills = 3;
        r.m_addGolds = 4;
        r.m_addMoney = 5;
        r.m_addXp = 6;
        r.m_place = 1;
      },
      "00 41 67 12 06 08 0A 0C 02"));
  c.push_back(Empty<Sv2Rc_PlayerGameResult::Response>("Sv2Rc_PlayerGameResult.Response"));
  return c;
}

// Builds new cases on each call. A further group takes effect in the tests once it is added to the
// list below.
std::vector<OpCase> AllCases() {
  std::vector<OpCase> all;
  for (auto* group : {&AccountCases, &BattleCases, &ServerCases})
    for (OpCase& c : group()) all.push_back(std::move(c));
  return all;
}

// ---- Bodies ----------------------------------------------------------------------------------

TEST(OperationCatalogBodies, EveryRecordEncodesToItsWorkedBytesAndBack) {
  // The trace carries the case name, so a failure inside the loop can be tied to its record.
  for (const OpCase& c : AllCases()) {
    SCOPED_TRACE(c.name);
    base::Ptr<OperationData> record = c.make();
    // The expected text is parsed and printed again, so its spacing cannot cause a difference.
    EXPECT_EQ(ToHex(record->To()), ToHex(Hex(c.hex)));
    auto bytes = Hex(c.hex);
    // Decoding starts from the expected bytes and not from the encoder's output, so matching
    // mistakes in writer and reader cannot cancel out. The type comes from the record, since the
    // body does not name it.
    base::Ptr<OperationData> back = OperationData::From(record->GetType(), bytes, 0);
    EXPECT_TRUE(protocol_test::SameRecord(*record, *back));
  }
}

TEST(OperationCatalogBodies, EveryRequestAndResponseHasACase) {
  std::set<const base::TypeDesc*> covered;
  // The record is gone at the end of this statement. The set keeps the address of its type
  // description, which the catalogue entries refer to as well.
  for (const OpCase& c : AllCases()) covered.insert(&c.make()->GetType());
  for (const OperationEntry& e : OperationCatalog()) {
    EXPECT_TRUE(covered.count(&e.request())) << e.className << ".Request";
    EXPECT_TRUE(covered.count(&e.response())) << e.className << ".Response";
  }
}

TEST(OperationCatalogBodies, BodiesCutAtEveryLengthKeepTheirPrefix) {
  for (const OpCase& c : AllCases()) {
    base::Ptr<OperationData> record = c.make();
    // Taken once here, because the callback sees just the cut bytes and has to be told which type
    // to decode.
    const base::TypeDesc& type = record->GetType();
    protocol_test::ExpectCutsKeepPrefix(
        c.name, *record, record->To(),
        [&](std::span<const uint8_t> cut) -> std::shared_ptr<const base::Object> {
          // A frame's bytes stand before the body; the cut ends the message.
          std::vector<uint8_t> frame = {0xAA, 0xBB};
          // The offset 2 passed to From must equal the two bytes placed in front. An offset
          // counted from the start of the body, or a read into the frame bytes, would change the
          // result.
          frame.insert(frame.end(), cut.begin(), cut.end());
          return OperationData::From(type, frame, 2).shared();
        });
  }
}

TEST(OperationCatalogBodies, DefaultsOfTheCatalogue) {
  // An untouched login request still carries the protocol id and an empty parameter text.
  Login::Request login;
  // 80 is the access text that is absent, 46 and six bytes are the protocol id, 80 is the absent
  // data version, 40 the empty parameter text, and the two zeros are the time offset and the
  // platform.
  EXPECT_EQ(ToHex(login.To()), "00 80 46 4F 56 31 30 30 33 80 40 00 00");
  EXPECT_EQ(Login::PROTOCOL_ID, "OV1003");
  // A box release whose box id is not set carries -1.
  Cl2Rc_TryReleaseBox::Request release;
  // The slot 2 is written as 04, and the closing 01 is the zigzag form of the default -1.
  release.m_boxSlotIndex = 2;
  EXPECT_EQ(ToHex(release.To()), "00 04 01");
  // A response body shorter than its members keeps the defaults for the rest.
  auto cut = Hex("00 02");
  auto box = OperationData::From<Cl2Rc_TryReleaseBox::Request>(cut, 0);
  // 02 is the zigzag form of 1 and the body ends there, so the second member keeps its -1.
  EXPECT_EQ(box->m_boxSlotIndex, 1);
  EXPECT_EQ(box->m_buyBoxId, -1);
  auto loginBack = OperationData::From<Login::Request>(Hex("00 41 67"), 0);
  EXPECT_EQ(loginBack->m_accessGuid, "g");
  // The body ends after the first text, so the protocol id is the constructor's and not something
  // that was received.
  EXPECT_EQ(loginBack->m_protocol, "OV1003");
  EXPECT_EQ(loginBack->m_jsonParams, "");
  EXPECT_TRUE(loginBack->m_dataVersion.IsNull());
  // A new slot record: -1, -1, 1 and two absent nested records.
  ItemEquipmentSlotInfo slot;
  EXPECT_EQ(slot.m_itemInstanceId, -1);
  EXPECT_EQ(slot.m_weaponId, -1);
  EXPECT_EQ(slot.m_count, 1);
  EXPECT_FALSE(slot.m_params);
  EXPECT_FALSE(slot.m_upgrades);
}

TEST(OperationCatalogBodies, HostileCountsFailWithoutHugeAllocations) {
  // Each body is well formed up to the count or key that spoils it, so the failure has to come
  // from there. In the first, FE FF FF FF 0F decodes to 2147483647. In the second, 80 80 80 80 08
  // is 2 to the power 31 before zigzag decoding and 1073741824 after it. In the last, the raw key
  // 00 occurs twice in a map of two.
  const std::pair<const base::TypeDesc*, std::string> cases[] = {
      // A list of two billion hits in a body of a few bytes.
      {&base::TypeOf<TryAttack::Request>(),
       "00 3E 00 C0 C1 C2 BF BE 80 02 2C 01 83 01 00 FE FF FF FF 0F"},
      // A map of a billion vehicles.
      {&base::TypeOf<Login::Response>(), "00 00 0E 41 74 02 06 41 75 00 80 80 80 80 08"},
      // A map of a billion names.
      {&base::TypeOf<Cl2Rc_FindFriend::Response>(), "00 00 FE FF FF FF 07"},
      // A repeated map key.
      {&base::TypeOf<Cl2Rc_TryChangeEquipSlot::Response>(), "00 00 04 00 02 00 04 00"},
  };
  for (const auto& [type, hex] : cases) {
    auto bytes = Hex(hex);
    // The count has to be refused with a DecodeError; an allocation failure would be a different
    // exception and fail the test.
    EXPECT_THROW(OperationData::From(*type, bytes, 0), base::DecodeError) << hex;
  }
}

// ---- The catalogue table ---------------------------------------------------------------------

TEST(OperationCatalogTable, SeventySevenOperationsByAscendingCode) {
  auto catalog = OperationCatalog();
  // Together with the loop this pins the whole range: 77 strictly rising codes from 0 to 77 with
  // 12 left out can only be all the others, once each.
  ASSERT_EQ(catalog.size(), 77u);
  // Starts below zero so that code 0 passes the strict comparison.
  int previous = -1;
  for (const OperationEntry& e : catalog) {
    const int code = static_cast<int>(e.code);
    EXPECT_GT(code, previous);
    EXPECT_NE(code, 12);
    EXPECT_LE(code, 77);
    previous = code;
    base::Ptr<BaseOperation> op = e.make();
    // The operation object and the table row each carry the code, and the two have to agree.
    EXPECT_EQ(op->OpType(), e.code) << e.className;
    // The lookup must return the very entry of the table, not an equal copy, so the table has to
    // stay in one place between calls.
    EXPECT_EQ(FindOperation(e.code), &e);
    // The class name is the code's name, except for code 59.
    if (e.code == EType::Cl2Sv_BuyBundle)
      EXPECT_EQ(e.className, "Cl2Rc_TryBuyBundle");
    else
      EXPECT_EQ(e.className, base::EnumName(e.code));
    // Requests and responses are distinct record types of their own.
    EXPECT_NE(&e.request(), &e.response()) << e.className;
    // Decoding hands records out as OperationData, which needs both types to derive from it.
    EXPECT_TRUE(base::TypeOf<OperationData>().IsBaseOf(e.request())) << e.className;
    EXPECT_TRUE(base::TypeOf<OperationData>().IsBaseOf(e.response())) << e.className;
  }
  // 12 is the gap inside the range and 78 the first code past the end. Both give null, which
  // callers have to check for.
  EXPECT_EQ(FindOperation(static_cast<EType>(12)), nullptr);
  EXPECT_EQ(FindOperation(static_cast<EType>(78)), nullptr);
}

// A code without a name prints as its decimal number, both in the gap at 12 and past the end at 78
// and 200.
TEST(OperationCatalogTable, CodeNames) {
  const std::pair<int, std::string> names[] = {
      {0, "Login"},
      {1, "EnterToWorld"},
      {12, "12"},
      {59, "Cl2Sv_BuyBundle"},
      {77, "Cl2Rc_BuyTimeByVideoAds"},
      {78, "78"},
      {200, "200"},
  };
  for (const auto& [code, name] : names)
    EXPECT_EQ(base::EnumName(static_cast<EType>(code)), name) << code;
  EXPECT_EQ(base::EnumEntries<EType>().size(), 77u);
  EType parsed{};
  EXPECT_TRUE(base::TryParseEnum("Cl2Sv_BuyBundle", parsed));
  EXPECT_EQ(static_cast<int>(parsed), 59);
  // The enumeration says Cl2Sv_BuyBundle and the class is Cl2Rc_TryBuyBundle, but both stand for
  // code 59. Renaming either one changes what the name lookups return.
  EXPECT_EQ(static_cast<int>(Cl2Rc_TryBuyBundle().OpType()), 59);
}

// These numbers travel on the wire, so adding an enumerator in the middle of a list would shift
// later values and break agreement with the other end.
TEST(OperationCatalogTable, EnumerationValues) {
  EXPECT_EQ(static_cast<int>(EGameRules::UNDEFINED), 5);
  EXPECT_EQ(static_cast<int>(ELoginType::eINVALID_DB_VERSION), -3);
  EXPECT_EQ(static_cast<int>(ELoginType::eADMIN), 777);
  EXPECT_EQ(static_cast<int>(EAccountType::eCHAT_MODERATOR), 999);
  EXPECT_EQ(static_cast<int>(Platform::IOS), 2);
  EXPECT_EQ(static_cast<int>(ReturnCode::OnNoResponce), 105);
  EXPECT_EQ(static_cast<int>(EOpRet::CLOSE_CONNECT), 3);
  EXPECT_EQ(static_cast<int>(Cl2Rc_TryCreateClan::ErrCode::DUBLICATE_SHORT_NAME), 5);
  EXPECT_EQ(static_cast<int>(Cl2Rc_BuyTimeByVideoAds::ETimerType::GAME_REWARD_BONUS), 3);
  EXPECT_EQ(static_cast<int>(Cl2Rc_TryReleaseBox::EItemType::VEHICLE), 2);
  EXPECT_EQ(static_cast<int>(SSpecialOfferInfo::EType::UNKNOWN), 2);
  EXPECT_EQ(static_cast<int>(Cl2Sv_AiRequest::EAiReqType::eSET_PATH), 5);
  EXPECT_EQ(base::EnumName(EGameRules::TEAM_BATTLE_ROYALE), "TEAM_BATTLE_ROYALE");
  // The width decides the coding: one-byte enumerations cannot be written as members and are
  // stored as uint8_t in the records, while four-byte ones can be members directly, as EGameRules
  // is.
  static_assert(sizeof(EType) == 1 && sizeof(EChatSatet) == 1 && sizeof(EGroupAction) == 1);
  static_assert(sizeof(EGameRules) == 4 && sizeof(EWeaponState) == 4 && sizeof(Platform) == 4);
}

}  // namespace
