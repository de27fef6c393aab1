#include "platform/store/testing/FakeStore.h"

namespace platform::store::testing {

void FakeStore::PayDeferred() {
  std::vector<std::string> due;
  due.swap(m_deferred);
  for (const std::string& id : due) PayLater(id);
}

std::optional<InitializationFailureReason> FakeStore::InitializationOutcome() {
  ++m_initializations;
  return m_initFailure;
}

HeadlessStore::PurchaseOutcome FakeStore::PurchaseStarted(const std::string& productId) {
  m_started.push_back(productId);
  if (m_script.empty()) return {};
  const PurchaseOutcome next = m_script.front();
  m_script.pop_front();
  if (next.outcome == Outcome::Defer) m_deferred.push_back(productId);
  return next;
}

// A price of its own, so that a test sees it is the store's price that travels.
ProductMetadata FakeStore::PriceOf(const ProductDefinition&) {
  return ProductMetadata{"1,99 €", 1.99, "EUR"};
}

}  // namespace platform::store::testing
