#pragma once
// The store of this machine: the configured products at fixed local prices, purchases paid at
// once with a fresh transaction id and purchase token, and a receipt text of the Google Play
// form ({"Store", "TransactionID", "Payload"}, the payload itself JSON text holding "json", the
// purchase data, and "signature").
//
// Every unconfirmed purchase is kept in one JSON file (owner-only, replaced atomically) before it
// is handed to the listener, and removed when it is confirmed; each successful initialisation
// hands every unconfirmed purchase over again, in purchase order. A product with a purchase
// pending cannot be bought again. A damaged file is reported and moved aside, never written
// over; when it cannot be moved aside, purchases are refused. No purchase token is ever logged.
//
// The decisions a real store takes (whether initialisation succeeds, whether a purchase is paid)
// are virtual, so that a test store can script them (platform/store/testing/FakeStore.h).

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PlatformServices.h"
#include "platform/store/Store.h"

namespace platform::store {

class HeadlessStore : public StoreClient, public std::enable_shared_from_this<HeadlessStore> {
 public:
  // Make it with std::make_shared (the controllers it hands out refer back to it weakly).
  explicit HeadlessStore(std::filesystem::path file);
  ~HeadlessStore() override;
  HeadlessStore(const HeadlessStore&) = delete;
  HeadlessStore& operator=(const HeadlessStore&) = delete;

  void Initialize(std::weak_ptr<IStoreListener> listener,
                  const ConfigurationBuilder& builder) override;

  // The unconfirmed purchases, in purchase order (read from the file at the first
  // initialisation).
  const std::vector<Product>& PendingPurchases() const { return m_pending; }
  const std::filesystem::path& File() const { return m_file; }

  // The purchases a file holds, in order; throws base::DecodeError when it cannot be read.
  static std::vector<Product> ReadFile(const std::filesystem::path& file);

 protected:
  enum class Outcome { Pay, Fail, Defer };
  struct PurchaseOutcome {
    Outcome outcome = Outcome::Pay;
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
  };

  // None: the initialisation succeeds. Here it always does.
  virtual std::optional<InitializationFailureReason> InitializationOutcome() { return {}; }
  // A purchase of an available product without a pending purchase; here it is paid.
  virtual PurchaseOutcome PurchaseStarted(const std::string&) { return {}; }
  // The price of a configured product: here 0.99 USD for every product.
  virtual ProductMetadata PriceOf(const ProductDefinition& definition);
  // Told after a pending purchase was confirmed and removed.
  virtual void Confirmed(const Product&) {}

  // Pays for a purchase of this listed product at the next poll (a deferred purchase).
  void PayLater(const std::string& productId);

 private:
  class Controller;

  void Poll();
  void Later(std::function<void()> fn);
  void RunInitialization(std::weak_ptr<IStoreListener> listener, ConfigurationBuilder builder);
  void RunPurchase(const std::string& productId);
  void Pay(const Product& listed);
  void HandOver(const Product& purchase);
  void Confirm(const Product& product);
  void LoadOnce();
  bool Save();
  const Product* Listed(const std::string& productId) const;

  std::filesystem::path m_file;
  bool m_loaded = false;
  bool m_blocked = false;  // a damaged file that could not be moved aside
  std::vector<Product> m_pending;
  std::vector<Product> m_products;
  std::weak_ptr<IStoreListener> m_listener;
  engine::DueCalls m_due;
  engine::PlatformServices::Token m_poll;
};

}  // namespace platform::store
