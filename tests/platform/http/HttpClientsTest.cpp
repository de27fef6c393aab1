/*
 * Drives the curl HTTP client against a local test server to settle how a request ends. A test
 * starts a request, then alternates between waiting on the client's sockets and running a loop
 * frame, because results are delivered from the frame and not from the call that started the
 * request. The cases cover the status that counts as an error, redirects, refused URLs, the time
 * limit and destroying the client early. The last two tests install a null implementation and
 * check what the HTTP and share fallbacks do.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "platform/http/CurlHttp.h"
#include "platform/http/Http.h"
#include "platform/permissions/Permissions.h"
#include "platform/share/Share.h"
#include "tests/support/HttpTestServer.h"

namespace {

using namespace std::chrono_literals;
using platform::http::CurlHttpClient;
using platform::http::HttpRequest;

class CurlClient : public ::testing::Test {
 protected:
  // Frames of no time, each after waiting (at most 20 ms) for the sockets, until the request
  // ends or about 10 s have passed.
  bool RunUntilDone(CurlHttpClient& client, const HttpRequest& request) {
    for (int i = 0; i < 500 && !request.isDone(); ++i) {
      client.Wait(20ms);
      // The frame is what completes a request; waiting on the sockets alone would leave isDone()
      // false.
      loop.Frame(0.0f);
    }
    return request.isDone();
  }

  engine::testing::ManualLoop loop;
  support::HttpTestServer server;
};

TEST_F(CurlClient, AnswersAndFailuresArriveFromThePoll) {
  CurlHttpClient client;
  struct Case {
    int status;
    bool error;
  };
  // 399 and 400 sit on either side of the limit: the first is a plain answer, the second an error.
  for (const Case& c : {Case{200, false}, Case{204, false}, Case{302, false}, Case{399, false},
                        Case{400, true}, Case{404, true}, Case{503, true}}) {
    SCOPED_TRACE(c.status);
    server.SetStatus(c.status);
    auto request = client.Get("http://" + server.address() + "/ping.txt?7");
    EXPECT_FALSE(request->isDone()) << "never inside the call that started it";
    ASSERT_TRUE(RunUntilDone(client, *request));
    EXPECT_EQ(request->responseCode(), c.status);
    EXPECT_EQ(request->isError(), c.error);
    // Even a 503 leaves the error text empty, since the server did answer; the text is filled when
    // no answer came, as the bad URL test shows.
    EXPECT_EQ(request->error(), "");
  }
  EXPECT_EQ(server.Targets().back(), "/ping.txt?7");
  EXPECT_EQ(client.running(), 0u);
}

TEST_F(CurlClient, ARedirectIsNotFollowed) {
  CurlHttpClient client;
  server.SetStatus(301);
  auto request = client.Get("http://" + server.address() + "/old");
  ASSERT_TRUE(RunUntilDone(client, *request));
  EXPECT_EQ(request->responseCode(), 301);
  EXPECT_EQ(server.Targets().size(), 1u);
}

TEST_F(CurlClient, OnlyHttpAndHttpsAreSpokenAndBadUrlsFailAtThePoll) {
  CurlHttpClient client;
  support::ClosedPort closed;
  for (const std::string& url :
       {std::string("ftp://127.0.0.1/ping.txt"), std::string("file:///etc/passwd"),
        std::string("gopher://127.0.0.1:70/"), std::string("http://"),
        "http://" + closed.address() + "/ping.txt"}) {
    SCOPED_TRACE(url);
    auto request = client.Get(url);
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(RunUntilDone(client, *request));
    EXPECT_TRUE(request->isError());
    EXPECT_FALSE(request->error().empty());
    EXPECT_EQ(request->responseCode(), 0);
  }
  EXPECT_TRUE(server.Targets().empty());
}

TEST_F(CurlClient, ARequestNobodyWaitsForEndsWithinTheTimeLimit) {
  CurlHttpClient client(platform::http::CurlHttpSettings{200ms});
  server.SetHold(true);
  std::weak_ptr<HttpRequest> watch;
  {
    // The inner scope drops the caller's only handle, and the weak pointer does not keep the
    // request alive, so from here the client alone holds it.
    auto request = client.Get("http://" + server.address() + "/slow");
    watch = request;
  }
  EXPECT_EQ(client.running(), 1u);
  for (int i = 0; i < 500 && client.running() > 0; ++i) {
    client.Wait(20ms);
    loop.Frame(0.0f);
  }
  EXPECT_EQ(client.running(), 0u);
  EXPECT_TRUE(watch.expired());
  // The server sees the connection close while it is still holding back its answer, so the time
  // limit ended the request.
  EXPECT_TRUE(server.WaitForClosedWhileHeld(1, 5s));
}

TEST_F(CurlClient, DestroyingTheClientDropsItsRequestsWithoutWaiting) {
  auto client = std::make_unique<CurlHttpClient>();
  server.SetHold(true);
  auto request = client->Get("http://" + server.address() + "/held");
  // Waits until the server has the request in hand; otherwise the client could be destroyed before
  // there was a connection to close.
  for (int i = 0; i < 500 && server.Targets().empty(); ++i) {
    client->Wait(20ms);
    loop.Frame(0.0f);
  }
  ASSERT_EQ(server.Targets().size(), 1u);
  client.reset();
  EXPECT_TRUE(server.WaitForClosedWhileHeld(1, 5s));
  // The handle outlives the client, and destroying the client does not complete the request.
  EXPECT_FALSE(request->isDone());
}

TEST(HttpDefault, WithoutAnInstalledClientEveryRequestFailsAtTheNextPoll) {
  engine::testing::ManualLoop loop;
  platform::http::Http::Install(nullptr);
  auto request = platform::http::Http::Get("http://127.0.0.1:1/ping.txt");
  EXPECT_FALSE(request->isDone());
  loop.Frame();
  EXPECT_TRUE(request->isDone());
  EXPECT_TRUE(request->isError());
}

TEST(ShareDefault, LogsWhatItWouldShare) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  platform::share::Share::Install(nullptr);
  platform::share::Share::Current().Share({"Look at this", "/data/shot.png",
                                           "https://store.example", "Ferrowind", "image/png", true,
                                           "Select sharing app"});
  EXPECT_TRUE(log.Contains("/data/shot.png"));
  EXPECT_TRUE(log.Contains("Look at this"));
  EXPECT_TRUE(log.Contains("https://store.example"));
}

}  // namespace
