/*
 * Sends the account questions to the server and files their answers on the client. Each working
 * SendRequest creates a handler, fills its request where there is something to fill, and passes it
 * to Send; an OnStart, where there is one, then reads the response. The top list is written into a
 * cache, and the accounts found go out through an event. TopPlayers::TryUpdateData, at the end,
 * decides by elapsed time whether to ask for the list again or to announce the cached one.
 */
#include "client/ops/AccountQuestionOperations.h"

#include <string>
#include <utility>

#include "base/Failure.h"
#include "client/AccountModel.h"
#include "engine/Time.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;

// ---- 32 ----

EOpRet Cl2Rc_GetTopInfo::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = CurrentRc();
  TopPlayers& top = *rc.TopPlayersInfo();
  TopPlayersItem& mine = *top.m_myPos;
  // Stays -1 when the answer reports no success; the name and position then keep their earlier
  // values.
  mine.xp = -1;
  if (r.m_success) {
    mine.name = rc.UserName;
    mine.pos = r.m_myPos;
    mine.xp = r.m_myXp;
  }
  // Cleared before the null check, so an answer without a list leaves an empty one instead of the
  // old entries.
  top.m_top.clear();
  if (r.m_players) {
    for (const auto& player : *r.m_players) {
      if (!player) continue;
      top.m_top.push_back(base::New<TopPlayersItem>(player->name, player->position, player->exp,
                                                    player->clanId, player->clanName));
    }
  }
  // Set after an unsuccessful answer too: it records that an answer was handled, not that it held
  // data.
  top.Inited = true;
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetTopInfo::Handler> Cl2Rc_GetTopInfo::SendRequest(Rc& rc,
                                                                   FinishCallback callback) {
  return Send<Cl2Rc_GetTopInfo>(rc, base::New<Handler>(rc), std::move(callback));
}

// ---- 39 ----

EOpRet Cl2Rc_TrySaveLoadAcc::Handler::OnStart() {
  const auto& r = *m_response;
  if (r.m_error != 0) return EOpRet::SUCCESS;
  // The pairs are copied into a fresh map, so an answer without accounts still gives the listeners
  // a map, only an empty one.
  auto accounts = MMO::Common::NewMap<std::string, base::NullableString>();
  if (r.m_otherAccounts)
    for (const auto& [key, value] : *r.m_otherAccounts) accounts->Set(key, value);
  TheRc()->OnReciveOtherAcc.Raise(accounts);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TrySaveLoadAcc::Handler> Cl2Rc_TrySaveLoadAcc::SendRequest(
    Rc& rc, MMO::Common::EAccSynchType type, base::NullableString account,
    FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_type = static_cast<uint8_t>(type);
  request.m_account = std::move(account);
  return Send<Cl2Rc_TrySaveLoadAcc>(rc, handler, std::move(callback));
}

// ---- 49 ----

base::Ptr<Cl2Rc_ServerQuestionResult::Handler> Cl2Rc_ServerQuestionResult::SendRequest(
    Rc& rc, base::NullableString guid, bool result, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_guid = std::move(guid);
  request.m_result = result;
  return Send<Cl2Rc_ServerQuestionResult>(rc, handler, std::move(callback));
}

// ---- 67 ----

base::Ptr<Cl2Rc_DeveloperHack::Handler> Cl2Rc_DeveloperHack::SendRequest(
    Rc& rc, base::NullableString params, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_params = std::move(params);
  return Send<Cl2Rc_DeveloperHack>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_DeveloperHack::Handler> Cl2Rc_DeveloperHack::SendRequest(
    Rc&, const base::NullableString&, const base::Ptr<base::Object>&) {
  throw base::NotImplemented();
}

// ---- 73 ----

base::Ptr<Cl2Rc_GetAccountInfo::Handler> Cl2Rc_GetAccountInfo::SendRequest(
    Rc& rc, int32_t accId, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_accId = accId;
  return Send<Cl2Rc_GetAccountInfo>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations

// ---- The top-list request of the model ----

namespace Reseption {

void TopPlayers::TryUpdateData(Rc& rc) {
  const float now = engine::Time::time();
  if (now - m_oldUpdateTime > kRefreshSeconds) {
    // Stamped before the answer comes, so further calls within kRefreshSeconds raise onUpdateData
    // for the cached list and send no second request.
    m_oldUpdateTime = now;
    // The cache is the account client's own and lives as long as it does.
    base::Ptr<TopPlayers> keep =
        rc.TopPlayersInfo().get() == this ? rc.TopPlayersInfo() : base::Ptr<TopPlayers>();
    TopPlayers* self = this;
    Operations::Cl2Rc_GetTopInfo::SendRequest(
        rc, [keep, self](const base::Ptr<MMO::Common::IOperationHandler>& handler,
                         MMO::Common::EOpRet opRet) { self->OnReciveData(handler, opRet); });
    // No event is raised here: the callback above hands the answer to OnReciveData.
    return;
  }
  onUpdateData.Raise();
}

}  // namespace Reseption
