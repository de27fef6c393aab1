/*
 * Links the account connection to the account model. Init connects the peer and registers the
 * operations, after which Update services the peer and the network callbacks arrive from there. A
 * response goes to the peer's operation manager, which matches it to its request, while a pushed
 * event is decoded into a handler bound to one of this client's methods and run at once. Status
 * changes move the connection state and are passed to the listener. The rest answers questions
 * about the model, where item checks combine the owned rows with the static database's prices and
 * part counts.
 */
#include "client/Rc.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Enum.h"
#include "client/AccountOperations.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "protocol/NetCore.h"
#include "staticdb/StaticDb.h"

namespace Reseption {

using MMO::Common::EDataType;
using MMO::Common::EType;
using MMO::Network::StatusCode;

// A strong reference: the current client stays alive until another takes its place, even if its
// holder lets go.
base::Ptr<Rc> Rc::s_instance;

base::Ptr<Rc> Rc::Create(const base::Ptr<IRcListener>& listener, base::Ptr<NetSettings> settings) {
  auto rc = base::New<Rc>(listener, std::move(settings));
  s_instance = rc;
  return rc;
}

Rc::Rc(const base::Ptr<IRcListener>& listener, base::Ptr<NetSettings> settings)
    : m_listener(listener), m_settings(std::move(settings)) {}

bool Rc::Init(const base::Ptr<Peer>& peer) {
  m_peer = peer;
  // The settings must not be null; they are read before the peer is checked.
  const base::NullableString& address = m_settings->DeterminatedServerAddress();
  engine::Debug::Log("Connect to RC: " + address.ValueOrEmpty());
  auto config = MMO::Network::NetCore::Config();
  const std::string key = config ? config->m_connectionKey : std::string();
  if (!peer || !peer->Connect(address.ValueOrEmpty(), m_settings->ServerPort(), key)) return false;
  m_connectState = ERcConnectState::WAITING_FOR_CONNECT;
  // Registrations live in the peer's own manager, so every new peer needs them again; a request
  // sent before this point is refused.
  RegisterAccountOperations(peer->OpManager());
  return true;
}

void Rc::Update() {
  // The peer is held for the call: a listener callback may replace it.
  if (base::Ptr<Peer> peer = m_peer) peer->Service();
}

bool Rc::RequestOperation(EType eType, const base::Ptr<MMO::Common::IOperationHandler>& handler,
                          FinishCallback finishCallback, bool bReliable) {
  // The local reference keeps the peer and its manager alive for the whole call, even if m_peer is
  // replaced meanwhile.
  base::Ptr<Peer> peer = m_peer;
  if (!peer) return false;
  if (peer->OpManager().RequestOperation(eType, handler, std::move(finishCallback), bReliable))
    return true;
  engine::Debug::Log("Invalid operation request! " + base::EnumName(eType));
  return false;
}

// Empty because the work of a disconnect is done in OnStatusChanged.
void Rc::SetDisconnected(StatusCode) {}

void Rc::OnEvent(const MMO::Network::Packets::EventData& eventData) {
  const auto code = static_cast<EDataType>(eventData.Code());
  // The reader receives this client as its source of handlers, and Instance supplies the one for
  // the code.
  base::Ptr<MMO::Common::IEventHandler> handler = MMO::Common::EventDataReader::ReadData(
      *this, code, eventData.Bytes(), eventData.DataOffset());
  // An event without a handler is logged and dropped; the connection and the model stay as they
  // were.
  if (!handler) {
    engine::Debug::LogError(MMO::Common::EventDataReader::InvalidEventText(
        MMO::Common::EventDataReader::kAccountPrefix, code));
    return;
  }
  handler->Exec();
}

void Rc::OnOperationResponse(const MMO::Network::Packets::OperationResponse& response) {
  base::Ptr<Peer> peer = m_peer;
  // With no peer there is no manager that could know the request, so the response is dropped.
  if (!peer) return;
  peer->OpManager().OnOperationResponsed(response.OperationCode(), response.UniqId(),
                                         response.Bytes(), response.DataOffset(),
                                         response.ReturnCode());
}

void Rc::OnStatusChanged(StatusCode statusCode) {
  switch (statusCode) {
    case StatusCode::Connect:
      // Stored before the listener is told, so a listener that asks for the state already sees the
      // new one.
      m_connectState = ERcConnectState::CONNECT;
      if (auto listener = Listener()) listener->OnConnect();
      break;
    case StatusCode::Disconnect:
    case StatusCode::TimeoutDisconnect:
      m_connectState = ERcConnectState::DISCONNECT;
      // The group does not outlast the connection and is gone before the listener hears of it. The
      // other model fields are left as they are.
      Group = nullptr;
      if (auto listener = Listener()) listener->OnDisconnect(statusCode);
      break;
    default:
      break;
  }
}

// T is deduced from the method's parameter, so the type that is decoded and the type the method
// accepts cannot differ. Each call makes a new handler.
template <class T>
base::Ptr<MMO::Common::IEventHandler> Rc::Bind(void (Rc::*method)(const base::Ptr<T>&)) {
  // The handler runs inside this client's servicing, so the client outlives it.
  return base::New<MMO::Common::EventHandler<T>>(
      [this, method](const base::Ptr<T>& data) { (this->*method)(data); });
}

// A new account event needs a case here; without one it gets null, and OnEvent reports it as
// invalid.
base::Ptr<MMO::Common::IEventHandler> Rc::Instance(EDataType type) {
  switch (type) {
    case EDataType::Rc2Cl_JoinGame:
      return Bind(&Rc::OnEvent_Rc2Cl_JoinGame);
    case EDataType::Rc2Cl_StartSale:
      return Bind(&Rc::OnEvent_Rc2Cl_StartSale);
    case EDataType::Rc2Cl_ChatMessage:
      return Bind(&Rc::OnEvent_Rc2Cl_ChatMessage);
    case EDataType::Rc2Cl_AddFriendRequest:
      return Bind(&Rc::OnEvent_Rc2Cl_AddFriendRequest);
    case EDataType::Rc2Cl_ChangeFriendState:
      return Bind(&Rc::OnEvent_Rc2Cl_ChangeFriendState);
    case EDataType::Rc2Cl_ChangeGroupState:
      return Bind(&Rc::OnEvent_Rc2Cl_ChangeGroupState);
    case EDataType::Rc2Cl_GroupRequest:
      return Bind(&Rc::OnEvent_Rc2Cl_GroupRequest);
    case EDataType::Rc2Cl_ChangeItemUpgrade:
      return Bind(&Rc::OnEvent_Rc2Cl_ChangeItemUpgrade);
    case EDataType::Rc2Cl_UpdateStaticDb:
      return Bind(&Rc::OnEvent_Rc2Cl_UpdateStaticDb);
    case EDataType::Rc2Cl_QuestionTask:
      return Bind(&Rc::OnEvent_Rc2Cl_QuestionTask);
    case EDataType::Rc2Cl_UpdateClanInfo:
      return Bind(&Rc::OnEvent_Rc2Cl_UpdateClanInfo);
    default:
      return nullptr;
  }
}

void Rc::OnGameEnd(const base::Ptr<MMO::Common::GameEnd>&, int32_t) {}

// ---- Account model ----

void Rc::SetGolds(int32_t value) {
  // A subscriber that reads Golds() during the event still gets the old amount: going from 100 to
  // 150 it is told (100, 150) while Golds() returns 100. The new amount must be taken from the
  // argument.
  if (value != m_iGoldsCount) OnGoldChanges.Raise(m_iGoldsCount, value);
  m_iGoldsCount = value;
}

void Rc::SetMoney(int32_t value) {
  if (value != m_iMoneyCount) OnMoneyChanges.Raise(m_iMoneyCount, value);
  m_iMoneyCount = value;
}

void Rc::SetXp(int32_t value) {
  if (value != m_iXpCount) OnXpChanges.Raise(m_iXpCount, value);
  m_iXpCount = value;
}

int32_t Rc::VipEndSecondsTime() const {
  // The division below drops the fraction, so 90.7 seconds left read as 90 and 0.7 as 0. IsVip
  // therefore turns false during the last second.
  const base::TimeSpan left = m_vipTimeEnd - engine::Clock::LocalNow();
  // The default end lies centuries back, past what 32 bits of seconds hold.
  const int64_t seconds = left.Ticks() / base::TimeSpan::TicksPerSecond;
  // Clamping before the cast keeps the sign: a far past end reads as the smallest 32-bit value
  // instead of wrapping to a positive number that would pass for an active VIP.
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void Rc::SetVipEndSecondsTime(int32_t seconds) {
  // Keeping the end as a moment rather than a remainder lets the time run down without updates,
  // but a change of the local clock shifts it.
  m_vipTimeEnd = engine::Clock::LocalNow().AddSeconds(seconds);
}

bool Rc::IsClanLeader() const {
  // Leadership is known only once the clan's details are loaded; until then the answer is false,
  // whatever ClanId says.
  return ClanInfo && ClanInfo->m_leaderId == AccountId;
}

void Rc::SetActiveUpgrade(base::Ptr<::Reseption::ActiveUpgrade> value) {
  m_activeUpgrade = std::move(value);
  OnChangeActiveUpgrade.Raise();
}

Rc::ChatList Rc::GetChatMessages(int32_t iChannelId) const {
  // The caller shares the stored list, so changes made through it show in the model.
  if (const ChatList* list = m_arChatMessages.find(iChannelId)) return *list;
  return base::New<std::vector<SChatMessage>>();
}

void Rc::ClearChatMessages(int32_t channelId) {
  // Lists already handed out live on with their holders, and the set of channels with unread
  // messages is not touched.
  m_arChatMessages.Remove(channelId);
}

namespace {

// A missing or empty cell matches nothing, not even 0, so a search for id 0 does not pick up rows
// that simply lack that kind of id.
bool CellIs(const Sql2Cs::IntColumn& cell, int32_t value) {
  return cell && !cell->IsNull() && cell->Value() == value;
}

// The cell's value; a missing or empty cell reads 0.
int32_t CellValue(const Sql2Cs::IntColumn& cell) {
  return cell && !cell->IsNull() ? cell->Value() : 0;
}

// Returns the first match in list order and skips null rows, so predicates may rely on a real row.
template <class Pred>
Rc::ItemRow FirstRow(const Rc::ItemList& items, Pred pred) {
  if (!items) return nullptr;
  for (const Rc::ItemRow& row : *items)
    if (row && pred(*row)) return row;
  return nullptr;
}

// Owned outright (a negative count) or holding the parts to craft it.
bool IsOwned(const Rc::ItemRow& row, int32_t partsToCraft) {
  if (!row) return false;
  const int32_t count = CellValue(row->count);
  // With 50 parts to craft, counts of -1 and 50 pass and 49 does not. If no parts are needed, a
  // count of 0 passes too.
  return count < 0 || count >= partsToCraft;
}

}  // namespace

// Searches by the row's own id and ignores the count, so a row with a count of 0 is found as well.
Rc::ItemRow Rc::FindItem(int32_t itemId) const {
  return FirstRow(Items, [&](const ::StaticData::item& r) { return CellIs(r.id, itemId); });
}

bool Rc::IsHaveWeapon(int32_t weaponId) const {
  return GetItemByWeaponId(weaponId) != nullptr;
}

// The count is part of the search, so a row with none left is passed over in favour of a later
// one. Unlike IsOwned, a negative count does not qualify here.
Rc::ItemRow Rc::GetItemByWeaponId(int32_t weaponId) const {
  return FirstRow(Items, [&](const ::StaticData::item& r) {
    return CellIs(r.weapon_id, weaponId) && CellValue(r.count) > 0;
  });
}

bool Rc::IsHaveCustomItem(int32_t customId) const {
  ItemRow row = FirstRow(
      Items, [&](const ::StaticData::item& r) { return CellIs(r.custom_item_id, customId); });
  // Leaving early means the static database is consulted only for ids the account has a row for.
  if (!row) return false;
  const auto& custom = StaticDb::Instance().custom_item->at(customId);
  return IsOwned(row, custom->parts_to_craft->Value());
}

bool Rc::IsHaveVehicleItem(int32_t vehicleId) const {
  ItemRow row =
      FirstRow(Items, [&](const ::StaticData::item& r) { return CellIs(r.vehicle_id, vehicleId); });
  if (!row) return false;
  const auto& vehicle = StaticDb::Instance().vehicle->at(vehicleId);
  return IsOwned(row, vehicle->parts_to_craft->Value());
}

bool Rc::IsHaveResourceToBuyVehicle(int32_t vehiceId) const {
  const auto& vehicle = StaticDb::Instance().vehicle->at(vehiceId);
  // The price flag picks a single currency: at a price of 500 with the flag at 1, Money must be at
  // least 500 and Golds are ignored. Any other flag value reverses the roles.
  const int32_t funds = vehicle->is_hard_price->Value() == 1 ? Money() : Golds();
  return funds >= vehicle->price->Value();
}

// Compares funds with the listed price only; whether the item is already owned is not considered.
bool Rc::IsHaveResourceToBuyCustom(int32_t customId) const {
  const auto& custom = StaticDb::Instance().custom_item->at(customId);
  const int32_t funds = custom->is_hard_price->Value() == 1 ? Money() : Golds();
  return funds >= custom->price->Value();
}

int32_t Rc::TryGetEquipSlotValue(EWeaponSlotType slotType) const {
  if (!Equip) return -1;
  const int32_t* itemId = Equip->find(slotType);
  // A stored 0 is returned as 0, so callers can tell it from a slot without an entry.
  return itemId ? *itemId : -1;
}

}  // namespace Reseption
