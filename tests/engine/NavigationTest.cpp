/*
 * Drives navigation agents frame by frame with a hand-run loop and checks path queries directly.
 * The fixture builds an agent at a given place, speed and stopping distance, and a small node
 * graph with a long and a short way round a wall. A destination is only taken in by the call that
 * sets it; the path and the movement show after the next frames, so tests set it, run frames, then
 * read position and state. The graph belongs to NavMesh itself, not to an agent, so it serves
 * direct queries and walking agents alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Failure.h"
#include "engine/GameObject.h"
#include "engine/NavMesh.h"
#include "engine/Transform.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshGraph;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Ref;
using engine::Vector3;

// At speed 2 a frame moves an agent 0.5 units, a step that floats hold exactly.
constexpr float kDt = 0.25f;

class Navigation : public ::testing::Test {
 protected:
  Ref<NavMeshAgent> Agent(Vector3 at, float speed, float stoppingDistance) {
    auto go = GameObject::Create("bot");
    go->transform().SetPosition(at);
    auto agent = go->AddComponent<NavMeshAgent>();
    agent->SetSpeed(speed);
    agent->SetStoppingDistance(stoppingDistance);
    return agent;
  }
  // A wall between (0,0,0) and (10,0,0): around it over the top (z 5) or, for area 2 only, the
  // shorter way under it (z -2).
  static NavMeshGraph AroundTheWall() {
    NavMeshGraph g;
    // Through node 3 the way is 2 x sqrt(29), about 10.8; through node 1 it is 2 x sqrt(50), about
    // 14.1. The lower way therefore wins whenever the mask admits area 2.
    g.nodes = {{Vector3(0, 0, 0), 1},
               {Vector3(5, 0, 5), 1},
               {Vector3(10, 0, 0), 1},
               {Vector3(5, 0, -2), 2},
               {Vector3(30, 0, 0), 1}};
    g.links = {{0, 1}, {1, 2}, {0, 3}, {3, 2}};  // node 4 stands alone
    return g;
  }

  engine::testing::ManualLoop loop;
};

TEST_F(Navigation, AnAgentArrivesWithinItsStoppingDistanceAtItsSpeed) {
  Ref<NavMeshAgent> agent = Agent(Vector3(), 2.0f, 0.75f);
  EXPECT_TRUE(agent->SetDestination(Vector3(10, 0, 0)));
  EXPECT_TRUE(agent->pathPending());
  engine::Transform& t = agent->transform();
  float lastX = 0.0f;
  int moving = 0;
  // More frames than the walk needs: 19 move the agent and the other 21 must leave it standing,
  // which the count of moving frames proves.
  for (int i = 0; i < 40; ++i) {
    loop.Frame(kDt);
    EXPECT_FALSE(agent->pathPending());
    float step = t.position().x - lastX;
    if (step > 0.0f) {
      ++moving;
      EXPECT_NEAR(step, 0.5f, 1e-5f);  // speed x delta time
      EXPECT_NEAR(agent->velocity().x, 2.0f, 1e-4f);
    }
    lastX = t.position().x;
  }
  // At x 9.0 there is still 1.0 to go, more than 0.75, so one more full step is taken.
  EXPECT_EQ(moving, 19);  // 9.5 of the 10 units, then within 0.75 of the goal
  EXPECT_NEAR(t.position().x, 9.5f, 1e-4f);
  EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance());
  EXPECT_EQ(agent->velocity(), Vector3());
  EXPECT_EQ(t.forward(), Vector3::right());  // turned along its way
}

TEST_F(Navigation, StoppedAgentsHoldAndTheyFollowNewDestinations) {
  Ref<NavMeshAgent> agent = Agent(Vector3(), 1.0f, 0.0f);
  agent->SetIsStopped(true);
  agent->SetDestination(Vector3(0, 0, 5));
  loop.RunFrames(4, kDt);
  EXPECT_EQ(agent->transform().position(), Vector3());
  // The path is worked out even while the agent is stopped, so the distance is known before it
  // moves.
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 5.0f);
  agent->SetIsStopped(false);
  agent->SetUpdateRotation(false);
  loop.RunFrames(4, kDt);
  EXPECT_NEAR(agent->transform().position().z, 1.0f, 1e-5f);
  EXPECT_EQ(agent->transform().forward(), Vector3::forward());
}

TEST_F(Navigation, AGraphPathBendsAroundTheWallAndHonoursTheAreaMask) {
  NavMesh::SetGraph(AroundTheWall());
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  EXPECT_EQ(path.corners, (std::vector<Vector3>{Vector3(), Vector3(5, 0, -2), Vector3(10, 0, 0)}));
  // Both ends lie off the nodes here, so the nearest nodes become corners of their own. In the
  // query above the ends coincide with nodes and are not listed twice. Mask 1 shuts out node 3 and
  // forces the way over the top.
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(0.5f, 0, 0), Vector3(10, 0, 1), 1, path));
  EXPECT_EQ(path.corners, (std::vector<Vector3>{Vector3(0.5f, 0, 0), Vector3(), Vector3(5, 0, 5),
                                                Vector3(10, 0, 0), Vector3(10, 0, 1)}));

  // An agent walks the bend.
  Ref<NavMeshAgent> agent = Agent(Vector3(), 4.0f, 0.1f);
  agent->SetAreaMask(1);
  agent->SetDestination(Vector3(10, 0, 0));
  loop.Frame(kDt);
  EXPECT_NEAR((agent->transform().position() - Vector3()).magnitude(), 1.0f, 1e-5f);
  // The first unit runs along the diagonal to (5, 0, 5), so z is about 0.71; a straight walk to
  // the goal would leave it at 0.
  EXPECT_GT(agent->transform().position().z, 0.5f);
  // 20 frames allow 20 units, well over the 13.1 or so that remain.
  loop.RunFrames(20, kDt);
  EXPECT_LE((agent->transform().position() - Vector3(10, 0, 0)).magnitude(), 0.1f + 1e-4f);

  // With no graph a path is the straight line from start to goal, hence two corners.
  NavMesh::ClearGraph();
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(), Vector3(10, 0, 0), 1, path));
  EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(Navigation, AnUnreachableGoalFails) {
  NavMesh::SetGraph(AroundTheWall());
  NavMeshPath path;
  // A leftover corner, to show that a failed query empties the path it is given.
  path.corners.push_back(Vector3(1, 1, 1));
  // The node nearest to x 31 is node 4, which no link reaches.
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(), Vector3(31, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners.empty());
  // No node in the mask at all.
  EXPECT_FALSE(NavMesh::CalculatePath(Vector3(), Vector3(10, 0, 0), 1 << 5, path));

  Ref<NavMeshAgent> agent = Agent(Vector3(), 4.0f, 0.0f);
  // True means only that the request was accepted; the failure shows once frames have run.
  EXPECT_TRUE(agent->SetDestination(Vector3(31, 0, 0)));
  loop.RunFrames(3, kDt);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->transform().position(), Vector3());
  EXPECT_TRUE(std::isinf(agent->remainingDistance()));

  NavMeshGraph broken;
  broken.nodes = {{Vector3(), 1}};
  // Link end 3 is out of range for a graph of one node.
  broken.links = {{0, 3}};
  EXPECT_THROW(NavMesh::SetGraph(broken), base::ArgumentError);
}

TEST_F(Navigation, ADisabledAgentRefusesADestination) {
  engine::testing::LogCapture log;
  Ref<NavMeshAgent> agent = Agent(Vector3(), 1.0f, 0.0f);
  agent->SetEnabled(false);
  EXPECT_FALSE(agent->SetDestination(Vector3(3, 0, 0)));
  agent->SetEnabled(true);
  agent->gameObject().SetActive(false);
  EXPECT_FALSE(agent->SetDestination(Vector3(3, 0, 0)));
  // One error for each refusal: first the disabled component, then the inactive object.
  EXPECT_EQ(log.Count(engine::LogType::Error), 2);
  agent->gameObject().SetActive(true);
  // Active again, the agent must still stand: a refused destination is not kept for later.
  loop.RunFrames(2, kDt);
  EXPECT_EQ(agent->transform().position(), Vector3());
}

}  // namespace
}  // namespace enginetest
