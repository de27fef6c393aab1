/*
 * Connects one shop tile to the shared purchase service. Start resolves the pack's store id,
 * initialises the service if needed and adds the tile's callbacks to the service's begin and end
 * actions; OnDestroy takes them out again. A press goes to TryBuy with the stored id, and the two
 * callbacks switch the waiter.
 */
#include "screens/BuyGemsItem.h"

#include "engine/Time.h"
#include "foundation/IAP.h"

namespace UI::HardShop {

namespace {

// Each name, together with the tile, identifies a callback, so adding and removing must use the
// same constant.
constexpr const char* kBegin = "OnBeginPurchase";
constexpr const char* kEnd = "OnEndPurchase";

}  // namespace

int32_t BuyGemsItem::GetGemsCount() const {
  switch (m_product) {
    case EProducts::GOLDS_PACK_ULTRA:
      return 2000;
    case EProducts::GOLDS_PACK_BIG2X:
      return 950;
    case EProducts::GOLDS_PACK_BIG:
      return 360;
    case EProducts::GOLDS_PACK_MEDIUM:
      return 170;
    case EProducts::GOLDS_PACK_SMALL:
      return 80;
    case EProducts::GOLDS_PACK_MICRO:
      return 30;
  }
  // Reached only by a value outside the six packs, since every case returns.
  return 0;
}

std::string BuyGemsItem::StoreIdOf(EProducts product) {
  const IAP& iap = IAP::Instance();
  switch (product) {
    case EProducts::GOLDS_PACK_ULTRA:
      return iap.GOLDS_PACK_ULTRA;
    case EProducts::GOLDS_PACK_BIG2X:
      return iap.GOLDS_PACK_BIG2X;
    case EProducts::GOLDS_PACK_BIG:
      return iap.GOLDS_PACK_BIG;
    case EProducts::GOLDS_PACK_MEDIUM:
      return iap.GOLDS_PACK_MEDIUM;
    case EProducts::GOLDS_PACK_SMALL:
      return iap.GOLDS_PACK_SMALL;
    case EProducts::GOLDS_PACK_MICRO:
      return iap.GOLDS_PACK_MICRO;
  }
  return std::string();
}

void BuyGemsItem::Start() {
  engine::Ref<BuyGemsItem> self(this);
  m_button = GetComponent<engine::Button>();
  if (m_button)
    m_button->onClick.Add(Life(), [self] {
      if (self) self->OnClick();
    });
  m_storeId = StoreIdOf(m_product);
  IAP& iap = IAP::Instance();
  // Tiles that start in one frame share one initialisation.
  static int s_initFrame = -1;
  // If six tiles start in frame 120, the first calls Init and stores 120, and the other five skip
  // it. A tile that starts in a later frame calls Init again if the service is still not ready.
  if (!iap.Inited() && s_initFrame != engine::Time::frameCount()) {
    s_initFrame = engine::Time::frameCount();
    iap.Init();
  }
  WritePrice();
  // The action is read, extended and written back, so callbacks added by other tiles are kept.
  iap.onBeginPurchase.SetAction(
      iap.onBeginPurchase.Action() +
      Multicast<std::string>(Callback<std::string>(*this, kBegin, [self](std::string id) {
        if (self) self->OnBeginPurchase(id);
      })));
  iap.onEndPurchase.SetAction(iap.onEndPurchase.Action() +
                              Multicast<bool>(Callback<bool>(*this, kEnd, [self](bool ok) {
                                if (self) self->OnEndPurchase(ok);
                              })));
  m_subscribed = true;
}

void BuyGemsItem::OnDestroy() {
  // A tile destroyed before its Start ran has added nothing, so there is nothing to take out.
  if (!m_subscribed) return;
  m_subscribed = false;
  IAP& iap = IAP::Instance();
  // Callbacks of one object and function name are equal, so these remove the tile's own.
  iap.onBeginPurchase.SetAction(
      iap.onBeginPurchase.Action() -
      Multicast<std::string>(Callback<std::string>(*this, kBegin, [](std::string) {})));
  iap.onEndPurchase.SetAction(iap.onEndPurchase.Action() -
                              Multicast<bool>(Callback<bool>(*this, kEnd, [](bool) {})));
}

void BuyGemsItem::Update() {
  // Written every frame, so a price that becomes available after Start appears without a
  // notification.
  WritePrice();
}

void BuyGemsItem::WritePrice() {
  if (m_price) m_price->SetText(IAP::Instance().GetPrice(m_storeId));
}

void BuyGemsItem::StartBuy() {
  IAP::Instance().TryBuy(m_storeId);
}

void BuyGemsItem::OnBeginPurchase(const std::string&) {
  if (m_waiterView) m_waiterView->SetActive(true);
}

void BuyGemsItem::OnEndPurchase(bool) {
  // The result is ignored: a failed purchase must hide the waiter just as a successful one does.
  if (m_waiterView) m_waiterView->SetActive(false);
}

}  // namespace UI::HardShop
