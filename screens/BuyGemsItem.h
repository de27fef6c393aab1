#pragma once
// The tile of one store pack of hard currency: it shows the store's price, starts the pack's
// purchase when pressed and shows its waiter while any purchase runs. The not-enough-money
// dialog chooses among these tiles by the count of money each pack brings.

#include <cstdint>
#include <string>

#include "base/Enum.h"
#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"

namespace UI::HardShop {

class BuyGemsItem : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(BuyGemsItem, engine::MonoBehaviour)

  // The store packs of money (named GOLDS_ by the store catalogue).
  BASE_NESTED_ENUM(EProducts, int32_t, GOLDS_PACK_ULTRA = 0, GOLDS_PACK_BIG2X = 1,
                   GOLDS_PACK_BIG = 2, GOLDS_PACK_MEDIUM = 3, GOLDS_PACK_SMALL = 4,
                   GOLDS_PACK_MICRO = 5)

  // ---- Set by the scene ----
  EProducts m_product = EProducts::GOLDS_PACK_MICRO;
  // The store's localised price.
  engine::Ref<engine::Text> m_price;
  // Shown while a purchase runs.
  engine::Ref<engine::GameObject> m_waiterView;

  // ---- Kept by the tile ----
  // The product id of `m_product`; empty outside the six packs.
  std::string m_storeId;
  engine::Ref<engine::Button> m_button;

  // The money the pack brings: 2000, 950, 360, 170, 80, 30; 0 for any other product.
  int32_t GetGemsCount() const;
  // The purchase service's product id of `product`; empty outside the six packs.
  static std::string StoreIdOf(EProducts product);

  void OnClick() { StartBuy(); }
  // Starts the store purchase of the tile's product.
  void StartBuy();
  void OnBeginPurchase(const std::string& productId);
  void OnEndPurchase(bool success);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void WritePrice();

  bool m_subscribed = false;
};

}  // namespace UI::HardShop
