/*
 * Exercises a pool that hands out copies of named templates, takes them back and hands them out
 * again. The fixture builds a parent object and a pool below it; tests take copies through Take,
 * give them back through SetNoUse or a timer, and move time only by stepping the manual loop.
 * Results are read from the copies themselves, from the pool's in-use count and from its list for
 * a template name. The order of that list matters, because it decides which idle copy is handed
 * out next.
 */
#include "client/ObjectsPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::Quaternion;
using engine::Ref;
using engine::Template;
using engine::Vector3;
using World::ObjectInPool;
using World::ObjectsPool;

// A pooled view that records its hooks.
class Spark : public ObjectInPool {
 public:
  int awakenings = 0;
  int lateUpdates = 0;
  BASE_DERIVED_MEMBERS(Spark, ObjectInPool)

  void OnAwakeFromPool() override {
    ++awakenings;
    // The base hook still has to run, since the override replaces it for every taken copy.
    ObjectInPool::OnAwakeFromPool();
  }

 protected:
  // Counts without calling the base version, so the timed return and the following tested below
  // cannot depend on the base's OnLateUpdate.
  void OnLateUpdate() override { ++lateUpdates; }
};

// Builds a template whose root sits 1 above its parent, so a copy that kept its local placement
// can be told from one placed at zero. With autoGiveBack left at 0 a copy does not return by
// itself: one test runs a full second and still finds it in use.
Ref<Template> SparkTemplate(const std::string& name = "Spark", float autoGiveBack = 0.0f) {
  // The time is captured by value because the builder may run after this function has returned.
  return Template::Create(name, [autoGiveBack](engine::GameObject& root) {
    root.transform().SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
    root.AddComponent<Spark>()->m_fAvtoDeleteTime = autoGiveBack;
  });
}

class ObjectsPoolTest : public ::testing::Test {
 protected:
  ObjectsPoolTest() {
    parent = engine::GameObject::Create("Effects");
    pool = base::New<ObjectsPool>(Ref<engine::Transform>(&parent->transform()));
  }
  Ref<Spark> Take(const Ref<Template>& t) { return pool->Instantiate(t).As<Spark>(); }
  // Looks the list up by template name, not by template object. It returns a reference into the
  // pool, so it must not be kept past Cleanup.
  const ObjectsPool::CopyList& Copies(const std::string& name = "Spark") {
    return pool->Pool()->at(name);
  }
  // Runs frames of 10 ms for `seconds`.
  void RunFor(float seconds) { loop.RunFrames(static_cast<int>(seconds * 100.0f + 0.5f), 0.01f); }

  // Declared first, so the loop exists before the constructor body creates objects and is
  // destroyed after the pool and the parent.
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  Ref<engine::GameObject> parent;
  base::Ptr<ObjectsPool> pool;
};

TEST_F(ObjectsPoolTest, ReusesTheFirstIdleCopyAndGrowsOneCopyAtATime) {
  Ref<Template> t = SparkTemplate();
  // None of the three is given back in between, so each call has to add a copy.
  Ref<Spark> a = Take(t), b = Take(t), c = Take(t);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(Copies().size(), 3u);
  EXPECT_EQ(pool->ObjectsUsed(), 3);
  for (const auto& copy : Copies()) {
    EXPECT_TRUE(copy->Used());
    EXPECT_TRUE(copy->gameObject().activeSelf());
    EXPECT_EQ(copy->gameObject().name(), "Spark(Clone)");
    EXPECT_TRUE(copy->transform().parent() == Ref<engine::Transform>(&parent->transform()));
    EXPECT_TRUE(copy->Pool().Obj() == pool);
  }

  b->SetNoUse(0.0f);
  EXPECT_FALSE(b->Used());
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(pool->ObjectsUsed(), 2);
  // b was given back before a, yet a is handed out first below: list order counts, not the order
  // of return.
  a->SetNoUse(0.0f);
  EXPECT_EQ(pool->ObjectsUsed(), 1);
  // The first idle copy in list order wins: a, then b; a fourth copy only when all are in use.
  EXPECT_TRUE(Take(t) == a);
  EXPECT_TRUE(Take(t) == b);
  EXPECT_EQ(Copies().size(), 3u);
  Ref<Spark> d = Take(t);
  EXPECT_EQ(Copies().size(), 4u);
  EXPECT_TRUE(Copies().back() == d);
  EXPECT_EQ(pool->ObjectsUsed(), 4);
  // One awakening for the first use and one for the reuse; a reused copy runs the hook again.
  EXPECT_EQ(a->awakenings, 2);

  // The count runs over all templates together; a template is known by its name only.
  Take(SparkTemplate("Smoke"));
  Take(SparkTemplate("Smoke"));
  // The two calls passed separate template objects, but both are named Smoke and so share one
  // list.
  EXPECT_EQ(Copies("Smoke").size(), 2u);
  // Four Spark copies and two Smoke copies are in use: 4 + 2 = 6.
  EXPECT_EQ(pool->ObjectsUsed(), 6);
}

TEST_F(ObjectsPoolTest, PlacementOfTakenCopies) {
  Ref<Template> t = SparkTemplate();
  Ref<ObjectInPool> placed =
      pool->Instantiate(t, Vector3(5.0f, 0.0f, 2.0f), Quaternion::Euler(0.0f, 90.0f, 0.0f), true);
  EXPECT_EQ(placed->transform().position(), Vector3(5.0f, 0.0f, 2.0f));
  placed->SetNoUse(0.0f);
  // Taken again without a place, it stays where it was.
  Ref<ObjectInPool> again = pool->Instantiate(t);
  EXPECT_TRUE(again == placed);
  EXPECT_EQ(again->transform().position(), Vector3(5.0f, 0.0f, 2.0f));
  // A new copy without a place keeps the template's local placement below the parent.
  Ref<ObjectInPool> fresh = pool->Instantiate(t);
  EXPECT_EQ(fresh->transform().localPosition(), Vector3(0.0f, 1.0f, 0.0f));

  Ref<engine::GameObject> where = engine::GameObject::Create("Muzzle");
  where->transform().SetPositionAndRotation(Vector3(1.0f, 2.0f, 3.0f),
                                            Quaternion::Euler(0.0f, 45.0f, 0.0f));
  // Both earlier copies are still in use, so this is a third one. Given a transform, the pool
  // takes over its position and its rotation.
  Ref<ObjectInPool> atMuzzle = pool->Instantiate(t, where->transform());
  EXPECT_EQ(atMuzzle->transform().position(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(atMuzzle->transform().rotation(), Quaternion::Euler(0.0f, 45.0f, 0.0f));
}

// Delays up to 0.01 s act at once, while 0.02 s already waits. The four rounds share one copy, so
// each must leave it idle and without its subscriber.
TEST_F(ObjectsPoolTest, GiveBackAtOnceOrAfterItsDelay) {
  struct Case {
    float delay;
    bool atOnce;
  };
  Ref<Template> t = SparkTemplate();
  for (Case c : {Case{0.0f, true}, Case{0.01f, true}, Case{0.02f, false}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.delay);
    Ref<Spark> s = Take(t);
    std::vector<bool> told;
    // Added after Take, so nothing told while the copy is being taken ends up in the record.
    auto token = s->onAwake.Add([&](bool v) { told.push_back(v); });
    s->SetNoUse(c.delay);
    EXPECT_EQ(s->Used(), !c.atOnce);
    if (!c.atOnce) {
      // Stops one 10 ms frame short of the delay: for 0.5 s that is 49 frames with the copy still
      // in use, and the 50th returns it.
      RunFor(c.delay - 0.01f);
      EXPECT_TRUE(s->Used());
      EXPECT_TRUE(told.empty());
      RunFor(0.01f);
      EXPECT_FALSE(s->Used());
    }
    EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_EQ(pool->ObjectsUsed(), 0);
    // Giving back a free copy only tells onAwake(false) again.
    s->SetNoUse(0.0f);
    EXPECT_EQ(told, (std::vector<bool>{false, false}));
    EXPECT_EQ(pool->ObjectsUsed(), 0);
    // The subscriber refers to this round's local vector, which is gone when the next round reuses
    // the same copy.
    s->onAwake.Remove(token);
  }
  EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(ObjectsPoolTest, ADelayedGiveBackDoesNotReturnTheCopyOfItsNextUse) {
  Ref<Template> t = SparkTemplate();
  Ref<Spark> s = Take(t);
  s->SetNoUse(0.5f);
  // The immediate return comes while the 0.5 s one is still pending. The second run below passes
  // that mark, and the pending return must not end the new use.
  s->SetNoUse(0.0f);
  ASSERT_TRUE(Take(t) == s);  // its next user
  RunFor(1.0f);
  EXPECT_TRUE(s->Used());
  EXPECT_EQ(pool->ObjectsUsed(), 1);
}

TEST_F(ObjectsPoolTest, ReturnsByItselfOnTheFirstFrameEndPastItsTime) {
  Ref<Template> t = SparkTemplate("Spark", 2.0f);
  Ref<Spark> s = Take(t);
  const float taken = engine::Time::time();
  // Eight steps of 0.25 s, a value floats hold exactly, bring the clock to 2 s without rounding
  // drift.
  while (engine::Time::time() - taken < 2.0f) {
    EXPECT_TRUE(s->Used()) << engine::Time::time() - taken;
    loop.Frame(0.25f);
  }
  // Exactly 2 s have passed: not yet more than its time.
  ASSERT_FLOAT_EQ(engine::Time::time() - taken, 2.0f);
  EXPECT_TRUE(s->Used());
  const int late = s->lateUpdates;
  // Any step beyond 2 s is enough, because the time must be exceeded and not merely reached.
  loop.Frame(0.01f);
  EXPECT_FALSE(s->Used());
  EXPECT_EQ(s->lateUpdates, late + 1);  // the frame's own step still ran
  EXPECT_EQ(pool->ObjectsUsed(), 0);
}

TEST_F(ObjectsPoolTest, FollowsItsTransformParentAfterEachFrame) {
  Ref<Template> t = SparkTemplate();
  Ref<engine::GameObject> target = engine::GameObject::Create("Turret");
  target->transform().SetPositionAndRotation(Vector3(3.0f, 0.0f, 0.0f),
                                             Quaternion::Euler(0.0f, 30.0f, 0.0f));
  struct Case {
    bool posOnly;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.posOnly);
    Ref<Spark> s = Take(t);
    // Starts each round from a rotation other than the target's 30 degrees, so the check below
    // shows whether rotation was followed.
    s->transform().SetRotation(Quaternion::identity());
    s->SetTransformParent(Ref<engine::Transform>(&target->transform()), c.posOnly);
    loop.Frame(0.01f);
    loop.Frame(0.01f);
    EXPECT_EQ(s->transform().position(), Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(s->transform().rotation() == target->transform().rotation(), !c.posOnly);
    // Giving it back stops the following.
    s->SetNoUse(0.0f);
    // A copy still attached would jump to x = 9 in the next frame; one that was released stays at
    // x = 3.
    target->transform().SetPosition(Vector3(9.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Take(t) == s);
    loop.Frame(0.01f);
    EXPECT_EQ(s->transform().position(), Vector3(3.0f, 0.0f, 0.0f));
    s->SetNoUse(0.0f);
    // Puts the target back, as the next round expects to follow it to x = 3.
    target->transform().SetPosition(Vector3(3.0f, 0.0f, 0.0f));
  }
}

TEST_F(ObjectsPoolTest, ReserveAddsIdleCopies) {
  Ref<Template> t = SparkTemplate();
  // On a name with no list yet, asking for 5 leaves 6 copies. The later call with 2 finds a list
  // and adds exactly 2, giving 8.
  pool->ReservePool(t, 5);
  ASSERT_EQ(Copies().size(), 6u);
  for (const auto& copy : Copies()) {
    EXPECT_FALSE(copy->Used());
    EXPECT_FALSE(copy->gameObject().activeSelf());
  }
  EXPECT_EQ(pool->ObjectsUsed(), 0);
  Take(t);
  pool->ReservePool(t, 2);
  EXPECT_EQ(Copies().size(), 8u);
  // Index 0 was taken before the second reserve, so the first idle copy is at index 1.
  EXPECT_TRUE(Take(t) == Copies()[1]);
}

TEST_F(ObjectsPoolTest, MissingAndUnknownTemplatesAreLoggedAndGiveNone) {
  EXPECT_FALSE(pool->Instantiate(Ref<Template>()));
  EXPECT_EQ(log.Messages(engine::LogType::Error),
            std::vector<std::string>{"Instantiate: prefab = null"});
  // Emptied so that the next checks compare against the messages of the next call alone.
  log.Clear();

  EXPECT_FALSE(pool->Instantiate("Effects/Nothing", Vector3(), Quaternion::identity()));
  EXPECT_EQ(log.Messages(engine::LogType::Log),
            std::vector<std::string>{"Cant find prefab 'Effects/Nothing'"});
  EXPECT_EQ(log.Messages(engine::LogType::Error),
            std::vector<std::string>{"Cant find prefab:Effects/Nothing"});
  EXPECT_EQ(pool->ObjectsUsed(), 0);
  log.Clear();

  // A resource name is loaded once and remembered.
  int loads = 0;
  engine::Resources::Register("Effects/Hit", [&loads] {
    ++loads;
    return Template::Make("Hit", [](engine::GameObject& root) { root.AddComponent<Spark>(); });
  });
  Ref<engine::GameObject> where = engine::GameObject::Create("Where");
  where->transform().SetPosition(Vector3(0.0f, 0.0f, 7.0f));
  // The resource is found by its path, but its copies are listed under the template's own name,
  // Hit.
  Ref<ObjectInPool> hit = pool->Instantiate("Effects/Hit", where->transform());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->transform().position(), Vector3(0.0f, 0.0f, 7.0f));
  // The first copy is still in use, so a second is made from the remembered template without
  // another load.
  EXPECT_TRUE(pool->Instantiate("Effects/Hit", Vector3(), Quaternion::identity()));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Copies("Hit").size(), 2u);
  EXPECT_TRUE(log.Entries().empty());

  // A template that is not a pool object is a failure.
  Ref<Template> plain = Template::Create("Plain", [](engine::GameObject&) {});
  // Unlike a null or unknown template, this one throws instead of logging and returning an empty
  // reference.
  EXPECT_THROW(pool->Instantiate(plain), base::InvalidCast);
}

TEST_F(ObjectsPoolTest, CleanupDestroysEveryCopyAndEndsThePool) {
  Ref<Template> t = SparkTemplate();
  Ref<Spark> used = Take(t);
  pool->ReservePool(t, 2);
  // Copied by value, because the pool's own list is gone after Cleanup.
  std::vector<Ref<ObjectInPool>> copies = Copies();
  engine::Destroy(copies[2]->gameObject());  // already going: skipped
  loop.Frame(0.01f);
  pool->Cleanup();
  // Gives the destruction a frame to take effect before the references are tested.
  loop.Frame(0.01f);
  for (const auto& copy : copies) EXPECT_FALSE(copy);
  EXPECT_FALSE(pool->Pool());
  // Cleanup is final: the pool cannot be filled again afterwards.
  EXPECT_THROW(pool->Instantiate(t), base::NullReference);
}

TEST_F(ObjectsPoolTest, CopiesOutliveTheirPoolAndCopiesDestroyedOutsideAreSkipped) {
  Ref<Template> t = SparkTemplate();
  Ref<Spark> a = Take(t), b = Take(t);
  b->SetNoUse(0.0f);
  a->SetNoUse(0.0f);
  // a stands first in the list and is idle, so it would be the next one handed out if it still
  // existed.
  engine::DestroyImmediate(&a->gameObject());
  EXPECT_TRUE(Take(t) == b);  // the destroyed first copy is not handed out
  pool.reset();
  // A copy does not keep its pool alive; its back reference turns empty once the pool is gone.
  EXPECT_FALSE(b->Pool().Obj());
  b->SetNoUse(0.0f);  // no pool left to count in
  // Marking a copy as used activates its object even without a pool.
  b->SetUsed(true);
  EXPECT_TRUE(b->gameObject().activeSelf());
}

}  // namespace
