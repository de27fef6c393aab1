#pragma once
// The client halves of the questions about accounts: the top-players list, the account
// synchronisation with the platform's game services, the answers to server questions, the
// developer command and the public information about another player.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/MatchOps.h"
#include "protocol/ops/OpCodes.h"
#include "protocol/ops/SocialOps.h"

namespace Reseption::Operations {

class Cl2Rc_GetTopInfo : public MMO::Common::Cl2Rc_GetTopInfo {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetTopInfo> {
   public:
    using RcHandler::RcHandler;
    // The own position (on success) and the list into the current account's top cache.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

class Cl2Rc_TrySaveLoadAcc : public MMO::Common::Cl2Rc_TrySaveLoadAcc {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TrySaveLoadAcc> {
   public:
    using RcHandler::RcHandler;
    // Without an error: OnReciveOtherAcc with the accounts found.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, MMO::Common::EAccSynchType type,
                                        base::NullableString account, FinishCallback callback);
};

class Cl2Rc_ServerQuestionResult : public MMO::Common::Cl2Rc_ServerQuestionResult {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_ServerQuestionResult> {
   public:
    using RcHandler::RcHandler;
  };
  // The question's guid from its event; `result` true for yes.
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString guid, bool result,
                                        FinishCallback callback);
};

class Cl2Rc_DeveloperHack : public MMO::Common::Cl2Rc_DeveloperHack {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_DeveloperHack> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString params,
                                        FinishCallback callback);
  // Not implemented: sends nothing and throws base::NotImplemented.
  static base::Ptr<Handler> SendRequest(Rc& instance, const base::NullableString& v,
                                        const base::Ptr<base::Object>& sadsa);
};

class Cl2Rc_GetAccountInfo : public MMO::Common::Cl2Rc_GetAccountInfo {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetAccountInfo> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t accId, FinishCallback callback);
};

}  // namespace Reseption::Operations
