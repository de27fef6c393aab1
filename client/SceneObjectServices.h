#pragma once
// What the scene-object kinds need of the battle client of the match (the one made last), beside
// the scene host: the avatar items it knows, the team of the local avatar, and the pool factory
// that spawns one-off effects.

#include <cstdint>
#include <optional>

#include "base/Ptr.h"
#include "base/WPtr.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Template.h"
#include "engine/Vector3.h"

class Item;

namespace World {

class ISceneObjectServices {
 public:
  virtual ~ISceneObjectServices() = default;
  // The avatar item with that id, or none when the client has no such avatar.
  virtual base::Ptr<Item> TryGetAvatar(int32_t itemId) const = 0;
  // The team of the local avatar; nothing while the client has no local avatar.
  virtual std::optional<int32_t> LocalAvatarTeam() const = 0;
  // A pooled copy of `effect` at the position and rotation, given back to its pool after
  // `seconds` (the pool factory's SpawnEffect).
  virtual void SpawnEffect(const engine::Ref<engine::Template>& effect,
                           const engine::Vector3& position, const engine::Quaternion& rotation,
                           float seconds) = 0;

  // The battle client made last; throws base::NullReference when there is none (or it is gone).
  static ISceneObjectServices& Instance();
  static void SetInstance(base::WPtr<ISceneObjectServices> services);
};

}  // namespace World
