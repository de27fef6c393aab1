/*
 * Brings the account's box slots, currencies, VIP time and owned items in line with the server's
 * answers about boxes. Each request goes out through Send with its own handler, whose OnStart
 * applies the response to the account. Slot states pass through ApplyBoxState; a refused slot
 * change goes through ReloadBoxState to BoxSlots::LoadAsynch, which sends a Cl2Rc_GetBoxesState of
 * its own. The roll box takes the longest path, because its prize can be VIP time, an item, or a
 * skin that brings a weapon.
 */
#include "client/ops/BoxOperations.h"

#include <functional>
#include <utility>

#include "client/AccountModel.h"
#include "staticdb/StaticDb.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;
using MMO::Common::ReturnCode;

namespace {

// The slot state of an answer. An answer without one says nothing about the slots, which keep
// their state.
void ApplyBoxState(Rc& rc, const base::Ptr<MMO::Common::RcBoxesState>& state) {
  if (state) rc.BoxSlots->SetRcState(*state);
}

// Asks for the slot state again, without a finishing callback.
void ReloadBoxState(Rc& rc) {
  rc.BoxSlots->LoadAsynch();
}

}  // namespace

// ---- 62 ----

EOpRet Cl2Rc_GetBoxesState::Handler::OnStart() {
  ApplyBoxState(*TheRc(), m_response->m_state);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetBoxesState::Handler> Cl2Rc_GetBoxesState::SendRequest(Rc& rc,
                                                                         FinishCallback callback) {
  return Send<Cl2Rc_GetBoxesState>(rc, base::New<Handler>(rc), std::move(callback));
}

// ---- 63 ----

EOpRet Cl2Rc_TryStartOpenBox::Handler::OnStart() {
  ApplyBoxState(*TheRc(), m_response->m_state);
  return EOpRet::SUCCESS;
}

void Cl2Rc_TryStartOpenBox::Handler::OnFauled(ReturnCode code) {
  // The reload is a separate request, sent through the current account client before the base
  // class handles the code. The slots therefore change only when its answer arrives, not by the
  // time this method returns.
  ReloadBoxState(*TheRc());
  RcHandler::OnFauled(code);
}

base::Ptr<Cl2Rc_TryStartOpenBox::Handler> Cl2Rc_TryStartOpenBox::SendRequest(
    Rc& rc, int32_t slotIndex, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_boxSlotIndex = slotIndex;
  return Send<Cl2Rc_TryStartOpenBox>(rc, handler, std::move(callback));
}

// ---- 64 ----

EOpRet Cl2Rc_TryEndOpenBox::Handler::OnStart() {
  Rc& rc = *TheRc();
  // The balance is the one the answer states; nothing is subtracted here, whether or not the
  // request asked to use money.
  rc.SetMoney(m_response->m_money);
  ApplyBoxState(rc, m_response->m_state);
  return EOpRet::SUCCESS;
}

void Cl2Rc_TryEndOpenBox::Handler::OnFauled(ReturnCode code) {
  ReloadBoxState(*TheRc());
  RcHandler::OnFauled(code);
}

base::Ptr<Cl2Rc_TryEndOpenBox::Handler> Cl2Rc_TryEndOpenBox::SendRequest(Rc& rc, int32_t slotIndex,
                                                                         bool useMoney,
                                                                         FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_boxSlotIndex = slotIndex;
  request.m_useMoney = useMoney;
  return Send<Cl2Rc_TryEndOpenBox>(rc, handler, std::move(callback));
}

// ---- 65 ----

EOpRet Cl2Rc_TryReleaseBox::Handler::OnStart() {
  Rc& rc = *TheRc();
  ApplyBoxState(rc, m_response->m_state);
  ReplaceItems(rc, m_response->m_items);
  rc.SetMoney(m_response->m_money);
  rc.SetGolds(m_response->m_gold);
  // Raised last, so listeners find the slots, items and currencies already updated. They receive
  // the whole response.
  rc.onReleaseBox.Raise(m_response);
  return EOpRet::SUCCESS;
}

void Cl2Rc_TryReleaseBox::Handler::OnFauled(ReturnCode code) {
  ReloadBoxState(*TheRc());
  RcHandler::OnFauled(code);
}

base::Ptr<Cl2Rc_TryReleaseBox::Handler> Cl2Rc_TryReleaseBox::SendRequest(Rc& rc, int32_t slotIndex,
                                                                         int32_t boxId,
                                                                         FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_boxSlotIndex = slotIndex;
  request.m_buyBoxId = boxId;
  return Send<Cl2Rc_TryReleaseBox>(rc, handler, std::move(callback));
}

// ---- 70 ----

EOpRet Cl2Rc_TryOpenRollBox::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = *TheRc();
  // The balances are set before the prize is looked at, because the branches below return early.
  rc.SetMoney(r.m_money);
  rc.SetGolds(r.m_gold);

  const auto& db = StaticDb::Instance();
  // A prize row the database lacks adds no VIP time; its item, if any, is still taken.
  if (const auto* prize = db.box_item->find(r.m_boxItemId);
      prize && *prize && HasValue((*prize)->add_vip_minutes)) {
    // Minutes become seconds and extend the time still left; an expired VIP starts again from
    // zero. A prize of 30 minutes is 1800 s: with 600 s left the result is 2400, with -5 left it
    // is 1800.
    const int32_t seconds = (*prize)->add_vip_minutes->Value() * 60;
    const int32_t left = rc.VipEndSecondsTime();
    rc.SetVipEndSecondsTime(left <= 0 ? seconds : left + seconds);
    // A VIP prize ends here: no item row is touched and onChangeItem is not raised.
    return EOpRet::SUCCESS;
  }
  if (!r.m_item) return EOpRet::SUCCESS;

  // Built even if the account already owns the row, since custom_item_id is read from it further
  // down.
  ItemRow won = r.m_item->ToDbItem(r.m_itemInstanceId);
  if (ItemRow owned = FindRow(rc, r.m_itemInstanceId)) {
    // The answer's count replaces the owned one and is not added to it: 3 owned and 5 in the
    // answer give 5.
    SetCell(owned->count, r.m_item->m_count);
  } else {
    OwnedItems(rc)->push_back(won);
  }
  // A weapon skin brings its weapon along when the account has none, under the negative of the
  // skin's id until the server names the weapon's own (see the weapon-skin change).
  const int32_t customId = ValueOr0(won->custom_item_id);
  if (customId > 0) {
    if (const auto* custom = db.custom_item->find(customId);
        custom && *custom && HasValue((*custom)->weapon_id)) {
      const int32_t weaponId = (*custom)->weapon_id->Value();
      // A weapon the account already has is left as it is, including its current skin.
      if (!rc.GetItemByWeaponId(weaponId)) {
        MMO::Common::SItemInfo weapon;
        weapon.m_weaponId = weaponId;
        weapon.m_count = 9999;
        weapon.m_skinId = customId;
        // A skin with instance id 57 adds its weapon as row -57. The sign marks the id as
        // provisional, and Cl2Rc_ChangeWeaponSkin looks for such a negative id to put the server's
        // id in its place.
        OwnedItems(rc)->push_back(weapon.ToDbItem(-r.m_itemInstanceId));
      }
    }
  }
  // Raised once, with the id of the won item, after both rows are in place; an added weapon gets
  // no event of its own.
  rc.onChangeItem.Raise(r.m_itemInstanceId);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryOpenRollBox::Handler> Cl2Rc_TryOpenRollBox::SendRequest(
    Rc& rc, bool useMoney, int32_t boxId, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_useMoney = useMoney;
  request.m_boxId = boxId;
  return Send<Cl2Rc_TryOpenRollBox>(rc, handler, std::move(callback));
}

// ---- 77 ----

EOpRet Cl2Rc_BuyTimeByVideoAds::Handler::OnStart() {
  // The timer's kind is read back from the request this handler sent. For other kinds nothing is
  // changed here.
  if (m_request->m_timerType == static_cast<uint8_t>(ETimerType::OPEN_BOX))
    ReloadBoxState(*TheRc());
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_BuyTimeByVideoAds::Handler> Cl2Rc_BuyTimeByVideoAds::SendRequest(
    ETimerType timerType, FinishCallback callback) {
  Rc& rc = CurrentRc();
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_timerType = static_cast<uint8_t>(timerType);
  return Send<Cl2Rc_BuyTimeByVideoAds>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations

// ---- The box-slot requests of the model ----

namespace Reseption {

void BoxSlots::TryStartOpenBox(int32_t slotId) {
  // No callback is needed: the handler applies the new state on success and reloads the slots on a
  // refusal.
  Operations::Cl2Rc_TryStartOpenBox::SendRequest(Operations::CurrentRc(), slotId, nullptr);
}

void BoxSlots::TryBuyOpenBox(int32_t slotId, bool useMoney) {
  Operations::Cl2Rc_TryEndOpenBox::SendRequest(Operations::CurrentRc(), slotId, useMoney, nullptr);
}

void BoxSlots::LoadAsynch(std::function<void()> finish) {
  Rc& rc = Operations::CurrentRc();
  // The slots are kept alive until the answer when they are the current account's (the usual
  // case); slots of an older account client are reached as long as that client lives.
  base::Ptr<BoxSlots> keep = rc.BoxSlots.get() == this ? rc.BoxSlots : base::Ptr<BoxSlots>();
  BoxSlots* self = this;
  Operations::Cl2Rc_GetBoxesState::SendRequest(
      rc, [keep, self, finish = std::move(finish)](const base::Ptr<MMO::Common::IOperationHandler>&,
                                                   MMO::Common::EOpRet) {
        // The result code is ignored, so a caller's finish cannot tell success from failure. It
        // runs before onUpdateData, and a null one is skipped.
        if (finish) finish();
        self->onUpdateData.Raise();
      });
}

}  // namespace Reseption
