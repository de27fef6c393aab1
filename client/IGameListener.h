#pragma once
// The battle client's calls into the game, implemented by the battle context, and the factory of
// pooled effect copies that the scene objects reach through the battle client.

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/Messages.h"
#include "protocol/events/BattleEvents.h"

class NetGame;
class Item;
class AvatarItem;

namespace Items {
class Inventory;
}

namespace engine {
class Template;
}

namespace World {
class SceneObjectWrapper;
class PlayerInfo;
class ObjectInPool;

// The battle client's factory of pooled effect copies.
class IPoolObjectsFactory {
 public:
  virtual ~IPoolObjectsFactory() = default;
  // A copy of the template taken from a pool at `vPos` with `qRol`, given back to its pool after
  // `fNotUseTime` seconds.
  virtual engine::Ref<ObjectInPool> SpawnEffect(const engine::Ref<engine::Template>& tmpl,
                                                const engine::Vector3& vPos,
                                                const engine::Quaternion& qRol,
                                                float fNotUseTime) = 0;
};

}  // namespace World

class IGameListener {
 public:
  using PlayerInfoList = std::vector<base::Ptr<World::PlayerInfo>>;

  virtual ~IGameListener() = default;
  // Whether debug lines are wanted; the battle client does not consult it.
  virtual bool IsDebugLogEnabled() const = 0;
  virtual void LogDebug(NetGame& game, const std::string& message) = 0;
  virtual void LogError(NetGame& game, const std::string& message) = 0;
  // The connection is up; the battle operations are registered.
  virtual void OnConnect(NetGame& game) = 0;
  // The local avatar received its first property set after entering the world; the prefab name
  // is always empty and `pos` is the avatar's position.
  virtual void OnSpawnLocalPlayer(NetGame& game, const base::Ptr<Item>& item,
                                  const std::string& strPrefabName, const engine::Vector3& pos) = 0;
  // The connection failed or ended.
  virtual void OnDisconnect(NetGame& game, MMO::Network::StatusCode returnCode) = 0;
  // An item entered the registry; the battle context makes its view.
  virtual void OnItemAdded(NetGame& game, const base::Ptr<Item>& item) = 0;
  // An item left the registry (after the item's own OnDestroyed event).
  virtual void OnItemRemoved(NetGame& game, const base::Ptr<Item>& item) = 0;
  // A scene object of the battle scene has started.
  virtual void OnSceneObjectAdded(World::SceneObjectWrapper& so) = 0;
  // A kill reported by the rules: killer and target names (none when the event lacks them) and
  // the weapon's database id.
  virtual void ShowKillInfo(NetGame& game, const base::NullableString& killer,
                            const base::NullableString& target, int32_t weaponId) = 0;
  // The match is over, with one row per known player.
  virtual void OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) = 0;
  // A rule event with its parameters.
  virtual void OnGameRulerEvent(NetGame& game, int32_t iEvent,
                                const MMO::Common::PropertyTable& param) = 0;
  // A replicated property of the rule object changed.
  virtual void OnGameRulesPropertyChanged(NetGame& game, const std::string& name,
                                          const std::any& value) = 0;
  // A damage report; `caster` is the caster's avatar item when the client knows it.
  virtual void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                                  const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) = 0;
  // The local player's own result of the match.
  virtual void OnPlayerGameResult(NetGame& game,
                                  const base::Ptr<MMO::Common::PlayerGameResult>& data) = 0;
  // Makes the inventory object of an avatar item.
  virtual base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) = 0;
};
