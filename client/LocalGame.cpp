/*
 * Plays the server's part inside the client, so that the game can log in and enter a world without
 * a network. RequestOperation and SendEvent2Client only queue; Service does the work, passing
 * requests to the operations registered in LocalServer, then delivering the answers, then the
 * events. A peer serves either login or the world, as bToRc decides. Entering the world lays out
 * weapon items and records them in the peer, where a later pick-up finds them. Item ids and
 * revision numbers come from one static counter shared by the peers.
 */
#include "client/LocalGame.h"

#include <exception>
#include <utility>

#include "base/Failure.h"
#include "client/NetGame.h"
#include "client/Scene.h"
#include "client/objects/ServerWorldObjects.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "protocol/EDataType.h"
#include "protocol/SharedTypes.h"
#include "staticdb/rules/BonusDb.h"

namespace LocalGame {

using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Common::ReturnCode;
using MMO::Network::Packets::EventData;
using MMO::Network::Packets::OperationRequest;

namespace {

// The token the local account side hands out: it is never checked, since the local battle side
// does not read the request that carries it.
constexpr const char* kFixedToken = "LocalToken";

// Keeps one failed request, answer or event from stopping the rest of a Service call.
void LogFailure(const std::exception& e) {
  engine::Debug::LogError(base::ExceptionFullText(e));
}

}  // namespace

// ---- LocalServer ----

LocalServer::LocalServer(PeerLocalServer& peer, bool bToRc) {
  // The two sides do not overlap: a login peer has no world operations registered, and a world
  // peer has no login.
  if (bToRc) {
    m_opManager.Register(base::New<RC::Login>(peer));
  } else {
    m_opManager.Register(base::New<SV::EnterToWorld>(peer));
    m_opManager.Register(base::New<SV::TryPickUp>(peer));
  }
}

// Runs one request to its end and returns the answer's body as bytes; the return code comes back
// through the reference.
MMO::Network::ByteArray LocalServer::InvokeOp(const OperationRequest& request,
                                              ReturnCode& returnCode) {
  return m_opManager.OnOperationRequested(
      request.OperationCode(), MMO::Network::BytesOf(request.Parameters()), 0, returnCode);
}

// ---- PeerLocalServer ----

int32_t PeerLocalServer::s_itemId = 9999;

// m_server receives *this while the peer is still being built. The operations may keep that
// reference, but a shared pointer to the peer can be had only later, which is why SharedPeer asks
// for it when a handler is created.
PeerLocalServer::PeerLocalServer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener,
                                 bool bToRc)
    : Peer(listener, bToRc), m_server(*this, bToRc) {
  engine::Debug::Log("Instance Local Game");
  // A first run without stored amounts starts with 0 of each.
  m_money = engine::PlayerPrefs::GetInt(kMoneyKey, 0);
  m_gold = engine::PlayerPrefs::GetInt(kGoldKey, 0);
  m_token = kFixedToken;
}

// The address arguments are ignored. The listener hears of the connection from the next Service,
// not from inside this call, just as with a reply that takes time to arrive.
bool PeerLocalServer::Connect(const std::string&, int, const std::string&) {
  m_connetRequest = true;
  engine::Debug::Log("LG - connect");
  return true;
}

void PeerLocalServer::Disconnect() {
  // There is no connection to close; the queues and a pending connect are left as they are.
  engine::Debug::Log("LG - disconnect");
}

// True means that the request was queued. Its answer comes with a later Service.
bool PeerLocalServer::RequestOperation(const OperationRequest& request, bool) {
  m_queue2Server.push_back(request);
  return true;
}

// Meant to be called repeatedly, since nothing is delivered outside it. The order is fixed:
// connect status, requests, answers, events. Events that a handler queues while its request runs
// therefore go out in the same call, after the answer to that request.
void PeerLocalServer::Service() {
  // Held for the whole call: a callback may release the peer.
  const auto self = weak_from_this().lock();

  if (m_connetRequest) {
    // Cleared first, so that a listener that fails does not get the status again.
    m_connetRequest = false;
    if (auto listener = Listener()) listener->OnStatusChanged(MMO::Network::StatusCode::Connect);
  }

  // Taken out before they are answered: a request made while the answers are delivered waits for
  // the next Service.
  std::vector<OperationRequest> requests;
  requests.swap(m_queue2Server);
  std::vector<OpResponce> answers;
  for (const OperationRequest& request : requests) {
    // A request that throws is logged and gets no answer; the others still run.
    try {
      OpResponce answer;
      // The request's own id travels with the answer so that OnOperationResponsed can be given the
      // pair.
      answer.uniqId = request.UniqId();
      answer.data = m_server.InvokeOp(request, answer.code);
      answer.op = request.OperationCode();
      answers.push_back(std::move(answer));
    } catch (const std::exception& e) {
      LogFailure(e);
    }
  }

  // A second loop, so the whole batch has run before the first answer is delivered. A callback
  // therefore cannot affect requests of its own batch.
  for (const OpResponce& answer : answers) {
    try {
      OpManager().OnOperationResponsed(answer.op, answer.uniqId, MMO::Network::BytesOf(answer.data),
                                       answer.offset, answer.code);
    } catch (const std::exception& e) {
      LogFailure(e);
    }
  }

  // Likewise: an event queued while these are delivered goes out with the next Service.
  std::vector<EventData> events;
  events.swap(m_incommingEvents);
  for (const EventData& event : events) {
    try {
      // The listener is asked for anew at each event, because handling an earlier one may have
      // released it.
      if (auto listener = Listener()) listener->OnEvent(event);
    } catch (const std::exception& e) {
      LogFailure(e);
    }
  }
}

// Queued events keep their order, which EnterToWorld relies on to announce an avatar before
// changing it.
void PeerLocalServer::SendEvent2Client(const MMO::Common::Data& record) {
  m_incommingEvents.emplace_back(record);
}

// Keyed by the item's own id, the number a TryPickUp request sends back.
void PeerLocalServer::AddSvItem(const base::Ptr<MMO::Common::ItemSubscribed>& item) {
  m_svItems.Add(item->m_itemId, item);
}

int32_t PeerLocalServer::NextItemId() {
  // Incremented before use, so with the starting value 9999 the first number given out is 10000.
  return ++s_itemId;
}

// Uses the keys that the constructor reads, so a peer made later starts from these amounts.
void PeerLocalServer::WriteToDb() {
  engine::PlayerPrefs::SetInt(kMoneyKey, m_money);
  engine::PlayerPrefs::SetInt(kGoldKey, m_gold);
  engine::PlayerPrefs::Save();
}

// ---- Local operations ----

template <class Op>
base::Ptr<PeerLocalServer> LocalOperation<Op>::SharedPeer() const {
  // The returned pointer shares ownership, so a handler keeps its peer alive while it holds it.
  // That works only if the peer itself is owned by a shared pointer; a peer on the stack gives an
  // empty lock and the exception below.
  auto shared = m_svPeer->weak_from_this().lock();
  if (!shared) throw base::NullReference("The local peer is not held by a shared reference");
  return base::Ptr<PeerLocalServer>(std::static_pointer_cast<PeerLocalServer>(shared));
}

namespace RC {

base::Ptr<MMO::Common::IOperationHandler> Login::CreateHandler() {
  return base::New<Handler>(SharedPeer());
}

// Answers with a fixed profile; the token, money and gold alone come from the peer. The request is
// not read.
EOpRet Login::Handler::OnStart() {
  PeerLocalServer& peer = *Peer();
  auto& r = *m_response;
  r.m_eLoginType = MMO::Common::ELoginType::eNORMAL;
  r.m_iAccontId = 0;
  r.m_strConnectionToken = peer.Token();
  r.m_iMoney = peer.m_money;
  r.m_iGolds = peer.m_gold;
  r.m_strUserName = "LP";
  r.m_vehicles = MMO::Common::NewMap<int32_t, base::Ptr<MMO::Common::SItemInfo>>();
  // The one vehicle has key 0, which must match m_iSelectedVechicleId below.
  r.m_vehicles->Add(0, base::New<MMO::Common::SItemInfo>());
  r.m_friends = MMO::Common::NewList<base::Ptr<MMO::Common::FriendInfo>>();
  r.m_xp = 0;
  r.m_iAccountType = 0;
  r.m_iChatBannedMinutesTime = 0;
  r.m_iSelectedVechicleId = 0;
  r.m_iAccontCreateSecondsTime = 0;
  r.m_vipEndSecondsTime = 100000000;
  r.m_clanId = -1;
  r.m_sales = base::New<MMO::Common::SalesInfo>();
  return EOpRet::SUCCESS;
}

}  // namespace RC

namespace SV {

namespace {

// A change of one integer property of the foreign avatar.
void QueueForeignWeapon(PeerLocalServer& peer, const std::string& name, int32_t weaponId) {
  // Queues an event that carries just the one changed value. The revision comes from the item
  // counter, so a later change has a higher number than an earlier one.
  MMO::Common::ItemPropertiesChanged changed;
  changed.m_itemId = EnterToWorld::kForeignAvatarId;
  changed.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  changed.m_revisionId = PeerLocalServer::NextItemId();
  changed.m_newValues->SetInt(name, weaponId);
  peer.SendEvent2Client(changed);
}

}  // namespace

base::Ptr<MMO::Common::IOperationHandler> EnterToWorld::CreateHandler() {
  return base::New<Handler>(SharedPeer());
}

// Fills the answer with a fixed start position, world box and weapon slot, then queues the events
// that populate the world. These wait in the peer until the answer has been delivered.
EOpRet EnterToWorld::Handler::OnStart() {
  PeerLocalServer& peer = *Peer();
  auto& r = *m_response;
  r.m_itemId = kAvatarId;
  r.m_fPositionX = 123.8056f;
  r.m_fPositionY = 33.6f;
  r.m_fPositionZ = 240.2679f;
  r.m_rotate = 0.0f;
  r.m_strWorldName = "local";
  // The two corners lie at opposite ends of each axis, 200000 apart: x goes from -100000 here to
  // 100000 at the top left, while y goes the other way.
  r.m_fBottomRightX = -100000.0f;
  r.m_fBottomRightY = 100000.0f;
  r.m_fBottomRightZ = -100000.0f;
  r.m_fTopLeftX = 100000.0f;
  r.m_fTopLeftY = -100000.0f;
  r.m_fTopLeftZ = 100000.0f;
  r.m_fTileDimensionsX = 20.0f;
  r.m_fTileDimensionsY = 20.0f;
  r.m_fTileDimensionsZ = 20.0f;
  auto slot = base::New<MMO::Common::ItemEquipmentSlotInfo>();
  slot->m_itemInstanceId = 1000;
  slot->m_weaponId = kWeaponId;
  slot->m_count = 1;
  slot->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
  slot->m_params->m_armoredBullets = 30;
  slot->m_params->m_storageBullets = 180;
  slot->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
  r.m_equip = MMO::Common::NewMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>();
  // The weapon sits in slot 0 of the player's own avatar; the weapon queued at the end of this
  // method belongs to the foreign one.
  r.m_equip->Add(0, slot);

  MMO::Common::ItemSubscribed foreign;
  foreign.m_itemId = kForeignAvatarId;
  foreign.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  foreign.m_propertiesRevision = -1;
  foreign.m_avatarsItemId = 1;
  foreign.m_replication = base::New<MMO::Common::ItemReplicationSnapshot>();
  // Must precede the weapon change at the end, which refers to this avatar by its id.
  peer.SendEvent2Client(foreign);

  MMO::Common::ItemProperties properties;
  properties.m_itemId = kAvatarId;
  properties.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  properties.m_revisionId = 0;
  // Static, so the table is built once. A value and its ".max" are separate entries and need not
  // be equal: move_speed is 10 against a maximum of 100.
  static const std::pair<const char*, int32_t> kProperties[] = {
      {"vehicleId", 0},          {"parId", -1},      {"hatId", -1},           {"hp", 400},
      {"hp.max", 400},           {"move_speed", 10}, {"move_speed.max", 100}, {"damage_mult", 1000},
      {"damage_mult.max", 1000}, {"damage", 1000},   {"damage.max", 1000},    {"attack_cd", 10000},
      {"attack_cd.max", 10000},  {"arm_h", 0},       {"arm_h.max", 0},        {"arm_b", 0},
      {"arm_b.max", 0}};
  for (const auto& [name, value] : kProperties) properties.m_properties->SetInt(name, value);
  peer.SendEvent2Client(properties);

  SpawnBonuses();

  // The name follows the pattern that TryPickUp builds, "$weapon_" and the slot number, so a
  // pick-up into slot 0 replaces this weapon 14.
  QueueForeignWeapon(peer, "$weapon_0", 14);
  return EOpRet::SUCCESS;
}

// Lays out one weapon item for each bonus generator that draws a usable bonus. Without a game or a
// scene it returns quietly, and entering the world still succeeds.
void EnterToWorld::Handler::SpawnBonuses() {
  const base::Ptr<NetGame> game = NetGame::Instance();
  if (!game) return;
  World::Scene* scene = game->Scene().get();
  if (!scene) return;
  PeerLocalServer& peer = *Peer();
  const auto& bonuses = StaticData::Bonuses::BonusDb::m_bonuses();
  // A copy: a generator's reactions must not change the registry being walked.
  const auto objects = scene->RegisteredObjects().Values();
  for (const engine::Ref<World::SceneObjectWrapper>& obj : objects) {
    // The registry holds scene objects of various kinds; the cast gives null for those that are
    // not generators.
    auto* generator = dynamic_cast<MMO::Server::World::Objects::BonusGenerator*>(obj.get());
    if (!generator) continue;
    const int32_t id = generator->Id();
    try {
      // The draw is left in the generator's bonusId, which is read back below.
      generator->GenRandomBonus();
    } catch (const base::KeyNotFound&) {
      // A tier that the bonus database does not have: this generator lays out nothing.
      engine::Debug::LogWarning("LG - bonus generator " + std::to_string(id) + " has no tier " +
                                std::to_string(generator->bonusType));
      continue;
    }
    const int32_t bonusId = generator->bonusId;
    // A negative id lays out nothing and, unlike an unknown one, is not logged.
    if (bonusId < 0) continue;
    if (!bonuses.Contains(bonusId)) {
      // A bonus without a weapon row (or the untouched 0 of a generator that drew nothing):
      // skipped, so that one generator cannot make the whole entry fail.
      engine::Debug::LogWarning("LG - bonus generator " + std::to_string(id) + " has no bonus " +
                                std::to_string(bonusId));
      continue;
    }
    const StaticData::Bonuses::Bonus& bonus = bonuses.at(bonusId);
    auto item = base::New<MMO::Common::ItemSubscribed>();
    // Each item takes two numbers from the counter, here and for m_avatarsItemId: starting from
    // 9999, the first item gets 10000 and 10001, the next 10002 and 10003.
    item->m_itemId = PeerLocalServer::NextItemId();
    item->m_itemType = static_cast<uint8_t>(EItemType::Weapon);
    const Mathv::Vec3 pos = generator->Pos();
    item->m_positionX = pos.x;
    item->m_positionY = pos.y;
    item->m_positionZ = pos.z;
    // Of the generator's three angles only y is passed on, since the item has a single rotation
    // value.
    item->m_rotation = generator->RotEuler().y;
    item->m_propertiesRevision = -1;
    item->m_avatarsItemId = PeerLocalServer::NextItemId();
    item->m_replication = base::New<MMO::Common::ItemReplicationSnapshot>();
    item->m_replication->m_weaponId = bonus.m_recordWeapon->id->Value();
    // Recorded as well as sent: the event shows the item to the client, and the record lets
    // TryPickUp find its weapon by item id.
    peer.AddSvItem(item);
    peer.SendEvent2Client(*item);
  }
}

base::Ptr<MMO::Common::IOperationHandler> TryPickUp::CreateHandler() {
  return base::New<Handler>(SharedPeer());
}

// Looks up the weapon of the requested item and queues it as a property change of the foreign
// avatar. A request for slot 2 sets "$weapon_2". The client receives the success answer first and
// the change after it, in the same Service.
EOpRet TryPickUp::Handler::OnStart() {
  PeerLocalServer& peer = *Peer();
  const auto& request = *m_request;
  const auto& item = peer.Items().at(request.m_weaponItemId);
  QueueForeignWeapon(peer, "$weapon_" + std::to_string(request.m_weaponSlotId),
                     item->m_replication->m_weaponId);
  m_response->m_bSuccess = true;
  return EOpRet::SUCCESS;
}

}  // namespace SV

}  // namespace LocalGame
