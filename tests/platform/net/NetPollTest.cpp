// The poll: event budget and overflow threshold, stopping or destroying the manager inside a
// callback, failures in callbacks, nothing after Stop.

#include "tests/platform/net/NetTestSupport.h"

namespace platform::net::testing {
namespace {

// Base for the poll tests. It fills the server's queue without polling it, so that a test controls
// exactly which PollEvents call delivers what.
class NetPoll : public NetFixture, public ::testing::Test {
 protected:
  // Connected, with `count` messages from the client waiting in the server's queue.
  void QueueMessages(int count) {
    ConnectPair();
    // A fatal assertion inside ConnectPair returns only from ConnectPair, so the failure has to be
    // checked here before clientPeer is used.
    if (HasFatalFailure()) return;
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(clientPeer->Send(Bytes(std::to_string(i)), DeliveryMethod::ReliableOrdered),
                SendResult::Queued);
    // WaitUntil and not Pump: polling the server here would deliver the very messages that are
    // meant to pile up.
    ASSERT_TRUE(
        WaitUntil([&] { return server->QueuedEventCount() == static_cast<size_t>(count); }));
  }
};

// One queue length and the results of two equal polls in a row. A poll delivers up to the budget,
// then carries on while more than the threshold still wait. With 250 queued, budget 20 and
// threshold 100, the first poll delivers 150 and leaves 100; the second delivers 20 and leaves 80.
struct BudgetCase {
  const char* name;
  int queued;
  int budget;
  int threshold;
  int first;
  int second;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BudgetCase& c, std::ostream* os) {
  *os << c.name;
}

// NetPoll already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NetBudget : public NetPoll, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(NetBudget, DeliversTheBudgetAndMoreOnlyWhileOverTheThreshold) {
  const auto& c = GetParam();
  QueueMessages(c.queued);
  const size_t before = serverEvents->Count(Kind::Receive);
  EXPECT_EQ(server->PollEvents(c.budget, c.threshold), c.first);
  EXPECT_EQ(serverEvents->Count(Kind::Receive) - before, static_cast<size_t>(c.first));
  EXPECT_EQ(server->PollEvents(c.budget, c.threshold), c.second);
  // What was not delivered must still be queued, for example 250 - 150 - 20 = 80.
  EXPECT_EQ(server->QueuedEventCount(), static_cast<size_t>(c.queued - c.first - c.second));
  // Delivered in the order received.
  const auto messages = serverEvents->Messages();
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i], Bytes(std::to_string(i)));
}

// The two middle cases pin the boundary: 120 - 20 leaves 100, which is not over the threshold, so
// 20 are delivered; 121 - 20 leaves 101, so one more goes and 21 are delivered. A negative budget
// drains the queue. A threshold of 0 switches the overflow rule off rather than draining
// everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetBudget,
    ::testing::Values(BudgetCase{"ManyWaitingStopsAtTheThreshold", 250, 20, 100, 150, 20},
                      BudgetCase{"FewWaitingAllDelivered", 15, 20, 100, 15, 0},
                      BudgetCase{"ExactlyTheThresholdLeftAfterTheBudget", 120, 20, 100, 20, 20},
                      BudgetCase{"OneOverTheThresholdAfterTheBudget", 121, 20, 100, 21, 20},
                      BudgetCase{"NegativeBudgetDrains", 250, -1, -1, 250, 0},
                      BudgetCase{"ThresholdBelowOneCapsAtTheBudget", 250, 20, 0, 20, 20}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Action { Stop, Destroy };

struct InsideCase {
  const char* name;
  Kind during;  // the server-side callback that acts
  Action action;
};

void PrintTo(const InsideCase& c, std::ostream* os) {
  *os << c.name;
}

// Lets the first callback of a chosen kind stop or destroy the server that is making the call.
class NetInsideCallback : public NetPoll, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(NetInsideCallback, StopOrDestroyEndsThePollSafely) {
  const auto& c = GetParam();
  StartServer();
  StartClient();
  int acted = 0;
  serverEvents->onEvent = [&](const RecordedEvent& e) {
    // Every event of the chosen kind raises the counter but only the first one acts, so the later
    // check for exactly 1 also catches an extra callback.
    if (e.kind != c.during || acted++ > 0) return;
    // Destroy frees the manager while its own PollEvents is still on the stack, so the poll must
    // not touch its members once the callback returns.
    if (c.action == Action::Stop)
      server->Stop();
    else
      server.reset();
  };
  // Three clients, so that two more events of the same kind wait behind the one that acts.
  std::vector<std::unique_ptr<NetManager>> clients;
  std::vector<NetPeerPtr> peers;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<NetManager>(std::make_shared<RecordingListener>()));
    ASSERT_TRUE(clients.back()->Start(0));
    peers.push_back(clients.back()->Connect("127.0.0.1", server->LocalPort(), key));
  }
  ASSERT_TRUE(WaitUntil([&] { return server->QueuedEventCount() == 3; }));
  // Messages can only be sent once admitted, so the Receive cases need an earlier poll. It does
  // not trigger the action, as its events are of other kinds.
  if (c.during == Kind::Receive) {
    server->PollEvents();  // admits all three
    // The clients must be polled as well, since a peer that is not yet Connected would refuse the
    // send below.
    ASSERT_TRUE(WaitUntil([&] {
      for (auto& cl : clients) cl->PollEvents();
      for (auto& p : peers)
        if (p->State() != ConnectionState::Connected) return false;
      return true;
    }));
    for (auto& p : peers) p->Send(Bytes("m"), DeliveryMethod::ReliableOrdered);
    ASSERT_TRUE(WaitUntil([&] { return server->QueuedEventCount() == 3; }));
  }
  server->PollEvents();
  ASSERT_EQ(acted, 1);
  EXPECT_EQ(serverEvents->Count(c.during), 1u) << "no callback after the one that acted";
  EXPECT_EQ(serverEvents->events.back().kind, c.during);
  const size_t seen = serverEvents->events.size();
  // The pointer is null in the Destroy cases; only a stopped manager can be asked about its state.
  if (server) {
    EXPECT_FALSE(server->IsRunning());
    EXPECT_EQ(server->QueuedEventCount(), 0u);
    EXPECT_EQ(server->PollEvents(), 0);
  }
  // The clients hear that the server has gone, whatever stage they had reached.
  ASSERT_TRUE(WaitUntil([&] {
    for (auto& cl : clients) cl->PollEvents();
    // Includes clients whose requests were still queued when the server went: they too must end as
    // Disconnected.
    for (auto& p : peers)
      if (p->State() != ConnectionState::Disconnected) return false;
    return true;
  }));
  EXPECT_EQ(serverEvents->events.size(), seen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetInsideCallback,
    ::testing::Values(InsideCase{"StopInRequest", Kind::ConnectionRequest, Action::Stop},
                      InsideCase{"DestroyInRequest", Kind::ConnectionRequest, Action::Destroy},
                      InsideCase{"StopInConnected", Kind::Connected, Action::Stop},
                      InsideCase{"DestroyInConnected", Kind::Connected, Action::Destroy},
                      InsideCase{"StopInReceive", Kind::Receive, Action::Stop},
                      InsideCase{"DestroyInReceive", Kind::Receive, Action::Destroy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetPoll, DestroyInsideTheDisconnectCallbackIsSafe) {
  ConnectPair();
  // A second client gives the server a connection that must survive the loss of the first, as the
  // last check shows.
  auto second = std::make_unique<NetManager>(std::make_shared<RecordingListener>());
  ASSERT_TRUE(second->Start(0));
  second->Connect("127.0.0.1", server->LocalPort(), key);
  ASSERT_TRUE(Pump([&] {
    second->PollEvents();
    return server->ConnectedPeersCount() == 2;
  }));
  int callbacks = 0;
  clientEvents->onEvent = [&](const RecordedEvent& e) {
    ++callbacks;
    if (e.kind == Kind::Disconnected) client.reset();
  };
  // The client's own disconnect and a message from the server are queued together.
  serverPeer->Send(Bytes("after"), DeliveryMethod::ReliableOrdered);
  // The client is left unpolled so that the message stays queued ahead of the disconnect.
  ASSERT_TRUE(WaitUntil([&] { return client->QueuedEventCount() == 1; }));
  clientPeer->Disconnect();
  // No wait is needed: Disconnect queues its event before it returns.
  ASSERT_EQ(client->QueuedEventCount(), 2u);
  client->PollEvents();
  EXPECT_FALSE(client);
  // The handler was set after the connection was made, so it sees just the message and then the
  // disconnect.
  EXPECT_EQ(callbacks, 2);
  ASSERT_TRUE(Pump([&] { return server->ConnectedPeersCount() == 1; }));
}

TEST_F(NetPoll, ExceptionFromACallbackLeavesTheRestQueued) {
  QueueMessages(5);
  serverEvents->onEvent = [](const RecordedEvent& e) {
    if (e.data == Bytes("1")) throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(server->PollEvents(20, 100), std::runtime_error);
  // Messages "0" and "1" have left the queue: 5 - 2 = 3. The event whose callback threw counts as
  // delivered and is not offered again.
  EXPECT_EQ(server->QueuedEventCount(), 3u);
  EXPECT_EQ(server->PollEvents(20, 100), 3);
  // Five and not four, because the listener records an event before it runs onEvent.
  EXPECT_EQ(serverEvents->Count(Kind::Receive), 5u);
}

TEST_F(NetPoll, NothingIsDeliveredAfterStopThoughEventsWereQueued) {
  QueueMessages(5);
  server->Stop();
  EXPECT_EQ(server->QueuedEventCount(), 0u);
  EXPECT_EQ(server->PollEvents(), 0);
  EXPECT_EQ(serverEvents->Count(Kind::Receive), 0u);
}

TEST_F(NetPoll, HandleTagIsDroppedAfterTheDisconnectIsDelivered) {
  ConnectPair();
  auto owned = std::make_shared<int>(42);
  std::weak_ptr<int> watch = owned;
  // Moving the pointer in leaves the tag as the only strong owner, so the weak pointer shows
  // exactly when the tag is dropped.
  serverPeer->SetTag(std::move(owned));
  std::shared_ptr<int> seenInCallback;
  serverEvents->onEvent = [&](const RecordedEvent& e) {
    if (e.kind == Kind::Disconnected)
      seenInCallback = std::any_cast<std::shared_ptr<int>>(e.peer->Tag());
  };
  clientPeer->Disconnect();
  ASSERT_TRUE(Pump([&] { return serverEvents->Count(Kind::Disconnected) == 1; }));
  ASSERT_TRUE(seenInCallback);  // still there while the listener hears of the end
  EXPECT_EQ(*seenInCallback, 42);
  // The copy taken in the callback would otherwise keep the value alive and hide whether the tag
  // had let go.
  seenInCallback.reset();
  // The handle itself is still held by the test; it is the tag that is cleared, not the handle
  // that has died.
  EXPECT_FALSE(serverPeer->Tag().has_value());
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace platform::net::testing
