/*
 * Simulates a store on the local machine: requests are queued, run at a platform-service poll, and
 * leave their unconfirmed purchases in a JSON file. Initialisation loads that file, builds the
 * product list and gives the listener a controller, whose purchase calls come back through the
 * queue to be checked, paid, saved and handed over. A purchase leaves the list when the listener
 * answers Complete or the controller confirms it. Initialisation has to succeed before a purchase
 * can proceed, because it sets the listener and the products.
 */
#include "platform/store/HeadlessStore.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "base/Failure.h"
#include "engine/Debug.h"
#include "engine/detail/Files.h"

namespace platform::store {

namespace {

using Json = nlohmann::json;

// `bytes` random bytes as lower-case hexadecimal, from the system's random source (tokens must
// not be guessable, nor repeat across runs).
std::string RandomHex(size_t bytes) {
  static std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (size_t i = 0; i < bytes; ++i) {
    // Each byte gives two digits, high half first: 0xA7 becomes "a7".
    const auto b = static_cast<uint8_t>(device() & 0xFF);
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

// The purchase data holds no purchase token: it is reported to analytics.
std::string MakeReceipt(const Product& p) {
  // The transaction id must already be set, since it is dereferenced here. The purchase data is
  // dumped to text inside the payload, and the payload to text inside the receipt, so a reader has
  // to parse three times to reach the order id.
  const Json data = {{"orderId", *p.transactionID},
                     {"productId", p.definition.storeSpecificId},
                     {"purchaseState", 0}};
  const Json payload = {{"json", data.dump()}, {"signature", RandomHex(32)}};
  const Json receipt = {
      {"Store", "GooglePlay"}, {"TransactionID", *p.transactionID}, {"Payload", payload.dump()}};
  return receipt.dump();
}

// FromJson reads these same keys with at(), which throws on a missing one, so a key renamed here
// must be renamed there too, and files already written would no longer load.
Json ToJson(const Product& p) {
  return {{"id", p.definition.id},
          {"storeSpecificId", p.definition.storeSpecificId},
          {"type", static_cast<int32_t>(p.definition.type)},
          {"price", p.metadata.localizedPrice},
          {"priceText", p.metadata.localizedPriceString},
          {"currency", p.metadata.isoCurrencyCode},
          {"transactionID", p.transactionID.value_or("")},
          {"purchaseToken", p.purchaseToken},
          {"receipt", p.receipt}};
}

Product FromJson(const Json& j) {
  Product p;
  p.definition.id = j.at("id").get<std::string>();
  p.definition.storeSpecificId = j.at("storeSpecificId").get<std::string>();
  p.definition.type = static_cast<ProductType>(j.at("type").get<int32_t>());
  p.metadata.localizedPrice = j.at("price").get<double>();
  p.metadata.localizedPriceString = j.at("priceText").get<std::string>();
  p.metadata.isoCurrencyCode = j.at("currency").get<std::string>();
  const auto transaction = j.at("transactionID").get<std::string>();
  // Confirm finds a purchase by this id, so an entry without one could never be removed from the
  // list.
  if (transaction.empty()) throw base::DecodeError("a purchase without a transaction id");
  p.transactionID = transaction;
  p.purchaseToken = j.at("purchaseToken").get<std::string>();
  p.receipt = j.at("receipt").get<std::string>();
  p.availableToPurchase = true;
  return p;
}

}  // namespace

// The controller of one successful initialisation: its product list, and the store's purchase
// start and confirmation (nothing once the store has gone).
class HeadlessStore::Controller : public IStoreController {
 public:
  Controller(std::weak_ptr<HeadlessStore> store, std::vector<Product> products)
      : m_store(std::move(store)), m_products(std::move(products)) {}

  const std::vector<Product>& products() const override { return m_products; }
  void InitiatePurchase(const std::string& productId) override {
    // The closure holds a bare pointer because a shared one, kept in the store's own queue, would
    // make the store own itself until the call ran.
    if (auto store = m_store.lock())
      store->Later([s = store.get(), productId] { s->RunPurchase(productId); });
  }
  void ConfirmPendingPurchase(const Product& product) override {
    if (auto store = m_store.lock()) store->Confirm(product);
  }

 private:
  std::weak_ptr<HeadlessStore> m_store;
  std::vector<Product> m_products;
};

HeadlessStore::HeadlessStore(std::filesystem::path file)
    : m_file(std::move(file)), m_poll(engine::PlatformServices::Register([this] { Poll(); })) {}

HeadlessStore::~HeadlessStore() {
  // The poll callback captures this, so it is unregistered before the queue it drains is
  // destroyed.
  engine::PlatformServices::Unregister(m_poll);
}

void HeadlessStore::Initialize(std::weak_ptr<IStoreListener> listener,
                               const ConfigurationBuilder& builder) {
  // The builder is copied into the closure, as the caller's may be gone by the time the poll runs
  // it.
  Later([this, listener = std::move(listener), builder] { RunInitialization(listener, builder); });
}

ProductMetadata HeadlessStore::PriceOf(const ProductDefinition&) {
  return ProductMetadata{"$0.99", 0.99, "USD"};
}

void HeadlessStore::PayLater(const std::string& productId) {
  // The product is looked up when the call runs, so an id that is not listed by then is ignored.
  // Payment follows directly, without asking PurchaseStarted again.
  Later([this, productId] {
    if (const Product* listed = Listed(productId)) Pay(*listed);
  });
}

std::vector<Product> HeadlessStore::ReadFile(const std::filesystem::path& file) {
  std::string text, error;
  if (!engine::detail::ReadWholeFile(file, text, error)) throw base::DecodeError(error);
  // The reasons name no part of the text: it holds purchase tokens.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw base::DecodeError("not JSON");
  std::vector<Product> out;
  try {
    for (const Json& entry : doc.at("purchases")) out.push_back(FromJson(entry));
  } catch (const Json::exception&) {
    // A missing key or a wrong type becomes the DecodeError that LoadOnce handles; one thrown by
    // FromJson itself passes through unchanged.
    throw base::DecodeError("not a list of purchases");
  }
  return out;
}

void HeadlessStore::Later(std::function<void()> fn) {
  m_due.Later(std::move(fn));
}

void HeadlessStore::Poll() {
  // What was due when the poll began; work queued meanwhile waits for the next poll.
  m_due.RunDue();
}

void HeadlessStore::RunInitialization(std::weak_ptr<IStoreListener> weakListener,
                                      ConfigurationBuilder builder) {
  auto listener = weakListener.lock();
  if (!listener) return;
  // A failure is reported before anything is changed, so the products and listener of an earlier
  // successful initialisation stay in force.
  if (auto failure = InitializationOutcome()) {
    listener->OnInitializeFailed(*failure);
    return;
  }
  LoadOnce();
  std::vector<Product> products;
  for (const auto& entry : builder.products()) {
    Product p;
    p.definition.id = entry.id;
    p.definition.type = entry.type;
    // A product without an id for this store name is sold under its own id.
    const std::string* storeId = entry.ids.find("GooglePlay");
    p.definition.storeSpecificId = storeId ? *storeId : entry.id;
    p.metadata = PriceOf(p.definition);
    p.availableToPurchase = true;
    products.push_back(std::move(p));
  }
  // The store keeps its own copy to check purchases against, while the controller owns the other.
  // A later initialisation replaces this one, but an earlier controller goes on listing its old
  // products.
  m_products = products;
  m_listener = weakListener;
  listener->OnInitialized(std::make_shared<Controller>(weak_from_this(), std::move(products)),
                          std::make_shared<IExtensionProvider>());
  // Every unconfirmed purchase again, in purchase order (a copy: confirming changes the list).
  const std::vector<Product> pending = m_pending;
  for (const Product& purchase : pending) {
    // Caught for each purchase, so one that makes the listener throw does not hold up those behind
    // it. It stays pending and is offered again at the next initialisation.
    try {
      HandOver(purchase);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
}

const Product* HeadlessStore::Listed(const std::string& productId) const {
  for (const Product& p : m_products)
    if (p.definition.id == productId) return &p;
  return nullptr;
}

void HeadlessStore::RunPurchase(const std::string& productId) {
  auto listener = m_listener.lock();
  if (!listener) return;
  const Product* listed = Listed(productId);
  if (!listed || !listed->availableToPurchase) {
    Product unknown;
    unknown.definition.id = productId;
    unknown.definition.storeSpecificId = productId;
    listener->OnPurchaseFailed(listed ? *listed : unknown,
                               PurchaseFailureReason::ProductUnavailable);
    return;
  }
  const Product product = *listed;
  if (std::any_of(m_pending.begin(), m_pending.end(),
                  [&](const Product& p) { return p.definition.id == productId; })) {
    listener->OnPurchaseFailed(product, PurchaseFailureReason::ExistingPurchasePending);
    return;
  }
  if (m_blocked) {
    listener->OnPurchaseFailed(product, PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  // Asked last, so an override only decides on a listed, available product with nothing pending,
  // while purchases are not blocked.
  const PurchaseOutcome outcome = PurchaseStarted(productId);
  switch (outcome.outcome) {
    case Outcome::Pay:
      Pay(product);
      break;
    case Outcome::Fail:
      listener->OnPurchaseFailed(product, outcome.reason);
      break;
    // Nothing is recorded or reported for a deferred purchase here; PayLater can complete it.
    case Outcome::Defer:
      break;
  }
}

void HeadlessStore::Pay(const Product& listed) {
  auto listener = m_listener.lock();
  if (!listener) return;
  Product purchase = listed;
  // Ten random bytes make 20 digits, so the id has 24 characters with its prefix. It is set before
  // the receipt, which embeds it.
  purchase.transactionID = "HLS." + RandomHex(10);
  purchase.purchaseToken = RandomHex(24);
  purchase.receipt = MakeReceipt(purchase);
  // Recorded before the listener sees it: a purchase that cannot be kept is not taken.
  m_pending.push_back(purchase);
  // Save writes the whole list, so the purchase has to be in it first and is taken off again on
  // failure. The listener then gets the listed product, which carries no transaction id or
  // receipt.
  if (!Save()) {
    m_pending.pop_back();
    listener->OnPurchaseFailed(listed, PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  HandOver(purchase);
}

void HeadlessStore::HandOver(const Product& purchase) {
  auto listener = m_listener.lock();
  if (!listener) return;
  // If the listener has already confirmed the purchase inside ProcessPurchase, the Confirm below
  // finds no entry and does nothing.
  if (listener->ProcessPurchase(PurchaseEventArgs{purchase}) == PurchaseProcessingResult::Complete)
    Confirm(purchase);
}

void HeadlessStore::Confirm(const Product& product) {
  if (!product.transactionID) return;
  auto at = std::find_if(m_pending.begin(), m_pending.end(), [&](const Product& p) {
    return p.transactionID == product.transactionID;
  });
  // A repeated confirmation ends here, without another write or a second call to Confirmed.
  if (at == m_pending.end()) return;
  // Copied because the erase invalidates the iterator and Confirmed still needs the purchase.
  const Product confirmed = *at;
  m_pending.erase(at);
  Save();
  Confirmed(confirmed);
}

void HeadlessStore::LoadOnce() {
  if (m_loaded) return;
  // Set before reading, so the file is tried only once. Later initialisations use the list in
  // memory, which already includes purchases made since.
  m_loaded = true;
  std::error_code ec;
  if (!std::filesystem::exists(m_file, ec)) return;
  try {
    m_pending = ReadFile(m_file);
  } catch (const base::DecodeError& e) {
    m_pending.clear();
    std::string error;
    const std::filesystem::path aside = engine::detail::MoveAside(m_file, ".damaged", error);
    if (aside.empty()) {
      // From now on Save refuses to write, which leaves the damaged file as it is, and RunPurchase
      // turns purchases down.
      m_blocked = true;
      engine::Debug::LogError("Store: the purchases file " + m_file.string() + " is damaged (" +
                              e.what() + ") and could not be moved aside (" + error +
                              "); purchases are refused.");
      return;
    }
    // The list starts empty, and the next successful Save creates a new file at the old path.
    engine::Debug::LogError("Store: the purchases file " + m_file.string() + " is damaged (" +
                            e.what() + "); it was moved to " + aside.string() + ".");
  }
}

bool HeadlessStore::Save() {
  if (m_blocked) return false;
  Json list = Json::array();
  for (const Product& p : m_pending) list.push_back(ToJson(p));
  const Json doc = {{"purchases", list}};
  std::string error;
  // The folder must exist before the write; a bare file name has no parent and skips that step.
  if ((m_file.has_parent_path() && !engine::detail::MakeOwnerDirs(m_file.parent_path(), error)) ||
      !engine::detail::WriteFileAtomically(m_file, doc.dump(1), nullptr, error)) {
    engine::Debug::LogError("Store: the purchases file " + m_file.string() +
                            " could not be written (" + error + ").");
    return false;
  }
  return true;
}

}  // namespace platform::store
