#pragma once
// The client halves of the rewards: taking a reward (end of match, level up), asking what the
// next reward is, and the account events (daily box, follows, rewarded video and the like).

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/ProgressOps.h"
#include "staticdb/Enums.h"

namespace Reseption::Operations {

class Cl2Rc_GetReward : public MMO::Common::Cl2Rc_GetReward {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetReward> {
   public:
    using RcHandler::RcHandler;
    // The currencies and experience, the slot state, and with a level up the owned items and
    // the VIP time it brings.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString token,
                                        FinishCallback callback);
};

class Cl2Rc_GetNextRewardInfo : public MMO::Common::Cl2Rc_GetNextRewardInfo {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetNextRewardInfo> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

class Cl2Rc_TryExecAccountEvent : public MMO::Common::Cl2Rc_TryExecAccountEvent {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryExecAccountEvent> {
   public:
    using RcHandler::RcHandler;
    // The currencies of an executed event; the daily box's roulette index.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, MMO::DbProxy::StaticData::EAccountEvents eventId,
                                        bool checkStatusOnly, FinishCallback callback);
};

}  // namespace Reseption::Operations
