#pragma once
// The client halves of the clans: creating one, the clan top list, leaving or kicking, and
// inviting a player. The info of a clan is asked by its own operation (Cl2Rc_GetClanInfo.h).

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/SocialOps.h"

namespace Reseption::Operations {

class Cl2Rc_TryCreateClan : public MMO::Common::Cl2Rc_TryCreateClan {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryCreateClan> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString name,
                                        base::NullableString shortName, FinishCallback callback);
};

class Cl2Rc_GetTopClans : public MMO::Common::Cl2Rc_GetTopClans {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetTopClans> {
   public:
    using RcHandler::RcHandler;
    // The list into the current account.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

// Kicks a member; a player leaves a clan by kicking himself.
class Cl2Rc_KickFromClan : public MMO::Common::Cl2Rc_KickFromClan {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_KickFromClan> {
   public:
    using RcHandler::RcHandler;
    // Leaving: the account has no clan any more.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t playerId, int32_t clanId,
                                        FinishCallback callback);
};

class Cl2Rc_InviteToClan : public MMO::Common::Cl2Rc_InviteToClan {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_InviteToClan> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t playerId, FinishCallback callback);
};

}  // namespace Reseption::Operations
