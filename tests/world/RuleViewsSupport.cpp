/*
 * Gives rule view tests a net game to fill with avatar items, and feeds those items property
 * tables as if the server had sent them. The constructor registers the content and creates the
 * net, which each added item is then built on and entered in. Full sets and single changes draw on
 * one revision counter, so a later table has the higher revision whichever item it goes to. Views
 * are reached from an item through its user data.
 */
#include "tests/world/RuleViewsSupport.h"

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "game/GameSettings.h"
#include "game/ItemUserData.h"
#include "game/ItemView.h"

namespace worldtest {

using MMO::Common::EItemType;

RuleViewsTest::RuleViewsTest() {
  content::RegisterAssetCatalogues();
  content::RegisterBattleAssets();
  content::RegisterAvatarViews();
  net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
}

RuleViewsTest::~RuleViewsTest() = default;

base::Ptr<MyItem> RuleViewsTest::AddLocal(int32_t id) {
  auto item = base::New<MyItem>(id, EItemType::Avatar, net);
  net->AddItem(item);
  return item;
}

base::Ptr<AvatarItem> RuleViewsTest::AddForeign(int32_t id, MMO::Common::EAiType ai) {
  auto item = base::New<AvatarItem>(id, EItemType::Avatar, ai, net);
  net->AddItem(item);
  return item;
}

void RuleViewsTest::SetProperties(Item& item, int32_t team,
                                  const MMO::Common::PropertyTable& extra) {
  MMO::Common::PropertyTable t;
  t.Add("vehicleId", kVehicle);
  t.Add("team", team);
  t.Add("hp", 100);
  t.Add("hp.max", 100);
  // The extra values go in last and override the defaults: passing hp 40 gives 40 of 100.
  for (const auto& [key, value] : extra) t.Set(key, value);
  item.OnSetPropertiesFromSv(t, ++revision);
}

void RuleViewsTest::Change(Item& item, const std::string& name,
                           const MMO::Common::PropertyValue& value) {
  MMO::Common::PropertyTable t;
  t.Add(name, value);
  item.OnChangePropertiesFromSv(t, ++revision);
}

// Empty when the item has no user data, no live transform or no such component, so callers must
// test the result.
engine::Ref<LevelObjects::ItemView> RuleViewsTest::ViewOf(const Item& item) {
  const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
  if (!data || !data->transform) return {};
  return data->transform->GetComponent<LevelObjects::ItemView>();
}

engine::Ref<LevelObjects::Player> RuleViewsTest::PlayerOf(const Item& item) {
  const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
  if (!data || !data->transform) return {};
  return data->transform->GetComponent<LevelObjects::Player>();
}

MMO::Common::PropertyTable Props(
    std::initializer_list<std::pair<const char*, MMO::Common::PropertyValue>> values) {
  MMO::Common::PropertyTable t;
  for (const auto& [key, value] : values) t.Add(key, value);
  return t;
}

}  // namespace worldtest
