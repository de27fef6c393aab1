// The account-server events over loopback: what each of the eleven does to the model and which
// change event it raises.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/Rc.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/events/EventEnums.h"
#include "staticdb/StaticDb.h"
#include "tests/client/AccountTestSupport.h"

namespace client_test {
namespace {

using namespace MMO::Common;
using Reseption::ERcConnectState;
using Reseption::Rc;
using Reseption::SChatMessage;

// Pushes account-server events through a loopback connection into a connected client, then checks
// the model and what the change events handed to their subscribers. A test subscribes first, with
// lambdas that write into local vectors or counters, then calls SendEvent and asserts straight
// after, so it relies on the event having been handled when SendEvent returns. Several lambdas
// also read the model while they run, which pins down whether it changes before or after the
// announcement. The static-database fixture adds savers that restore the process-wide tables the
// event may overwrite.
class AccountEventsTest : public ConnectedFixture {
 protected:
  void SetUp() override { Connect(); }
};

TEST_F(AccountEventsTest, AFoundMatchIsPassedOnAndNotStored) {
  std::vector<std::string> seen;
  rc->OnRequestJoinGame.Add([&](const base::NullableString& host, const base::NullableString& level,
                                EGameRules rules) {
    // The whole call becomes one string, so a single comparison covers the number of calls, the
    // argument order and the values.
    seen.push_back(host.ValueOrEmpty() + "|" + level.ValueOrEmpty() + "|" + base::EnumName(rules));
  });
  Rc2Cl_JoinGame join;
  join.m_host = "10.1.2.3";
  // The handler receives only host, level and rules, so the token has no place in the expected
  // text.
  join.m_token = "match-token";
  join.m_levelName = "Desert";
  join.m_gameRules = EGameRules::CTF;
  SendEvent(join);
  EXPECT_EQ(seen, (std::vector<std::string>{"10.1.2.3|Desert|CTF"}));
}

TEST_F(AccountEventsTest, ASaleIsStoredSilently) {
  int raised = 0;
  rc->OnStartSales.Add([&](const auto&, int32_t) { ++raised; });
  Rc2Cl_StartSale sale;
  sale.m_saleToken = "sale-1";
  sale.m_vehicleId = 14;
  SendEvent(sale);
  // Stops the test if nothing was stored, because the next lines dereference SalesInfo.
  ASSERT_TRUE(rc->SalesInfo);
  EXPECT_EQ(rc->SalesInfo->token, "sale-1");
  EXPECT_EQ(rc->SalesInfo->vehicleId, 14);
  EXPECT_EQ(raised, 0);
}

TEST_F(AccountEventsTest, ChatMessagesAreStoredPerChannelAndMarkedUnread) {
  std::vector<SChatMessage> raised;
  rc->OnChatMessageResponce.Add([&](const SChatMessage& m) {
    // Pushed before the check so that the count includes this message: channel 9 expects 1 and
    // then 2 stored messages, and the channel 3 message, third overall, expects 3 - 2 = 1.
    raised.push_back(m);
    // Stored before it is announced.
    EXPECT_EQ(rc->GetChatMessages(m.m_iChannelId)->size(),
              static_cast<size_t>(raised.size() - (m.m_iChannelId == 3 ? 2 : 0)));
  });
  auto message = [](uint8_t type, int32_t channel, int32_t id) {
    Rc2Cl_ChatMessage m;
    m.m_messageType = type;
    m.m_channelId = channel;
    m.m_name = "Ann";
    m.m_message = "hi";
    m.m_messageId = id;
    m.m_accountType = 999;
    m.m_messagerAccId = 61;
    // Neither 0 nor 1, so the check below shows that a larger number still becomes plain true.
    m.m_isVip = 3;
    m.m_level = 12;
    return m;
  };
  // The sent ids 900 and 901 are replaced by 0 and 1 for type 1, while the type 0 message keeps
  // its 555.
  SendEvent(message(1, 9, 900));
  SendEvent(message(1, 9, 901));
  SendEvent(message(0, 3, 555));
  const auto privateList = rc->GetChatMessages(9);
  ASSERT_EQ(privateList->size(), 2u);
  EXPECT_EQ((*privateList)[0].m_iMessageId, 0);  // private messages numbered by their place
  EXPECT_EQ((*privateList)[1].m_iMessageId, 1);
  const auto global = rc->GetChatMessages(3);
  ASSERT_EQ(global->size(), 1u);
  const SChatMessage& m = (*global)[0];
  EXPECT_EQ(m.m_iMessageId, 555);
  EXPECT_EQ(m.m_iAccId, 61);
  EXPECT_EQ(m.m_iChannelId, 3);
  EXPECT_EQ(m.m_strName, "Ann");
  EXPECT_EQ(m.m_strMessage, "hi");
  EXPECT_EQ(m.m_iAccountType, 999);
  EXPECT_EQ(m.m_eType, EChatMessageType::eGLOBAL);
  EXPECT_TRUE(m.m_isVip);
  EXPECT_EQ(m.m_accLevel, 12);
  // Channel 9 got two messages but appears once, and the set sorts 3 first although 9 was written
  // to earlier.
  EXPECT_EQ(rc->NotReadedMessages(), (std::set<int32_t>{3, 9}));
  ASSERT_EQ(raised.size(), 3u);
  // The announced copy already carries the new number, 1 instead of the sent 901.
  EXPECT_EQ(raised[1].m_iMessageId, 1);
}

TEST_F(AccountEventsTest, ChatTimesAreShownOnTheLocalClock) {
  struct Case {
    int utcHour, utcMinute, offsetMinutes;
    // Minutes since midnight UTC: 617 is 10:17, and an offset of 180 minutes turns it into 13:17.
    int32_t time;
    const char* text;
  };
  // Hours have no leading zero but minutes do, so 549 gives 9:09. A time of 5 with the clock at
  // 23:50, and 1435 with the clock at 0:10, lie across midnight from the clock and must still give
  // a plain time of day. Offsets need not be whole hours: 600 + 345 = 945 minutes is 15:45, and
  // 600 - 210 = 390 is 6:30.
  const Case cases[] = {
      {10, 0, 120, 600, "12:00"}, {10, 0, 0, 5, "0:05"},       {10, 0, 0, 549, "9:09"},
      {23, 50, 0, 5, "0:05"},     {0, 10, 0, 1435, "23:55"},   {10, 0, 345, 600, "15:45"},
      {10, 0, -210, 600, "6:30"}, {10, 17, 180, 617, "13:17"},
  };
  for (const auto& c : cases) {
    // The base is 20522 whole days of 86400 seconds, so it falls on midnight UTC and the added
    // hours and minutes are the time of day.
    clock->Set(base::DateTime::FromUnixSeconds(1773100800 + c.utcHour * 3600 + c.utcMinute * 60));
    clock->SetOffset(base::TimeSpan::FromMinutes(c.offsetMinutes));
    // The call takes only the time, so the offset reaches it through the shared clock, which must
    // be set first.
    EXPECT_EQ(Rc::ChatTimeText(c.time), c.text)
        << c.utcHour << ":" << c.utcMinute << " " << c.offsetMinutes << " " << c.time;
  }
}

TEST_F(AccountEventsTest, FriendRequestsAndSquadInvitationsArePassedOnAsSent) {
  std::vector<base::Ptr<Rc2Cl_AddFriendRequest>> friends;
  std::vector<base::Ptr<Rc2Cl_GroupRequest>> squads;
  rc->OnAddFriendRequest.Add([&](const auto& r) { friends.push_back(r); });
  rc->OnGroupRequest.Add([&](const auto& r) { squads.push_back(r); });
  Rc2Cl_AddFriendRequest request;
  request.m_senderAccId = 33;
  request.m_senderName = "Bo";
  SendEvent(request);
  // The same record is sent twice, so the two received pointers can differ only because each event
  // was decoded into its own object.
  SendEvent(request);
  Rc2Cl_GroupRequest invite;
  invite.m_accId = 44;
  invite.m_name = "Cy";
  SendEvent(invite);
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_NE(friends[0].get(), friends[1].get());  // a fresh record per event
  EXPECT_EQ(friends[1]->m_senderAccId, 33);
  EXPECT_EQ(friends[1]->m_senderName, "Bo");
  ASSERT_EQ(squads.size(), 1u);
  EXPECT_EQ(squads[0]->m_accId, 44);
  // An invitation alone does not put the player in a squad.
  EXPECT_FALSE(rc->Group);
}

TEST_F(AccountEventsTest, FriendChangesUpdateOrAddButNeverRemove) {
  int raised = 0;
  rc->OnChangeFriendState.Add([&](const auto&) { ++raised; });
  auto change = [](int32_t id, bool online, bool isFriend, const char* name, int32_t exp) {
    Rc2Cl_ChangeFriendState c;
    c.m_friendId = id;
    c.m_online = online;
    c.m_friend = isFriend;
    c.m_name = name;
    c.m_exp = exp;
    return c;
  };
  // Before the first login there is no list to walk.
  SendEvent(change(5, true, true, "Early", 1));
  // The event is still raised without a list, but the entry is dropped and no list is created for
  // it.
  EXPECT_FALSE(rc->Friends);
  EXPECT_EQ(raised, 1);

  rc->Friends = NewList<base::Ptr<FriendInfo>>();
  auto known = base::New<FriendInfo>();
  known->m_id = 5;
  known->m_name = "Old";
  // An old, recognisable time, so that an update which overwrote it would show up below.
  known->m_lastConnectionTime = base::DateTime::FromUnixSeconds(1000);
  rc->Friends->push_back(known);
  SendEvent(change(5, true, false, "New", 70));  // an existing entry whatever m_friend says
  // Id 6 is not in the list and m_friend is false, so nothing is added, yet the event is still
  // raised.
  SendEvent(change(6, true, false, "Stranger", 1));
  // Moves the clock so that the entry added next gets a stamp from this moment and not from the
  // start of the test.
  clock->Advance(base::TimeSpan::FromSeconds(30));
  SendEvent(change(7, false, true, "Fresh", 9));
  // One event before the list existed and three after it, including the one for the stranger.
  EXPECT_EQ(raised, 4);
  ASSERT_EQ(rc->Friends->size(), 2u);
  EXPECT_EQ(known->m_name, "New");
  EXPECT_TRUE(known->m_isOnline);
  EXPECT_EQ(known->m_expirience, 70);
  // Coming online updates name, state and experience but leaves the last connection time as it
  // was.
  EXPECT_EQ(known->m_lastConnectionTime, base::DateTime::FromUnixSeconds(1000));
  const auto& added = (*rc->Friends)[1];
  EXPECT_EQ(added->m_id, 7);
  EXPECT_EQ(added->m_name, "Fresh");
  EXPECT_FALSE(added->m_isOnline);
  EXPECT_EQ(added->m_expirience, 9);
  // A newly added friend is stamped with the current UTC time, even when the event says it is
  // offline.
  EXPECT_EQ(added->m_lastConnectionTime, engine::Clock::UtcNow());
}

TEST_F(AccountEventsTest, SquadEventsCreateDissolveAndUpdateTheSquad) {
  std::vector<std::string> raised;
  rc->OnChangeGroupState.Add([&](const base::Ptr<Rc2Cl_ChangeGroupState>& r) {
    // The suffix records whether a squad exists while the event is being raised. "eCREATE_GROUP
    // squad" therefore means created before the announcement, and "eDELETE_GROUP none" means
    // already dropped.
    raised.push_back(base::EnumName(static_cast<EGroupStateCommand>(r->m_state)) +
                     (rc->Group ? " squad" : " none"));
  });
  auto event = [](EGroupStateCommand state, int32_t accId, const char* name) {
    Rc2Cl_ChangeGroupState e;
    e.m_state = static_cast<uint8_t>(state);
    e.m_accId = accId;
    e.m_name = name;
    return e;
  };
  SendEvent(event(EGroupStateCommand::eADD_MEMBER, 2, "Two"));  // no squad: ignored
  EXPECT_FALSE(rc->Group);
  SendEvent(event(EGroupStateCommand::eCREATE_GROUP, 1, "One"));
  ASSERT_TRUE(rc->Group);
  // Holding the first squad keeps its address in use, so the later pointer comparison cannot match
  // a new object by chance.
  auto first = rc->Group;
  SendEvent(event(EGroupStateCommand::eCREATE_GROUP, 9, "Nine"));  // a squad exists: ignored
  SendEvent(event(EGroupStateCommand::eADD_MEMBER, 2, "Two"));
  SendEvent(event(EGroupStateCommand::eREADY, 2, ""));
  EXPECT_EQ(rc->Group.get(), first.get());
  // Account 9 from the ignored second creation has not replaced the leader.
  EXPECT_EQ(rc->Group->Members()[0]->accountId, 1);
  ASSERT_TRUE(rc->Group->Members()[1]);
  EXPECT_TRUE(rc->Group->Members()[1]->ready);
  SendEvent(event(EGroupStateCommand::eDELETE_GROUP, 0, ""));
  EXPECT_FALSE(rc->Group);
  SendEvent(event(EGroupStateCommand::eCREATE_GROUP, 3, "Three"));
  ASSERT_TRUE(rc->Group);
  EXPECT_EQ(rc->Group->Members()[0]->accountId, 3);
  EXPECT_EQ(rc->Group->Members()[0]->name, "Three");
  // The new squad starts with its leader alone; account 2 is not carried over from the dissolved
  // one.
  EXPECT_FALSE(rc->Group->Members()[1]);
  // All seven events are announced, including the two that changed nothing in the model.
  EXPECT_EQ(raised,
            (std::vector<std::string>{"eADD_MEMBER none", "eCREATE_GROUP squad",
                                      "eCREATE_GROUP squad", "eADD_MEMBER squad", "eREADY squad",
                                      "eDELETE_GROUP none", "eCREATE_GROUP squad"}));
}

TEST_F(AccountEventsTest, ItemUpgradesAreAnnouncedBeforeTheLevelsChange) {
  rc->Items = NewList<Rc::ItemRow>();
  rc->Items->push_back(ItemRow(21, 3, 0, 0, 9999));
  (*rc->Items)[0]->upgrade_tower = Cell(-2);  // an upgrade to level 2 runs
  std::vector<int32_t> towerSeen;
  // Reads the tower level from the model, not from the event, so the -2 expected below proves that
  // the row is written only after the subscribers have run.
  rc->OnChangeItemUpgrade.Add(
      [&](const auto&) { towerSeen.push_back((*rc->Items)[0]->upgrade_tower->Value()); });
  Rc2Cl_ChangeItemUpgrade upgrade;
  upgrade.m_itemId = 21;
  // The five levels all differ, so a value written to the wrong column would be noticed.
  upgrade.m_upgradeTower = 2;
  upgrade.m_upgradeGun = 255;
  upgrade.m_upgradeArmor = 4;
  upgrade.m_upgradeEngine = 5;
  upgrade.m_upgradeTrack = 6;
  SendEvent(upgrade);
  const auto& row = *(*rc->Items)[0];
  EXPECT_EQ(towerSeen, (std::vector<int32_t>{-2}));
  EXPECT_EQ(row.upgrade_tower->Value(), 2);
  EXPECT_EQ(row.upgrade_gun->Value(), 255);
  EXPECT_EQ(row.upgrade_armor->Value(), 4);
  EXPECT_EQ(row.upgrade_engine->Value(), 5);
  EXPECT_EQ(row.upgrade_track->Value(), 6);
  EXPECT_FALSE(row.upgrade_gun->IsNull());  // the row's null gun cell is now valued

  upgrade.m_itemId = 99;  // not owned: only the event
  SendEvent(upgrade);
  // The subscriber ran again for the unknown item, and no row was added for it.
  EXPECT_EQ(towerSeen.size(), 2u);
  EXPECT_EQ(rc->Items->size(), 1u);
}

TEST_F(AccountEventsTest, QuestionsAreQueuedInOrder) {
  std::vector<std::string> seen;
  rc->OnServerQuestionTask.Add([&](const base::Ptr<Rc2Cl_QuestionTask>& q) {
    // The queue length is taken inside the handler: "q1:1" shows that the question is already
    // queued when it is announced.
    seen.push_back(q->m_guid.ValueOrEmpty() + ":" + std::to_string(rc->Tasks->size()));
  });
  // The queue does not exist until the first question arrives.
  EXPECT_FALSE(rc->Tasks);
  for (const char* guid : {"q1", "q2"}) {
    Rc2Cl_QuestionTask q;
    q.m_guid = guid;
    q.m_text = "Sure?";
    SendEvent(q);
  }
  ASSERT_TRUE(rc->Tasks);
  ASSERT_EQ(rc->Tasks->size(), 2u);
  EXPECT_EQ((*rc->Tasks)[1]->m_guid, "q2");
  EXPECT_EQ((*rc->Tasks)[1]->m_text, "Sure?");
  EXPECT_EQ(seen, (std::vector<std::string>{"q1:1", "q2:2"}));
}

// ---- The clan ----------------------------------------------------------------------------

TEST_F(AccountEventsTest, JoiningAClanWithoutOneEndsTheConnection) {
  rc->ClanId = -1;
  Rc2Cl_UpdateClanInfo clan;
  clan.m_clanId = 12;
  // The expected outcome is a closed link, so the test sends through the server itself and pumps
  // until the connection state changes.
  server.SendEvent(server.Client(), clan.EventDataId(), clan.To());
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == ERcConnectState::DISCONNECT; }));
  // The refused clan is not stored, so the id stays at -1.
  EXPECT_EQ(rc->ClanId, -1);
  EXPECT_EQ(trace->back(), "OnDisconnect:Disconnect");
  // No clan request may have gone out at any point, unlike in the accepted changes tested below.
  for (const auto& r : Requests()) EXPECT_NE(r.code, EType::Cl2Rc_GetClanInfo);
}

TEST_F(AccountEventsTest, AClanChangeForgetsTheInfoAndAsksAgain) {
  struct Case {
    int32_t before, event;
  };
  // Starting from -1, events with 0 and -1 are accepted, whereas 12 in the test above ended the
  // connection. The last case changes no id at all and must still clear the info and ask again.
  const Case cases[] = {{3, 12}, {3, -1}, {-1, 0}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " > " + std::to_string(c.event));
    rc->ClanId = c.before;
    // Filled in for each case, so that a null ClanInfo afterwards can only come from the event.
    rc->ClanInfo = base::New<Cl2Rc_GetClanInfo::Response>();
    // Taken before sending, so that NextRequest does not mistake an earlier case's request for
    // this one.
    const size_t seen = Requests().size();
    Rc2Cl_UpdateClanInfo clan;
    clan.m_clanId = c.event;
    SendEvent(clan);
    EXPECT_EQ(rc->ClanId, c.event);
    EXPECT_FALSE(rc->ClanInfo);
    const Received request = NextRequest(seen);
    EXPECT_EQ(request.code, EType::Cl2Rc_GetClanInfo);
    EXPECT_EQ(request.Decode<Reseption::Operations::Cl2Rc_GetClanInfo::Request>()->m_clanId,
              c.event);
    EXPECT_EQ(rc->ConnectState(), ERcConnectState::CONNECT);
  }
}

// ---- The static database ----------------------------------------------------------------------

class StaticDbUpdateTest : public AccountEventsTest {
 protected:
  // The live tables of the process-wide database are put back afterwards.
  template <class R>
  struct Saved {
    // Holds a handle to the live table and a separate copy of its rows, both taken while the
    // fixture is being constructed.
    explicit Saved(::StaticData::TableRef<R> t) : table(t), rows(*t) {}
    // Assigns through the handle, so the live table object is refilled and other holders of it see
    // the old rows again.
    ~Saved() { *table = rows; }
    ::StaticData::TableRef<R> table;
    ::StaticData::Table<R> rows;
  };
  ::StaticData::Data& db = StaticDb::Instance();
  // There is no saver for box, since the test below expects the event to leave that table alone.
  Saved<::StaticData::bullet> bullets{db.bullet};
  Saved<::StaticData::interactor> interactors{db.interactor};
  Saved<::StaticData::vehicle> vehicles{db.vehicle};
  Saved<::StaticData::weapon> weapons{db.weapon};

  static ::StaticData::weapon Weapon(int32_t id) {
    ::StaticData::weapon w;
    w.id = Cell(id);
    return w;
  }
};

TEST_F(StaticDbUpdateTest, ReplacesExactlyTheTablesTheEventCarries) {
  // Both tables must have rows: begin() of the weapon table is dereferenced below, and an empty
  // vehicle table could not show that its rows were kept.
  ASSERT_FALSE(db.weapon->empty());
  ASSERT_FALSE(db.vehicle->empty());
  const auto boxRows = db.box->size();
  const auto vehicleRows = db.vehicle->size();
  const auto vehicleObject = db.vehicle.get();
  // This copy keeps the old row object reachable after the table has been refilled, for the checks
  // at the end.
  const auto oldFirstWeapon = db.weapon->begin()->second;
  const auto oldFirstKey = db.weapon->begin()->first;

  Rc2Cl_UpdateStaticDb update;
  auto& tables = *update.m_replication;
  ::StaticData::AddRow(*tables.weapon, Weapon(2));
  ::StaticData::AddRow(*tables.weapon, Weapon(1));
  tables.vehicle = nullptr;                                  // absent: the live table stays
  tables.bullet->Clear();                                    // empty: the live table is emptied
  tables.box = ::StaticData::NewTable<::StaticData::box>();  // not used
  ::StaticData::box extra;
  extra.id = Cell(9999);
  ::StaticData::AddRow(*tables.box, extra);
  SendEvent(update);

  ASSERT_EQ(db.weapon->size(), 2u);
  // Iteration follows the order in which the rows were added, 2 before 1, and not the order of the
  // keys.
  auto it = db.weapon->begin();
  EXPECT_EQ(it->first, 2);
  EXPECT_EQ((++it)->first, 1);
  EXPECT_TRUE(db.bullet->empty());
  // The test never touched this table in the event, so it travels empty and clears the live one;
  // only a null table, as for vehicle, means no change.
  EXPECT_TRUE(db.interactor->empty());
  EXPECT_EQ(db.vehicle->size(), vehicleRows);
  EXPECT_EQ(db.vehicle.get(), vehicleObject);  // the same table object, refilled in place
  EXPECT_EQ(db.box->size(), boxRows);
  // The new rows replace the old row objects; a kept old row stays as it was.
  EXPECT_NE(db.weapon->at(1).get(), oldFirstWeapon.get());
  EXPECT_NE(db.weapon->at(2).get(), oldFirstWeapon.get());
  // The replaced row still has its own id, so the update did not write new values into old row
  // objects.
  EXPECT_EQ(oldFirstWeapon->id->Value(), oldFirstKey);
}

}  // namespace
}  // namespace client_test
