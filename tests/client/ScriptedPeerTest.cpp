// The scripted test peer reports each loss of its connection once, as the network peer does.
#include "client/testing/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Enum.h"

namespace {

using MMO::Network::StatusCode;

// Records the connection changes it hears of ("SetDisconnected:Disconnect", "Status:Connect").
class StatusListener : public MMO::Network::IClietNetworkListener {
 public:
  std::vector<std::string> calls;
  void SetDisconnected(StatusCode code) override {
    calls.push_back("SetDisconnected:" + std::string(base::EnumName(code)));
  }
  // Left empty so that calls holds connection changes only and can be compared as a whole.
  void OnEvent(const MMO::Network::Packets::EventData&) override {}
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse&) override {}
  void OnStatusChanged(StatusCode code) override {
    calls.push_back("Status:" + std::string(base::EnumName(code)));
  }
};

TEST(ScriptedPeer, ReportsEachLossOfTheConnectionOnce) {
  using Peer = client::testing::ScriptedPeer;
  // One loss is heard as two calls, SetDisconnected first and the status change second, both with
  // the same code.
  const std::vector<std::string> lost = {"SetDisconnected:Disconnect", "Status:Disconnect"};
  const std::vector<std::string> timedOut = {"SetDisconnected:TimeoutDisconnect",
                                             "Status:TimeoutDisconnect"};
  struct Case {
    const char* what;
    // Runs once "Status:Connect" has been delivered; what it leaves queued is delivered by the
    // test afterwards.
    std::function<void(Peer&)> afterConnect;
    std::vector<std::string> heard;  // after "Status:Connect"
  };
  const Case cases[] = {
      {"disconnect", [](Peer& p) { p.Disconnect(); }, lost},
      {"disconnect twice before a service",
       [](Peer& p) {
         p.Disconnect();
         // The first loss is still waiting for delivery here, and the second call must not queue
         // another.
         p.Disconnect();
       },
       lost},
      {"disconnect after the loss was delivered",
       [](Peer& p) {
         p.Disconnect();
         p.Service();
         p.Disconnect();
       },
       lost},
      {"disconnect after a time-out was delivered",
       [](Peer& p) {
         p.PushStatus(StatusCode::TimeoutDisconnect);
         p.Service();
         // The connection was already lost through the time-out, so this adds nothing and the
         // time-out stays the reported reason.
         p.Disconnect();
       },
       timedOut},
      {"disconnect with a time-out queued",
       [](Peer& p) {
         p.PushStatus(StatusCode::TimeoutDisconnect);
         // The queued time-out counts as the loss even before delivery, so no "Disconnect" pair
         // follows it.
         p.Disconnect();
       },
       timedOut},
      {"disconnect after a reconnect",
       [](Peer& p) {
         p.Disconnect();
         p.Service();
         // A new connection can be lost again, so "Status:Connect" and a second pair are expected.
         p.Connect("127.0.0.1", 5141, "key");
         p.Disconnect();
       },
       {"SetDisconnected:Disconnect", "Status:Disconnect", "Status:Connect",
        "SetDisconnected:Disconnect", "Status:Disconnect"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto listener = base::New<StatusListener>();
    auto peer = base::New<Peer>(listener, true);
    ASSERT_TRUE(peer->Connect("127.0.0.1", 5141, "key"));
    // Delivers "Status:Connect" first, so that each case starts from an established connection.
    peer->Service();
    c.afterConnect(*peer);
    peer->Service();
    // A second round would bring out a loss that was reported again late.
    peer->Service();
    std::vector<std::string> want = {"Status:Connect"};
    want.insert(want.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(listener->calls, want);
    EXPECT_FALSE(peer->Connected());
  }
}

// Neither a peer that never connected nor one whose connection was refused has a loss to report.
TEST(ScriptedPeer, DisconnectWithoutAConnectionReportsNothing) {
  auto listener = base::New<StatusListener>();
  auto peer = base::New<client::testing::ScriptedPeer>(listener, true);
  peer->Disconnect();
  peer->Service();
  peer->SetAcceptConnect(false);
  EXPECT_FALSE(peer->Connect("127.0.0.1", 5141, "key"));
  peer->Disconnect();
  peer->Service();
  EXPECT_TRUE(listener->calls.empty());
  // The listener could be silent because calls are still waiting; an empty queue rules that out.
  EXPECT_EQ(peer->Queued(), 0u);
}

}  // namespace
