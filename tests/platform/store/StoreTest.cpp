// The headless store and its purchases file: answers only from the poll, unconfirmed purchases
// kept (owner-only, atomically) and handed over again in purchase order, confirmation by the
// purchase's own transaction id, a damaged file set aside.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "platform/store/HeadlessStore.h"
#include "platform/store/testing/FakeStore.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform::store;
using platform::store::testing::FakeStore;

// Records every answer; answers Pending (or Complete when asked).
class Listener : public IStoreListener {
 public:
  void OnInitializeFailed(InitializationFailureReason error) override {
    lines.push_back(std::string("failed:") + std::string(base::EnumName(error)));
  }
  // The answer decides what becomes of the purchase: Pending leaves it in the file until it is
  // confirmed, Complete lets the store settle it without a further call.
  PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override {
    lines.push_back("purchase:" + e.purchasedProduct.definition.id);
    purchases.push_back(e.purchasedProduct);
    return complete ? PurchaseProcessingResult::Complete : PurchaseProcessingResult::Pending;
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
    lines.push_back("purchaseFailed:" + product.definition.id + ":" +
                    std::string(base::EnumName(reason)));
  }
  void OnInitialized(std::shared_ptr<IStoreController> c,
                     std::shared_ptr<IExtensionProvider>) override {
    lines.push_back("initialized");
    // The controller arrives only with a successful initialisation. Until then this pointer is
    // null and no purchase can be started through it.
    controller = std::move(c);
  }

  bool complete = false;
  std::vector<std::string> lines;
  std::vector<Product> purchases;
  std::shared_ptr<IStoreController> controller;
};

ConfigurationBuilder Config() {
  ConfigurationBuilder b;
  for (const char* id : {"a", "b", "c"}) {
    StoreIds ids;
    // Product "b" gets the store id "gp.b", so a mix-up of the two ids shows in the checks.
    ids.Add("GooglePlay", std::string("gp.") + id);
    b.AddProduct(id, ProductType::Consumable, ids);
  }
  return b;
}

class HeadlessStoreTest : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  support::TempDir dir;
  // Built from dir, which must therefore be declared before it. The "store" directory itself is
  // not made here.
  std::filesystem::path file = dir / "store" / "purchases.json";
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();

  // Builds a new store over the same file, which stands for a start of the app. A second call in
  // one test therefore finds what the first store left behind.
  std::shared_ptr<FakeStore> Start() {
    auto store = std::make_shared<FakeStore>(file);
    // The listener is reused between starts, so the check compares with the earlier count and not
    // with zero.
    const size_t before = listener->lines.size();
    store->Initialize(listener, Config());
    EXPECT_EQ(listener->lines.size(), before);  // nothing inside the call
    // One frame delivers the initialisation and the purchases kept in the file.
    loop.Frame();
    return store;
  }
};

TEST_F(HeadlessStoreTest, PaidPurchasesAreKeptUntilConfirmedAndHandedOverAgainInOrder) {
  auto store = Start();
  ASSERT_EQ(listener->lines, std::vector<std::string>{"initialized"});
  ASSERT_EQ(listener->controller->products().size(), 3u);
  EXPECT_EQ(listener->controller->products()[1].definition.storeSpecificId, "gp.b");

  // "b" is bought before "a", against the catalogue order, so that purchase order can be told
  // apart from it.
  listener->controller->InitiatePurchase("b");
  listener->controller->InitiatePurchase("a");
  EXPECT_EQ(listener->lines.size(), 1u);  // nothing inside the call
  loop.Frame();
  ASSERT_EQ(listener->purchases.size(), 2u);
  // These are copies, because the listener's list is cleared later and the ids are still compared
  // after that.
  const Product b = listener->purchases[0];
  const Product a = listener->purchases[1];
  // Both ids must be set before they are dereferenced below.
  ASSERT_TRUE(b.transactionID && a.transactionID);
  EXPECT_NE(*a.transactionID, *b.transactionID);
  EXPECT_NE(a.purchaseToken, b.purchaseToken);
  EXPECT_GE(a.purchaseToken.size(), 32u);

  // Kept in an owner-only file, in purchase order.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
  // owner and nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto kept = HeadlessStore::ReadFile(file);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].transactionID, b.transactionID);
  EXPECT_EQ(kept[0].purchaseToken, b.purchaseToken);

  // A second purchase of a pending product is refused; an unknown one is unavailable.
  listener->controller->InitiatePurchase("a");
  listener->controller->InitiatePurchase("zzz");
  loop.Frame();
  // One initialisation, two purchases and two refusals make five lines, so the refusals are at
  // index 3 and 4.
  ASSERT_EQ(listener->lines.size(), 5u);
  EXPECT_EQ(listener->lines[3], "purchaseFailed:a:ExistingPurchasePending");
  EXPECT_EQ(listener->lines[4], "purchaseFailed:zzz:ProductUnavailable");

  // A confirmation settles only the purchase with its transaction id.
  Product stale = a;
  // The product is the pending "a" but the transaction id is foreign, so this confirmation must
  // leave the purchase in the file.
  stale.transactionID = "HLS.other";
  listener->controller->ConfirmPendingPurchase(stale);
  listener->controller->ConfirmPendingPurchase(b);
  listener->controller->ConfirmPendingPurchase(b);
  // Three confirmations were sent and one counted: the foreign id and the repeat for "b" changed
  // nothing. The file goes from two purchases to one, which is "a".
  ASSERT_EQ(store->confirmations().size(), 1u);
  EXPECT_EQ(store->confirmations()[0].transactionID, b.transactionID);
  ASSERT_EQ(HeadlessStore::ReadFile(file).size(), 1u);

  // The app starts again: the unconfirmed purchase is handed over after the initialisation.
  store.reset();
  listener->lines.clear();
  listener->purchases.clear();
  store = Start();
  EXPECT_EQ(listener->lines, (std::vector<std::string>{"initialized", "purchase:a"}));
  ASSERT_EQ(listener->purchases.size(), 1u);
  // The same transaction id and receipt show that this is the old purchase handed over again and
  // not a new one.
  EXPECT_EQ(listener->purchases[0].transactionID, a.transactionID);
  EXPECT_EQ(listener->purchases[0].receipt, a.receipt);

  // A listener that answers Complete lets the store confirm at once.
  listener->complete = true;
  // The running store is initialised again, which hands "a" over once more. This time the answer
  // alone empties the file, with no call to ConfirmPendingPurchase.
  store->Initialize(listener, Config());
  loop.Frame();
  EXPECT_TRUE(HeadlessStore::ReadFile(file).empty());
  // Purchase tokens must stay out of the log through the whole cycle.
  EXPECT_FALSE(log.Contains(a.purchaseToken));
  EXPECT_FALSE(log.Contains(b.purchaseToken));
}

TEST_F(HeadlessStoreTest, DamagedFileIsReportedAndSetAside) {
  // The text breaks off before its brackets close, so it cannot be parsed. It holds a token so
  // that a report quoting the content would be noticed.
  const std::string damaged = "{\"purchases\":[{\"id\":\"a\", \"purchaseToken\":\"secret-tok\"";
  std::filesystem::create_directories(file.parent_path());
  support::WriteFile(file, damaged);
  auto store = Start();
  EXPECT_EQ(listener->lines, std::vector<std::string>{"initialized"});
  EXPECT_TRUE(log.Contains("is damaged"));
  EXPECT_FALSE(log.Contains("secret-tok"));
  // The damaged text is kept unchanged under a new name, so nothing in it is lost when the next
  // purchase writes the original path.
  EXPECT_EQ(support::ReadFile(file.string() + ".damaged"), damaged);
  listener->controller->InitiatePurchase("c");
  loop.Frame();
  EXPECT_EQ(HeadlessStore::ReadFile(file).size(), 1u);
}

TEST_F(HeadlessStoreTest, ScriptedInitialisationAndPurchases) {
  auto store = std::make_shared<FakeStore>(file);
  store->SetInitializationFailure(InitializationFailureReason::PurchasingUnavailable);
  store->Initialize(listener, Config());
  loop.Frame();
  EXPECT_EQ(listener->lines, std::vector<std::string>{"failed:PurchasingUnavailable"});
  store->SetInitializationFailure(std::nullopt);
  // The same store can be initialised after a failure. It has to be here, since the failed attempt
  // gave the listener no controller.
  store->Initialize(listener, Config());
  loop.Frame();
  // The two scripted outcomes are used up in purchase order: "a" is declined and "b" is deferred.
  store->FailNextPurchase(PurchaseFailureReason::PaymentDeclined);
  store->DeferNextPurchase();
  listener->controller->InitiatePurchase("a");
  listener->controller->InitiatePurchase("b");
  loop.Frame();
  EXPECT_EQ(listener->lines.back(), "purchaseFailed:a:PaymentDeclined");
  // A deferred purchase is neither handed over nor failed, so the refusal of "a" is still the last
  // line.
  EXPECT_TRUE(listener->purchases.empty());
  store->PayDeferred();
  loop.Frame();
  ASSERT_EQ(listener->purchases.size(), 1u);
  EXPECT_EQ(listener->purchases[0].definition.id, "b");
  // Both attempts count as started, whatever became of them.
  EXPECT_EQ(store->started(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
