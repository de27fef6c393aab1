#pragma once
// The client halves of the box slots and the roll box: the slot state, opening a box, paying
// for the end of an opening, taking a ready box's prize (or buying a box outright), the roll
// box, and shortening a timer by a watched video. The three slot operations that change a box
// reload the slot state when the server refuses them, so the slots never show a stale state.

#include <cstdint>

#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/ProgressOps.h"

namespace Reseption::Operations {

class Cl2Rc_GetBoxesState : public MMO::Common::Cl2Rc_GetBoxesState {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetBoxesState> {
   public:
    using RcHandler::RcHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, FinishCallback callback);
};

class Cl2Rc_TryStartOpenBox : public MMO::Common::Cl2Rc_TryStartOpenBox {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryStartOpenBox> {
   public:
    using RcHandler::RcHandler;
    MMO::Common::EOpRet OnStart() override;
    void OnFauled(MMO::Common::ReturnCode code) override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t slotIndex, FinishCallback callback);
};

class Cl2Rc_TryEndOpenBox : public MMO::Common::Cl2Rc_TryEndOpenBox {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryEndOpenBox> {
   public:
    using RcHandler::RcHandler;
    MMO::Common::EOpRet OnStart() override;
    void OnFauled(MMO::Common::ReturnCode code) override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t slotIndex, bool useMoney,
                                        FinishCallback callback);
};

class Cl2Rc_TryReleaseBox : public MMO::Common::Cl2Rc_TryReleaseBox {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryReleaseBox> {
   public:
    using RcHandler::RcHandler;
    // The slot state, the owned items with the prizes, the currencies, then onReleaseBox.
    MMO::Common::EOpRet OnStart() override;
    void OnFauled(MMO::Common::ReturnCode code) override;
  };
  // A ready slot's prize: (slot, -1). A box bought outright: (-1, box id).
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t slotIndex, int32_t boxId,
                                        FinishCallback callback);
};

class Cl2Rc_TryOpenRollBox : public MMO::Common::Cl2Rc_TryOpenRollBox {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryOpenRollBox> {
   public:
    using RcHandler::RcHandler;
    // The currencies, then the prize: VIP time, or an owned item (a weapon skin brings its
    // weapon along under a provisional negative id).
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, bool useMoney, int32_t boxId,
                                        FinishCallback callback);
};

class Cl2Rc_BuyTimeByVideoAds : public MMO::Common::Cl2Rc_BuyTimeByVideoAds {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_BuyTimeByVideoAds> {
   public:
    using RcHandler::RcHandler;
    // A shortened box opening reloads the slot state.
    MMO::Common::EOpRet OnStart() override;
  };
  // Sent through the current account client.
  static base::Ptr<Handler> SendRequest(ETimerType timerType, FinishCallback callback);
};

}  // namespace Reseption::Operations
