/*
 * Applies the server's answers about weapon counts, equipment and weapon skins to the account, and
 * sends the choice of hat and vehicle. Item rows are changed in place after a search by weapon or
 * item id, while the equipment map is replaced as a whole. The skin answer also settles the
 * provisional negative ids that the roll box gives to weapons it adds.
 */
#include "client/ops/InventoryOperations.h"

#include <utility>

#include "staticdb/StaticDb.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;

// ---- 58 ----

EOpRet Cl2Rc_ConsumeWeapon::Handler::OnStart() {
  const auto& r = *m_response;
  Rc& rc = CurrentRc();
  if (!rc.Items) return EOpRet::SUCCESS;
  for (const ItemRow& row : *rc.Items) {
    // The first row with this weapon takes the count from the answer, and the search stops there.
    // Without a match nothing changes.
    if (row && CellIs(row->weapon_id, r.m_weaponId)) {
      SetCell(row->count, r.m_count);
      break;
    }
  }
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_ConsumeWeapon::Handler> Cl2Rc_ConsumeWeapon::SendRequest(Rc& rc, int32_t weaponId,
                                                                         FinishCallback callback) {
  auto handler = base::New<Handler>();
  handler->Request()->m_weaponId = weaponId;
  return Send<Cl2Rc_ConsumeWeapon>(rc, handler, std::move(callback));
}

// ---- 61 ----

EOpRet Cl2Rc_TryChangeEquipSlot::Handler::OnStart() {
  const auto& r = *m_response;
  if (r.m_error != 0) return EOpRet::SUCCESS;
  // Built anew, not merged, so a slot missing from the answer is gone from Equip afterwards. An
  // answer without a map leaves Equip empty.
  auto equip = MMO::Common::NewMap<Rc::EWeaponSlotType, int32_t>();
  if (r.m_equip)
    for (const auto& [slot, itemId] : *r.m_equip)
      equip->Set(static_cast<Rc::EWeaponSlotType>(slot), itemId);
  TheRc()->Equip = equip;
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_TryChangeEquipSlot::Handler> Cl2Rc_TryChangeEquipSlot::SendRequest(
    Rc& rc, base::NullableString slotName, int32_t itemInstanceId, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_slotName = std::move(slotName);
  request.m_itemInstanceId = itemInstanceId;
  return Send<Cl2Rc_TryChangeEquipSlot>(rc, handler, std::move(callback));
}

// ---- 71, 72 ----

base::Ptr<Cl2Rc_ChangeCustomItem::Handler> Cl2Rc_ChangeCustomItem::SendRequest(
    Rc& rc, int32_t hatId, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_hatId = hatId;
  return Send<Cl2Rc_ChangeCustomItem>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_ChangeVehicle::Handler> Cl2Rc_ChangeVehicle::SendRequest(Rc& rc, int32_t vehicleId,
                                                                         FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_vehicleId = vehicleId;
  return Send<Cl2Rc_ChangeVehicle>(rc, handler, std::move(callback));
}

// ---- 76 ----

EOpRet Cl2Rc_ChangeWeaponSkin::Handler::OnStart() {
  const auto& r = *m_response;
  if (!r.m_success) return EOpRet::SUCCESS;
  Rc& rc = *TheRc();
  if (!rc.Items) return EOpRet::SUCCESS;
  // The weapon the skin belongs to; a skin the database lacks names none.
  int32_t skinWeapon = 0;
  // Kept apart from the id, so that the initial 0 is not compared with the rows when no weapon was
  // found.
  bool skinHasWeapon = false;
  if (r.m_skinId > 0) {
    if (const auto* custom = StaticDb::Instance().custom_item->find(r.m_skinId);
        custom && *custom && HasValue((*custom)->weapon_id)) {
      skinWeapon = (*custom)->weapon_id->Value();
      skinHasWeapon = true;
    }
  }
  for (const ItemRow& row : *rc.Items) {
    if (!row) continue;
    // A provisional row gets its real id first, so that the comparison below finds it in the same
    // pass. With a skin for weapon 7 and item id 81 in the answer, row -57 of weapon 7 becomes 81
    // and then takes the skin.
    if (HasValue(row->id) && row->id->Value() < 0 && skinHasWeapon &&
        CellIs(row->weapon_id, skinWeapon))
      SetCell(row->id, r.m_itemId);
    if (CellIs(row->id, r.m_itemId)) {
      SetCell(row->skin_id, r.m_skinId);
      // Raised after the id and the skin are stored, so listeners can look the row up by its final
      // id.
      CurrentRc().onChangeItem.Raise(ValueOr0(row->id));
      break;
    }
  }
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_ChangeWeaponSkin::Handler> Cl2Rc_ChangeWeaponSkin::SendRequest(
    Rc& rc, int32_t weaponId, int32_t customItemId, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_weaponId = weaponId;
  request.m_customItemId = customItemId;
  return Send<Cl2Rc_ChangeWeaponSkin>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations

// ---- The selections of the account client ----

namespace Reseption {

void Rc::SelectedVechicle(int32_t vehicleId) {
  // The choice is stored at once, without waiting for the answer, and the request carries no
  // callback.
  SelectedVechicleId = vehicleId;
  Operations::Cl2Rc_ChangeVehicle::SendRequest(*this, vehicleId, nullptr);
}

void Rc::SetHatId(int32_t hatId) {
  CustomHatId = hatId;
  Operations::Cl2Rc_ChangeCustomItem::SendRequest(*this, hatId, nullptr);
}

}  // namespace Reseption
