/*
 * Sends the reward and account-event requests and writes their answers into the account client.
 * Both OnStart methods reach the client that sent the request through TheRc, so that client must
 * still exist. They return SUCCESS even when an event was refused, and a caller has to read the
 * outcome from the response.
 */
#include "client/ops/RewardOperations.h"

#include <utility>

namespace Reseption::Operations {

using MMO::Common::EOpRet;

// ---- 31 ----

EOpRet Cl2Rc_GetReward::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = *TheRc();
  rc.SetGolds(r.m_gold);
  rc.SetMoney(r.m_money);
  rc.SetXp(r.m_xp);
  if (r.m_boxesState) rc.BoxSlots->SetRcState(*r.m_boxesState);
  // ReplaceItems swaps the whole owned list, so the answer must carry all items, not just the new
  // ones.
  if (r.m_levelUp) {
    ReplaceItems(rc, r.m_items);
    // The hours only decide whether the end time is taken; the end is stored as sent, with no
    // hours added here.
    if (r.m_addVipHours > 0) rc.SetVipEndSecondsTime(r.m_vipTimeEndSeconds);
  }
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetReward::Handler> Cl2Rc_GetReward::SendRequest(Rc& rc, base::NullableString token,
                                                                 FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_token = std::move(token);
  return Send<Cl2Rc_GetReward>(rc, handler, std::move(callback));
}

// ---- 66 ----

base::Ptr<Cl2Rc_GetNextRewardInfo::Handler> Cl2Rc_GetNextRewardInfo::SendRequest(
    Rc& rc, FinishCallback callback) {
  return Send<Cl2Rc_GetNextRewardInfo>(rc, base::New<Handler>(rc), std::move(callback));
}

// ---- 69 ----

EOpRet Cl2Rc_TryExecAccountEvent::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = *TheRc();
  // The currencies of an event the server did not execute are not taken: a refusal reports
  // no amounts.
  if (r.m_success) {
    rc.SetGolds(r.m_gold);
    rc.SetMoney(r.m_money);
  }
  // The request tells which event this was; m_count is read as a roulette index for the daily box
  // alone.
  if (m_request->m_eventId ==
      static_cast<int32_t>(MMO::DbProxy::StaticData::EAccountEvents::DAILY_BOX_OPEN))
    rc.DailyBoxRouletteIndex = r.m_count;
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryExecAccountEvent::Handler> Cl2Rc_TryExecAccountEvent::SendRequest(
    Rc& rc, MMO::DbProxy::StaticData::EAccountEvents eventId, bool checkStatusOnly,
    FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_eventId = static_cast<int32_t>(eventId);
  request.m_checkStatusOnly = checkStatusOnly;
  return Send<Cl2Rc_TryExecAccountEvent>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations
