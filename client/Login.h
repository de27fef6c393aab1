#pragma once
// The login: the first request on a new account connection. A normal answer fills the account
// model and tells the holder; a refusal carries its login type in the handler's response.

#include <cstdint>
#include <string>

#include "base/Ptr.h"
#include "base/WPtr.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/OperationData.h"
#include "protocol/ops/LoginOp.h"

namespace Reseption {
class Rc;
}

namespace Reseption::Operations {

class Login : public MMO::Common::Login {
 public:
  class Handler : public MMO::Common::ClBaseOperationHandler<Request, Response> {
   public:
    explicit Handler(Rc& rc);
    // Applies the answer (the account only for a normal login) and returns SUCCESS for every
    // login type.
    MMO::Common::EOpRet OnStart() override;

    base::WPtr<Rc> m_rc;
  };

  // The device's offset from UTC in whole minutes (truncated toward zero), from one reading
  // of the clock.
  static int32_t UtcOffsetMinutes();

  // Sends the login with the access token (never logged) and returns its handler, also when
  // the request was refused.
  static base::Ptr<Handler> SendRequest(Rc& rc, const std::string& accessGuid,
                                        const std::string& config, MMO::Common::Platform platform,
                                        MMO::Network::Operations::FinishCallback callback);
};

}  // namespace Reseption::Operations
