// The server timers as the answers leave them: bundle ends on the local clock, special offers
// and box openings stamped with the running time of the answer, and the UTC offset of the login
// read from one clock reading.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/Login.h"
#include "client/ops/ShopOperations.h"
#include "engine/Time.h"
#include "tests/client/AccountTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using Reseption::Operations::Cl2Rc_GetBundles;
using Reseption::Operations::Cl2Rc_GetSpecialOffers;
using Reseption::Operations::Login;

class TimersTest : public ConnectedFixture {
 protected:
  void SetUp() override {
    clock->SetOffset(base::TimeSpan::FromMinutes(345));  // local and UTC differ
    Connect();
  }
  template <class Op>
  void Answer(size_t seen, const typename Op::Response& response, int& done) {
    const Received request = NextRequest(seen);
    ASSERT_EQ(request.code, Op().OpType());
    Respond(request, response);
    ASSERT_TRUE(Pump([&] { return done == 1; }));
  }
};

TEST_F(TimersTest, BundleEndsAreLocalClockTimesCountedFromTheAnswer) {
  int done = 0;
  Cl2Rc_GetBundles::SendRequest(*rc, 0, [&](const auto&, EOpRet) { ++done; });
  Cl2Rc_GetBundles::Response response;
  response.m_starter_bundle = 4;
  response.m_starter_bundle_endtime = base::TimeSpan::FromSeconds(3600);
  response.m_rotate_bundle = 9;
  response.m_rotate_bundle_endtime = base::TimeSpan::FromSeconds(1);
  // The answer is applied ten minutes after it was asked for.
  clock->Advance(base::TimeSpan::FromMinutes(10));
  const base::DateTime applied = engine::Clock::LocalNow();
  Answer<Cl2Rc_GetBundles>(0, response, done);
  EXPECT_EQ(rc->StarterBundle->id, 4);
  EXPECT_EQ(rc->StarterBundle->endtime, applied + base::TimeSpan::FromSeconds(3600));
  EXPECT_EQ(rc->RotateBundle->id, 9);
  EXPECT_EQ(rc->RotateBundle->endtime, applied + base::TimeSpan::FromSeconds(1));
  // One second later the rotating offer has just run out on the local clock.
  clock->Advance(base::TimeSpan::FromSeconds(1));
  EXPECT_EQ(rc->RotateBundle->endtime - engine::Clock::LocalNow(), base::TimeSpan());
  EXPECT_GT(rc->StarterBundle->endtime, engine::Clock::LocalNow());
}

TEST_F(TimersTest, SpecialOffersAreStampedWithTheRunningTimeOfTheAnswer) {
  AdvanceRunningTime(loop, 7.25);
  int done = 0;
  Cl2Rc_GetSpecialOffers::SendRequest(*rc, [&](const auto&, EOpRet) { ++done; });
  Cl2Rc_GetSpecialOffers::Response response;
  response.m_offers = MMO::Common::NewList<base::Ptr<MMO::Common::SSpecialOfferInfo>>();
  auto offer = base::New<MMO::Common::SSpecialOfferInfo>();
  offer->m_sec2End = 90;
  response.m_offers->push_back(offer);
  Answer<Cl2Rc_GetSpecialOffers>(0, response, done);
  ASSERT_TRUE(rc->SpecialOffers);
  EXPECT_EQ(rc->SpecialOffers->m_receiveTime, engine::Time::time());
  EXPECT_EQ(rc->SpecialOffers->m_receiveTime, 7.25f);
  ASSERT_EQ(rc->SpecialOffers->m_offersInfo->size(), 1u);
  EXPECT_EQ((*rc->SpecialOffers->m_offersInfo)[0]->m_sec2End, 90);
}

// A clock whose offset moves by a minute at every reading.
class DriftingClock : public engine::ClockSource {
 public:
  engine::ClockReading Read() override {
    ++reads;
    return {base::DateTime::FromUnixSeconds(1773144000),
            base::TimeSpan::FromMinutes(offsetMinutes + reads - 1)};
  }
  int offsetMinutes = 0;
  int reads = 0;
};

TEST(LoginOffsetTest, TheOffsetComesFromOneReading) {
  auto drifting = std::make_shared<DriftingClock>();
  engine::Clock::Install(drifting);
  const std::pair<int, int32_t> cases[] = {{180, 180}, {-210, -210}, {345, 345}};
  for (const auto& [minutes, expected] : cases) {
    drifting->offsetMinutes = minutes;
    drifting->reads = 0;
    EXPECT_EQ(Login::UtcOffsetMinutes(), expected) << minutes;
    EXPECT_EQ(drifting->reads, 1) << minutes;
  }
  engine::Clock::Install(nullptr);
}

}  // namespace
}  // namespace client_test
