/*
 * Offers one store pack against a money shortfall and listens for the end of a purchase. Init
 * computes the shortfall, lets ChoosePack pick among the hangar's packs and makes the tile whose
 * purchase OnPressOk starts. The result comes back through the shared IAP event, which is joined
 * in OnEnableDlg and left in OnDisable, with m_subscribed keeping the two paired.
 */
#include "screens/NotMoneyToBuyDlg.h"

#include "client/Rc.h"
#include "foundation/IAP.h"
#include "game/RcClient.h"
#include "screens/AngarRoot.h"

namespace UI2::Angar::Dlg {

namespace {

constexpr const char* kEnd = "OnEndPurchase";
// Counts from this bound upwards are passed over by the first search and can be chosen only as the
// largest pack.
constexpr int32_t kFirstBound = 10000000;

}  // namespace

int NotMoneyToBuyDlg::ChoosePack(const std::vector<int32_t>& counts, int32_t missing) {
  int chosen = -1;
  int32_t bound = kFirstBound;
  for (size_t i = 0; i < counts.size(); ++i) {
    // With counts 100, 500, 250 and 200 missing, index 1 is taken first, then index 2 because 250
    // is below the new bound 500. With 600 missing nothing qualifies, and the second loop gives
    // index 1.
    if (counts[i] > missing && counts[i] < bound) {
      chosen = static_cast<int>(i);
      bound = counts[i];
    }
  }
  if (chosen >= 0 || counts.empty()) return chosen;
  // Nothing covers the price: the largest pack.
  chosen = 0;
  for (size_t i = 1; i < counts.size(); ++i)
    if (counts[i] > counts[static_cast<size_t>(chosen)]) chosen = static_cast<int>(i);
  return chosen;
}

void NotMoneyToBuyDlg::OnEnableDlg() {
  if (m_subscribed) return;
  engine::Ref<NotMoneyToBuyDlg> self(this);
  IAP& iap = IAP::Instance();
  iap.onEndPurchase.SetAction(iap.onEndPurchase.Action() +
                              Multicast<bool>(Callback<bool>(*this, kEnd, [self](bool ok) {
                                if (self) self->OnEndPurchase(ok);
                              })));
  m_subscribed = true;
}

void NotMoneyToBuyDlg::OnDisable() {
  if (!m_subscribed) return;
  m_subscribed = false;
  IAP& iap = IAP::Instance();
  // Callbacks of one object and function name are equal: this removes the dialog's own.
  iap.onEndPurchase.SetAction(iap.onEndPurchase.Action() -
                              Multicast<bool>(Callback<bool>(*this, kEnd, [](bool) {})));
}

void NotMoneyToBuyDlg::Init() {
  auto data = base::As<NotMoneyToBuyDlgTrigger::Data>(m_callbacks.m_data);
  const int32_t need = data ? data->m_moneyNeed : 0;
  auto rc = Reseption::RcClient::Instance()->m_rc;
  const int32_t missing = need - (rc ? rc->Money() : 0);

  auto root = AngarRoot::Instance();
  if (!root) return;
  std::vector<engine::Ref<engine::Template>> packs;
  std::vector<int32_t> counts;
  for (const auto& pack : root->m_hardItems) {
    // Skipped entries enter neither list, so an index into counts is also the index into packs.
    if (!pack) continue;
    auto tile = pack->GetComponent<UI::HardShop::BuyGemsItem>();
    if (!tile) continue;
    packs.push_back(pack);
    counts.push_back(tile->GetGemsCount());
  }
  const int chosen = ChoosePack(counts, missing);
  if (chosen < 0) return;
  m_gemsPackView = engine::Instantiate<UI::HardShop::BuyGemsItem>(
      packs[static_cast<size_t>(chosen)], m_gemsPackPivot, false);
}

void NotMoneyToBuyDlg::OnPressOk() {
  if (m_gemsPackView) m_gemsPackView->StartBuy();
}

void NotMoneyToBuyDlg::OnEndPurchase(bool success) {
  if (!success || m_done) return;
  // Set before the retry runs, so a purchase result that arrives during the callback is ignored.
  m_done = true;
  auto data = base::As<NotMoneyToBuyDlgTrigger::Data>(m_callbacks.m_data);
  if (data && data->m_onSuccessBuy) data->m_onSuccessBuy();
  OnClickClose();
}

}  // namespace UI2::Angar::Dlg
