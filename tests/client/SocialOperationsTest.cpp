// The account operations of the social side, match-making and account questions over the
// scripted peer: for every operation the request values, the model and the change events after
// an answer and a failed exchange that changes nothing; then the cases where the request or the
// answer depends on the model.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "client/ops/AccountQuestionOperations.h"
#include "client/ops/ClanOperations.h"
#include "client/ops/MatchOperations.h"
#include "client/ops/SocialOperations.h"
#include "engine/Time.h"
#include "tests/client/OperationsTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::OperationData;
using MMO::Common::ReturnCode;
using Reseption::Rc;
using Reseption::Operations::FinishCallback;
namespace Ops = Reseption::Operations;
namespace Common = MMO::Common;

// Fields that fill does not touch keep their defaults. That matters for requests, because they are
// compared as whole serialised records.
template <class T>
base::Ptr<T> Make(const std::function<void(T&)>& fill) {
  auto record = base::New<T>();
  fill(*record);
  return record;
}

// Passed by name in the table below, so each call makes a new record.
template <class T>
base::Ptr<T> Empty() {
  return base::New<T>();
}

// One row of the table, run once with an answer and once with a failure. Records are given as
// functions, so each use builds its own and no test can alter another's data.
struct SocialCase {
  // Also becomes the test's name, so it must be unique and consist of letters, digits and
  // underscores.
  std::string name;
  EType code;
  std::function<void(Rc&, FinishCallback)> send;
  // Builds the record that send is expected to put on the wire, independently of the operation's
  // own code.
  std::function<base::Ptr<OperationData>()> request;
  // Called twice per test: once to script the peer and once to compare with what the handler
  // decoded.
  std::function<base::Ptr<OperationData>()> answer;
  // The model after the answer (none: the model is unchanged) and the change events in order.
  std::function<void(Rc&)> check;
  std::vector<std::string> events;
};

// The rows are built before any fixture exists, so the lambdas take the Rc as an argument and
// capture nothing.
std::vector<SocialCase> SocialCases() {
  std::vector<SocialCase> c;
  // The false argument has no counterpart in the expected record: only vehicle and rules are set,
  // and any other field must go out at its default.
  c.push_back({"GameRequest",
               EType::GameRequest,
               [](Rc& rc, FinishCallback cb) {
                 Ops::GameRequest::SendRequest(rc, 10, Common::EGameRules::CTF, false, cb);
               },
               [] {
                 return Make<Common::GameRequest::Request>([](auto& r) {
                   r.m_iVehicleId = 10;
                   r.m_gameRules = Common::EGameRules::CTF;
                 });
               },
               Empty<Common::GameRequest::Response>,
               nullptr,
               {}});
  // The error code is content of a valid answer, so the exchange still ends in SUCCESS, and the
  // caller has to read the code from the handler.
  c.push_back(
      {"TryChangeName",
       EType::Cl2Rc_TryChangeName,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryChangeName::SendRequest(rc, "Bee", cb); },
       [] { return Make<Common::Cl2Rc_TryChangeName::Request>([](auto& r) { r.m_name = "Bee"; }); },
       [] {
         return Make<Common::Cl2Rc_TryChangeName::Response>([](auto& r) { r.m_iErrorCode = 2; });
       },
       nullptr,
       {}});
  c.push_back({"ChatState",
               EType::Cl2Rc_ChatState,
               [](Rc& rc, FinishCallback cb) {
                 // The 99 must not appear in the request. The message id is taken from the stored
                 // messages of the channel, and channel 3 has none, which gives 0.
                 Ops::Cl2Rc_ChatState::SendRequest(rc, 3, Common::EChatSatet::LEAVE, 99, cb);
               },
               [] {
                 return Make<Common::Cl2Rc_ChatState::Request>([](auto& r) {
                   r.m_iChatChannelId = 3;
                   r.m_state = 1;
                   r.m_iMessageId = 0;
                 });
               },
               Empty<Common::Cl2Rc_ChatState::Response>,
               nullptr,
               {}});
  // ePRIVATE goes out as 1. The message id is not set in the expected record, so it has to keep
  // its default.
  c.push_back({"ChatMessage",
               EType::Cl2Rc_ChatMessage,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_ChatMessage::SendRequest(rc, 3, Common::EChatMessageType::ePRIVATE,
                                                     "hi", cb);
               },
               [] {
                 return Make<Common::Cl2Rc_ChatMessage::Request>([](auto& r) {
                   r.m_type = 1;
                   r.m_iChannelId = 3;
                   r.m_message = "hi";
                 });
               },
               Empty<Common::Cl2Rc_ChatMessage::Response>,
               nullptr,
               {}});
  // The hours and the account id are neighbouring integers; using 24 and 501 makes a swap visible.
  c.push_back({"ChatBan",
               EType::Cl2Rc_ChatBan,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_ChatBan::SendRequest(rc, 3, "Troll", "bad words", 24, 501, cb);
               },
               [] {
                 return Make<Common::Cl2Rc_ChatBan::Request>([](auto& r) {
                   r.m_iChannelId = 3;
                   r.m_userName = "Troll";
                   r.m_message = "bad words";
                   r.m_iHours = 24;
                   r.m_iAccId = 501;
                 });
               },
               Empty<Common::Cl2Rc_ChatBan::Response>,
               nullptr,
               {}});
  // The names found are not stored in the model; the caller gets them through the handler passed
  // to its callback.
  c.push_back(
      {"FindFriend",
       EType::Cl2Rc_FindFriend,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_FindFriend::SendRequest(rc, "Ze", cb); },
       [] { return Make<Common::Cl2Rc_FindFriend::Request>([](auto& r) { r.m_name = "Ze"; }); },
       [] {
         return Make<Common::Cl2Rc_FindFriend::Response>([](auto& r) {
           r.m_arNames = Common::NewMap<int32_t, base::NullableString>();
           r.m_arNames->Add(88, "Zed");
         });
       },
       nullptr,
       {}});
  // Information about another user goes to the caller only, and the model must look the same
  // afterwards.
  c.push_back(
      {"GetUserInfo",
       EType::Cl2Rc_GetUserInfo,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetUserInfo::SendRequest(rc, 88, cb); },
       [] { return Make<Common::Cl2Rc_GetUserInfo::Request>([](auto& r) { r.m_accId = 88; }); },
       [] {
         return Make<Common::Cl2Rc_GetUserInfo::Response>([](auto& r) {
           r.m_id = 88;
           r.m_name = "Zed";
         });
       },
       nullptr,
       {}});
  // The answer only confirms the request: the friend list must not gain account 88 from it.
  c.push_back(
      {"TryAddFriend",
       EType::Cl2Rc_TryAddFriend,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryAddFriend::SendRequest(rc, 88, cb); },
       [] { return Make<Common::Cl2Rc_TryAddFriend::Request>([](auto& r) { r.m_id = 88; }); },
       Empty<Common::Cl2Rc_TryAddFriend::Response>,
       nullptr,
       {}});
  // Accepting works the same way, and account 89 is not added to the model by this answer.
  c.push_back(
      {"AddFriendSuccess",
       EType::Cl2Rc_AddFriendSuccess,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_AddFriendSuccess::SendRequest(rc, 89, cb); },
       [] { return Make<Common::Cl2Rc_AddFriendSuccess::Request>([](auto& r) { r.m_id = 89; }); },
       Empty<Common::Cl2Rc_AddFriendSuccess::Response>,
       nullptr,
       {}});
  // An invitation leaves the model alone, although 71 is also the id of a friend in it.
  c.push_back(
      {"TryAddToGroup",
       EType::Cl2Rc_TryAddToGroup,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryAddToGroup::SendRequest(rc, 71, cb); },
       [] { return Make<Common::Cl2Rc_TryAddToGroup::Request>([](auto& r) { r.m_id = 71; }); },
       Empty<Common::Cl2Rc_TryAddToGroup::Response>,
       nullptr,
       {}});
  c.push_back(
      {"AddToGroupSuccess",
       EType::Cl2Rc_AddToGroupSuccess,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_AddToGroupSuccess::SendRequest(rc, 72, cb); },
       [] { return Make<Common::Cl2Rc_AddToGroupSuccess::Request>([](auto& r) { r.m_id = 72; }); },
       Empty<Common::Cl2Rc_AddToGroupSuccess::Response>,
       nullptr,
       {}});
  // The action is sent as its number, 3 for eSTART_LOBBY.
  c.push_back(
      {"GroupAction",
       EType::Cl2Rc_GroupAction,
       [](Rc& rc, FinishCallback cb) {
         Ops::Cl2Rc_GroupAction::SendRequest(rc, Common::EGroupAction::eSTART_LOBBY, cb);
       },
       [] { return Make<Common::Cl2Rc_GroupAction::Request>([](auto& r) { r.m_action = 3; }); },
       Empty<Common::Cl2Rc_GroupAction::Response>,
       nullptr,
       {}});
  // The answer fills both parts of the top list: the player's own entry from m_myPos and m_myXp,
  // and one entry for each element of m_players.
  c.push_back({"GetTopInfo",
               EType::Cl2Rc_GetTopInfo,
               [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetTopInfo::SendRequest(rc, cb); },
               Empty<Common::Cl2Rc_GetTopInfo::Request>,
               [] {
                 return Make<Common::Cl2Rc_GetTopInfo::Response>([](auto& r) {
                   r.m_success = true;
                   r.m_myPos = 42;
                   r.m_myXp = 900;
                   r.m_players =
                       Common::NewList<base::Ptr<Common::Cl2Rc_GetTopInfo::PlayerPositionInfo>>();
                   auto p = base::New<Common::Cl2Rc_GetTopInfo::PlayerPositionInfo>();
                   p->accId = 5;
                   p->position = 1;
                   p->name = "Top";
                   p->clanName = "Wolves";
                   p->clanId = 3;
                   p->exp = 99000;
                   r.m_players->push_back(p);
                 });
               },
               [](Rc& rc) {
                 const auto& top = *rc.TopPlayersInfo();
                 EXPECT_TRUE(top.Inited);
                 // The answer carries no name for the player, so "Ace" has to come from the
                 // account already in the model.
                 EXPECT_EQ(top.m_myPos->name.ValueOrEmpty(), "Ace");
                 EXPECT_EQ(top.m_myPos->pos, 42);
                 EXPECT_EQ(top.m_myPos->xp, 900);
                 ASSERT_EQ(top.m_top.size(), 1u);
                 EXPECT_EQ(top.m_top[0]->name.ValueOrEmpty(), "Top");
                 EXPECT_EQ(top.m_top[0]->pos, 1);
                 // The experience of a listed player is called exp in the answer and xp in the
                 // model.
                 EXPECT_EQ(top.m_top[0]->xp, 99000);
                 EXPECT_EQ(top.m_top[0]->clanId, 3);
                 EXPECT_EQ(top.m_top[0]->clanName.ValueOrEmpty(), "Wolves");
               },
               {}});
  // An answer that describes another account changes nothing in the model. It raises one event
  // with the received pairs, and the decision is left to whoever listens.
  c.push_back({"TrySaveLoadAcc",
               EType::Cl2Rc_TrySaveLoadAcc,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_TrySaveLoadAcc::SendRequest(rc, Common::EAccSynchType::GOOGLE_PLAY,
                                                        "g-1", cb);
               },
               [] {
                 return Make<Common::Cl2Rc_TrySaveLoadAcc::Request>([](auto& r) {
                   r.m_type = 1;
                   r.m_account = "g-1";
                 });
               },
               [] {
                 return Make<Common::Cl2Rc_TrySaveLoadAcc::Response>([](auto& r) {
                   r.m_otherAccounts = Common::NewMap<std::string, base::NullableString>();
                   // "name" is added before "level" and the expected event text has them in the
                   // same order, so the pairs must not be sorted by key.
                   r.m_otherAccounts->Add("name", "Old");
                   r.m_otherAccounts->Add("level", "12");
                 });
               },
               nullptr,
               {"OtherAcc: name=Old level=12"}});
  // Each pair of the answer becomes one server entry, in the order received, with the key as name
  // and the value as connection string.
  c.push_back(
      {"GetGameServersList",
       EType::Cl2Rc_GetGameServersList,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetGameServersList::SendRequest(rc, cb); },
       Empty<Common::Cl2Rc_GetGameServersList::Request>,
       [] {
         return Make<Common::Cl2Rc_GetGameServersList::Response>([](auto& r) {
           r.m_servers = Common::NewMap<std::string, base::NullableString>();
           r.m_servers->Add("eu", "10.0.0.5");
           r.m_servers->Add("us", "10.0.0.6");
         });
       },
       [](Rc& rc) {
         auto& servers = rc.GameServers();
         ASSERT_EQ(servers.size(), 2u);
         EXPECT_EQ(servers[0]->name.ValueOrEmpty(), "eu");
         EXPECT_EQ(servers[0]->connectionString.ValueOrEmpty(), "10.0.0.5");
         EXPECT_EQ(servers[1]->name.ValueOrEmpty(), "us");
         // The answer has no ping, so a new entry starts at -1, which cannot be mistaken for a
         // measured time.
         EXPECT_EQ(servers[0]->ping, -1);
         EXPECT_EQ(servers[1]->ping, -1);
       },
       {}});
  // The map is built separately for sending and for the expected record, so the comparison is by
  // content and not by a shared object.
  c.push_back({"UpdateGameServersInfo",
               EType::Cl2Rc_UpdateGameServersInfo,
               [](Rc& rc, FinishCallback cb) {
                 auto pings = Common::NewMap<std::string, int32_t>();
                 pings->Add("eu", 45);
                 pings->Add("us", 130);
                 Ops::Cl2Rc_UpdateGameServersInfo::SendRequest(rc, pings, cb);
               },
               [] {
                 return Make<Common::Cl2Rc_UpdateGameServersInfo::Request>([](auto& r) {
                   r.m_serversInfo = Common::NewMap<std::string, int32_t>();
                   r.m_serversInfo->Add("eu", 45);
                   r.m_serversInfo->Add("us", 130);
                 });
               },
               Empty<Common::Cl2Rc_UpdateGameServersInfo::Response>,
               nullptr,
               {}});
  // SendRequest takes the password before the map name. Both are plain texts, so the distinct
  // values are what would reveal a swap.
  c.push_back({"CreateCustomGame",
               EType::Cl2Rc_CreateCustomGame,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_CreateCustomGame::SendRequest(rc, 8, "eu", "pw", "Map_5", cb);
               },
               [] {
                 return Make<Common::Cl2Rc_CreateCustomGame::Request>([](auto& r) {
                   r.m_maxPlayers = 8;
                   r.m_region = "eu";
                   r.m_map = "Map_5";
                   r.m_password = "pw";
                 });
               },
               [] {
                 return Make<Common::Cl2Rc_CreateCustomGame::Response>([](auto& r) {
                   r.m_success = true;
                   // The id of the new game is not kept in the model; a caller that needs it takes
                   // it from the handler.
                   r.m_gameGuid = "g";
                 });
               },
               nullptr,
               {}});
  c.push_back({"GetOpenGameRooms",
               EType::Cl2Rc_GetOpenGameRooms,
               [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetOpenGameRooms::SendRequest(rc, cb); },
               Empty<Common::Cl2Rc_GetOpenGameRooms::Request>,
               Empty<Common::Cl2Rc_GetOpenGameRooms::Response>,
               nullptr,
               {}});
  // A successful answer does not move the model into the room; the model must be unchanged
  // afterwards.
  c.push_back({"JoinToCustomGame",
               EType::Cl2Rc_JoinToCustomGame,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_JoinToCustomGame::SendRequest(rc, "room-1", "pw", cb);
               },
               [] {
                 return Make<Common::Cl2Rc_JoinToCustomGame::Request>([](auto& r) {
                   r.m_guid = "room-1";
                   r.m_password = "pw";
                 });
               },
               [] {
                 return Make<Common::Cl2Rc_JoinToCustomGame::Response>(
                     [](auto& r) { r.m_success = true; });
               },
               nullptr,
               {}});
  // The answer names clan 12 while the model is in clan 9, so the check would notice if the answer
  // were applied.
  c.push_back(
      {"TryCreateClan",
       EType::Cl2Rc_TryCreateClan,
       [](Rc& rc, FinishCallback cb) {
         Ops::Cl2Rc_TryCreateClan::SendRequest(rc, "Wolves", "WLF", cb);
       },
       [] {
         return Make<Common::Cl2Rc_TryCreateClan::Request>([](auto& r) {
           r.m_name = "Wolves";
           r.m_shortName = "WLF";
         });
       },
       [] { return Make<Common::Cl2Rc_TryCreateClan::Response>([](auto& r) { r.m_clanId = 12; }); },
       // The membership arrives with the clan event, not with this answer.
       [](Rc& rc) { EXPECT_EQ(rc.ClanId, 9); },
       {}});
  // The list from the answer is kept in the model as TopClans; a single default item is enough to
  // show that it arrived.
  c.push_back({"GetTopClans",
               EType::Cl2Rc_GetTopClans,
               [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetTopClans::SendRequest(rc, cb); },
               Empty<Common::Cl2Rc_GetTopClans::Request>,
               [] {
                 return Make<Common::Cl2Rc_GetTopClans::Response>([](auto& r) {
                   r.m_clans = Common::NewList<base::Ptr<Common::Cl2Rc_GetTopClans::CashItem>>();
                   r.m_clans->push_back(base::New<Common::Cl2Rc_GetTopClans::CashItem>());
                 });
               },
               [](Rc& rc) {
                 ASSERT_TRUE(rc.TopClans);
                 EXPECT_EQ(rc.TopClans->size(), 1u);
               },
               {}});
  // Asks for clan 9, the one the model is in; only then is the answer kept as ClanInfo.
  c.push_back(
      {"GetClanInfo",
       EType::Cl2Rc_GetClanInfo,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetClanInfo::SendRequest(rc, 9, cb); },
       [] { return Make<Common::Cl2Rc_GetClanInfo::Request>([](auto& r) { r.m_clanId = 9; }); },
       [] {
         return Make<Common::Cl2Rc_GetClanInfo::Response>([](auto& r) {
           r.m_name = "Wolves";
           // 77 is the player's own account id, which is why IsClanLeader() is true after this
           // answer.
           r.m_leaderId = 77;
         });
       },
       [](Rc& rc) {
         ASSERT_TRUE(rc.ClanInfo);
         EXPECT_EQ(rc.ClanInfo->m_name.ValueOrEmpty(), "Wolves");
         EXPECT_TRUE(rc.IsClanLeader());
       },
       {}});
  // Kicking one's own account, 77, is how a player leaves: the clan id falls back to -1 and the
  // clan information is dropped.
  c.push_back(
      {"KickFromClan",
       EType::Cl2Rc_KickFromClan,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_KickFromClan::SendRequest(rc, 77, 9, cb); },
       [] {
         return Make<Common::Cl2Rc_KickFromClan::Request>([](auto& r) {
           r.m_playerId = 77;
           r.m_clanId = 9;
         });
       },
       Empty<Common::Cl2Rc_KickFromClan::Response>,
       [](Rc& rc) {
         EXPECT_EQ(rc.ClanId, -1);
         EXPECT_FALSE(rc.ClanInfo);
       },
       {}});
  // The answer to a server question is tied to it by the guid, so the guid has to go back exactly
  // as given.
  c.push_back({"ServerQuestionResult",
               EType::Cl2Rc_ServerQuestionResult,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_ServerQuestionResult::SendRequest(rc, "q-1", true, cb);
               },
               [] {
                 return Make<Common::Cl2Rc_ServerQuestionResult::Request>([](auto& r) {
                   r.m_guid = "q-1";
                   r.m_result = true;
                 });
               },
               Empty<Common::Cl2Rc_ServerQuestionResult::Response>,
               nullptr,
               {}});
  c.push_back(
      {"InviteToClan",
       EType::Cl2Rc_InviteToClan,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_InviteToClan::SendRequest(rc, 88, cb); },
       [] { return Make<Common::Cl2Rc_InviteToClan::Request>([](auto& r) { r.m_playerId = 88; }); },
       Empty<Common::Cl2Rc_InviteToClan::Response>,
       nullptr,
       {}});
  // The model starts with the friends 71 and 72. After the answer only 72 is left, so the right
  // entry was removed and not just any one.
  c.push_back(
      {"DeleteFriend",
       EType::Cl2Rc_DeleteFriend,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_DeleteFriend::SendRequest(rc, 71, cb); },
       [] { return Make<Common::Cl2Rc_DeleteFriend::Request>([](auto& r) { r.m_friendId = 71; }); },
       [] {
         return Make<Common::Cl2Rc_DeleteFriend::Response>([](auto& r) {
           r.m_success = true;
           r.m_friendId = 71;
         });
       },
       [](Rc& rc) {
         ASSERT_EQ(rc.Friends->size(), 1u);
         EXPECT_EQ(rc.Friends->at(0)->m_id, 72);
       },
       {}});
  // The command goes out as one text, without being split into name and argument.
  c.push_back({"DeveloperHack",
               EType::Cl2Rc_DeveloperHack,
               [](Rc& rc, FinishCallback cb) {
                 Ops::Cl2Rc_DeveloperHack::SendRequest(rc, "golds 100", cb);
               },
               [] {
                 return Make<Common::Cl2Rc_DeveloperHack::Request>(
                     [](auto& r) { r.m_params = "golds 100"; });
               },
               Empty<Common::Cl2Rc_DeveloperHack::Response>,
               nullptr,
               {}});
  // The name and experience belong to account 88 and must not be written over the player's own
  // account.
  c.push_back(
      {"GetAccountInfo",
       EType::Cl2Rc_GetAccountInfo,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetAccountInfo::SendRequest(rc, 88, cb); },
       [] { return Make<Common::Cl2Rc_GetAccountInfo::Request>([](auto& r) { r.m_accId = 88; }); },
       [] {
         return Make<Common::Cl2Rc_GetAccountInfo::Response>([](auto& r) {
           r.m_name = "Zed";
           r.m_exp = 10;
         });
       },
       nullptr,
       {}});
  return c;
}

// The scripted fixture is already a test class, so only the parameter interface is added to it;
// deriving from TestWithParam as well would bring in a second test base.
class SocialOperationTest : public ScriptedRcFixture,
                            public ::testing::WithParamInterface<SocialCase> {};

// Scripts the answer, sends the request and then looks at four things: the bytes sent, the result
// given to the callback, the model and the events.
TEST_P(SocialOperationTest, SendsItsValuesAndAppliesTheAnswer) {
  const SocialCase& c = GetParam();
  const std::string before = ModelDump(*rc);
  // Tracing starts before the request, so that no event raised during the exchange is missed.
  TraceEvents();
  peer->Answer(c.code, *c.answer());
  const auto outcome = Exchange([&](FinishCallback cb) { c.send(*rc, cb); });

  const auto& sent = peer->Last(c.code);
  EXPECT_TRUE(sent.reliable);
  // Compares the complete body, so a field set by mistake fails the test just like a missing one.
  EXPECT_EQ(sent.body, c.request()->To());
  // The result is empty if the callback was never called, so this has to hold before it is
  // dereferenced.
  ASSERT_TRUE(outcome.result);
  EXPECT_EQ(*outcome.result, EOpRet::SUCCESS);
  // The callback gets the handler that holds the decoded answer.
  ASSERT_TRUE(outcome.handler);
  EXPECT_EQ(outcome.handler->GetResponse()->To(), c.answer()->To());
  // A row with a check is judged by that check alone; a row without one must leave the whole model
  // dump unchanged.
  if (c.check)
    c.check(*rc);
  else
    EXPECT_EQ(ModelDump(*rc), before);
  EXPECT_EQ(events, c.events);
}

// Applies to every row, including those whose answer would change the model: on failure there is
// no partial update and no event.
TEST_P(SocialOperationTest, AFailedExchangeChangesNothing) {
  const SocialCase& c = GetParam();
  const std::string before = ModelDump(*rc);
  TraceEvents();
  peer->Fail(c.code, ReturnCode::Fatal);
  const auto outcome = Exchange([&](FinishCallback cb) { c.send(*rc, cb); });
  ASSERT_TRUE(outcome.result);
  EXPECT_EQ(*outcome.result, EOpRet::FAULED);
  EXPECT_EQ(ModelDump(*rc), before);
  EXPECT_EQ(events, std::vector<std::string>{});
  // Shows that the request really went out, so the failure came from the exchange and not from a
  // refusal to send.
  EXPECT_EQ(peer->Requests().back().code, c.code);
}

INSTANTIATE_TEST_SUITE_P(EverySocialOperation, SocialOperationTest,
                         ::testing::ValuesIn(SocialCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Requests and answers that depend on the model ----

using SocialTest = ScriptedRcFixture;

// The limit counts UTF-16 units, not bytes or characters.
TEST_F(SocialTest, AChatMessageCarriesAtMostItsFirst250Units) {
  struct Case {
    std::string text;
    std::string sent;
  };
  // Each letter is one unit, so 300 are cut to 250.
  const std::string longAscii(300, 'a');
  // Two-unit characters across the cut: the cut never splits one.
  std::string emoji;
  // Each character is four bytes in UTF-8 but two units in UTF-16. 130 of them make 260 units, and
  // the 250 allowed hold 125 whole characters, or 500 bytes.
  for (int i = 0; i < 130; ++i) emoji += "\xF0\x9F\x98\x80";
  for (const Case& c : {Case{longAscii, std::string(250, 'a')}, Case{"short", "short"},
                        Case{emoji, base::Utf16Cut(emoji, 250)}}) {
    Ops::Cl2Rc_ChatMessage::SendRequest(*rc, 1, Common::EChatMessageType::eGLOBAL, c.text, nullptr);
    const auto request =
        peer->Last(EType::Cl2Rc_ChatMessage).As<Common::Cl2Rc_ChatMessage::Request>();
    EXPECT_EQ(request->m_message.ValueOrEmpty(), c.sent);
    // The expected emoji text comes from Utf16Cut itself, so the length is checked separately.
    EXPECT_LE(base::Utf16Length(request->m_message.ValueOrEmpty()), 250u);
    EXPECT_EQ(request->m_iMessageId, 0);
  }
}

// The request takes its message id from the model; the 3 passed as an argument is not what is
// sent.
TEST_F(SocialTest, AChatStateCarriesTheLastStoredMessageOfTheChannel) {
  auto list = base::New<std::vector<Reseption::SChatMessage>>();
  // Two messages are stored so that the last one, 17, can be told from the first, 5.
  for (int32_t id : {5, 17}) {
    Reseption::SChatMessage m;
    m.m_iChannelId = 4;
    m.m_iMessageId = id;
    list->push_back(m);
  }
  rc->ChatMessages().Set(4, list);
  Ops::Cl2Rc_ChatState::SendRequest(*rc, 4, Common::EChatSatet::ENTER, 3, nullptr);
  EXPECT_EQ(peer->Last(EType::Cl2Rc_ChatState).As<Common::Cl2Rc_ChatState::Request>()->m_iMessageId,
            17);
  // Nothing is stored for channel 6. The request is still sent, with 0 as the message id.
  Ops::Cl2Rc_ChatState::SendRequest(*rc, 6, Common::EChatSatet::ENTER, 3, nullptr);
  EXPECT_EQ(peer->Last(EType::Cl2Rc_ChatState).As<Common::Cl2Rc_ChatState::Request>()->m_iMessageId,
            0);
  // Goes through the model's own method instead of the operation, to check that hours and account
  // id arrive in the right fields.
  rc->TryBanChat(4, "Troll", "msg", 2, 501);
  const auto ban = peer->Last(EType::Cl2Rc_ChatBan).As<Common::Cl2Rc_ChatBan::Request>();
  EXPECT_EQ(ban->m_iHours, 2);
  EXPECT_EQ(ban->m_iAccId, 501);
}

// The answer does not say who was kicked, so the outcome depends on the player id of the request:
// 501 is someone else, 77 is the player.
TEST_F(SocialTest, KickingAnotherMemberKeepsTheClanKickingOneselfLeavesIt) {
  peer->Answer(EType::Cl2Rc_KickFromClan, Common::Cl2Rc_KickFromClan::Response());
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_KickFromClan::SendRequest(*rc, 501, 9, cb); });
  EXPECT_EQ(rc->ClanId, 9);
  EXPECT_TRUE(rc->ClanInfo);
  // Leaving before any clan event arrived.
  rc->ClanInfo = nullptr;
  // Each exchange is given its own scripted answer before the request is sent.
  peer->Answer(EType::Cl2Rc_KickFromClan, Common::Cl2Rc_KickFromClan::Response());
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_KickFromClan::SendRequest(*rc, 77, 9, cb); });
  // Leaving must also work when there is no clan information to drop.
  EXPECT_EQ(rc->ClanId, -1);
  EXPECT_FALSE(rc->ClanInfo);
}

// The answer is pushed by hand instead of scripted, which leaves room to change the model between
// request and answer.
TEST_F(SocialTest, AClanAnswerForAClanLeftMeanwhileIsNotKept) {
  const auto info = rc->ClanInfo;
  Ops::Cl2Rc_GetClanInfo::SendRequest(*rc, 5, nullptr);
  // The request was for clan 5 and the model is now in clan 8, so the answer no longer describes
  // the player's clan.
  rc->ClanId = 8;
  Common::Cl2Rc_GetClanInfo::Response answer;
  answer.m_name = "Old";
  // The response carries the id of the request sent above, which is how it is matched to it.
  peer->PushResponse(EType::Cl2Rc_GetClanInfo, peer->Last(EType::Cl2Rc_GetClanInfo).id,
                     ReturnCode::Ok, answer.To());
  peer->Service();
  // Compares the pointers: the old information must still be the same object, not an equal copy.
  EXPECT_EQ(rc->ClanInfo, info);
}

// m_success governs only the player's own entry; the list of players is taken over either way.
TEST_F(SocialTest, AFailedTopAnswerStillReplacesTheList) {
  // Gives the own entry a value first, so that its reset to -1 can be seen.
  rc->TopPlayersInfo()->m_myPos->xp = 5;
  Common::Cl2Rc_GetTopInfo::Response answer;
  answer.m_success = false;
  answer.m_myPos = 3;
  answer.m_players = Common::NewList<base::Ptr<Common::Cl2Rc_GetTopInfo::PlayerPositionInfo>>();
  for (int32_t pos : {1, 2}) {
    auto p = base::New<Common::Cl2Rc_GetTopInfo::PlayerPositionInfo>();
    p->position = pos;
    answer.m_players->push_back(p);
  }
  peer->Answer(EType::Cl2Rc_GetTopInfo, answer);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_GetTopInfo::SendRequest(*rc, cb); });
  const auto& top = *rc->TopPlayersInfo();
  EXPECT_EQ(top.m_myPos->xp, -1);
  // The position 3 from the answer is not used: without success the own entry goes back to
  // position 0.
  EXPECT_EQ(top.m_myPos->pos, 0);
  ASSERT_EQ(top.m_top.size(), 2u);
  EXPECT_EQ(top.m_top[1]->pos, 2);
  EXPECT_TRUE(top.Inited);
}

// A caller may ask as often as it likes: it always hears an update while the data is fresh, but
// only the first call sends a request.
TEST_F(SocialTest, TheTopListIsAskedAtMostOncePerMinute) {
  std::vector<std::string> order;
  rc->TopPlayersInfo()->onUpdateData.Add([&] { order.push_back("update"); });
  peer->Answer(EType::Cl2Rc_GetTopInfo, Common::Cl2Rc_GetTopInfo::Response());
  rc->TopPlayersInfo()->TryUpdateData(*rc);
  // The first call has no data yet, so the update is raised only when the answer is delivered.
  EXPECT_EQ(order, std::vector<std::string>{});
  peer->Service();
  EXPECT_EQ(order, std::vector<std::string>{"update"});
  // After 30 seconds the data still counts as fresh: the update is raised at once, and the number
  // of requests stays at 1.
  AdvanceRunningTime(loop, 30);
  rc->TopPlayersInfo()->TryUpdateData(*rc);
  EXPECT_EQ(order, (std::vector<std::string>{"update", "update"}));
  EXPECT_EQ(peer->RequestsOf(EType::Cl2Rc_GetTopInfo).size(), 1u);
  // 30 and 31 seconds make 61, past the minute, so the next call sends a second request.
  AdvanceRunningTime(loop, 31);
  // A failed answer raises nothing.
  peer->Fail(EType::Cl2Rc_GetTopInfo, ReturnCode::Fatal);
  rc->TopPlayersInfo()->TryUpdateData(*rc);
  peer->Service();
  EXPECT_EQ(peer->RequestsOf(EType::Cl2Rc_GetTopInfo).size(), 2u);
  // Still the two updates from before, as the failed answer added none.
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(SocialTest, TheServerListIsReplacedAndAFailedFriendRemovalKeepsTheFriend) {
  // Put in so that an empty answer has something to remove; entries are replaced, not merged.
  auto stale = base::New<Reseption::GameServerInfo>();
  stale->name = "old";
  rc->GameServers().push_back(stale);
  Common::Cl2Rc_GetGameServersList::Response servers;
  peer->Answer(EType::Cl2Rc_GetGameServersList, servers);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_GetGameServersList::SendRequest(*rc, cb); });
  EXPECT_TRUE(rc->GameServers().empty());

  Common::Cl2Rc_DeleteFriend::Response refused;
  // The exchange itself succeeds and only the answer refuses, so the handler has to look at
  // m_success before removing friend 71.
  refused.m_success = false;
  refused.m_friendId = 71;
  peer->Answer(EType::Cl2Rc_DeleteFriend, refused);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_DeleteFriend::SendRequest(*rc, 71, cb); });
  EXPECT_EQ(rc->Friends->size(), 2u);
}

TEST_F(SocialTest, TheSecondDeveloperCommandFormIsNotImplemented) {
  // The explicit types select the overload that takes an object instead of a callback; it throws
  // before anything is sent.
  EXPECT_THROW(Ops::Cl2Rc_DeveloperHack::SendRequest(*rc, base::NullableString("x"),
                                                     base::Ptr<base::Object>()),
               base::NotImplemented);
  EXPECT_TRUE(peer->RequestsOf(EType::Cl2Rc_DeveloperHack).empty());
}

TEST_F(SocialTest, ASynchronisationWithAnErrorRaisesNothing) {
  TraceEvents();
  Common::Cl2Rc_TrySaveLoadAcc::Response answer;
  // With an error set, the answer is not announced as another account, even though the exchange
  // ends in SUCCESS.
  answer.m_error = 1;
  peer->Answer(EType::Cl2Rc_TrySaveLoadAcc, answer);
  const auto outcome = Exchange([&](FinishCallback cb) {
    Ops::Cl2Rc_TrySaveLoadAcc::SendRequest(*rc, Common::EAccSynchType::GOOGLE_PLAY, "g", cb);
  });
  // Comparing the optional directly also fails when the callback was never called, so no separate
  // check is needed.
  EXPECT_EQ(outcome.result, EOpRet::SUCCESS);
  EXPECT_EQ(events, std::vector<std::string>{});
}

}  // namespace
}  // namespace client_test
