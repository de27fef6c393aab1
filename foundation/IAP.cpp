/*
 * Carries a purchase from the store to the account server and back. Init gives the store its
 * product list and this object as listener; OnInitialized then supplies the controller that TryBuy
 * and GetPrice need. A paid purchase arrives in ProcessPurchase, goes through
 * OnTransactionComplite, which picks one of three requests, and stays pending until OnAnswer
 * confirms it. m_inFlight ties the two halves together: an entry is added before sending and
 * removed on the answer, or at a later handover once its account client is no longer usable.
 */
#include "foundation/IAP.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "client/Rc.h"
#include "client/ops/ShopOperations.h"
#include "engine/Analytics.h"
#include "engine/Debug.h"
#include "foundation/AnalyticsManager.h"
#include "protocol/ops/ShopOps.h"
#include "staticdb/StaticDb.h"

using platform::store::InvalidReceiptDataException;
using platform::store::Product;
using platform::store::ProductType;
using platform::store::PurchaseEventArgs;
using platform::store::PurchaseProcessingResult;

std::shared_ptr<IAP> IAP::s_instance;

namespace {

// Pairs a product id with the count code sent for it. The ids repeat the texts in the IAP
// constructor, and CountCode compares them exactly, so both places must change together.
struct CatalogueEntry {
  const char* id;
  int32_t count;
};

// The catalogue in registration order, with the count codes (VIP periods send none).
constexpr CatalogueEntry kCatalogue[] = {
    {"com.ovy.ferrowind.gems.ultrabox", 14000},
    {"com.ovy.ferrowind.gems.bigbox", 2500},
    {"com.ovy.ferrowind.gems.big2x", 6500},
    {"com.ovy.ferrowind.gems.medium", 1200},
    {"com.ovy.ferrowind.gems.small", 500},
    {"com.ovy.ferrowind.gems.micro", 80},
    {"com.ovy.ferrowind.starter_pack", 777},
    {"com.ovy.ferrowind.freedom_pack", 888},
    {"vip_3", 0},
    {"vip_7", 0},
    {"vip_30", 0},
    {"vip_180", 0},
    {"frw.golds.ultrabox", 116},
    {"frw.golds.big2xbox", 115},
    {"frw.golds.bigbox", 114},
    {"frw.golds.mediumbox", 113},
    {"frw.golds.smallbox", 112},
    {"frw.golds.micro", 111},
};

bool IsVip(const std::string& id) {
  return id == "vip_3" || id == "vip_7" || id == "vip_30" || id == "vip_180";
}

// A missing or null store id becomes an empty text, which Init skips when it registers the bundle
// rows.
std::string StoreIdOf(const ::StaticData::bundles& row) {
  return row.store_id && !row.store_id->IsNull() ? row.store_id->Value().ValueOrEmpty()
                                                 : std::string();
}

platform::store::StoreIds SameIdEverywhere(const std::string& id) {
  platform::store::StoreIds ids;
  ids.Add("GooglePlay", id);
  ids.Add("AppleAppStore", id);
  return ids;
}

// False for a missing handler, a missing response or a response of another type, so an answer
// counts as accepted only when the expected type itself reports success.
template <class Response>
bool Succeeded(const IAP::OperationHandler& handler) {
  if (!handler) return false;
  auto response = handler->GetResponse();
  if (!response) return false;
  auto typed = std::dynamic_pointer_cast<Response>(response.shared());
  return typed && typed->m_bSuccess;
}

}  // namespace

// The instance must be owned by a shared_ptr: Init and the answer callbacks use weak_from_this,
// which yields an empty pointer for an object that no shared_ptr owns.
IAP& IAP::Instance() {
  if (!s_instance) s_instance = std::make_shared<IAP>();
  return *s_instance;
}

void IAP::DropInstance() {
  s_instance.reset();
}

IAP::IAP()
    : GOLDS_PACK_ULTRA("com.ovy.ferrowind.gems.ultrabox"),
      GOLDS_PACK_BIG2X("com.ovy.ferrowind.gems.big2x"),
      GOLDS_PACK_BIG("com.ovy.ferrowind.gems.bigbox"),
      GOLDS_PACK_MEDIUM("com.ovy.ferrowind.gems.medium"),
      GOLDS_PACK_SMALL("com.ovy.ferrowind.gems.small"),
      GOLDS_PACK_MICRO("com.ovy.ferrowind.gems.micro"),
      SOFT_PACK_ULTRA("frw.golds.ultrabox"),
      SOFT_PACK_BIG2X("frw.golds.big2xbox"),
      SOFT_PACK_BIG("frw.golds.bigbox"),
      SOFT_PACK_MEDIUM("frw.golds.mediumbox"),
      SOFT_PACK_SMALL("frw.golds.smallbox"),
      SOFT_PACK_MICRO("frw.golds.micro"),
      STARTER_PACK("com.ovy.ferrowind.starter_pack"),
      FREEDOM_PACK("com.ovy.ferrowind.freedom_pack"),
      VIP_3("vip_3"),
      VIP_7("vip_7"),
      VIP_30("vip_30"),
      VIP_180("vip_180") {}

// An id outside the catalogue gives 0, the same value the VIP rows hold, so 0 does not tell
// whether the id is known.
int32_t IAP::CountCode(const std::string& productId) {
  for (const CatalogueEntry& entry : kCatalogue)
    if (productId == entry.id) return entry.count;
  return 0;
}

void IAP::Init() {
  platform::store::ConfigurationBuilder builder;
  for (const std::string* id :
       {&GOLDS_PACK_ULTRA, &GOLDS_PACK_BIG, &GOLDS_PACK_BIG2X, &GOLDS_PACK_MEDIUM,
        &GOLDS_PACK_SMALL, &GOLDS_PACK_MICRO, &STARTER_PACK, &FREEDOM_PACK, &VIP_3, &VIP_7, &VIP_30,
        &VIP_180, &SOFT_PACK_ULTRA, &SOFT_PACK_BIG2X, &SOFT_PACK_BIG, &SOFT_PACK_MEDIUM,
        &SOFT_PACK_SMALL, &SOFT_PACK_MICRO})
    builder.AddProduct(*id, ProductType::Consumable, SameIdEverywhere(*id));
  // The bundle table is read here, so it has to be loaded before Init runs. Rows without data or
  // without a store id add no product.
  for (const auto& [id, row] : *StaticDb::Instance().bundles) {
    if (!row) continue;
    const std::string storeId = StoreIdOf(*row);
    if (!storeId.empty())
      builder.AddProduct(storeId, ProductType::Consumable, SameIdEverywhere(storeId));
  }
  platform::store::Store::Current().Initialize(weak_from_this(), builder);
}

void IAP::TryBuy(const std::string& productId) {
  if (!m_controller || !m_extensions) {
    engine::Debug::Log("BuyProductID FAIL. Not initialized.");
    return;
  }
  const Product* product = m_controller->WithID(productId);
  if (!product || !product->availableToPurchase) {
    engine::Debug::Log(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available "
        "for purchase");
    return;
  }
  engine::Debug::Log("Purchasing product asychronously: '" + product->definition.id + "'");
  // The store is called before onBeginPurchase is raised, so anything it reports during this call
  // reaches subscribers ahead of the begin event.
  m_controller->InitiatePurchase(product->definition.id);
  onBeginPurchase.SafeInvoke(productId);
}

std::string IAP::GetPrice(const std::string& productId) const {
  if (!IsInitialized()) return std::string();
  const Product* product = m_controller->WithID(productId);
  return product ? product->metadata.localizedPriceString : std::string();
}

void IAP::OnInitialized(std::shared_ptr<platform::store::IStoreController> controller,
                        std::shared_ptr<platform::store::IExtensionProvider> extensions) {
  // Both pointers are stored before the event, so a subscriber can call GetPrice or TryBuy
  // straight away.
  m_controller = std::move(controller);
  m_extensions = std::move(extensions);
  m_inited = true;
  if (onInitComplite) onInitComplite(true);
}

void IAP::OnInitializeFailed(platform::store::InitializationFailureReason) {
  // The controller and extensions of an earlier success are kept, so after a failed repeat
  // Inited() is false while IsInitialized() can still be true.
  m_inited = false;
  if (onInitComplite) onInitComplite(false);
}

void IAP::OnPurchaseFailed(const Product&, platform::store::PurchaseFailureReason) {
  onEndPurchase.SafeInvoke(false);
}

// The result of OnTransactionComplite is not needed here: sent or not, the purchase stays pending
// and can be handed over again.
PurchaseProcessingResult IAP::ProcessPurchase(const PurchaseEventArgs& e) {
  const Product& p = e.purchasedProduct;
  Receipt receipt;
  if (p.transactionID) receipt.transactionID = *p.transactionID;
  receipt.purchaseToken = p.purchaseToken;
  OnTransactionComplite(e, receipt);
  return PurchaseProcessingResult::Pending;
}

// Works in a fixed order: drop dead requests, check the connection, skip a purchase already under
// way, record it, then send. Pruning has to come before the duplicate check, or a request lost
// with its connection would block the purchase's next handover.
bool IAP::OnTransactionComplite(const PurchaseEventArgs& e, const Receipt& receipt) {
  const Product& purchase = e.purchasedProduct;
  const std::string id = purchase.definition.id;
  const int32_t count = CountCode(id);
  // The request carries this fixed text when the store gave no transaction id; the duplicate check
  // below uses the purchase's own id instead.
  const base::NullableString orderId =
      receipt.transactionID.IsNull() ? base::NullableString("#AAAFC") : receipt.transactionID;
  const base::NullableString token = receipt.purchaseToken;

  const base::Ptr<Reseption::Rc> rc = Reseption::Rc::Instance();
  // Requests whose account client has gone, been replaced or lost its connection will not be
  // answered: they no longer hold a purchase back.
  std::erase_if(m_inFlight, [&](const InFlight& f) {
    const base::Ptr<Reseption::Rc> sentOn = f.rc.Obj();
    return !sentOn || sentOn.get() != rc.get() ||
           sentOn->ConnectState() != Reseption::ERcConnectState::CONNECT;
  });
  if (!rc || rc->ConnectState() != Reseption::ERcConnectState::CONNECT) return false;
  // Without a transaction id there is nothing to compare, so such a purchase is neither recorded
  // nor held back as a duplicate.
  const std::string transaction = purchase.transactionID.value_or(std::string());
  if (!transaction.empty() &&
      std::any_of(m_inFlight.begin(), m_inFlight.end(),
                  [&](const InFlight& f) { return f.transactionID == transaction; }))
    return true;

  // The callback holds a weak pointer, so an answer that arrives after DropInstance finds no
  // object and does nothing. The purchase is captured by value, because the event arguments may be
  // gone by then.
  const std::weak_ptr<IAP> self = weak_from_this();
  auto answer = [self, purchase](Kind kind) {
    return [self, purchase, kind](const OperationHandler& handler, MMO::Common::EOpRet) {
      if (auto iap = self.lock()) iap->OnAnswer(kind, purchase, handler);
    };
  };
  // Recorded before sending, so that even an answer given during the send call finds its entry to
  // remove.
  if (!transaction.empty())
    m_inFlight.push_back(InFlight{transaction, base::WPtr<Reseption::Rc>(rc)});

  const auto& bundles = *StaticDb::Instance().bundles;
  // Bundle rows are tried first, so a row whose store id equals a VIP or currency id takes that
  // product over. The first matching row wins.
  for (const auto& [rowId, row] : bundles) {
    if (row && StoreIdOf(*row) == id) {
      rc->TryBuyBundle(static_cast<int32_t>(rowId), orderId, token, answer(Kind::Bundle));
      return true;
    }
  }
  if (IsVip(id)) {
    Reseption::Operations::Cl2Rc_BuyVip::SendRequest(*rc, id, orderId, token, answer(Kind::Vip));
    return true;
  }
  // Everything that is neither a bundle nor VIP ends here, including ids outside the catalogue,
  // which send a count of 0.
  Reseption::Operations::Cl2Sv_BuyGolds::SendRequest(*rc, orderId, token, count, false, id, token,
                                                     answer(Kind::Currency));
  return true;
}

void IAP::Forget(const std::string& transactionID) {
  std::erase_if(m_inFlight, [&](const InFlight& f) { return f.transactionID == transactionID; });
}

// Runs once a request is answered. The entry is removed whatever the outcome, so a refused
// purchase can be sent again when the store next hands it over.
void IAP::OnAnswer(Kind kind, const Product& purchase, const OperationHandler& handler) {
  if (purchase.transactionID) Forget(*purchase.transactionID);
  bool success = false;
  switch (kind) {
    case Kind::Bundle:
      success = Succeeded<MMO::Common::Cl2Rc_TryBuyBundle::Response>(handler);
      break;
    case Kind::Vip:
      success = Succeeded<MMO::Common::Cl2Rc_BuyVip::Response>(handler);
      break;
    case Kind::Currency:
      success = Succeeded<MMO::Common::Cl2Sv_BuyGolds::Response>(handler);
      break;
  }
  // A refusal ends here without confirming to the store or raising onEndPurchase; the purchase
  // stays pending.
  if (!success) return;

  const std::string& id = purchase.definition.id;
  // Confirmation precedes the notifications and the receipt parsing, so an exception in those
  // cannot leave an accepted purchase unconfirmed.
  if (m_controller) m_controller->ConfirmPendingPurchase(purchase);
  if (kind != Kind::Vip) {
    onEndPurchase.SafeInvoke(true);
    // Iterates over a snapshot, so the list being walked is separate from later subscription
    // changes. Each call has its own try block: one failing subscriber is reported to analytics
    // and the next still runs.
    const auto subscribers = onOperationComplete.Snapshot();
    if (subscribers) {
      for (const auto& subscriber : *subscribers) {
        try {
          subscriber(handler);
        } catch (const std::exception& e) {
          AnalyticsManager::Instance().OnIAPCompleteError(id, e);
        } catch (...) {
          AnalyticsManager::Instance().OnIAPCompleteError(id,
                                                          std::runtime_error("Unknown exception"));
        }
      }
    }
  }
  base::NullableString purchaseData, signature;
  // Throws on an unreadable receipt, in which case neither analytics report below is made;
  // confirmation and screen events have already happened by then.
  ParseGooglePlayReceipt(purchase.receipt, purchaseData, signature);
  const auto& meta = purchase.metadata;
  engine::Analytics::Transaction(purchase.definition.storeSpecificId, meta.localizedPrice,
                                 meta.isoCurrencyCode, purchaseData.ValueOrEmpty(),
                                 signature.ValueOrEmpty());
  AnalyticsManager::Instance().OnTransactionComplite(id, meta.localizedPrice, meta.isoCurrencyCode,
                                                     meta.localizedPriceString);
}

// The receipt is JSON within JSON: "Payload" is a text that has to be parsed a second time. An
// inner object {"json": "J", "signature": "S"} gives J and S; a missing key gives an absent value,
// while a key holding something other than text throws.
void IAP::ParseGooglePlayReceipt(const std::string& receipt, base::NullableString& purchaseData,
                                 base::NullableString& dataSignature) {
  using Json = nlohmann::json;
  // The messages name no part of the receipt.
  const Json outer = Json::parse(receipt, nullptr, false);
  if (outer.is_discarded() || !outer.is_object())
    throw InvalidReceiptDataException("The receipt is not readable");
  const auto payload = outer.find("Payload");
  if (payload == outer.end()) throw InvalidReceiptDataException("The receipt has no Payload");
  if (!payload->is_string()) throw InvalidReceiptDataException("The receipt's Payload is no text");
  const Json inner = Json::parse(payload->get<std::string>(), nullptr, false);
  if (inner.is_discarded() || !inner.is_object())
    throw InvalidReceiptDataException("The receipt's Payload is not readable");
  auto text = [&](const char* key) -> base::NullableString {
    const auto at = inner.find(key);
    if (at == inner.end()) return base::NullableString();
    if (!at->is_string())
      throw InvalidReceiptDataException(std::string("The receipt's ") + key + " is no text");
    return base::NullableString(at->get<std::string>());
  };
  // Assigned before the signature is read, so if the signature throws, purchaseData has already
  // been changed.
  purchaseData = text("json");
  dataSignature = text("signature");
}
