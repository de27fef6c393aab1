#pragma once
// The client halves of the shop: vehicles, currency packs, VIP time, weapons, cosmetics,
// bundles and the offers of the shop. Each handler writes its answer into the account model and
// returns SUCCESS whenever the server answered; the screens read the answer's own success
// member from the handler's response.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/ShopOps.h"

namespace Reseption::Operations {

class TryBuyVehicle : public MMO::Common::TryBuyVehicle {
 public:
  class Handler : public RcHandler<MMO::Common::TryBuyVehicle> {
   public:
    using RcHandler::RcHandler;
    // On success: the vehicle row is owned outright (count 9999), then the currencies.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t iVehicleId, base::NullableString orderId,
                                        base::NullableString signature,
                                        base::NullableString strSaleToken, FinishCallback callback);
};

class Cl2Sv_BuyGolds : public MMO::Common::Cl2Sv_BuyGolds {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Sv_BuyGolds> {
   public:
    using RcHandler::RcHandler;
    // On success: the gift helmet and heal rows, then the currencies.
    MMO::Common::EOpRet OnStart() override;
  };
  // `count` is the pack's soft-currency amount; it travels in `m_iGolds` only for an exchange
  // (`buyGolds` true), while the digest always covers it.
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString orderId,
                                        base::NullableString signature, int32_t count,
                                        bool buyGolds, base::NullableString productName,
                                        base::NullableString storeToken, FinishCallback callback);
};

class Cl2Rc_BuyVip : public MMO::Common::Cl2Rc_BuyVip {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_BuyVip> {
   public:
    using RcHandler::RcHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, const base::NullableString& storeProductId,
                                        base::NullableString orderId,
                                        base::NullableString transaction, FinishCallback callback);
};

class Cl2Rc_TryBuyWeapon : public MMO::Common::Cl2Rc_TryBuyWeapon {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryBuyWeapon> {
   public:
    using RcHandler::RcHandler;
    // On success: a consumable weapon (item id below 0) sets the count of every row of the
    // weapon, another adds its new row; then the currencies.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t weaponId, FinishCallback callback);
};

class Cl2Rc_TryBuyCustomItem : public MMO::Common::Cl2Rc_TryBuyCustomItem {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryBuyCustomItem> {
   public:
    using RcHandler::RcHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t customItemId, FinishCallback callback);
};

class Cl2Rc_TryBuyBundle : public MMO::Common::Cl2Rc_TryBuyBundle {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryBuyBundle> {
   public:
    using RcHandler::RcHandler;
    // On success: the answer's item list (for a bundle the database knows) replaces the owned
    // items, each keeping its skin; then the currencies.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t bundleID, base::NullableString orderId,
                                        base::NullableString signature, FinishCallback callback);
};

class Cl2Rc_GetBundles : public MMO::Common::Cl2Rc_GetBundles {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetBundles> {
   public:
    using RcHandler::RcHandler;
    // The starter and the rotating bundle with their ends on the local clock.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t accId, FinishCallback callback);
};

class Cl2Rc_GetSpecialOffers : public MMO::Common::Cl2Rc_GetSpecialOffers {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetSpecialOffers> {
   public:
    using RcHandler::RcHandler;
    // The offers, stamped with the running time, into the current account.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

}  // namespace Reseption::Operations
