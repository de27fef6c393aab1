#pragma once
// The client halves of match-making: the match request, the battle-server list and the pings
// measured to them, and the custom game rooms. A found match arrives as the join event.

#include <cstdint>
#include <string>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/MatchOps.h"

namespace Reseption::Operations {

class GameRequest : public MMO::Common::GameRequest {
 public:
  class Handler : public RcHandler<MMO::Common::GameRequest> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t vehicleId,
                                        MMO::Common::EGameRules gameRules, bool cancelRequest,
                                        FinishCallback callback);
};

class Cl2Rc_GetGameServersList : public MMO::Common::Cl2Rc_GetGameServersList {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetGameServersList> {
   public:
    using RcHandler::RcHandler;
    // The answer's servers replace the current account's list, not yet pinged.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

class Cl2Rc_UpdateGameServersInfo : public MMO::Common::Cl2Rc_UpdateGameServersInfo {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_UpdateGameServersInfo> {
   public:
    using RcHandler::RcHandler;
  };
  // Server name to the measured ping in milliseconds.
  static base::Ptr<Handler> SendRequest(Rc& rc,
                                        MMO::Common::NetMap<std::string, int32_t> serversInfo,
                                        FinishCallback callback);
};

class Cl2Rc_CreateCustomGame : public MMO::Common::Cl2Rc_CreateCustomGame {
 public:
  class Handler : public PlainHandler<MMO::Common::Cl2Rc_CreateCustomGame> {};
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t maxPlayers, base::NullableString region,
                                        base::NullableString password, base::NullableString map,
                                        FinishCallback callback);
};

class Cl2Rc_GetOpenGameRooms : public MMO::Common::Cl2Rc_GetOpenGameRooms {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetOpenGameRooms> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

class Cl2Rc_JoinToCustomGame : public MMO::Common::Cl2Rc_JoinToCustomGame {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_JoinToCustomGame> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString guid,
                                        base::NullableString password, FinishCallback callback);
};

}  // namespace Reseption::Operations
