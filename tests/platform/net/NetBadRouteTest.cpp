// A bad route: the relay's seeded loss, duplicates, reordering, latency and jitter, and the
// transport over it (reliable messages arrive once and in order on their channel, sequenced ones
// never go back, unreliable ones are only ever what was sent).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/net/testing/UdpRelay.h"
#include "tests/platform/net/NetTestSupport.h"

namespace platform::net::testing {
namespace {

// Upper bound for waits over an impaired route. It has to exceed the 14 s outage that one test
// sits through.
constexpr std::chrono::milliseconds kLongBound{60000};

// A bare UDP socket on 127.0.0.1 that counts what it receives.
class RawSocket {
 public:
  // Binds to port 0, left so by the zeroed address, so the system picks a free port; getsockname
  // then reads back which one it was.
  RawSocket() {
    // Non-blocking, so that Drain returns once the queue is empty instead of hanging the test.
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
      throw std::runtime_error("RawSocket: cannot open");
    m_port = ntohs(addr.sin_port);
  }
  ~RawSocket() { close(m_fd); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  int Port() const { return m_port; }
  void SendTo(int port, uint8_t value) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    sendto(m_fd, &value, 1, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  // Reads what is waiting; each datagram's first byte and sender port, in arrival order.
  void Drain() {
    uint8_t byte = 0;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // A read yields 1 for a datagram with at least one byte, and the rest of a longer one is
    // discarded. An empty queue gives -1 and ends the loop.
    while (recvfrom(m_fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&from), &length) == 1) {
      received.push_back(byte);
      senders.push_back(ntohs(from.sin_port));
      // recvfrom overwrites the length with the size of the address it stored, so it is set back
      // before the next call.
      length = sizeof from;
    }
  }

  // Grows over successive Drain calls. Entry i here and entry i of senders describe the same
  // datagram.
  std::vector<uint8_t> received;
  std::vector<int> senders;

 private:
  int m_fd = -1;
  int m_port = 0;
};

// ---- the relay itself ----

struct RelayCase {
  // Also becomes the test's name suffix, so it must be unique in the suite and a valid GoogleTest
  // name.
  const char* name;
  Impairment impairment;
  // What the target receives of datagrams 0 to kSent-1, given what the relay counted.
  std::function<void(const std::vector<uint8_t>& got, const UdpRelay::Counts& counts)> check;
};

// Must stay at 256 or less, because each datagram carries its number in a single byte.
constexpr int kSent = 60;

void PrintTo(const RelayCase& c, std::ostream* os) {
  *os << c.name;
}

class RelayImpairment : public ::testing::TestWithParam<RelayCase> {};

TEST_P(RelayImpairment, TargetGetsWhatTheImpairmentLeaves) {
  const auto& c = GetParam();
  RawSocket target;
  RawSocket sender;
  // The last argument is the seed. Keeping it fixed makes the relay decide the same fates in each
  // run, so checks such as "some were dropped" do not depend on luck.
  UdpRelay relay("127.0.0.1", target.Port(), "127.0.0.1", 0, 7);
  // The first impairment applies towards the target, the second to the way back, which stays clean
  // here.
  relay.SetImpairment(c.impairment, Impairment{});
  for (int i = 0; i < kSent; ++i) sender.SendTo(relay.Port(), static_cast<uint8_t>(i));
  // The counters are final only when the relay has taken in all 60 datagrams; a snapshot taken
  // earlier would give too small an expected number.
  ASSERT_TRUE(WaitUntil([&] { return relay.ToTarget().received == kSent; }));
  const auto counts = relay.ToTarget();
  // With full duplication this is 60 - 0 + 60 = 120, with full loss 60 - 60 + 0 = 0.
  const size_t expected = kSent - counts.dropped + counts.duplicated;
  ASSERT_TRUE(WaitUntil([&] {
    target.Drain();
    // Stops on a surplus as well, so that too many datagrams show up as a clear mismatch below and
    // not as a timeout.
    return target.received.size() >= expected;
  }));
  EXPECT_EQ(target.received.size(), expected);
  for (uint8_t value : target.received) EXPECT_LT(value, kSent);
  c.check(target.received, counts);
  EXPECT_EQ(relay.FromTarget().received, 0u);
}

// Equal neighbours count as sorted, so 1, 1, 2 is in order while 1, 2, 1 is not.
bool InOrder(const std::vector<uint8_t>& got) {
  return std::is_sorted(got.begin(), got.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelayImpairment,
    ::testing::Values(RelayCase{"NoneForwardsAllInOrder", Impairment{},
                                [](const auto& got, const auto& counts) {
                                  EXPECT_EQ(counts.dropped + counts.duplicated + counts.reordered,
                                            0u);
                                  EXPECT_TRUE(InOrder(got));
                                }},
                      RelayCase{"LossDropsSomeAndKeepsTheOrder", Impairment{.loss = 0.5},
                                [](const auto& got, const auto& counts) {
                                  EXPECT_GT(counts.dropped, 0u);
                                  // At a loss of 0.5 some must be lost but not all; both bounds
                                  // together tell partial loss from none and from total loss.
                                  EXPECT_LT(counts.dropped, static_cast<uint64_t>(kSent));
                                  // A set drops repeats, so equal sizes mean that no number
                                  // arrived twice.
                                  EXPECT_EQ(std::set<uint8_t>(got.begin(), got.end()).size(),
                                            got.size());
                                  EXPECT_TRUE(InOrder(got));
                                }},
                      RelayCase{"FullLossDropsAll", Impairment{.loss = 1.0},
                                [](const auto& got, const auto& counts) {
                                  EXPECT_EQ(counts.dropped, static_cast<uint64_t>(kSent));
                                  EXPECT_TRUE(got.empty());
                                }},
                      RelayCase{"DuplicatesEveryOne", Impairment{.duplicate = 1.0},
                                [](const auto& got, const auto& counts) {
                                  EXPECT_EQ(counts.duplicated, static_cast<uint64_t>(kSent));
                                  std::map<uint8_t, int> times;
                                  // Counts arrivals per number, which keeps this check independent
                                  // of the order in which the copies come.
                                  for (uint8_t v : got) ++times[v];
                                  EXPECT_EQ(times.size(), static_cast<size_t>(kSent));
                                  for (const auto& [value, n] : times)
                                    EXPECT_EQ(n, 2) << int(value);
                                }},
                      RelayCase{"JitterAloneKeepsTheOrder",
                                Impairment{.latency = std::chrono::milliseconds(20),
                                           .jitter = std::chrono::milliseconds(15)},
                                [](const auto& got, const auto&) {
                                  // The datagrams are sent back to back, so delays differing by up
                                  // to 15 ms could let a later one overtake an earlier one. The
                                  // sorted result shows that the relay does not allow this for
                                  // jitter alone.
                                  EXPECT_EQ(got.size(), static_cast<size_t>(kSent));
                                  EXPECT_TRUE(InOrder(got));
                                }},
                      RelayCase{"ReorderHoldsSomeBehindLaterOnes",
                                Impairment{.reorder = 0.3,
                                           .latency = std::chrono::milliseconds(5),
                                           .reorderDelay = std::chrono::milliseconds(200)},
                                [](const auto& got, const auto& counts) {
                                  EXPECT_GT(counts.reordered, 0u);
                                  // Nothing is lost or doubled: 60 distinct numbers arrive, only
                                  // not in the order they were sent.
                                  EXPECT_EQ(std::set<uint8_t>(got.begin(), got.end()).size(),
                                            static_cast<size_t>(kSent));
                                  // A held datagram waits 200 ms while its successors need about 5
                                  // ms, so later numbers get ahead of it.
                                  EXPECT_FALSE(InOrder(got));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UdpRelay, TheSameSeedGivesTheSameFates) {
  // One complete run with its own sockets and relay, so that nothing but the seed differs between
  // runs.
  auto run = [](uint64_t seed) {
    RawSocket target;
    RawSocket sender;
    UdpRelay relay("127.0.0.1", target.Port(), "127.0.0.1", 0, seed);
    relay.SetImpairment(Impairment{.loss = 0.5, .duplicate = 0.3}, Impairment{});
    for (int i = 0; i < kSent; ++i) sender.SendTo(relay.Port(), static_cast<uint8_t>(i));
    // EXPECT and not ASSERT, because an ASSERT needs a function returning void and this lambda
    // returns a value.
    EXPECT_TRUE(WaitUntil([&] { return relay.ToTarget().received == kSent; }));
    const auto counts = relay.ToTarget();
    EXPECT_TRUE(WaitUntil([&] {
      target.Drain();
      return target.received.size() >= kSent - counts.dropped + counts.duplicated;
    }));
    // A multiset keeps how often each number arrived and ignores the order, so two runs compare
    // equal when the same datagrams were dropped and doubled.
    std::multiset<uint8_t> fates(target.received.begin(), target.received.end());
    return fates;
  };
  const auto first = run(42);
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
}

TEST(UdpRelay, EachClientHasItsOwnEndPointAtTheTarget) {
  RawSocket target;
  RawSocket a;
  RawSocket b;
  UdpRelay relay("127.0.0.1", target.Port(), "127.0.0.1", 0);
  a.SendTo(relay.Port(), 1);
  ASSERT_TRUE(WaitUntil([&] {
    target.Drain();
    return target.received.size() == 1;
  }));
  // Sent only after the first datagram has arrived, so that senders[0] belongs to a and senders[1]
  // to b.
  b.SendTo(relay.Port(), 2);
  ASSERT_TRUE(WaitUntil([&] {
    target.Drain();
    return target.received.size() == 2;
  }));
  ASSERT_NE(target.senders[0], target.senders[1]);
  // Each answer goes back to the client behind that end point.
  target.SendTo(target.senders[1], 20);
  // The answers go out in the reverse order of the clients, so a relay that simply replied in
  // turn, or to the latest client, would mix up 10 and 20.
  target.SendTo(target.senders[0], 10);
  ASSERT_TRUE(WaitUntil([&] {
    a.Drain();
    b.Drain();
    return a.received.size() == 1 && b.received.size() == 1;
  }));
  EXPECT_EQ(a.received[0], 10);
  EXPECT_EQ(b.received[0], 20);
}

// ---- the transport over a bad route ----

class NetBadRoute : public NetFixture, public ::testing::Test {
 protected:
  // The relay needs the server's port, so the server starts first; the client then connects to the
  // relay's port and never learns the server's. A failed ASSERT here leaves only this helper,
  // which is why callers check HasFatalFailure() before they use the peers.
  void ConnectThroughRelay(const Impairment& each) {
    NetManagerSettings settings;
    StartServer(settings);
    StartClient(settings);
    relay = std::make_unique<UdpRelay>("127.0.0.1", server->LocalPort(), "127.0.0.1", 0, 20);
    relay->SetImpairment(each, each);
    clientPeer = client->Connect("127.0.0.1", relay->Port(), key);
    ASSERT_TRUE(WaitUntil(
        [&] {
          server->PollEvents();
          client->PollEvents();
          return clientEvents->Count(Kind::Connected) == 1 &&
                 serverEvents->Count(Kind::Connected) == 1;
        },
        kLongBound));
    serverPeer = serverEvents->Of(Kind::Connected).front().peer;
  }

  // Belongs to the derived class, so it is destroyed before the members of NetFixture.
  std::unique_ptr<UdpRelay> relay;
};

// A message sent as the route goes dark is tried again every few round trips while it stays dark,
// so it arrives soon after the route comes back. (Were each wait twice the one before, a message
// sent at the start of a 14 s outage on a route of 200 ms round trips would be tried 13 s in and
// then not again until about 26 s in: 12 s after the route returns, well past the bound below,
// which leaves room for a loaded machine.)
TEST_F(NetBadRoute, AMessageHeldBackByAnOutageArrivesSoonAfterTheRouteReturns) {
  Impairment slow;
  // Applied in both directions, 100 ms each way makes the 200 ms round trip.
  slow.latency = std::chrono::milliseconds(100);
  ConnectThroughRelay(slow);
  if (HasFatalFailure()) return;
  // Set before the send, so that the first try is lost as well and only a repeat can deliver the
  // message.
  relay->SetDropping(true);
  ASSERT_EQ(clientPeer->Send(Bytes("through"), DeliveryMethod::ReliableOrdered),
            SendResult::Queued);
  const auto outageEnd = std::chrono::steady_clock::now() + std::chrono::seconds(14);
  ASSERT_TRUE(WaitUntil(
      [&] {
        server->PollEvents();
        client->PollEvents();
        // Only the clock ends this wait; it serves as a 14 s pause during which both managers are
        // still polled.
        return std::chrono::steady_clock::now() >= outageEnd;
      },
      kLongBound));
  EXPECT_EQ(serverEvents->Count(Kind::Receive), 0u);
  relay->SetDropping(false);
  // The 8 s bound is 40 round trips of 200 ms. Frequent retries fit in easily, while a wait that
  // doubled each time would need about 12 s and fail.
  EXPECT_TRUE(WaitUntil(
      [&] {
        server->PollEvents();
        client->PollEvents();
        return serverEvents->Count(Kind::Receive) == 1;
      },
      std::chrono::milliseconds(8000)))
      << "the next try should come within a few round trips";
  EXPECT_EQ(clientPeer->State(), ConnectionState::Connected);
}

// Numbered messages of every method both ways; what arrives is checked per method.
TEST_F(NetBadRoute, ReliableMessagesArriveOnceInOrderAndTheOthersNeverGoBack) {
  Impairment bad;
  // With a quarter lost each way, a message and a single reply to it both get through with a
  // chance of 0.75 * 0.75, about 56 %, so many need repeating.
  bad.loss = 0.25;
  bad.duplicate = 0.25;
  bad.reorder = 0.05;
  bad.latency = std::chrono::milliseconds(150);
  bad.jitter = std::chrono::milliseconds(50);
  ConnectThroughRelay(bad);
  if (HasFatalFailure()) return;
  constexpr int kCount = 150;
  const std::vector<DeliveryMethod> methods = {
      DeliveryMethod::Unreliable, DeliveryMethod::ReliableUnordered, DeliveryMethod::Sequenced,
      DeliveryMethod::ReliableOrdered, DeliveryMethod::ReliableSequenced};
  // The text names the method and the number, so the receiver can check both the order and that
  // the reported method is the one used for sending.
  auto message = [](DeliveryMethod method, int i) {
    return Bytes(base::EnumName(method) + ":" + std::to_string(i));
  };
  // The methods take turns for each number, so they are all in flight together and one method's
  // losses could disturb another if their streams were not kept apart.
  for (int i = 0; i < kCount; ++i) {
    for (auto method : methods) {
      ASSERT_EQ(clientPeer->Send(message(method, i), method), SendResult::Queued);
      ASSERT_EQ(serverPeer->Send(message(method, i), method), SendResult::Queued);
    }
  }
  // The last reliable message of each side closes its stream.
  auto reliableCount = [](const RecordingListener& events) {
    size_t n = 0;
    for (const auto& e : events.Of(Kind::Receive))
      n += e.method == DeliveryMethod::ReliableUnordered ||
           e.method == DeliveryMethod::ReliableOrdered ||
           e.method == DeliveryMethod::ReliableSequenced;
    return n;
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        server->PollEvents();
        client->PollEvents();
        // Three reliable methods with 150 messages each make 450 per side. Unreliable and
        // sequenced messages are not waited for, since some may never arrive. A surplus also ends
        // the wait and then fails the exact comparison below.
        return reliableCount(*serverEvents) >= 3 * kCount &&
               reliableCount(*clientEvents) >= 3 * kCount;
      },
      kLongBound));
  for (const auto* events : {serverEvents.get(), clientEvents.get()}) {
    SCOPED_TRACE(events == serverEvents.get() ? "at the server" : "at the client");
    std::map<DeliveryMethod, std::vector<int>> got;
    for (const auto& e : events->Of(Kind::Receive)) {
      const std::string text(e.data.begin(), e.data.end());
      const std::string prefix = base::EnumName(e.method) + ":";
      // rfind with start position 0 matches only at the beginning, so this tests for the prefix.
      // It has to hold before the number is cut out, because stoi would throw on other text.
      ASSERT_EQ(text.rfind(prefix, 0), 0u) << text << " came as " << base::EnumName(e.method);
      got[e.method].push_back(std::stoi(text.substr(prefix.size())));
    }
    for (auto method : methods) {
      SCOPED_TRACE(base::EnumName(method));
      // Yields an empty list when nothing of this method arrived, which is acceptable for the two
      // methods that may lose messages.
      const auto& numbers = got[method];
      for (int n : numbers) {
        EXPECT_GE(n, 0);
        EXPECT_LT(n, kCount);
      }
      // Loss, repeats and disorder are all allowed here, so the range check above is all that
      // applies.
      if (method == DeliveryMethod::Unreliable) continue;
      if (method == DeliveryMethod::Sequenced) {
        // Looks for a number followed by an equal or smaller one: 3, 5, 9 passes despite the gaps,
        // while 3, 5, 5 and 3, 9, 5 fail.
        EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<int>()) ==
                    numbers.end())
            << "an older sequenced message came after a newer one";
        continue;
      }
      std::vector<int> all(kCount);
      for (int i = 0; i < kCount; ++i) all[i] = i;
      // Equality with 0 to 149 covers loss, repeats and order at once. ReliableUnordered is held
      // to the sending order here too.
      EXPECT_EQ(numbers, all);
    }
  }
  // Shows that the relay really dropped and doubled datagrams; on a clean route the checks above
  // would prove little.
  EXPECT_GT(relay->ToTarget().dropped, 0u);
  EXPECT_GT(relay->FromTarget().duplicated, 0u);
  EXPECT_EQ(clientPeer->State(), ConnectionState::Connected);
}

}  // namespace
}  // namespace platform::net::testing
