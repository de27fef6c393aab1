#pragma once
// The account operations against the scripted in-memory peer: a connected account client with
// a logged-in account, a printout of the whole account model to compare before and after an
// exchange, a trace of the model's change events, and one exchange with a scripted answer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "client/Rc.h"
#include "client/ops/OperationSupport.h"
#include "client/testing/ScriptedPeer.h"
#include "protocol/CatalogTypes.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/client/AccountTestSupport.h"

namespace client_test {

// Every field of the account model that an operation may write, as text.
std::string ModelDump(Reseption::Rc& rc);

// The connection token the logged-in account holds.
inline constexpr const char* kToken = "tok-7f3a";

// An SItemInfo with the named members; the others keep their defaults.
MMO::Common::SItemInfo Info(int32_t vehicleId, int32_t weaponId, int32_t customId, int32_t count,
                            int32_t skinId = 0);
// An item map of the given entries, in order.
MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::SItemInfo>> Items(
    std::vector<std::pair<int32_t, MMO::Common::SItemInfo>> entries);
MMO::Common::RcBoxesState Boxes(int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t opening,
                                int32_t elapsed);

// One owned row as text: "id v:vehicle w:weapon c:custom lv:t/g/a/e/k n:count s:skin" (a null
// or missing cell is "-").
std::string RowText(const ::StaticData::item& row);

// An account client over a scripted peer, connected, with a logged-in account: token kToken,
// 500 golds, 40 money, 900 xp, a vehicle row 1 (vehicle 10), a weapon row 2 (weapon 20, 5 left),
// a weapon row 3 (weapon 20, 2 left), a hat row 4 (custom 30, 3 parts), equipment slot 0 to 2,
// box slots (5, 1007, -1, 3) with slot 0 opening, friends 71 and 72, clan 9, VIP 600 s left.
class ScriptedRcFixture : public RcFixture {
 protected:
  ScriptedRcFixture();
  ~ScriptedRcFixture() override;

  // Starts tracing the change events into `events`.
  void TraceEvents();

  // The result the callback received, when it ran.
  struct Outcome {
    std::optional<MMO::Common::EOpRet> result;
    base::Ptr<MMO::Common::IOperationHandler> handler;
  };
  // Sends through `send` (given the recording callback) and services the peer once.
  Outcome Exchange(const std::function<void(Reseption::Operations::FinishCallback)>& send);

  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  base::Ptr<client::testing::ScriptedPeer> peer;
  std::vector<std::string> events;
};

}  // namespace client_test
