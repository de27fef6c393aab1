#pragma once
// What the battle scene and its objects need of the battle client of the match (the one made
// last): the game mode it plays, the active scene it keeps, and its listener's report of every
// scene object that has started.

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "client/PlayerInfo.h"
#include "engine/Object.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/ops/OpCodes.h"

namespace World {

class Scene;
class SceneObjectWrapper;

class ISceneHost {
 public:
  virtual ~ISceneHost() = default;
  virtual MMO::Common::EGameRules GameRules() const = 0;
  // Makes `scene` the active scene, replacing any earlier one.
  virtual void SetActiveScene(const engine::Ref<Scene>& scene) = 0;
  // Called once for every scene object when it first becomes active.
  virtual void OnSceneObjectAdded(SceneObjectWrapper& so) = 0;

  // The rule object's reports to the battle client's listener.
  virtual void ShowKillInfo(const base::NullableString& killer, const base::NullableString& target,
                            int32_t weaponId) = 0;
  virtual void OnGameRulerEvent(int32_t eventId, const MMO::Common::PropertyTable& params) = 0;
  virtual void OnGameRulesPropertyChanged(const std::string& name, const std::any& value) = 0;
  virtual void OnGameEnd(int32_t winnerTeam,
                         const std::vector<base::Ptr<PlayerInfo>>& playersInfo) = 0;

  // What the final table needs of an avatar item.
  struct AvatarInfo {
    int32_t id = 0;
    base::NullableString name;  // the property "name" when it is a text, else absent
    int32_t team = -1;
  };
  // The first avatar, in the registry's order, whose property "accId" is the integer
  // `accountId`; nothing when there is none.
  virtual std::optional<AvatarInfo> FindAvatarByAccId(int32_t accountId) const = 0;

  // The battle client made last; throws base::NullReference when there is none (or it is gone).
  static ISceneHost& Instance();
  static void SetInstance(base::WPtr<ISceneHost> host);
};

}  // namespace World
