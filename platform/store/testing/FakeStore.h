#pragma once
// A store for tests over the headless store's purchases file: the test decides each
// initialisation (success, or a failure reason) and each purchase (paid, failed with a reason,
// or deferred and paid later) and sees every confirmation. A new fake over the same file stands
// for the app started again. Answers still come from the platform-service poll.

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/HeadlessStore.h"

namespace platform::store::testing {

class FakeStore : public HeadlessStore {
 public:
  using HeadlessStore::HeadlessStore;

  // The initialisations from now on fail with `reason`, or (none) succeed.
  void SetInitializationFailure(std::optional<InitializationFailureReason> reason) {
    m_initFailure = reason;
  }
  // The next purchases, in order; once the script is used up, purchases are paid.
  void FailNextPurchase(PurchaseFailureReason reason) {
    m_script.push_back({Outcome::Fail, reason});
  }
  void DeferNextPurchase() { m_script.push_back({Outcome::Defer, {}}); }
  // Pays the deferred purchases, in order, at the next poll.
  void PayDeferred();

  // Told each confirmation as it happens (may be empty).
  std::function<void(const Product&)> onConfirm;

  int initializations() const { return m_initializations; }
  // The product ids of the purchases started (past the checks of the store), in order.
  const std::vector<std::string>& started() const { return m_started; }
  // The confirmed purchases, in confirmation order.
  const std::vector<Product>& confirmations() const { return m_confirmations; }

 protected:
  std::optional<InitializationFailureReason> InitializationOutcome() override;
  PurchaseOutcome PurchaseStarted(const std::string& productId) override;
  ProductMetadata PriceOf(const ProductDefinition& definition) override;
  void Confirmed(const Product& product) override {
    m_confirmations.push_back(product);
    if (onConfirm) onConfirm(product);
  }

 private:
  std::optional<InitializationFailureReason> m_initFailure;
  std::deque<PurchaseOutcome> m_script;
  std::vector<std::string> m_deferred;
  std::vector<std::string> m_started;
  std::vector<Product> m_confirmations;
  int m_initializations = 0;
};

}  // namespace platform::store::testing
