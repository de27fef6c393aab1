/*
 * Sends the clan requests and applies the two answers that change the account: the top list and
 * the player's own departure. Creating a clan and inviting a player have no OnStart of their own
 * here, so a caller follows their outcome through the callback.
 */
#include "client/ops/ClanOperations.h"

#include <utility>

namespace Reseption::Operations {

using MMO::Common::EOpRet;

// ---- 45 ----

base::Ptr<Cl2Rc_TryCreateClan::Handler> Cl2Rc_TryCreateClan::SendRequest(
    Rc& rc, base::NullableString name, base::NullableString shortName, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_name = std::move(name);
  request.m_shortName = std::move(shortName);
  return Send<Cl2Rc_TryCreateClan>(rc, handler, std::move(callback));
}

// ---- 46 ----

EOpRet Cl2Rc_GetTopClans::Handler::OnStart() {
  // Goes to the account client that is current when the answer arrives, which need not be the one
  // that sent the request.
  CurrentRc().TopClans = m_response->m_clans;
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetTopClans::Handler> Cl2Rc_GetTopClans::SendRequest(Rc& rc,
                                                                     FinishCallback callback) {
  return Send<Cl2Rc_GetTopClans>(rc, base::New<Handler>(rc), std::move(callback));
}

// ---- 48 ----

EOpRet Cl2Rc_KickFromClan::Handler::OnStart() {
  Rc& rc = *TheRc();
  // Kicking another member changes nothing in the local account.
  if (m_request->m_playerId == rc.AccountId) {
    // -1 stands for no clan. It also makes a late Cl2Rc_GetClanInfo answer for the old clan fail
    // its id comparison, so the cleared info is not filled again.
    rc.ClanId = -1;
    rc.ClanInfo = nullptr;
  }
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_KickFromClan::Handler> Cl2Rc_KickFromClan::SendRequest(Rc& rc, int32_t playerId,
                                                                       int32_t clanId,
                                                                       FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_playerId = playerId;
  request.m_clanId = clanId;
  return Send<Cl2Rc_KickFromClan>(rc, handler, std::move(callback));
}

// ---- 50 ----

base::Ptr<Cl2Rc_InviteToClan::Handler> Cl2Rc_InviteToClan::SendRequest(Rc& rc, int32_t playerId,
                                                                       FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_playerId = playerId;
  return Send<Cl2Rc_InviteToClan>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations
