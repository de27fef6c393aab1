// The battle client as the scene objects' services: avatars by id, the local avatar's team and
// effects through the pool factory.

#include <gtest/gtest.h>

#include <vector>

#include "client/ClientInventory.h"
#include "client/IGameListener.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "client/ObjectsPool.h"
#include "client/SceneObjectServices.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

// Stands in for the game side of the client with empty callbacks. CreateInventory is the
// exception: it hands back a real inventory bound to its owner.
class QuietListener : public IGameListener {
 public:
  bool IsDebugLogEnabled() const override { return false; }
  void LogDebug(NetGame&, const std::string&) override {}
  void LogError(NetGame&, const std::string&) override {}
  void OnConnect(NetGame&) override {}
  void OnSpawnLocalPlayer(NetGame&, const base::Ptr<Item>&, const std::string&,
                          const engine::Vector3&) override {}
  void OnDisconnect(NetGame&, MMO::Network::StatusCode) override {}
  void OnItemAdded(NetGame&, const base::Ptr<Item>&) override {}
  void OnItemRemoved(NetGame&, const base::Ptr<Item>&) override {}
  void OnSceneObjectAdded(World::SceneObjectWrapper&) override {}
  void ShowKillInfo(NetGame&, const base::NullableString&, const base::NullableString&,
                    int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(NetGame&, int32_t, const MMO::Common::PropertyTable&) override {}
  void OnGameRulesPropertyChanged(NetGame&, const std::string&, const std::any&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnPlayerGameResult(NetGame&, const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  // shared_from_this() requires an owner already held by a shared pointer, so this cannot be
  // called from the avatar's own constructor. The cast brings the pointer back from Item to
  // AvatarItem.
  base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) override {
    return base::New<Items::Inventory>(
        base::As<AvatarItem>(base::Ptr<Item>(owner.shared_from_this())));
  }
};

class RecordingFactory : public World::IPoolObjectsFactory {
 public:
  struct Call {
    std::string name;
    engine::Vector3 pos;
    engine::Quaternion rot;
    float seconds;
  };
  std::vector<Call> calls;
  engine::Ref<World::ObjectInPool> SpawnEffect(const engine::Ref<engine::Template>& tmpl,
                                               const engine::Vector3& vPos,
                                               const engine::Quaternion& qRol,
                                               float fNotUseTime) override {
    // Keeps the template's name rather than a reference to the template, so a recorded call can be
    // compared as plain values.
    calls.push_back({tmpl->name(), vPos, qRol, fNotUseTime});
    // The empty reference means no object was spawned, so callers under test must cope without
    // one.
    return {};
  }
};

// The sections share one client and build on each other: items first, then entry into the world,
// then the pool factory, and last the client's release.
TEST(SceneObjectServices, TheBattleClientMadeLastAnswersForAvatarsTeamsAndEffects) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  auto listener = base::New<QuietListener>();
  // Kept alive for the whole test, so that two clients exist and the lookup below has to choose
  // between them.
  auto older = NetGame::Create(listener, nullptr);
  auto game = NetGame::Create(listener, nullptr);
  World::ISceneObjectServices& services = World::ISceneObjectServices::Instance();
  // The cast gives the address of the client's interface part, which is what Instance() refers to.
  EXPECT_EQ(&services, static_cast<World::ISceneObjectServices*>(game.get()));

  // Avatars by id; other kinds of item with the same id are not avatars.
  auto foreign = base::New<MyItem>(7, MMO::Common::EItemType::Avatar, game);
  game->AddItem(foreign);
  // Id 8 exists but is a bullet, and id 9 was never added. Both lookups come back empty, so a
  // caller cannot tell the two cases apart.
  game->AddItem(base::New<MyItem>(8, MMO::Common::EItemType::Bullet, game));
  EXPECT_TRUE(services.TryGetAvatar(7) == foreign);
  EXPECT_FALSE(services.TryGetAvatar(8));
  EXPECT_FALSE(services.TryGetAvatar(9));

  // The local avatar's team, once the world is entered.
  EXPECT_FALSE(services.LocalAvatarTeam());
  game->OnEnterToWorld(
      31, engine::Vector3(), 0.0f,
      MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>());
  ASSERT_TRUE(game->Avatar());
  EXPECT_EQ(services.LocalAvatarTeam(), std::optional<int32_t>(-1));
  MMO::Common::PropertyTable props;
  // The braces fix the stored type as int32_t, the type in which the team is read back.
  props.Set("team", int32_t{2});
  game->Avatar()->OnChangePropertiesFromSv(props, 1);
  EXPECT_EQ(services.LocalAvatarTeam(), std::optional<int32_t>(2));

  // Effects go to the pool factory; without one the call fails.
  auto effect = engine::Template::Create("Blast", [](engine::GameObject&) {});
  // No factory has been set on this client yet. The same call succeeds below once
  // PoolObjectsFactory is filled in.
  EXPECT_THROW(
      services.SpawnEffect(effect, engine::Vector3(1, 2, 3), engine::Quaternion::identity(), 4.0f),
      base::NullReference);
  auto factory = base::New<RecordingFactory>();
  game->PoolObjectsFactory = factory;
  services.SpawnEffect(effect, engine::Vector3(1, 2, 3), engine::Quaternion::identity(), 4.0f);
  ASSERT_EQ(factory->calls.size(), 1u);
  EXPECT_EQ(factory->calls[0].name, "Blast");
  EXPECT_EQ(factory->calls[0].pos, engine::Vector3(1, 2, 3));
  EXPECT_EQ(factory->calls[0].seconds, 4.0f);

  // The older client is still alive here, yet Instance() must throw rather than fall back to it.
  game.reset();
  EXPECT_THROW(World::ISceneObjectServices::Instance(), base::NullReference);
}

}  // namespace
