#pragma once
// The info of a clan. The login and the clan event ask for the own clan; the answer is kept as
// the account's clan info while the account is still in that clan.

#include <cstdint>

#include "base/Ptr.h"
#include "base/WPtr.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/OperationData.h"
#include "protocol/ops/SocialOps.h"

namespace Reseption {
class Rc;
}

namespace Reseption::Operations {

class Cl2Rc_GetClanInfo : public MMO::Common::Cl2Rc_GetClanInfo {
 public:
  class Handler : public MMO::Common::ClBaseOperationHandler<Request, Response> {
   public:
    explicit Handler(Rc& rc);
    MMO::Common::EOpRet OnStart() override;

    base::WPtr<Rc> m_rc;
  };

  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t clanId,
                                        MMO::Network::Operations::FinishCallback callback);
};

}  // namespace Reseption::Operations
