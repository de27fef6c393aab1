// The login over loopback: the request values, the copy of a normal answer with its change
// events in order, refusals of every type, a failed exchange, the clan request and its answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/Login.h"
#include "client/Rc.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "engine/Time.h"
#include "staticdb/Data.h"
#include "tests/client/AccountTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::ELoginType;
using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::FriendInfo;
using MMO::Common::IOperationHandler;
using MMO::Common::Platform;
using MMO::Common::ReturnCode;
using MMO::Common::SItemInfo;
using Reseption::Rc;
using Reseption::Operations::Cl2Rc_GetClanInfo;
using Reseption::Operations::Login;
using EWeaponSlotType = Rc::EWeaponSlotType;

// ExpectInNoLogLine searches for exactly this text, so it has to be a value that no log line could
// contain for another reason.
constexpr const char* kAccessToken = "3f2c9a1e-5b7d-4c8e-9a0b-1d2e3f4a5b6c";

class LoginTest : public ConnectedFixture {
 protected:
  void SetUp() override {
    Connect();
    // The change events are traced from here on, after the connection is up; the expected lists
    // therefore begin with "OnConnect" and go on with what the login raises.
    TraceChangeEvents(*rc, trace);
  }

  // Sends the login, answers it with `response` and waits for the callback.
  base::Ptr<Login::Handler> LogIn(const Login::Response& response) {
    auto handler = Login::SendRequest(*rc, kAccessToken, "", Platform::ANDROID,
                                      [&](const base::Ptr<IOperationHandler>&, EOpRet ret) {
                                        // The result code goes to `results` and a marker to
                                        // `trace`, so a test can check both the outcome and that
                                        // the callback came after the change events.
                                        results.push_back(ret);
                                        trace->push_back("callback");
                                      });
    // Requests are counted from the start of the test, so this helper fits only the first login; a
    // later one has to be sent and answered by hand.
    const Received request = NextRequest(0);
    EXPECT_EQ(request.code, EType::Login);
    Respond(request, response);
    // The wait ends as soon as `results` has an entry, so `results` must be empty when the login
    // is sent.
    EXPECT_TRUE(Pump([&] { return !results.empty(); }));
    return handler;
  }

  static Login::Response NormalAnswer() {
    Login::Response r;
    r.m_eLoginType = ELoginType::eNORMAL;
    r.m_iAccontId = 501;
    r.m_strConnectionToken = "conn-token";
    r.m_iMoney = 25;
    r.m_iGolds = 100;
    r.m_strUserName = "Pilot";
    r.m_vehicles = MMO::Common::NewMap<int32_t, base::Ptr<SItemInfo>>();
    auto tank = base::New<SItemInfo>();
    tank->m_vehicleId = 3;
    // In the item records -1 stands for "no such reference"; the model turns it into a null
    // column, as the check of the first row's weapon id shows.
    tank->m_weaponId = -1;
    tank->m_customItemId = -1;
    tank->m_skinId = -1;
    tank->m_count = 9999;
    auto gun = base::New<SItemInfo>();
    gun->m_vehicleId = -1;
    gun->m_weaponId = 40;
    gun->m_customItemId = -1;
    gun->m_skinId = 2;
    gun->m_count = 3;
    // Key 12 is added before 7 on purpose for the order check: the rows must come out as 12, 7 and
    // not sorted.
    r.m_vehicles->Add(12, tank);
    r.m_vehicles->Add(7, gun);
    r.m_friends = MMO::Common::NewList<base::Ptr<FriendInfo>>();
    auto pal = base::New<FriendInfo>();
    pal->m_id = 77;
    pal->m_name = "Pal";
    r.m_friends->push_back(pal);
    r.m_xp = 4000;
    r.m_iAccountType = 999;
    r.m_iChatBannedMinutesTime = 15;
    r.m_iSelectedVechicleId = 3;
    r.m_customHatId = 8;
    r.m_iAccontCreateSecondsTime = 86400;
    r.m_vipEndSecondsTime = 600;
    r.m_clanId = 42;
    r.m_sales = base::New<MMO::Common::SalesInfo>();
    r.m_sales->medium_x20 = true;
    r.m_sales->ultra_x15 = true;
    r.m_equip = MMO::Common::NewMap<uint8_t, int32_t>();
    // Just two slots are filled. MELEE is left out so that a lookup of an absent slot can be
    // checked to give -1.
    r.m_equip->Add(static_cast<uint8_t>(EWeaponSlotType::PISTOL), 7);
    r.m_equip->Add(static_cast<uint8_t>(EWeaponSlotType::AUTO1), 12);
    // The answer holds a number, while the model keeps a flag that must be true for this 2.
    r.m_removeAds = 2;
    r.m_dailyStep = 4;
    return r;
  }

  std::vector<EOpRet> results;
};

TEST_F(LoginTest, TheRequestCarriesTheTokenProtocolVersionOffsetAndPlatform) {
  // An offset of -210 minutes is UTC-3:30, so the request has to carry both the sign and the half
  // hour.
  clock->SetOffset(base::TimeSpan::FromMinutes(-210));
  struct Case {
    Platform platform;
    const char* config;
    uint8_t byte;
  };
  const Case cases[] = {{Platform::ANDROID, "", 1}, {Platform::IOS, "{\"a\":1}", 2}};
  // Serves as the request's index and, once increased, as its expected id: the first request has
  // index 0 and id 1.
  size_t seen = 0;
  for (const auto& c : cases) {
    // A login without a callback is allowed; the test looks only at what was sent.
    Login::SendRequest(*rc, kAccessToken, c.config, c.platform, nullptr);
    const Received request = NextRequest(seen++);
    EXPECT_EQ(request.code, EType::Login);
    EXPECT_EQ(request.id, static_cast<int32_t>(seen));
    auto sent = request.Decode<Login::Request>();
    EXPECT_EQ(sent->m_accessGuid, kAccessToken);
    EXPECT_EQ(sent->m_protocol, "OV1003");
    EXPECT_EQ(sent->m_dataVersion, ::StaticData::Data::DATA_VERSION);
    EXPECT_EQ(sent->m_jsonParams, c.config);
    EXPECT_EQ(sent->m_timeUtcOffsetMinutes, -210);
    EXPECT_EQ(sent->m_platformId, c.byte);
  }
  EXPECT_EQ(server.Messages().back().method, platform::net::DeliveryMethod::ReliableOrdered);
  ExpectInNoLogLine(kAccessToken);
}

TEST_F(LoginTest, TheUtcOffsetIsWholeMinutesCutTowardZero) {
  // The pairs include offsets that are not whole hours, such as 345 for UTC+5:45, and the far ends
  // -720 and 840.
  const std::pair<int, int32_t> offsets[] = {{180, 180}, {-210, -210}, {345, 345},
                                             {0, 0},     {-720, -720}, {840, 840}};
  for (const auto& [minutes, expected] : offsets) {
    clock->SetOffset(base::TimeSpan::FromMinutes(minutes));
    EXPECT_EQ(Login::UtcOffsetMinutes(), expected) << minutes;
  }
  // Part of a minute is cut toward zero on both sides.
  clock->SetOffset(base::TimeSpan::FromSeconds(-90));
  // -90 seconds are -1.5 minutes and must give -1; rounding down would give -2. Likewise, the 119
  // seconds below must give 1 although 2 is nearer.
  EXPECT_EQ(Login::UtcOffsetMinutes(), -1);
  clock->SetOffset(base::TimeSpan::FromSeconds(119));
  EXPECT_EQ(Login::UtcOffsetMinutes(), 1);
}

TEST_F(LoginTest, ANormalAnswerFillsTheModelInItsOrder) {
  // Moves the clock off its start, so the LoginTime check below compares with a time other than
  // zero and can tell a stored time from an untouched field.
  AdvanceRunningTime(loop, 12.5);
  // Taken before the login to show that the answer writes into this object instead of putting a
  // new one in its place.
  auto salesObject = rc->Sales;
  auto handler = LogIn(NormalAnswer());
  EXPECT_EQ(results, (std::vector<EOpRet>{EOpRet::SUCCESS}));
  // The order matters to listeners: gold, experience and money change first, then the holder hears
  // of the login, and the request's callback comes last.
  EXPECT_EQ(*trace, (std::vector<std::string>{
                        "OnConnect",
                        "Gold:0>100 stored=0 items=none",  // before Items exists
                        "Xp:0>4000 stored=0",
                        "Money:0>25 stored=0",
                        "OnLogining:501:conn-token",
                        "callback",
                    }));
  EXPECT_EQ(rc->AccountId, 501);
  EXPECT_EQ(rc->Token, "conn-token");
  EXPECT_EQ(rc->Golds(), 100);
  EXPECT_EQ(rc->Money(), 25);
  EXPECT_EQ(rc->Xp(), 4000);
  EXPECT_EQ(rc->UserName, "Pilot");
  EXPECT_EQ(rc->ChatBannedMinutesTime, 15);
  EXPECT_EQ(rc->AccountType, 999);
  EXPECT_EQ(rc->SelectedVechicleId, 3);
  EXPECT_EQ(rc->AccountCreateSecondsTime, 86400);
  EXPECT_EQ(rc->LoginTime, engine::Time::time());
  EXPECT_EQ(rc->VipEndSecondsTime(), 600);
  EXPECT_TRUE(rc->IsVip());
  EXPECT_EQ(rc->ClanId, 42);
  EXPECT_TRUE(rc->RemoveAds);
  EXPECT_EQ(rc->DailyStep, 4);
  EXPECT_EQ(rc->CustomHatId, 8);
  // The flags go into the object that screens already hold.
  EXPECT_EQ(rc->Sales.get(), salesObject.get());
  EXPECT_TRUE(rc->Sales->medium_x20);
  EXPECT_TRUE(rc->Sales->ultra_x15);
  EXPECT_FALSE(rc->Sales->small_x15);
  // The rows in the map's order, with the keys as their ids.
  ASSERT_TRUE(rc->Items);
  ASSERT_EQ(rc->Items->size(), 2u);
  EXPECT_EQ((*rc->Items)[0]->id->Value(), 12);
  EXPECT_EQ((*rc->Items)[0]->vehicle_id->Value(), 3);
  // The record's weapon id was -1, which becomes null here and not a row pointing at weapon -1.
  EXPECT_TRUE((*rc->Items)[0]->weapon_id->IsNull());
  EXPECT_EQ((*rc->Items)[1]->id->Value(), 7);
  EXPECT_EQ((*rc->Items)[1]->weapon_id->Value(), 40);
  EXPECT_TRUE(rc->IsHaveWeapon(40));
  ASSERT_TRUE(rc->Friends);
  ASSERT_EQ(rc->Friends->size(), 1u);
  EXPECT_EQ((*rc->Friends)[0]->m_name, "Pal");
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::PISTOL), 7);
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::AUTO1), 12);
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::MELEE), -1);
  // The clan info is asked for right after the answer, without callback.
  const Received clan = NextRequest(1);
  EXPECT_EQ(clan.code, EType::Cl2Rc_GetClanInfo);
  EXPECT_EQ(clan.Decode<Cl2Rc_GetClanInfo::Request>()->m_clanId, 42);
  EXPECT_EQ(handler->Response()->m_eLoginType, ELoginType::eNORMAL);
  ExpectInNoLogLine(kAccessToken);
}

TEST_F(LoginTest, UnchangedCurrenciesRaiseNothingAndAbsentListsStayEmpty) {
  Login::Response r = NormalAnswer();
  // The three amounts equal the values the model starts with, so setting them is no change and
  // must raise no event.
  r.m_iGolds = 0;
  r.m_iMoney = 0;
  r.m_xp = 0;
  r.m_vehicles = nullptr;
  r.m_friends = nullptr;
  r.m_equip = nullptr;
  // -1 is the value for "no clan". An id of 0 does send a clan request, as the refusal test shows.
  r.m_clanId = -1;
  LogIn(r);
  EXPECT_EQ(*trace,
            (std::vector<std::string>{"OnConnect", "OnLogining:501:conn-token", "callback"}));
  // The lists must exist and be empty: null containers in the answer do not become null pointers
  // in the model.
  ASSERT_TRUE(rc->Items);
  EXPECT_TRUE(rc->Items->empty());
  ASSERT_TRUE(rc->Friends);
  EXPECT_TRUE(rc->Friends->empty());
  ASSERT_TRUE(rc->Equip);
  EXPECT_TRUE(rc->Equip->empty());
  // No clan: no clan request.
  MMO::Common::Rc2Cl_QuestionTask marker;
  // The event is sent after the login was handled, and the requests are counted after that; the
  // single one is the login itself.
  SendEvent(marker);
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(LoginTest, ASecondNormalAnswerReplacesItemsAndFriendsWithFreshLists) {
  LogIn(NormalAnswer());
  // Holding the old list also keeps its memory in use, so the new list cannot get the same address
  // and the pointer comparison below means something.
  auto firstItems = rc->Items;
  Login::Response again = NormalAnswer();
  again.m_vehicles->Remove(12);
  again.m_iAccontId = 502;
  // Without this, the result of the first login would end the wait below at once.
  results.clear();
  Login::SendRequest(*rc, kAccessToken, "", Platform::ANDROID,
                     [&](const auto&, EOpRet ret) { results.push_back(ret); });
  const Received request = NextRequest(2);  // after the first login and its clan request
  ASSERT_EQ(request.code, EType::Login);
  Respond(request, again);
  ASSERT_TRUE(Pump([&] { return !results.empty(); }));
  EXPECT_NE(rc->Items.get(), firstItems.get());
  ASSERT_EQ(rc->Items->size(), 1u);
  EXPECT_EQ((*rc->Items)[0]->id->Value(), 7);
  EXPECT_EQ(rc->AccountId, 502);
}

struct RefusalCase {
  const char* name;
  ELoginType type;
};

// GoogleTest finds this overload through the namespace of the type and prints the name; otherwise
// it would show the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginRefusal : public LoginTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginRefusal, LeavesTheAccountButSetsTheEquipmentAndAsksForClanZero) {
  Login::Response r = NormalAnswer();
  // Everything else stays as in the normal answer, so whatever is missing from the model
  // afterwards is due to the login type alone.
  r.m_eLoginType = GetParam().type;
  auto handler = LogIn(r);
  // The exchange itself worked, hence SUCCESS. A refusal shows only in the response's login type,
  // so callers have to look at both.
  EXPECT_EQ(results, (std::vector<EOpRet>{EOpRet::SUCCESS}));
  EXPECT_EQ(handler->Response()->m_eLoginType, GetParam().type);
  EXPECT_EQ(*trace, (std::vector<std::string>{"OnConnect", "callback"}));
  EXPECT_EQ(rc->AccountId, 0);
  EXPECT_EQ(rc->Golds(), 0);
  EXPECT_TRUE(rc->Token.IsNull());
  EXPECT_FALSE(rc->Items);
  EXPECT_FALSE(rc->Friends);
  // The 42 of the answer is not taken over. The model keeps its starting 0, and that 0 is what the
  // clan request below carries.
  EXPECT_EQ(rc->ClanId, 0);
  EXPECT_FALSE(rc->Sales->medium_x20);
  // The equipment is the one part of a refused answer that still reaches the model.
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::PISTOL), 7);
  const Received clan = NextRequest(1);
  EXPECT_EQ(clan.code, EType::Cl2Rc_GetClanInfo);
  EXPECT_EQ(clan.Decode<Cl2Rc_GetClanInfo::Request>()->m_clanId, 0);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Types, LoginRefusal,
    ::testing::Values(RefusalCase{"Fauled", ELoginType::eFAULED},
                      RefusalCase{"ProtocolError", ELoginType::ePROTOCOL_ERROR},
                      RefusalCase{"InvalidDbVersion", ELoginType::eINVALID_DB_VERSION},
                      RefusalCase{"Admin", ELoginType::eADMIN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginTest, AFailedExchangeAppliesNothing) {
  // This callback writes only to `results`, which is why the expected trace ends with "OnConnect"
  // and has no "callback".
  auto handler = Login::SendRequest(*rc, kAccessToken, "", Platform::ANDROID,
                                    [&](const auto&, EOpRet ret) { results.push_back(ret); });
  Refuse(NextRequest(0), ReturnCode::InvalidOperation);
  ASSERT_TRUE(Pump([&] { return !results.empty(); }));
  EXPECT_EQ(results, (std::vector<EOpRet>{EOpRet::FAULED}));
  // After a failure the response still reads as a normal login, so only the EOpRet given to the
  // callback tells the two apart.
  EXPECT_EQ(handler->Response()->m_eLoginType, ELoginType::eNORMAL);  // the record's default
  // Unlike a refused login, a failed exchange does not set the equipment either.
  EXPECT_FALSE(rc->Equip);
  EXPECT_FALSE(rc->Items);
  EXPECT_EQ(*trace, (std::vector<std::string>{"OnConnect"}));
  MMO::Common::Rc2Cl_QuestionTask marker;
  SendEvent(marker);
  EXPECT_EQ(Requests().size(), 1u);  // no clan request
}

TEST_F(LoginTest, TheClanAnswerIsKeptOnlyWhileTheAccountIsInThatClan) {
  LogIn(NormalAnswer());
  const Received first = NextRequest(1);
  Cl2Rc_GetClanInfo::Response info;
  info.m_name = "Rust";
  // Equal to the account id of the normal answer, which is what makes IsClanLeader true below.
  info.m_leaderId = 501;
  int answers = 0;
  Respond(first, info);
  // The clan request that follows a login has no callback, so the test waits for the model to
  // change.
  ASSERT_TRUE(Pump([&] { return rc->ClanInfo != nullptr; }));
  EXPECT_EQ(rc->ClanInfo->m_name, "Rust");
  EXPECT_TRUE(rc->IsClanLeader());

  // A request for clan 5 answered after the account moved to clan 8.
  rc->ClanInfo = nullptr;
  rc->ClanId = 5;
  Cl2Rc_GetClanInfo::SendRequest(*rc, 5, [&](const auto&, EOpRet) { ++answers; });
  const Received second = NextRequest(2);
  // The clan changes while the request for clan 5 is still unanswered, so the answer no longer
  // fits the account when it arrives.
  rc->ClanId = 8;
  Respond(second, info);
  // The callback runs even though the answer is dropped. Waiting for it proves that the answer was
  // handled, so the empty ClanInfo is not just a matter of timing.
  ASSERT_TRUE(Pump([&] { return answers == 1; }));
  EXPECT_FALSE(rc->ClanInfo);
}

}  // namespace
}  // namespace client_test
