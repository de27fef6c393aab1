#pragma once
// The in-app store client: a configuration of products (each with its id per store name), an
// initialisation with a listener, and a controller that lists the products, starts purchases and
// confirms them. A paid purchase stays pending until the listener's owner confirms it; the store
// hands every pending purchase to the listener again after each successful initialisation.
// Answers (initialised, initialisation failed, a purchase to process, a purchase failed) are
// delivered from the client's main-thread poll (engine/PlatformServices.h), never inside the
// call that started them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/Failure.h"
#include "base/OrderedMap.h"

namespace platform::store {

BASE_ENUM(ProductType, int32_t, Consumable = 0, NonConsumable = 1, Subscription = 2)

BASE_ENUM(InitializationFailureReason, int32_t, PurchasingUnavailable = 0, NoProductsAvailable = 1,
          AppNotKnown = 2)

BASE_ENUM(PurchaseFailureReason, int32_t, UserCancelled = 0, PaymentDeclined = 1,
          ProductUnavailable = 2, ExistingPurchasePending = 3, PurchasingUnavailable = 4,
          Unknown = 5)

// What the listener answers for a purchase: Complete lets the store confirm it at once,
// Pending keeps it until ConfirmPendingPurchase.
BASE_ENUM(PurchaseProcessingResult, int32_t, Complete = 0, Pending = 1)

// The product's id for each store name ("GooglePlay", "AppleAppStore", ...), in insertion order.
using StoreIds = base::OrderedMap<std::string, std::string>;

struct ProductDefinition {
  std::string id;
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
  std::string localizedPriceString;
  double localizedPrice = 0;
  std::string isoCurrencyCode;
};

// A product as the store knows it. For a purchased product, `transactionID`, `purchaseToken`
// and `receipt` describe that one purchase; a listed product has none of them.
struct Product {
  ProductDefinition definition;
  ProductMetadata metadata;
  bool availableToPurchase = false;
  std::optional<std::string> transactionID;
  std::string purchaseToken;
  std::string receipt;
  bool hasReceipt() const { return !receipt.empty(); }
};

// The purchase the store hands to the listener.
struct PurchaseEventArgs {
  Product purchasedProduct;
};

// The products to register, in the order they were added.
class ConfigurationBuilder {
 public:
  struct Entry {
    std::string id;
    ProductType type = ProductType::Consumable;
    StoreIds ids;
  };
  // Adds a product; a second product with the same id replaces the first in its place.
  ConfigurationBuilder& AddProduct(const std::string& id, ProductType type, StoreIds ids);
  const std::vector<Entry>& products() const { return m_products; }

 private:
  std::vector<Entry> m_products;
};

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  // The configured products, in configuration order.
  virtual const std::vector<Product>& products() const = 0;
  // The listed product with this id, or none.
  const Product* WithID(const std::string& id) const;
  // Starts a purchase; the outcome reaches the listener later.
  virtual void InitiatePurchase(const std::string& productId) = 0;
  // Ends the pending purchase that `product` was handed over with (by its transaction id); a
  // product without one, or a purchase already ended, changes nothing.
  virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

// Store-specific extensions; the headless store has none.
class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
  virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                             std::shared_ptr<IExtensionProvider> extensions) = 0;
};

// A receipt text that cannot be read.
class InvalidReceiptDataException : public base::Failure {
 public:
  explicit InvalidReceiptDataException(const std::string& message) : base::Failure(message) {}
};

class StoreClient {
 public:
  virtual ~StoreClient() = default;
  // Starts an initialisation with this configuration; a later call starts a new one. The
  // listener is held weakly: once it has gone, nothing reaches it.
  virtual void Initialize(std::weak_ptr<IStoreListener> listener,
                          const ConfigurationBuilder& builder) = 0;
};

class Store {
 public:
  // Null: the default, made at the next Current(): the headless store over the file
  // "store_purchases.json" of the persistent data folder.
  static void Install(std::shared_ptr<StoreClient> client);
  static StoreClient& Current();
};

}  // namespace platform::store
