#pragma once
// The purchase flow between the in-app store and the account server. IAP registers the game's
// store products, starts purchases for the shop screens and, when the store hands over a paid
// purchase, sends the matching purchase request to the account server: bundle products through
// Rc::TryBuyBundle, VIP periods through Cl2Rc_BuyVip, every other product through
// Cl2Sv_BuyGolds with its count code. Only an answer that reports success confirms the purchase
// to the store, notifies the screens and reports it to analytics; until then the store keeps it
// pending and hands it over again after each initialisation.
//
// A purchase handed over again while its request is still unanswered (on the current, connected
// account client) is not sent a second time. Each answer confirms the very purchase its request
// was sent for. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "foundation/Callbacks.h"
#include "platform/store/Store.h"
#include "protocol/OperationInterfaces.h"

namespace Reseption {
class Rc;
}

class IAP : public platform::store::IStoreListener, public std::enable_shared_from_this<IAP> {
 public:
  using OperationHandler = base::Ptr<MMO::Common::IOperationHandler>;

  // The store's receipt record of one purchase.
  struct Receipt {
    base::NullableString transactionID;  // absent when the store gave none
    std::string purchaseToken;
  };

  // The single instance, made on first use.
  static IAP& Instance();
  // Drops the instance, so that the next Instance() makes a fresh one (tests). Answers still
  // on their way then reach nothing.
  static void DropInstance();

  IAP();

  // True when the store is ready, false when its initialisation failed. Called directly: a
  // subscriber that throws stops the ones after it.
  Multicast<bool> onInitComplite;
  // The handler of an accepted bundle or currency purchase; each subscriber is called alone.
  Multicast<const OperationHandler&> onOperationComplete;
  // The product id of each purchase started.
  CallSafeAction<std::string> onBeginPurchase;
  // False when the store reports a failed purchase, true when the account server accepted a
  // currency or bundle purchase.
  CallSafeAction<bool> onEndPurchase;

  const std::string GOLDS_PACK_ULTRA;
  const std::string GOLDS_PACK_BIG2X;
  const std::string GOLDS_PACK_BIG;
  const std::string GOLDS_PACK_MEDIUM;
  const std::string GOLDS_PACK_SMALL;
  const std::string GOLDS_PACK_MICRO;
  const std::string SOFT_PACK_ULTRA;
  const std::string SOFT_PACK_BIG2X;
  const std::string SOFT_PACK_BIG;
  const std::string SOFT_PACK_MEDIUM;
  const std::string SOFT_PACK_SMALL;
  const std::string SOFT_PACK_MICRO;
  const std::string STARTER_PACK;
  const std::string FREEDOM_PACK;
  const std::string VIP_3;
  const std::string VIP_7;
  const std::string VIP_30;
  const std::string VIP_180;

  std::shared_ptr<platform::store::IStoreController> m_controller;
  std::shared_ptr<platform::store::IExtensionProvider> m_extensions;

  bool Inited() const { return m_inited; }

  // Registers the catalogue's products, then the store id of every bundle row, and starts a new
  // initialisation of the store; the answer comes through the listener.
  void Init();
  bool IsInitialized() const { return m_controller && m_extensions; }
  void TryBuy(const std::string& productId);
  // The store's localised price text; "" when the store is not ready or has no such product.
  std::string GetPrice(const std::string& productId) const;
  void CompliteAllPurchase() {}

  // IStoreListener
  void OnInitializeFailed(platform::store::InitializationFailureReason error) override;
  // Sends the purchase (OnTransactionComplite) and always answers Pending: only the
  // confirmation after an accepted request ends a purchase.
  platform::store::PurchaseProcessingResult ProcessPurchase(
      const platform::store::PurchaseEventArgs& e) override;
  void OnPurchaseFailed(const platform::store::Product& product,
                        platform::store::PurchaseFailureReason reason) override;
  void OnInitialized(std::shared_ptr<platform::store::IStoreController> controller,
                     std::shared_ptr<platform::store::IExtensionProvider> extensions) override;

  // Sends the purchase to the account server; false (nothing sent) without a connected account
  // client. True also for a purchase whose request is still unanswered (not sent again).
  bool OnTransactionComplite(const platform::store::PurchaseEventArgs& e, const Receipt& receipt);

  // Reads the purchase data and its signature from a receipt text (absent when its key is
  // missing); throws platform::store::InvalidReceiptDataException when the text, its "Payload"
  // or the payload cannot be read.
  static void ParseGooglePlayReceipt(const std::string& receipt, base::NullableString& purchaseData,
                                     base::NullableString& dataSignature);

  // The count code a currency purchase sends: the catalogue's for its products, 0 otherwise.
  static int32_t CountCode(const std::string& productId);

 private:
  enum class Kind { Bundle, Vip, Currency };
  // A request sent and not answered yet.
  struct InFlight {
    std::string transactionID;
    base::WPtr<Reseption::Rc> rc;
  };

  void OnAnswer(Kind kind, const platform::store::Product& purchase,
                const OperationHandler& handler);
  void Forget(const std::string& transactionID);

  static std::shared_ptr<IAP> s_instance;

  bool m_inited = false;
  std::vector<InFlight> m_inFlight;
};
