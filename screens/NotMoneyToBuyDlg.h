#pragma once
// The hangar's not-enough-money dialog ("not_have_money"): it offers the smallest store pack of
// money that covers what a purchase lacks and, once a currency or bundle purchase has been
// accepted by the account server while it is open, retries the interrupted purchase and closes.

#include <cstdint>
#include <vector>

#include "engine/Template.h"
#include "engine/Transform.h"
#include "screens/BuyGemsItem.h"
#include "screens/ModalDlg.h"
#include "screens/ModalTriggers.h"

namespace UI2::Angar::Dlg {

using NotMoneyToBuyDlgTrigger = ::UI2::Angar::NotMoneyToBuyDlgTrigger;

class NotMoneyToBuyDlg : public ModalDlg {
 public:
  BASE_DERIVED_MEMBERS(NotMoneyToBuyDlg, ModalDlg)

  // ---- Set by the scene ----
  engine::Ref<engine::Transform> m_gemsPackPivot;

  // ---- Kept by the dialog ----
  // The offered pack's tile, a copy made below the pivot; none when no pack is listed.
  engine::Ref<UI::HardShop::BuyGemsItem> m_gemsPackView;

  void OnEnableDlg() override;
  void Init() override;
  // Starts the offered pack's purchase.
  void OnPressOk();
  void OnEndPurchase(bool success);

  // The index of the pack to offer among packs bringing `counts` for `missing` money: the
  // smallest count above it (the first of equal counts); when none is above it, the largest
  // pack, so that the player can still buy towards the price. -1 for an empty list.
  static int ChoosePack(const std::vector<int32_t>& counts, int32_t missing);

 protected:
  void OnDisable() override;

 private:
  bool m_subscribed = false;
  // The retry has run: a second accepted purchase before the close takes effect runs nothing.
  bool m_done = false;
};

}  // namespace UI2::Angar::Dlg
