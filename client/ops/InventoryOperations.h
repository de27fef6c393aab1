#pragma once
// The client halves of the owned items and the equipment: consuming a weapon, the equipment
// slots, the selected hat and vehicle, and weapon skins.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/ShopOps.h"

namespace Reseption::Operations {

class Cl2Rc_ConsumeWeapon : public MMO::Common::Cl2Rc_ConsumeWeapon {
 public:
  class Handler : public PlainHandler<MMO::Common::Cl2Rc_ConsumeWeapon> {
   public:
    // The first row of the current account that holds the weapon takes the answer's count.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t weaponId, FinishCallback callback);
};

class Cl2Rc_TryChangeEquipSlot : public MMO::Common::Cl2Rc_TryChangeEquipSlot {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryChangeEquipSlot> {
   public:
    using RcHandler::RcHandler;
    // Without an error: the answer's equipment replaces the account's.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString slotName,
                                        int32_t itemInstanceId, FinishCallback callback);
};

class Cl2Rc_ChangeCustomItem : public MMO::Common::Cl2Rc_ChangeCustomItem {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_ChangeCustomItem> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t hatId, FinishCallback callback);
};

class Cl2Rc_ChangeVehicle : public MMO::Common::Cl2Rc_ChangeVehicle {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_ChangeVehicle> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t vehicleId, FinishCallback callback);
};

class Cl2Rc_ChangeWeaponSkin : public MMO::Common::Cl2Rc_ChangeWeaponSkin {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_ChangeWeaponSkin> {
   public:
    using RcHandler::RcHandler;
    // On success: a weapon row still under its provisional negative id takes the id the server
    // named, and the row of that id takes the skin.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t weaponId, int32_t customItemId,
                                        FinishCallback callback);
};

}  // namespace Reseption::Operations
