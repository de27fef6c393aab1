/*
 * Asks for a clan's info and stores the answer in the account, holding the account only weakly
 * while the request is under way.
 */
#include "client/ops/Cl2Rc_GetClanInfo.h"

#include <utility>

#include "client/Rc.h"

namespace Reseption::Operations {

Cl2Rc_GetClanInfo::Handler::Handler(Rc& rc)
    : ClBaseOperationHandler(base::New<Cl2Rc_GetClanInfo::Request>(),
                             base::New<Cl2Rc_GetClanInfo::Response>()),
      m_rc(rc.weak_from_this().lock()) {}

MMO::Common::EOpRet Cl2Rc_GetClanInfo::Handler::OnStart() {
  // The clan id comes from the request: if clan 12 was asked for and the account is now in 15,
  // ClanInfo stays untouched.
  base::Ptr<Rc> rc = m_rc.Obj();
  // An answer for a clan the account has left since is not kept.
  if (m_request->m_clanId == rc->ClanId) rc->ClanInfo = m_response;
  return MMO::Common::EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetClanInfo::Handler> Cl2Rc_GetClanInfo::SendRequest(
    Rc& rc, int32_t clanId, MMO::Network::Operations::FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_clanId = clanId;
  rc.RequestOperation(MMO::Common::EType::Cl2Rc_GetClanInfo, handler, std::move(callback), true);
  return handler;
}

}  // namespace Reseption::Operations
