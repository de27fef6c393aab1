#pragma once
// A destructible scenery object of a battle map: purely local, the server knows nothing of it.
// When it starts it registers with the battle context's culling grid and switches itself off;
// from then on only the grid switches it on. Each time it is switched on it starts what its move
// mode does: a random walk, a watch for being knocked over (trees) or for falling (water
// towers), or nothing; driving the local player into it breaks it. Breaking shows the death
// effect from the factory's pool and removes the object.

#include <cstdint>

#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Vector3.h"

namespace LevelObjects {

class DestructibleEnv : public engine::MonoBehaviour {
 public:
  BASE_NESTED_ENUM(MoveMode, int32_t, NONE = 0, RANDOM_WALK = 1, TREE = 2, TRASH = 3,
                   WATER_TOWER = 4, COUNT = 5)

  BASE_DERIVED_MEMBERS(DestructibleEnv, engine::MonoBehaviour)

  // Seconds between two random-walk steps.
  static constexpr float kWalkStepInterval = 0.07f;
  // Seconds a new walk direction is kept before the range test and the pause draw apply.
  static constexpr float kWalkKeepDirection = 0.5f;
  // Units a tree may be pushed along x or z, and degrees it may tilt, before it breaks.
  static constexpr float kTreeMaxShift = 4.0f;
  static constexpr float kTreeMaxTilt = 45.0f;
  // A water tower below this height breaks; it is looked at every kTowerCheckInterval s.
  static constexpr float kTowerBreakHeight = 4.5f;
  static constexpr float kTowerCheckInterval = 0.2f;

  // ---- Editor values ----
  MoveMode m_eMoveMode = MoveMode::NONE;
  // Length of one random-walk step.
  float m_fSpeed = 0.0f;
  // How far along x or z the walk may go from where it started.
  float m_fMoveDist = 0.0f;
  // Shown when the object breaks; may be absent.
  engine::Ref<engine::Template> m_deathEffect;
  // Put the physics body to sleep at each switch-on.
  bool m_bRest = false;

  void SetCellPos(int32_t x, int32_t y) {
    m_cellPosX = x;
    m_cellPosY = y;
  }
  int32_t CellPosX() const { return m_cellPosX; }
  int32_t CellPosY() const { return m_cellPosY; }

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void SleepBody();
  // A new horizontal direction of two uniform values in [-1, 1], faced, its time noted.
  void PickDirection();
  void FaceDirection();
  // Shows the death effect (when set) for `seconds` and removes the object at once.
  void Break(float seconds);
  engine::Routine RandomWalk();
  engine::Routine KnockOverWatch();
  engine::Routine FallWatch();

  int32_t m_cellPosX = 0;
  int32_t m_cellPosY = 0;
  engine::Vector3 m_direction;
  float m_directionTime = 0.0f;
};

}  // namespace LevelObjects
