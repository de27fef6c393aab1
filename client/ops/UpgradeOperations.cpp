/*
 * Starts and finishes timed item upgrades and writes accepted answers into the current account.
 * The two operations share two pieces of state: the sign of the item's level cell, negative while
 * an upgrade runs, and the account's active upgrade. The start handler sets both; the end handler
 * uses the active upgrade to find the item, makes its levels positive again and then clears the
 * active upgrade.
 */
#include "client/ops/UpgradeOperations.h"

#include <cstdlib>
#include <utility>

#include "client/AccountModel.h"
#include "engine/Time.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;
using ::StaticData::Upgrades::EUpgradeType;

namespace {

// The level cell of an upgrade kind, or null for a kind without one.
Sql2Cs::IntColumn* LevelCell(::StaticData::item& row, uint8_t kind) {
  // There is no default case: the kind comes from the server's answer as a plain number, and a
  // value outside these five falls through to the null below.
  switch (static_cast<EUpgradeType>(kind)) {
    case EUpgradeType::eTOWER:
      return &row.upgrade_tower;
    case EUpgradeType::eCANNON:
      return &row.upgrade_gun;
    case EUpgradeType::eARMOR:
      return &row.upgrade_armor;
    case EUpgradeType::eTRACK:
      return &row.upgrade_track;
    case EUpgradeType::eENGINE:
      return &row.upgrade_engine;
  }
  return nullptr;
}

}  // namespace

// ---- 28 ----

EOpRet Cl2Rc_TryStartUpgrade::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = CurrentRc();
  const bool accepted =
      r.m_iErrorCode == 0 || (r.m_iErrorCode == kStillRunning && m_request->m_checkStatusOnly);
  // The golds of a refused start are not taken: a refusal reports no payment.
  if (!accepted) return EOpRet::SUCCESS;
  // Written before the row lookup, so the balance is updated even when the item is not in the
  // model.
  rc.SetGolds(r.m_golds);
  ItemRow row = FindRow(rc, r.m_itemId);
  if (!row) return EOpRet::SUCCESS;
  auto upgrade = base::New<::Reseption::ActiveUpgrade>();
  upgrade->ItemId = ValueOr0(row->id);
  upgrade->VehicleId = ValueOr0(row->vehicle_id);
  upgrade->UpgradeType = static_cast<EUpgradeType>(r.m_upgradeType);
  upgrade->TimeDiff = r.m_upgradeTimeSec;
  upgrade->Level = r.m_upgradeLevel;
  upgrade->ResponceTime = engine::Time::time();
  // The minus sign marks the level as in progress: an upgrade to level 3 stores -3. A kind without
  // a cell changes no level, yet the upgrade still becomes the active one.
  if (Sql2Cs::IntColumn* level = LevelCell(*row, r.m_upgradeType))
    SetCell(*level, -r.m_upgradeLevel);
  rc.SetActiveUpgrade(upgrade);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryStartUpgrade::Handler> Cl2Rc_TryStartUpgrade::SendRequest(
    Rc& rc, EUpgradeType upgradeType, int32_t itemId, bool checkStatusOnly,
    FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_upgrateType = static_cast<uint8_t>(upgradeType);
  request.m_itemId = itemId;
  request.m_checkStatusOnly = checkStatusOnly;
  return Send<Cl2Rc_TryStartUpgrade>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_TryStartUpgrade::Handler> Cl2Rc_TryStartUpgrade::SendRequest(
    Rc& rc, ::StaticData::Upgrades::EWeaponUpgradeType upgradeType, int32_t itemId,
    bool checkStatusOnly, FinishCallback callback) {
  // The cast keeps only the number, so the values of the two enums must stay aligned.
  return SendRequest(rc, static_cast<EUpgradeType>(static_cast<int32_t>(upgradeType)), itemId,
                     checkStatusOnly, std::move(callback));
}

// ---- 29 ----

EOpRet Cl2Rc_TryEndUpgrade::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = CurrentRc();
  // The money of a refused end is not taken: a refusal reports no payment.
  if (r.m_retCode != 0) return EOpRet::SUCCESS;
  rc.SetMoney(r.m_money);
  // A finished upgrade that the model does not know as running has no row to finish.
  if (const auto& active = rc.ActiveUpgrade()) {
    if (ItemRow row = FindRow(rc, active->ItemId)) {
      // The kind is not needed here, because abs leaves finished levels as they are: 2, -3 and 1
      // become 2, 3 and 1. Cells without a value are skipped, since there is no level to read.
      for (Sql2Cs::IntColumn* level : {&row->upgrade_tower, &row->upgrade_gun, &row->upgrade_armor,
                                       &row->upgrade_engine, &row->upgrade_track})
        if (HasValue(*level)) SetCell(*level, std::abs((*level)->Value()));
    }
  }
  // Must come after the block above, which still needs the ItemId of the active upgrade.
  rc.SetActiveUpgrade(nullptr);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryEndUpgrade::Handler> Cl2Rc_TryEndUpgrade::SendRequest(
    Rc& rc, EUpgradeType upgradeType, int32_t itemId, bool useMoney, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_upgrateType = static_cast<uint8_t>(upgradeType);
  request.m_itemId = itemId;
  request.m_useMoney = useMoney;
  return Send<Cl2Rc_TryEndUpgrade>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations
