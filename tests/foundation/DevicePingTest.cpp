/*
 * Runs WWWPing as a coroutine on a host object and checks the number it reports: the frame time
 * until the answer in milliseconds, or 9999 while it is pending and after a failure. Time moves by
 * the seconds handed to ManualLoop's Frame, so the expected numbers are exact. Some tests send
 * real requests through curl to a local server and alternate socket waits with zero-length frames;
 * the others install a fake client and answer by hand. The HTTP client is shared through
 * Http::Install, so it has to be installed before a ping starts, and the fixture takes it out
 * again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/WWWPing.h"
#include "platform/http/CurlHttp.h"
#include "platform/http/testing/FakeHttp.h"
#include "tests/support/HttpTestServer.h"

namespace {

using namespace std::chrono_literals;
using engine::Ref;

// Adds no behaviour of its own; it gives StartCoroutine a component to run on.
class PingHost : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(PingHost, engine::MonoBehaviour)
};

class PingTest : public ::testing::Test {
 protected:
  PingTest() { host = engine::GameObject::Create("Lobby")->AddComponent<PingHost>(); }
  // Takes the client out so that the next test does not start with it. In RealPingTest the server
  // member is already destroyed when this body runs, as derived members go first.
  ~PingTest() override { platform::http::Http::Install(nullptr); }

  // The routine runs up to its first wait inside StartCoroutine, so on return the request is
  // already sent, or a bad address already refused. The routine holds the ping too, so the caller
  // may drop the returned pointer.
  std::shared_ptr<WWWPing> Start(const std::string& address, float maxTime = 2.0f) {
    auto ping = std::make_shared<WWWPing>();
    host->StartCoroutine(ping->StartPing(address, maxTime));
    return ping;
  }

  engine::testing::ManualLoop loop;
  Ref<PingHost> host;
};

// The real client against the test server: zero-length frames, each after waiting (at most
// 20 ms) for the sockets, until the ping is done or the bound is reached; no time passes, so no
// limit runs out by accident.
class RealPingTest : public PingTest {
 protected:
  RealPingTest() : client(std::make_shared<platform::http::CurlHttpClient>()) {
    platform::http::Http::Install(client);
  }

  // Gives false instead of hanging when no answer comes: 500 rounds of at most 20 ms are about 10
  // s of real time.
  bool RunUntilDone(const WWWPing& ping) {
    for (int i = 0; i < 500 && !ping.IsDone(); ++i) {
      client->Wait(20ms);
      loop.Frame(0.0f);
    }
    return ping.IsDone();
  }

  std::shared_ptr<platform::http::CurlHttpClient> client;
  support::HttpTestServer server;
};

TEST_F(RealPingTest, AnAnswerGivesTheRunningTimeAndEachPingAsksAFreshQuery) {
  auto ping = Start(server.address());
  EXPECT_FALSE(ping->IsDone());
  EXPECT_EQ(ping->Ping(), 9999);
  loop.Frame(0.25f);  // the measured time: a quarter of a second passes while the answer comes
  ASSERT_TRUE(RunUntilDone(*ping));
  // 0.25 s of frame time is 250 ms. The zero-length frames in RunUntilDone add nothing, so it does
  // not matter in which of them the answer arrives.
  EXPECT_EQ(ping->Ping(), 250);

  auto second = Start(server.address());
  ASSERT_TRUE(RunUntilDone(*second));
  // No frame time passed for this ping, so 0 is a valid result and differs from the 9999 of a
  // failure.
  EXPECT_EQ(second->Ping(), 0);

  const std::vector<std::string> targets = server.Targets();
  ASSERT_EQ(targets.size(), 2u);
  const std::string prefix = "/ping.txt?";
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    ASSERT_EQ(target.rfind(prefix, 0), 0u);
    const std::string query = target.substr(prefix.size());
    ASSERT_FALSE(query.empty());
    EXPECT_EQ(query.find_first_not_of("0123456789"), std::string::npos);
    // stol throws on empty text, hence the assertion above that stops the test first.
    EXPECT_LT(std::stol(query), 1000000);
  }
  // The address is the same both times, so the query alone makes the second URL new to an HTTP
  // cache.
  EXPECT_NE(targets[0], targets[1]);
}

TEST_F(RealPingTest, AnErrorStatusOrAClosedPortGivesNoPing) {
  server.SetStatus(404);
  auto notFound = Start(server.address());
  // With time on the clock, a ping wrongly counted as a success would read 100, not 9999.
  loop.Frame(0.1f);
  ASSERT_TRUE(RunUntilDone(*notFound));
  EXPECT_EQ(notFound->Ping(), 9999);
  EXPECT_EQ(server.Targets().size(), 1u);

  server.SetStatus(500);
  auto failing = Start(server.address());
  ASSERT_TRUE(RunUntilDone(*failing));
  EXPECT_EQ(failing->Ping(), 9999);

  support::ClosedPort closed;
  auto refused = Start(closed.address());
  loop.Frame(0.1f);
  ASSERT_TRUE(RunUntilDone(*refused));
  EXPECT_EQ(refused->Ping(), 9999);
}

TEST_F(RealPingTest, AHeldAnswerEndsAtTheFirstFramePastTheLimit) {
  server.SetHold(true);
  auto ping = Start(server.address(), 2.0f);
  // The request reaches the server while no time passes.
  for (int i = 0; i < 500 && server.Targets().empty(); ++i) {
    client->Wait(20ms);
    loop.Frame(0.0f);
  }
  ASSERT_EQ(server.Targets().size(), 1u);
  // Eight frames of 0.25 s make 2 s. Quarters are exact in binary floating point, so the
  // comparison with 2.0f needs no tolerance.
  for (int i = 0; i < 8; ++i) loop.Frame(0.25f);
  EXPECT_EQ(engine::Time::time(), 2.0f);
  EXPECT_FALSE(ping->IsDone()) << "exactly the limit is not past it";
  loop.Frame(0.25f);
  EXPECT_TRUE(ping->IsDone());
  EXPECT_EQ(ping->Ping(), 9999);
  // The request is left to end by itself; its answer changes nothing.
  EXPECT_EQ(client->running(), 1u);
  server.SetHold(false);
  for (int i = 0; i < 500 && client->running() > 0; ++i) {
    client->Wait(20ms);
    loop.Frame(0.0f);
  }
  EXPECT_EQ(client->running(), 0u);
  EXPECT_EQ(ping->Ping(), 9999);
}

TEST_F(RealPingTest, ShuttingDownWithAPingRunningDropsItAtOnce) {
  server.SetHold(true);
  auto ping = Start(server.address());
  for (int i = 0; i < 500 && server.Targets().empty(); ++i) {
    client->Wait(20ms);
    loop.Frame(0.0f);
  }
  ASSERT_EQ(server.Targets().size(), 1u);
  ping.reset();  // only the routine keeps it now
  // The routine goes first, then the fixture's pointer to the client and the installed one, so
  // nothing here still keeps the request open. After this the client member is null and
  // RunUntilDone may not be called.
  engine::Loop::Shutdown();
  client.reset();
  platform::http::Http::Install(nullptr);
  // The server is still holding its answer, so the connection can end only from the client's side.
  EXPECT_TRUE(server.WaitForClosedWhileHeld(1, 5s)) << "the held connection was not dropped";
}

TEST_F(PingTest, ACallerThatDropsItsPingFreesNothingInUse) {
  auto http = std::make_shared<platform::http::testing::FakeHttp>();
  platform::http::Http::Install(http);
  // A weak pointer watches the ping without keeping it alive.
  std::weak_ptr<WWWPing> watch;
  {
    auto ping = Start("10.0.0.7:5055");
    watch = ping;
  }
  EXPECT_FALSE(watch.expired());
  loop.Frame(0.1f);
  ASSERT_EQ(http->requests().size(), 1u);
  // The answer alone does not end the routine; it is noticed in the next frame, which then
  // releases the ping.
  http->Answer(http->requests()[0], 200);
  loop.Frame(0.1f);
  EXPECT_TRUE(watch.expired()) << "the routine ended and let it go";
}

TEST_F(PingTest, AnAnswerSeenByTheFramePastTheLimitCountsAndOneAfterItDoesNot) {
  auto http = std::make_shared<platform::http::testing::FakeHttp>();
  platform::http::Http::Install(http);
  auto atLimit = Start("server.example", 2.0f);
  auto pastLimit = Start("server.example:8080", 2.0f);
  auto late = Start("10.1.2.3", 2.0f);
  const auto& requests = http->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]->url().rfind("http://server.example/ping.txt?", 0), 0u);
  EXPECT_EQ(requests[1]->url().rfind("http://server.example:8080/ping.txt?", 0), 0u);
  EXPECT_EQ(requests[2]->url().rfind("http://10.1.2.3/ping.txt?", 0), 0u);
  // Seven frames bring the time to 1.75 s, so the next one lands exactly on the 2 s limit and the
  // one after it on 2.25 s.
  for (int i = 0; i < 7; ++i) loop.Frame(0.25f);
  http->Answer(requests[0], 200);  // seen at the frame that reaches 2 s
  loop.Frame(0.25f);
  EXPECT_TRUE(atLimit->IsDone());
  EXPECT_EQ(atLimit->Ping(), 2000);
  EXPECT_FALSE(pastLimit->IsDone());
  EXPECT_FALSE(late->IsDone());
  // A finished request counts even in the frame that passes the limit.
  http->Answer(requests[1], 200);
  // At 2.25 s both remaining pings are past the limit. The answered one still reports 2250, while
  // the unanswered one gives up with 9999.
  loop.Frame(0.25f);
  EXPECT_TRUE(pastLimit->IsDone());
  EXPECT_EQ(pastLimit->Ping(), 2250);
  EXPECT_TRUE(late->IsDone());
  EXPECT_EQ(late->Ping(), 9999);
  // The answer of a ping that timed out is ignored.
  http->Answer(requests[2], 200);
  loop.Frame(0.25f);
  EXPECT_TRUE(requests[2]->isDone());
  EXPECT_EQ(late->Ping(), 9999);
}

TEST_F(PingTest, AFailedRequestGivesNoPing) {
  auto http = std::make_shared<platform::http::testing::FakeHttp>();
  platform::http::Http::Install(http);
  auto ping = Start("server.example");
  loop.Frame(0.1f);
  http->Fail(http->requests()[0], "Couldn't connect to server");
  loop.Frame(0.1f);
  EXPECT_TRUE(ping->IsDone());
  EXPECT_EQ(ping->Ping(), 9999);
}

TEST_F(PingTest, AnAddressThatIsNoHostSendsNothing) {
  auto http = std::make_shared<platform::http::testing::FakeHttp>();
  platform::http::Http::Install(http);
  // Ports must lie in 1 to 65535, so 0 and 65536 fail. A DNS label holds at most 63 characters, so
  // 64 fail. IPv6 needs brackets, since its own colons would clash with the one before the port.
  const std::vector<std::string> refused = {
      "",
      ":5055",
      "host/path",
      "host:80/x",
      "host?q=1",
      "host#frag",
      "user@host",
      "user:pw@host",
      "host name",
      " host",
      "host\n",
      "host:0",
      "host:65536",
      "host:",
      "host:+80",
      "host:80:80",
      "-host.example",
      "host-.example",
      "host..example",
      ".host",
      "999.1.1.1",
      "1.2.3",
      "::1",
      "[::1",
      "[not-ip]",
      "[::1]x",
      "[::1]:0",
      "[fe80::1%25eth0]",
      "ho_st",
      "h\xc3\xa9st",
      "evil.example/ping.txt?",
      std::string(64, 'a') + ".example",
  };
  engine::testing::LogCapture log;
  for (const std::string& address : refused) {
    SCOPED_TRACE("\"" + address + "\"");
    EXPECT_FALSE(WWWPing::IsPingAddress(address));
    // Cleared after the IsPingAddress call, so the one warning counted below comes from starting
    // the ping.
    log.Clear();
    auto ping = Start(address);
    EXPECT_TRUE(ping->IsDone());
    EXPECT_EQ(ping->Ping(), 9999);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
  }
  // Gives a request put off to a later frame the chance to show up before the list is checked.
  loop.Frame(0.1f);
  EXPECT_TRUE(http->requests().empty());

  for (const char* address : {"127.0.0.1", "127.0.0.1:5055", "eu-1.ferrowind.example",
                              "localhost:65535", "[::1]", "[2001:db8::7]:8080", "10.0.0.255:1"}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(WWWPing::IsPingAddress(address));
  }
}

}  // namespace
