#pragma once
// The client halves of the timed upgrades of owned items: starting one (or asking for the state
// of the running one) and finishing it, early for money or when its time is over.

#include <cstdint>

#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/ProgressOps.h"
#include "staticdb/rules/UpgradesInfo.h"
#include "staticdb/rules/WeaponUpgradesInfo.h"

namespace Reseption::Operations {

class Cl2Rc_TryStartUpgrade : public MMO::Common::Cl2Rc_TryStartUpgrade {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryStartUpgrade> {
   public:
    using RcHandler::RcHandler;
    // An accepted start (or a check of the running upgrade) marks the item's level as running
    // and makes the upgrade the active one of the current account.
    MMO::Common::EOpRet OnStart() override;
  };
  // The server's error code of a check-only request for an upgrade that is still running.
  static constexpr uint8_t kStillRunning = 2;

  static base::Ptr<Handler> SendRequest(Rc& rc, ::StaticData::Upgrades::EUpgradeType upgradeType,
                                        int32_t itemId, bool checkStatusOnly,
                                        FinishCallback callback);
  // Weapon upgrades travel as the vehicle kinds of the same number.
  static base::Ptr<Handler> SendRequest(Rc& rc,
                                        ::StaticData::Upgrades::EWeaponUpgradeType upgradeType,
                                        int32_t itemId, bool checkStatusOnly,
                                        FinishCallback callback);
};

class Cl2Rc_TryEndUpgrade : public MMO::Common::Cl2Rc_TryEndUpgrade {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryEndUpgrade> {
   public:
    using RcHandler::RcHandler;
    // A finished upgrade turns the item's running level into the reached one and clears the
    // active upgrade of the current account.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, ::StaticData::Upgrades::EUpgradeType upgradeType,
                                        int32_t itemId, bool useMoney, FinishCallback callback);
};

}  // namespace Reseption::Operations
