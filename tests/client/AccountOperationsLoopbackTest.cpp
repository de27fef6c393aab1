// The account operations through a real account client and peer against the scripted server on
// loopback: the registration of all 53 account operations, the request frames of a
// representative set, and answers (a purchase, a refused box opening) coming back over the wire.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Md5.h"
#include "client/ops/AccountQuestionOperations.h"
#include "client/ops/BoxOperations.h"
#include "client/ops/MatchOperations.h"
#include "client/ops/ShopOperations.h"
#include "client/ops/SocialOperations.h"
#include "client/ops/UpgradeOperations.h"
#include "protocol/Frames.h"
#include "tests/client/AccountTestSupport.h"
#include "tests/client/OperationsTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::ReturnCode;
using Reseption::Rc;
using Reseption::Operations::FinishCallback;
namespace Ops = Reseption::Operations;
namespace Common = MMO::Common;

// The account operations in the order the account client registers them.
const std::vector<EType> kAccountCodes = {
    EType::Login,
    EType::GameRequest,
    EType::TryBuyVehicle,
    EType::Cl2Rc_TryChangeName,
    EType::Cl2Sv_BuyGolds,
    EType::Cl2Rc_ChatMessage,
    EType::Cl2Rc_ChatState,
    EType::Cl2Rc_ChatBan,
    EType::Cl2Rc_FindFriend,
    EType::Cl2Rc_GetUserInfo,
    EType::Cl2Rc_TryAddFriend,
    EType::Cl2Rc_AddFriendSuccess,
    EType::Cl2Rc_TryAddToGroup,
    EType::Cl2Rc_AddToGroupSuccess,
    EType::Cl2Rc_GroupAction,
    EType::Cl2Rc_TryStartUpgrade,
    EType::Cl2Rc_TryEndUpgrade,
    EType::Cl2Rc_GetReward,
    EType::Cl2Rc_GetTopInfo,
    EType::Cl2Rc_BuyVip,
    EType::Cl2Rc_TrySaveLoadAcc,
    EType::Cl2Rc_GetGameServersList,
    EType::Cl2Rc_UpdateGameServersInfo,
    EType::Cl2Rc_CreateCustomGame,
    EType::Cl2Rc_GetOpenGameRooms,
    EType::Cl2Rc_JoinToCustomGame,
    EType::Cl2Rc_TryCreateClan,
    EType::Cl2Rc_GetTopClans,
    EType::Cl2Rc_GetClanInfo,
    EType::Cl2Rc_KickFromClan,
    EType::Cl2Rc_ServerQuestionResult,
    EType::Cl2Rc_InviteToClan,
    EType::Cl2Rc_TryBuyWeapon,
    EType::Cl2Rc_TryBuyCustomItem,
    EType::Cl2Rc_DeleteFriend,
    EType::Cl2Rc_ConsumeWeapon,
    EType::Cl2Sv_BuyBundle,
    EType::Cl2Rc_GetBundles,
    EType::Cl2Rc_TryChangeEquipSlot,
    EType::Cl2Rc_GetBoxesState,
    EType::Cl2Rc_TryStartOpenBox,
    EType::Cl2Rc_TryEndOpenBox,
    EType::Cl2Rc_TryReleaseBox,
    EType::Cl2Rc_GetNextRewardInfo,
    EType::Cl2Rc_DeveloperHack,
    EType::Cl2Rc_GetSpecialOffers,
    EType::Cl2Rc_TryExecAccountEvent,
    EType::Cl2Rc_TryOpenRollBox,
    EType::Cl2Rc_ChangeCustomItem,
    EType::Cl2Rc_ChangeVehicle,
    EType::Cl2Rc_GetAccountInfo,
    EType::Cl2Rc_ChangeWeaponSkin,
    EType::Cl2Rc_BuyTimeByVideoAds,
};

// The connection is real but no login is sent. SetUp fills in by hand what a login would leave in
// the model, and the first operation of a test gets id 1.
class AccountOperationsLoopbackTest : public ConnectedFixture {
 protected:
  void SetUp() override {
    Connect();
    // The golds purchase digests this token together with the amount, so an expected body in
    // FrameCases depends on this exact value.
    rc->Token = "tok-wire";
    rc->AccountId = 5;
    rc->Items = Common::NewList<Rc::ItemRow>();
  }
};

// RequestOperation reports by its result whether a code is registered, so one handler type serves
// for each code tried here. The frame on the server's side then shows that the code passed in, not
// the handler's type, decides the operation byte.
TEST_F(AccountOperationsLoopbackTest, EveryAccountOperationIsRegisteredAndNoOther) {
  ASSERT_EQ(kAccountCodes.size(), 53u);
  // Index of the next request in the server's list. NextRequest takes the index of the request to
  // wait for, so passing seen++ walks through them one at a time.
  size_t seen = Requests().size();
  // Ids start at 1 on a new connection and rise by one per request, so the last of the 53 must
  // carry 53.
  int32_t expectedId = 1;
  for (const EType code : kAccountCodes) {
    SCOPED_TRACE(base::EnumName(code));
    auto handler = base::New<Ops::Cl2Rc_GetBoxesState::Handler>(*rc);
    EXPECT_TRUE(rc->RequestOperation(code, handler, nullptr, true));
    const Received request = NextRequest(seen++);
    EXPECT_EQ(request.code, code);
    EXPECT_EQ(request.id, expectedId++);
  }
  // Battle operations and those between the servers are not account operations.
  for (const EType code : {EType::EnterToWorld, EType::Move, EType::Cl2Sv_TrySpawn,
                           EType::Sv2Rc_GameResult, EType::Cmd2Rc_ExecCommand}) {
    // The refusal is read from the result alone. NextRequest is not called, since it would wait
    // for a frame that is not expected to come.
    auto handler = base::New<Ops::Cl2Rc_GetBoxesState::Handler>(*rc);
    EXPECT_FALSE(rc->RequestOperation(code, handler, nullptr, true)) << base::EnumName(code);
  }
}

// One operation to send and the frame expected from it. send runs later, against the connected
// model, while body is fixed when the table is built.
struct FrameCase {
  const char* name;
  EType code;
  std::function<void(Rc&)> send;
  // The body the frame must carry after the operation code and the id.
  std::vector<uint8_t> body;
};

std::vector<uint8_t> Encoded(const Common::OperationData& record) {
  return record.To();
}

// Bodies with strings or several fields come from a filled record and its encoder. The short ones
// are written out as bytes, which also pins the encoding itself. The lambdas capture nothing, so
// they can outlive the records built beside them.
std::vector<FrameCase> FrameCases() {
  std::vector<FrameCase> cases;
  {
    Common::Cl2Sv_BuyGolds::Request r;
    r.m_strOrder = "GPA.1";
    r.m_strTransaction = "sig";
    // The digest input is the session token with the amount appended as decimal digits: tok-wire
    // and 2500 give tok-wire2500. This field carries the digest in place of the token.
    r.m_strToken = base::Md5Hex("tok-wire2500");
    r.m_productName = "golds_2500";
    r.m_googleIapToken = "iap";
    r.m_iGolds = 2500;
    cases.push_back({"golds purchase", EType::Cl2Sv_BuyGolds,
                     [](Rc& rc) {
                       Ops::Cl2Sv_BuyGolds::SendRequest(rc, "GPA.1", "sig", 2500, true,
                                                        "golds_2500", "iap", nullptr);
                     },
                     Encoded(r)});
  }
  {
    Common::TryBuyVehicle::Request r;
    r.m_iVehicleId = 12;
    r.m_strOrder = "";
    r.m_strTransaction = "";
    r.m_strSaleToken = "";
    cases.push_back({"vehicle purchase", EType::TryBuyVehicle,
                     [](Rc& rc) { rc.TryBuyVehicle(12, "", "", "", nullptr); }, Encoded(r)});
  }
  {
    Common::Cl2Rc_TryStartUpgrade::Request r;
    r.m_itemId = 1;
    // The record takes the upgrade type as a number, so eENGINE must arrive as 4. SendRequest
    // takes the type before the item id.
    r.m_upgrateType = 4;
    cases.push_back({"upgrade start", EType::Cl2Rc_TryStartUpgrade,
                     [](Rc& rc) {
                       Ops::Cl2Rc_TryStartUpgrade::SendRequest(
                           rc, ::StaticData::Upgrades::EUpgradeType::eENGINE, 1, false, nullptr);
                     },
                     Encoded(r)});
  }
  // The presence byte, then slot 2 (02 zigzag: 04).
  cases.push_back({"box opening",
                   EType::Cl2Rc_TryStartOpenBox,
                   [](Rc& rc) { rc.BoxSlots->TryStartOpenBox(2); },
                   {0x00, 0x04}});
  // Player 88: zigzag 176 in two bytes.
  cases.push_back({"friend request",
                   EType::Cl2Rc_TryAddFriend,
                   [](Rc& rc) { Ops::Cl2Rc_TryAddFriend::SendRequest(rc, 88, nullptr); },
                   {0x00, 0xB0, 0x01}});
  {
    Common::GameRequest::Request r;
    r.m_iVehicleId = 10;
    r.m_gameRules = Common::EGameRules::DOMINATION;
    cases.push_back({"game request", EType::GameRequest,
                     [](Rc& rc) {
                       Ops::GameRequest::SendRequest(rc, 10, Common::EGameRules::DOMINATION, false,
                                                     nullptr);
                     },
                     Encoded(r)});
  }
  cases.push_back({"server list",
                   EType::Cl2Rc_GetGameServersList,
                   [](Rc& rc) { Ops::Cl2Rc_GetGameServersList::SendRequest(rc, nullptr); },
                   {0x00}});
  {
    Common::Cl2Rc_UpdateGameServersInfo::Request r;
    r.m_serversInfo = Common::NewMap<std::string, int32_t>();
    // With a single entry the encoded bytes cannot depend on the order in which the map is walked.
    r.m_serversInfo->Add("eu", 45);
    cases.push_back({"ping report", EType::Cl2Rc_UpdateGameServersInfo,
                     [](Rc& rc) {
                       auto pings = Common::NewMap<std::string, int32_t>();
                       pings->Add("eu", 45);
                       Ops::Cl2Rc_UpdateGameServersInfo::SendRequest(rc, pings, nullptr);
                     },
                     Encoded(r)});
  }
  return cases;
}

TEST_F(AccountOperationsLoopbackTest, RequestFramesOfARepresentativeSet) {
  size_t seen = Requests().size();
  for (const FrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.name);
    c.send(*rc);
    const Received request = NextRequest(seen++);
    // Must stop the test on failure, because the lines below index into the header and start the
    // body at byte 6.
    ASSERT_GE(request.bytes.size(), MMO::Network::Packets::kRequestHeaderSize);
    EXPECT_EQ(request.bytes[0], MMO::Network::Packets::kOperationKind);
    EXPECT_EQ(request.bytes[1], static_cast<uint8_t>(c.code));
    // seen was already raised in the NextRequest call, so it is now the count of requests so far:
    // the first case finds 0, raises it to 1 and expects id 1.
    EXPECT_EQ(request.id, static_cast<int32_t>(seen));
    // Six header bytes come first: the kind, the operation code and the id in four bytes.
    const std::vector<uint8_t> body(request.bytes.begin() + 6, request.bytes.end());
    EXPECT_EQ(body, c.body);
  }
  // Reliable and ordered, as every account request.
  for (const auto& m : server.Messages())
    EXPECT_EQ(m.method, platform::net::DeliveryMethod::ReliableOrdered);
  // The token went into the digest of the golds purchase; neither it nor the connection key may
  // show up in a log.
  ExpectInNoLogLine("tok-wire");
}

TEST_F(AccountOperationsLoopbackTest, AnswersComeBackThroughTheWire) {
  std::vector<std::string> calls;
  // The listener and the finish callback write to the same list, so their relative order can be
  // checked.
  rc->onChangeItem.Add([&](int32_t id) { calls.push_back("item:" + std::to_string(id)); });
  const size_t seen = Requests().size();
  rc->TryBuyVehicle(12, "", "", "", [&](const auto& handler, EOpRet result) {
    calls.push_back("done:" + base::EnumName(result));
    // The screen reads the answer's own success member from the handler.
    const auto response = base::Cast<Common::TryBuyVehicle::Response>(handler->GetResponse());
    calls.push_back(std::string("success:") + (response->m_bSuccess ? "yes" : "no"));
  });
  const Received purchase = NextRequest(seen);
  Common::TryBuyVehicle::Response answer;
  answer.m_bSuccess = true;
  answer.m_iGolds = 100;
  answer.m_iItemId = 31;
  answer.m_iVehicleId = 12;
  Respond(purchase, answer);
  ASSERT_TRUE(Pump([&] { return calls.size() == 3; }));
  // The item event must come before the finish callback, so code in the callback can count on the
  // change having been announced.
  EXPECT_EQ(calls, (std::vector<std::string>{"item:31", "done:SUCCESS", "success:yes"}));
  EXPECT_EQ(rc->Golds(), 100);
  ASSERT_EQ(rc->Items->size(), 1u);
  // The answer names item 31 and vehicle 12; the rest of the row text is what the client fills in
  // by itself.
  EXPECT_EQ(RowText(*rc->Items->at(0)), "31 v:12 w:- c:- lv:0/0/0/0/0 n:9999 s:-");

  // A refused release reloads the slot state over the wire.
  EOpRet released = EOpRet::SUCCESS;
  // released starts as SUCCESS, so the FAULED seen below can come only from the callback.
  Ops::Cl2Rc_TryReleaseBox::SendRequest(*rc, 1, -1,
                                        [&](const auto&, EOpRet result) { released = result; });
  const Received release = NextRequest(seen + 1);
  EXPECT_EQ(release.code, EType::Cl2Rc_TryReleaseBox);
  Refuse(release, ReturnCode::ItemNotFound);
  // The client sends this reload itself after the refusal. By the time it arrives the callback
  // must have run, so released is checked without another wait.
  const Received reload = NextRequest(seen + 2);
  EXPECT_EQ(reload.code, EType::Cl2Rc_GetBoxesState);
  EXPECT_EQ(released, EOpRet::FAULED);
  Common::Cl2Rc_GetBoxesState::Response state;
  state.m_state = base::New<Common::RcBoxesState>(Boxes(3, -1, -1, -1, -1, 0));
  Respond(reload, state);
  ASSERT_TRUE(Pump([&] { return rc->BoxSlots->m_boxes[0] == 3; }));
}

}  // namespace
}  // namespace client_test
