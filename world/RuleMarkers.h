#pragma once
// What the per-mode rule views hand to the battle HUD's markers and to the spawn screen's
// cross-fade. The HUD implements these component bases; the views find them on copies of the
// templates they are given (the flag and capture-point marker templates) or hold one directly
// (the cross-fade).

#include <functional>

#include "engine/MonoBehaviour.h"

namespace World::Objects {
class TeamFlag;
}
namespace MMO::Server::World::Objects {
class DominationPoint;
}

namespace Rules {

// The screen marker of a flag of capture the flag.
class ITeamFlagMarker : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ITeamFlagMarker, engine::MonoBehaviour)

  // Binds the marker to its flag.
  virtual void Init(const engine::Ref<World::Objects::TeamFlag>& flag) = 0;
};

// The screen marker of a capture point of domination.
class IDominationPointMarker : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(IDominationPointMarker, engine::MonoBehaviour)

  // Binds the marker to its capture point.
  virtual void SetDominationPoint(
      const engine::Ref<MMO::Server::World::Objects::DominationPoint>& point) = 0;
};

// A full-screen cover: it fades in over `inTime`, stays `delay` seconds, runs `onDelay` while
// the screen is covered and fades out over `outTime`.
class IFadeCanvas : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(IFadeCanvas, engine::MonoBehaviour)

  virtual void CrossFade(float inTime, float delay, float outTime,
                         std::function<void()> onDelay) = 0;
};

}  // namespace Rules
