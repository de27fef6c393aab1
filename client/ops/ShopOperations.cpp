/*
 * Sends the shop requests and applies their answers to the account client. A purchase handler
 * first checks the answer's success member and leaves the account untouched on a refusal;
 * otherwise it updates the owned-item rows, if the purchase has any, and then stores the balances
 * the server reports. Those balances are totals, so no price is subtracted here. Bundle and offer
 * queries instead store what is on sale together with a local time. The Rc methods at the end are
 * thin entry points to three of the requests.
 */
#include "client/ops/ShopOperations.h"

#include <string>
#include <utility>
#include <vector>

#include "client/AccountModel.h"
#include "engine/Clock.h"
#include "engine/Time.h"
#include "staticdb/StaticDb.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;

namespace {

// A bought vehicle or cosmetic is owned outright.
constexpr int32_t kOwnedCount = 9999;

}  // namespace

// ---- 11 ----

EOpRet TryBuyVehicle::Handler::OnStart() {
  const auto& r = *m_response;
  // SUCCESS only means that an answer arrived. A refusal ends here, so its currency values are
  // never stored.
  if (!r.m_bSuccess) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  // Looked up by the owned row's id, not by the vehicle id. An existing row keeps its upgrades and
  // other cells and only has its count set, while a new row starts with all upgrade levels at 0.
  ItemRow row = FindRow(rc, r.m_iItemId);
  if (row) {
    SetCell(row->count, kOwnedCount);
  } else {
    row = NewRow(r.m_iItemId, kOwnedCount);
    SetCell(row->vehicle_id, r.m_iVehicleId);
    OwnedItems(rc)->push_back(row);
  }
  // Raised once the row is in the list, so a listener that looks up the id finds it. The balances
  // are still the old ones at this point.
  rc.onChangeItem.Raise(r.m_iItemId);
  rc.SetGolds(r.m_iGolds);
  rc.SetMoney(r.m_iMoney);
  return EOpRet::SUCCESS;
}

base::Ptr<TryBuyVehicle::Handler> TryBuyVehicle::SendRequest(Rc& rc, int32_t iVehicleId,
                                                             base::NullableString orderId,
                                                             base::NullableString signature,
                                                             base::NullableString strSaleToken,
                                                             FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_iVehicleId = iVehicleId;
  request.m_strOrder = std::move(orderId);
  request.m_strTransaction = std::move(signature);
  request.m_strSaleToken = std::move(strSaleToken);
  return Send<TryBuyVehicle>(rc, handler, std::move(callback));
}

// ---- 15 ----

EOpRet Cl2Sv_BuyGolds::Handler::OnStart() {
  const auto& r = *m_response;
  if (!r.m_bSuccess) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  // An instance id of 0 or below means no helmet came with the pack. A helmet already owned is
  // left as it is, so the same answer applied twice adds one row, not two.
  if (r.m_helmetInstanceId > 0 && !FindRow(rc, r.m_helmetInstanceId)) {
    ItemRow helmet = NewRow(r.m_helmetInstanceId, 1);
    SetCell(helmet->weapon_id, r.m_helmetDbId);
    OwnedItems(rc)->push_back(helmet);
  }
  // Unlike the helmet, an owned heal row is updated. The answer's count is the new total, not an
  // increment: a row holding 3 with an answer of 5 ends at 5, not 8.
  if (r.m_healInstanceId > 0) {
    if (ItemRow heal = FindRow(rc, r.m_healInstanceId)) {
      SetCell(heal->count, r.m_healCount);
    } else {
      // The variable from the if condition is still in scope here and is null, so it is reused for
      // the new row.
      heal = NewRow(r.m_healInstanceId, r.m_healCount);
      SetCell(heal->weapon_id, r.m_healDbId);
      OwnedItems(rc)->push_back(heal);
    }
  }
  rc.SetGolds(r.m_iGolds);
  rc.SetMoney(r.m_iMoney);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Sv_BuyGolds::Handler> Cl2Sv_BuyGolds::SendRequest(Rc& rc, base::NullableString orderId,
                                                               base::NullableString signature,
                                                               int32_t count, bool buyGolds,
                                                               base::NullableString productName,
                                                               base::NullableString storeToken,
                                                               FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_strOrder = std::move(orderId);
  request.m_strTransaction = std::move(signature);
  // The count enters the digest as plain decimal text right after the token: token "ab" and count
  // 500 hash "ab500". The token is the one the client holds now, at sending.
  request.m_strToken = PurchaseDigest(rc.Token, std::to_string(count));
  request.m_productName = std::move(productName);
  request.m_googleIapToken = std::move(storeToken);
  request.m_iGolds = buyGolds ? count : 0;
  return Send<Cl2Sv_BuyGolds>(rc, handler, std::move(callback));
}

// ---- 37 ----

EOpRet Cl2Rc_BuyVip::Handler::OnStart() {
  const auto& r = *m_response;
  if (!r.m_bSuccess) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  rc.SetGolds(r.m_golds);
  rc.SetMoney(r.m_money);
  // The answer carries the resulting end time, which replaces the stored one; no duration is added
  // on the client.
  rc.SetVipEndSecondsTime(r.m_vipTimeEndSeconds);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_BuyVip::Handler> Cl2Rc_BuyVip::SendRequest(
    Rc& rc, const base::NullableString& storeProductId, base::NullableString orderId,
    base::NullableString transaction, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_order = std::move(orderId);
  request.m_transaction = std::move(transaction);
  // Despite the member's name, the product id itself is not sent, only the digest of token and
  // product id. That is why the parameter is a const reference and is not moved.
  request.m_storeId = PurchaseDigest(rc.Token, storeProductId.ValueOrEmpty());
  return Send<Cl2Rc_BuyVip>(rc, handler, std::move(callback));
}

// ---- 51 ----

EOpRet Cl2Rc_TryBuyWeapon::Handler::OnStart() {
  const auto& r = *m_response;
  if (!r.m_success) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  // The sign of the item id selects the case. Below 0 the answer names no single row, so rows are
  // matched by weapon id and none is added; from 0 up the id becomes that of a new row.
  if (r.m_itemId < 0) {
    // A consumable: every row of the weapon holds the new count.
    if (rc.Items)
      for (const ItemRow& row : *rc.Items)
        if (row && CellIs(row->weapon_id, r.m_weaponId)) SetCell(row->count, r.m_count);
  } else {
    ItemRow row = NewRow(r.m_itemId, r.m_count);
    SetCell(row->weapon_id, r.m_weaponId);
    OwnedItems(rc)->push_back(row);
  }
  rc.SetGolds(r.m_golds);
  rc.SetMoney(r.m_money);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryBuyWeapon::Handler> Cl2Rc_TryBuyWeapon::SendRequest(Rc& rc, int32_t weaponId,
                                                                       FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_weaponId = weaponId;
  return Send<Cl2Rc_TryBuyWeapon>(rc, handler, std::move(callback));
}

// ---- 55 ----

EOpRet Cl2Rc_TryBuyCustomItem::Handler::OnStart() {
  const auto& r = *m_response;
  if (!r.m_success) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  // Same scheme as for vehicles: a known row only has its count set and keeps its other cells, and
  // an unknown id gets a new row that points at the custom item.
  if (ItemRow row = FindRow(rc, r.m_itemId)) {
    SetCell(row->count, kOwnedCount);
  } else {
    row = NewRow(r.m_itemId, kOwnedCount);
    SetCell(row->custom_item_id, r.m_customItemId);
    OwnedItems(rc)->push_back(row);
  }
  // Comes after the row change so listeners see the item, and before the balances are updated.
  rc.onChangeItem.Raise(r.m_itemId);
  rc.SetGolds(r.m_golds);
  rc.SetMoney(r.m_money);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryBuyCustomItem::Handler> Cl2Rc_TryBuyCustomItem::SendRequest(
    Rc& rc, int32_t customItemId, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_customItemId = customItemId;
  return Send<Cl2Rc_TryBuyCustomItem>(rc, handler, std::move(callback));
}

// ---- 59 ----

EOpRet Cl2Rc_TryBuyBundle::Handler::OnStart() {
  const auto& r = *m_response;
  if (!r.m_bSuccess) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  // When the local database does not know the bundle, or the answer has no item map, the owned
  // items stay as they are and only the balances below are stored.
  if (StaticDb::Instance().bundles->ContainsKey(r.m_bundleID) && r.m_items) {
    // Every entry converted with its skin. An entry that names no skin keeps the skin its
    // owned row had: a bundle adds items, it takes no skin off an item already owned.
    std::vector<ItemRow> rows;
    // The new rows are gathered apart from the owned list because the loop still searches the old
    // rows for their skins. An entry that fails to convert also leaves the account's list
    // unchanged.
    rows.reserve(r.m_items->size());
    for (const auto& [id, info] : *r.m_items) {
      ItemRow row = info->ToDbItem(id);
      // For example, if row 12 is owned with skin 7 and the entry for 12 has skin 0, the new row
      // gets skin 7. With skin 9 in the entry, the old skin is not consulted.
      if (info->m_skinId <= 0) {
        if (ItemRow owned = FindRow(rc, id); owned && HasValue(owned->skin_id))
          SetCell(row->skin_id, owned->skin_id->Value());
      }
      rows.push_back(row);
    }
    rc.Items = MMO::Common::NewList<ItemRow>();
    *rc.Items = std::move(rows);
  }
  rc.SetGolds(r.m_iGolds);
  rc.SetMoney(r.m_iMoney);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryBuyBundle::Handler> Cl2Rc_TryBuyBundle::SendRequest(
    Rc& rc, int32_t bundleID, base::NullableString orderId, base::NullableString signature,
    FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  // The digest must be taken before the next line moves orderId into the request; after the move
  // its text could no longer be relied on.
  request.m_strToken = PurchaseDigest(rc.Token, orderId.ValueOrEmpty());
  request.m_strOrder = std::move(orderId);
  request.m_strTransaction = std::move(signature);
  request.m_bundleID = bundleID;
  return Send<Cl2Rc_TryBuyBundle>(rc, handler, std::move(callback));
}

// ---- 60 ----

EOpRet Cl2Rc_GetBundles::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = *TheRc();
  // Read once, so both ends count from the same moment. The answer gives remaining times, not
  // dates: with two hours left at 12:00 local time, the bundle ends at 14:00.
  const base::DateTime now = engine::Clock::LocalNow();
  rc.StarterBundle = base::New<Bundle>(r.m_starter_bundle, now + r.m_starter_bundle_endtime);
  rc.RotateBundle = base::New<Bundle>(r.m_rotate_bundle, now + r.m_rotate_bundle_endtime);
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetBundles::Handler> Cl2Rc_GetBundles::SendRequest(Rc& rc, int32_t accId,
                                                                   FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_accId = accId;
  return Send<Cl2Rc_GetBundles>(rc, handler, std::move(callback));
}

// ---- 68 ----

EOpRet Cl2Rc_GetSpecialOffers::Handler::OnStart() {
  auto offers = base::New<SpecialOffersSvInfo>();
  // Stamped on arrival, so a reader can work out how long ago the offers were received.
  offers->m_receiveTime = engine::Time::time();
  offers->m_offersInfo = m_response->m_offers;
  // Assigned only after both members are filled, replacing the previous offers as a whole. It goes
  // to the current account client, which need not be the one that sent the request.
  CurrentRc().SpecialOffers = offers;
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetSpecialOffers::Handler> Cl2Rc_GetSpecialOffers::SendRequest(
    Rc& rc, FinishCallback callback) {
  return Send<Cl2Rc_GetSpecialOffers>(rc, base::New<Handler>(rc), std::move(callback));
}

}  // namespace Reseption::Operations

// ---- The shop requests of the account client ----

namespace Reseption {

// The handler returned by SendRequest is dropped here, so the callback is the caller's way to
// learn the outcome. The same holds for the two methods below.
void Rc::TryBuyVehicle(int32_t iVehicleId, const base::NullableString& orderId,
                       const base::NullableString& signature,
                       const base::NullableString& strSaleToken, FinishCallback callback) {
  Operations::TryBuyVehicle::SendRequest(*this, iVehicleId, orderId, signature, strSaleToken,
                                         std::move(callback));
}

void Rc::TryBuyBundle(int32_t bundleID, const base::NullableString& orderId,
                      const base::NullableString& signature, FinishCallback callback) {
  Operations::Cl2Rc_TryBuyBundle::SendRequest(*this, bundleID, orderId, signature,
                                              std::move(callback));
}

void Rc::GetBundles(FinishCallback callback) {
  // Asks for the account id this client holds at the time of the call, so the id must already be
  // set.
  Operations::Cl2Rc_GetBundles::SendRequest(*this, AccountId, std::move(callback));
}

}  // namespace Reseption
