#pragma once
// Navigation: paths between points and agents that follow them.
//
// Paths are straight (the start and the goal) unless the level registers a graph of walkable
// nodes: then a path runs from the start to the nearest node the area mask allows, along the
// shortest chain of links between allowed nodes, to the node nearest the goal, and on to the
// goal; when no chain joins those nodes there is no path.

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector3.h"
#include "engine/detail/Space.h"

namespace engine {

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

class NavMeshPath {
 public:
  // The points the path passes, from the start to the goal (empty without a path).
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

// A level's walkable graph: nodes with the area bits they belong to, and two-way links between
// them (by node index) whose cost is their length.
struct NavMeshGraph {
  struct Node {
    Vector3 position;
    int32_t areas = 1;  // bit 0: the "Walkable" area
  };
  struct Link {
    int a = 0;
    int b = 0;
  };
  std::vector<Node> nodes;
  std::vector<Link> links;
};

class NavMesh {
 public:
  static constexpr int32_t AllAreas = -1;

  // Fills `path` (reusing its storage); false, with an invalid and empty path, when there is
  // none.
  static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition,
                            int32_t areaMask, NavMeshPath& path);
  // The level's graph; throws base::ArgumentError for a link to a node that does not exist.
  static void SetGraph(NavMeshGraph graph);
  // Back to straight paths.
  static void ClearGraph();
  static bool HasGraph();
};

// Moves its object along a path to its destination at `speed`, in the pass after the routines.
// `SetDestination` plans at the next pass (`pathPending` until then); the agent then follows the
// corners and stops once the rest of the path is within `stoppingDistance`.
class NavMeshAgent final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(NavMeshAgent, Behaviour)

  NavMeshAgent();
  ~NavMeshAgent() override;

  float speed() const { return m_speed; }
  void SetSpeed(float value) { m_speed = value; }
  float stoppingDistance() const { return m_stoppingDistance; }
  void SetStoppingDistance(float value) { m_stoppingDistance = value; }
  bool updateRotation() const { return m_updateRotation; }
  void SetUpdateRotation(bool value) { m_updateRotation = value; }
  int32_t areaMask() const { return m_areaMask; }
  void SetAreaMask(int32_t mask) { m_areaMask = mask; }
  bool isStopped() const { return m_isStopped; }
  void SetIsStopped(bool value) { m_isStopped = value; }

  // False, with an error logged, on an agent that is not active and enabled.
  bool SetDestination(const Vector3& target);
  Vector3 destination() const { return m_destination; }
  void ResetPath();
  bool pathPending() const { return m_pathPending; }
  bool hasPath() const { return m_hasPath; }
  const NavMeshPath& path() const { return m_path; }
  // Along the rest of the path; infinite when planning failed, 0 without a destination.
  float remainingDistance() const { return m_remaining; }
  // The displacement of the last pass over its delta time.
  Vector3 velocity() const { return m_velocity; }

 protected:
  void OnDisable() override;

 private:
  friend void detail::StepAgent(NavMeshAgent& agent, float dt);
  void Step(float dt);
  float Remaining(const Vector3& from) const;

  float m_speed = 3.5f;
  float m_stoppingDistance = 0.0f;
  bool m_updateRotation = true;
  int32_t m_areaMask = NavMesh::AllAreas;
  bool m_isStopped = false;
  Vector3 m_destination;
  bool m_pathPending = false;
  bool m_hasPath = false;
  NavMeshPath m_path;
  size_t m_corner = 0;  // the next corner to reach
  float m_remaining = 0.0f;
  Vector3 m_velocity;
};

}  // namespace engine
