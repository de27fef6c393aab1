/*
 * Sets up a connected battle client on a scripted peer and turns plain test calls into the events
 * a server would send. The constructor brings up the network library, the content, the client and
 * the rule view; Subscribe then makes an item and SetProperties fills it, in that order. Events go
 * through Push, which also delivers them, so their effect on the items can be read at once, while
 * component starts wait for a frame of `loop`. The view lookups go from item id to user data to
 * transform to component, and the request readers turn what the peer received into plain values.
 * The game context is one shared instance, so the destructor has to put back what a test may have
 * changed.
 */
#include "tests/world/BotFixture.h"

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "engine/Transform.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/ItemUserData.h"
#include "protocol/NetCore.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/testing/CapturingLogger.h"

namespace world_test {

using engine::Vector3;
using MMO::Common::EItemType;

namespace {

// A missing vector becomes zero, so in an AiRequest an absent target cannot be told from one at
// the origin.
Vector3 ToVector(const base::Ptr<Mathv::Vec3>& v) {
  return v ? Vector3(v->x, v->y, v->z) : Vector3::zero();
}

}  // namespace

void BotRules::Start() {
  Core::Game::Instance()->Rules = engine::Ref<Core::IGameRules>(this);
}

void BotRules::OnDestroy() {
  auto game = Core::Game::Instance();
  // Clears the slot just when it still holds this object; a rule view that has since taken its
  // place stays registered.
  if (game->Rules == engine::Ref<Core::IGameRules>(this)) game->Rules.reset();
}

BotFixture::BotFixture() {
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = std::make_shared<MMO::Network::testing::CapturingLogger>();
  // The library gets its configuration before the client is created; the destructor takes it back
  // with a null one.
  MMO::Network::NetCore::InitLibriry(config);
  content::RegisterAssetCatalogues();
  content::RegisterBattleAssets();
  content::RegisterAvatarViews();
  net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
  peer = base::New<client::testing::ScriptedPeer>(net, false);
  net->Init(peer);
  Service();
  rules = engine::GameObject::Create("Rules")->AddComponent<BotRules>();
  // The rule view registers in Start, which needs a frame, so Rules is set by the time a test's
  // SetUp runs.
  loop.Frame();
}

BotFixture::~BotFixture() {
  // The game context outlives the fixture, so an ended game would otherwise carry over into the
  // next test.
  Core::Game::Instance()->IsEnd = false;
  MMO::Network::NetCore::InitLibriry(nullptr);
}

void BotFixture::EnterLocal(const Vector3& at) {
  net->OnEnterToWorld(1, at, 0.0f, nullptr);
  const Core::ItemUserData* data = Core::ItemUserData::From(net->Avatar()->UserData());
  // A failed ASSERT returns from this function alone; the caller goes on, with `local` still
  // empty.
  ASSERT_TRUE(data && data->transform);
  local = data->transform->GetComponent<LevelObjects::Player>();
  ASSERT_TRUE(local);
  rules->LocalPlayer = local;
  MMO::Common::ItemCustomProperties props;
  props.SetInt("team", 1);
  props.SetInt("hp", 100);
  props.SetInt("hp.max", 100);
  props.SetInt("vehicleId", 1);
  MMO::Common::ItemProperties event;
  event.m_itemId = 1;
  event.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  event.m_revisionId = 1;
  *event.m_properties = props;
  Push(event);
}

base::Ptr<ForeignItem> BotFixture::Subscribe(int32_t id, MMO::Common::EAiType ai, const Vector3& at,
                                             std::vector<int32_t> weapons) {
  MMO::Common::ItemSubscribed item;
  item.m_itemId = id;
  item.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  item.m_positionX = at.x;
  item.m_positionY = at.y;
  item.m_positionZ = at.z;
  item.m_avatarsItemId = id;
  item.m_replication = base::New<MMO::Common::ItemReplicationSnapshot>();
  item.m_replication->m_id = id;
  item.m_replication->m_aiType = static_cast<uint8_t>(ai);
  item.m_replication->m_forward = base::New<Mathv::Vec3>(0.0f, 0.0f, 1.0f);
  // Without weapons the equipment map stays null and is not sent as an empty one.
  if (!weapons.empty()) {
    item.m_equipment =
        MMO::Common::NewMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>();
    for (int32_t slot : weapons) {
      // Each slot gets objects of its own, so a change to one slot's bullets cannot show up in
      // another.
      auto info = base::New<MMO::Common::ItemEquipmentSlotInfo>();
      info->m_weaponId = 14;
      info->m_count = 1;
      info->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
      info->m_params->m_armoredBullets = 50;
      info->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
      item.m_equipment->Set(slot, info);
    }
  }
  Push(item);
  base::Ptr<Item> made;
  // Push has already serviced the client, so the item made from the event can be looked up here.
  net->TryGetItem(EItemType::Avatar, id, made);
  return base::As<ForeignItem>(made);
}

void BotFixture::SetProperties(int32_t id, int32_t team,
                               const MMO::Common::ItemCustomProperties& extra) {
  base::Ptr<Item> item;
  net->TryGetItem(EItemType::Avatar, id, item);
  MMO::Common::ItemProperties event;
  event.m_itemId = id;
  event.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  // Each call counts one past the item's current revision: after a set with revision 1 the next
  // carries 2. An unknown item starts at 1.
  event.m_revisionId = item ? item->PropertyRevision() + 1 : 1;
  *event.m_properties = extra;
  // The fixed keys are written after `extra` was copied, so they win: an "hp" of 5 in `extra`
  // still ends as 100.
  event.m_properties->SetInt("vehicleId", 40);
  event.m_properties->SetInt("team", team);
  event.m_properties->SetInt("hp", 100);
  event.m_properties->SetInt("hp.max", 100);
  event.m_properties->SetInt("move_speed", 10);
  event.m_properties->SetString("name", base::NullableString("Bot" + std::to_string(id)));
  Push(event);
}

MMO::Common::Sv2Cl_AiChangeState BotFixture::AiEvent(int32_t itemId, int32_t messageId) {
  MMO::Common::Sv2Cl_AiChangeState event;
  event.itemId = itemId;
  event.messageId = messageId;
  return event;
}

// An unknown id, missing user data or a missing transform each give an empty reference, so callers
// can test the result.
engine::Ref<LevelObjects::ItemView> BotFixture::AnyViewOf(int32_t id) const {
  base::Ptr<Item> item;
  if (!net->TryGetItem(EItemType::Avatar, id, item)) return {};
  const Core::ItemUserData* data = Core::ItemUserData::From(item->UserData());
  return data && data->transform ? data->transform->GetComponent<LevelObjects::ItemView>()
                                 : engine::Ref<LevelObjects::ItemView>();
}

engine::Ref<LevelObjects::ForeignPlayer> BotFixture::ViewOf(int32_t id) const {
  engine::Ref<LevelObjects::ItemView> view = AnyViewOf(id);
  return view ? view->GetComponent<LevelObjects::ForeignPlayer>()
              : engine::Ref<LevelObjects::ForeignPlayer>();
}

std::vector<AiRequest> BotFixture::Requests(size_t since) const {
  std::vector<AiRequest> out;
  for (const auto& sent : peer->RequestsOf(MMO::Common::EType::Cl2Sv_AiRequest)) {
    auto r = sent.As<Operations::Cl2Sv_AiRequest::Request>();
    AiRequest a;
    a.type = static_cast<EAiReqType>(r->m_type);
    a.itemId = r->m_itemId;
    a.messageId = r->m_messageId;
    a.target = ToVector(r->m_target);
    a.targetItemId = r->m_targetItemId;
    a.clPos = ToVector(r->m_clPos);
    // A null list leaves the path without a value, while an empty list gives an empty vector; the
    // two stay distinct.
    if (r->m_path) {
      a.path.emplace();
      for (const auto& p : *r->m_path) a.path->push_back(ToVector(p));
    }
    a.reliable = sent.reliable;
    out.push_back(std::move(a));
  }
  // Keeps the iterator below inside the list. With five requests, `since` 3 gives the last two,
  // and 5 or more gives none.
  if (since >= out.size()) return {};
  return std::vector<AiRequest>(out.begin() + static_cast<std::ptrdiff_t>(since), out.end());
}

// `since` counts requests of all types, not just of `type`, so a value from RequestCount fits
// here.
std::vector<AiRequest> BotFixture::RequestsOf(EAiReqType type, size_t since) const {
  std::vector<AiRequest> out;
  for (AiRequest& r : Requests(since))
    if (r.type == type) out.push_back(std::move(r));
  return out;
}

}  // namespace world_test
