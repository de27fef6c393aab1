/*
 * Plans paths over one shared graph and moves agents along them. SetDestination only records a
 * request; the next Step plans from the agent's position at that time and starts walking in the
 * same pass. Agents enter a registry on construction and leave it on destruction.
 */
#include "engine/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Failure.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// `neighbours` runs parallel to the graph's nodes. The search buffers belong to the single shared
// state, so two searches must not overlap.
struct GraphState {
  bool present = false;
  NavMeshGraph graph;
  std::vector<std::vector<int>> neighbours;
  // Reused by every search.
  std::vector<float> cost;
  std::vector<int> previous;
  std::vector<char> done;
  std::vector<int> chain;
};

GraphState& Graph() {
  static GraphState g;
  return g;
}

// One shared bit is enough. AllAreas has every bit set and so admits any node whose `areas` is not
// 0.
bool Allowed(const NavMeshGraph::Node& n, int32_t mask) {
  return (static_cast<uint32_t>(n.areas) & static_cast<uint32_t>(mask)) != 0;
}

// Squared distances order the nodes just as well without a root. On a tie the lower index wins,
// and -1 means that the mask allows no node.
int Nearest(const GraphState& g, const Vector3& p, int32_t mask) {
  int best = -1;
  float bestDistance = 0.0f;
  for (size_t i = 0; i < g.graph.nodes.size(); ++i) {
    if (!Allowed(g.graph.nodes[i], mask)) continue;
    float d = (g.graph.nodes[i].position - p).sqrMagnitude();
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

// Dijkstra over the allowed nodes (a linear scan for the next node: level graphs are small);
// fills g.chain from `from` to `to`, or leaves it empty.
void Search(GraphState& g, int from, int to, int32_t mask) {
  size_t n = g.graph.nodes.size();
  g.cost.assign(n, std::numeric_limits<float>::infinity());
  g.previous.assign(n, -1);
  g.done.assign(n, 0);
  g.chain.clear();
  g.cost[static_cast<size_t>(from)] = 0.0f;
  for (;;) {
    int u = -1;
    for (size_t i = 0; i < n; ++i)
      if (!g.done[i] && std::isfinite(g.cost[i]) && (u < 0 || g.cost[i] < g.cost[size_t(u)]))
        u = static_cast<int>(i);
    // Nothing reachable is left, so the chain stays empty and CalculatePath reports failure.
    if (u < 0) return;
    // The goal is final only when it is picked, not when first reached: it may get cost 8 through
    // one node (1 + 7) and later 7 through another (2 + 5).
    if (u == to) break;
    g.done[size_t(u)] = 1;
    for (int v : g.neighbours[size_t(u)]) {
      if (g.done[size_t(v)] || !Allowed(g.graph.nodes[size_t(v)], mask)) continue;
      float c = g.cost[size_t(u)] +
                (g.graph.nodes[size_t(u)].position - g.graph.nodes[size_t(v)].position).magnitude();
      if (c < g.cost[size_t(v)]) {
        g.cost[size_t(v)] = c;
        g.previous[size_t(v)] = u;
      }
    }
  }
  // Walks back from the goal until the start's -1, which is why the chain is then reversed.
  for (int v = to; v >= 0; v = g.previous[size_t(v)]) g.chain.push_back(v);
  std::reverse(g.chain.begin(), g.chain.end());
}

// Dropping a point equal to the last one avoids zero-length legs, for example when the source lies
// on a node.
void AddCorner(std::vector<Vector3>& corners, const Vector3& p) {
  if (corners.empty() || !corners.back().Equals(p)) corners.push_back(p);
}

}  // namespace

namespace detail {

Registry<NavMeshAgent>& Agents() {
  static Registry<NavMeshAgent> r;
  return r;
}

void StepAgent(NavMeshAgent& agent, float dt) {
  agent.Step(dt);
}

void ResetNavigation() {
  NavMesh::ClearGraph();
}

}  // namespace detail

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition,
                            int32_t areaMask, NavMeshPath& path) {
  // Cleared first, so that every failing return leaves an empty, invalid path.
  path.corners.clear();
  path.status = NavMeshPathStatus::PathInvalid;
  GraphState& g = Graph();
  if (!g.present) {
    path.corners.push_back(sourcePosition);
    AddCorner(path.corners, targetPosition);
    path.status = NavMeshPathStatus::PathComplete;
    return true;
  }
  int from = Nearest(g, sourcePosition, areaMask);
  int to = Nearest(g, targetPosition, areaMask);
  if (from < 0 || to < 0) return false;
  Search(g, from, to, areaMask);
  if (g.chain.empty()) return false;
  path.corners.push_back(sourcePosition);
  for (int node : g.chain) AddCorner(path.corners, g.graph.nodes[size_t(node)].position);
  AddCorner(path.corners, targetPosition);
  path.status = NavMeshPathStatus::PathComplete;
  return true;
}

void NavMesh::SetGraph(NavMeshGraph graph) {
  int n = static_cast<int>(graph.nodes.size());
  std::vector<std::vector<int>> neighbours(graph.nodes.size());
  for (const NavMeshGraph::Link& l : graph.links) {
    if (l.a < 0 || l.a >= n || l.b < 0 || l.b >= n)
      throw base::ArgumentError("A navigation link names a node that does not exist", "graph");
    neighbours[size_t(l.a)].push_back(l.b);
    neighbours[size_t(l.b)].push_back(l.a);
  }
  // The shared state changes only after all links have passed the check; a throw leaves the
  // previous graph in use.
  GraphState& g = Graph();
  g.graph = std::move(graph);
  g.neighbours = std::move(neighbours);
  g.present = true;
}

void NavMesh::ClearGraph() {
  GraphState& g = Graph();
  g.present = false;
  g.graph = NavMeshGraph{};
  g.neighbours.clear();
}

bool NavMesh::HasGraph() {
  return Graph().present;
}

NavMeshAgent::NavMeshAgent() {
  detail::Agents().Add(this);
}

NavMeshAgent::~NavMeshAgent() {
  detail::Agents().Remove(this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!isActiveAndEnabled()) {
    Debug::LogError(
        "\"SetDestination\" can only be called on an active agent that has been placed on a "
        "NavMesh.");
    return false;
  }
  // Several calls before the next pass cost one search, and the last target wins.
  m_destination = target;
  m_pathPending = true;
  return true;
}

void NavMeshAgent::ResetPath() {
  m_pathPending = false;
  m_hasPath = false;
  m_path.ClearCorners();
  m_corner = 0;
  m_remaining = 0.0f;
  m_velocity = Vector3();
}

// Disabling drops the route, so an agent enabled again stands still until it gets a new
// destination.
void NavMeshAgent::OnDisable() {
  ResetPath();
}

// Sums the leg to the next corner and the legs after it; 0 once `m_corner` is past the end.
float NavMeshAgent::Remaining(const Vector3& from) const {
  float total = 0.0f;
  Vector3 at = from;
  for (size_t i = m_corner; i < m_path.corners.size(); ++i) {
    total = total + (m_path.corners[i] - at).magnitude();
    at = m_path.corners[i];
  }
  return total;
}

void NavMeshAgent::Step(float dt) {
  // Reset first, so the early returns below report an agent at rest.
  m_velocity = Vector3();
  if (!isActiveAndEnabled()) return;
  Transform& tr = transform();
  Vector3 start = tr.position();
  if (m_pathPending) {
    m_pathPending = false;
    m_hasPath = NavMesh::CalculatePath(start, m_destination, m_areaMask, m_path);
    // Corner 0 is the start itself. If start and goal coincide there is no corner 1, and the
    // remaining distance is 0.
    m_corner = m_hasPath ? 1 : 0;
    m_remaining = m_hasPath ? Remaining(start) : Mathf::Infinity;
  }
  if (!m_hasPath) return;
  m_remaining = Remaining(start);
  // A stopped agent keeps its path and can resume. Leaving on a zero `dt` also protects the
  // division that gives the velocity.
  if (m_isStopped || m_remaining <= m_stoppingDistance || dt <= 0.0f) return;

  float travel = m_speed * dt;
  Vector3 at = start;
  // Distance left over at a corner is spent on the next leg: at speed 3.5 and dt 0.1 the agent has
  // 0.35, so a corner 0.2 away leaves 0.15 to go.
  while (travel > 0.0f && m_corner < m_path.corners.size()) {
    Vector3 to = m_path.corners[m_corner] - at;
    float d = to.magnitude();
    if (d <= travel) {
      at = m_path.corners[m_corner];
      travel = travel - d;
      ++m_corner;
    } else {
      at = at + to * (travel / d);
      travel = 0.0f;
    }
  }
  tr.SetPosition(at);
  m_velocity = (at - start) / dt;
  m_remaining = Remaining(at);
  // Height is ignored so that the agent stays upright on slopes; with almost no horizontal motion
  // it keeps its facing.
  Vector3 flat(m_velocity.x, 0.0f, m_velocity.z);
  if (m_updateRotation && flat.sqrMagnitude() > 1e-8f)
    tr.SetRotation(Quaternion::LookRotation(flat));
}

}  // namespace engine
