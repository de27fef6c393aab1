/*
 * Exercises the intrusive update rings: how members are added, inserted, removed and cleared, how
 * a walk copes with the ring changing under it, and how the component instance drives all three
 * rings. Members write their names into a shared journal as they are driven, so a test compares
 * the joined journal with the expected drive order and then reads the ring back from head. The
 * first tests work on standalone queues through the forms that take a queue. The later ones use
 * the forms without a queue, which go to a process-wide instance, and step engine frames by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/UpdateQueue.h"

namespace {

using engine::testing::LogCapture;

// A member of all three rings that notes each drive in a shared journal. Its hooks run on its
// first drive of each kind only, so a member that is driven twice in a walk does not repeat them.
struct Member : IUpdatable, ILateUpdatable, IFixedUpdatable {
  // Stores a pointer to the journal, so the journal must outlive the member and stay at the same
  // address.
  Member(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(&j) {}

  void DoUpdate() override {
    // This branch bypasses Drive, so its entry carries no kind prefix and no hook runs.
    if (owner) {
      // Destroys itself and touches nothing afterwards.
      journal->push_back(name);
      // The journal entry has to come first: reset() deletes this object, including name and the
      // journal pointer. The owning slot lives outside the member and is left null.
      owner->reset();
      return;
    }
    Drive("U", onUpdate, updated);
  }
  void DoLateUpdate() override { Drive("L", onLate, lateDone); }
  void DoFixedUpdate() override { Drive("F", onFixed, fixedDone); }

  std::string name;
  std::vector<std::string>* journal;
  // An empty hook is skipped, so a member without hooks just records its drive.
  std::function<void()> onUpdate, onLate, onFixed;
  // One flag for each kind, so having run the update hook does not hold back the late or fixed
  // one.
  bool updated = false, lateDone = false, fixedDone = false;
  bool prefixKind = false;                   // journal entries "U:A" instead of "A"
  std::unique_ptr<Member>* owner = nullptr;  // set: its update destroys it

 private:
  // The entry is written before the hook, so a member whose hook throws still shows up in the
  // journal.
  void Drive(const char* kind, const std::function<void()>& hook, bool& done) {
    journal->push_back(prefixKind ? std::string(kind) + ":" + name : name);
    if (hook && !done) {
      // Set before the call so that a hook that throws also counts as run. It also keeps a hook
      // that removes and re-adds its own member from doing so on the second drive, which would
      // keep the walk going without end.
      done = true;
      hook();
    }
  }
};

// Puts a single space between parts, so {"A", "B"} gives "A B". An empty list gives "", which is
// what the cases expect when nothing was driven or linked.
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// The ring from head along next, checked against the prev links and the queue back to head.
template <class M, class Q>
std::string RingOf(const Q& q) {
  std::vector<std::string> names;
  // M picks the ring: Member inherits a separate pair of links from each of its three bases. The
  // cast below holds because every object linked in these tests is a Member.
  const M* head = q.head();
  if (!head) return "";
  const M* m = head;
  do {
    names.push_back(static_cast<const Member*>(m)->name);
    // In a ring of one, next() is the member itself, so this check holds there too.
    EXPECT_EQ(m->next()->prev(), m) << "broken back link after " << names.back();
    m = m->next();
    // A damaged ring may loop without coming back to head. ADD_FAILURE does not stop the function,
    // so the break is what ends the loop; the limit is far above the few members used here.
    if (names.size() > 100) {
      ADD_FAILURE() << "the ring does not close";
      break;
    }
  } while (m != head);
  return Join(names);
}

std::string UpdateRingOf(const IUpdateQueue& q) {
  return RingOf<IUpdatable>(q);
}

std::string NameOf(const IUpdatable* m) {
  // "-" stands for an unset pointer, which keeps it apart from the "" of an empty ring.
  return m ? static_cast<const Member*>(m)->name : "-";
}

// A queue with count members named from 'A' on, linked in that order, so a count of 3 gives the
// ring A B C. Members point into this object's journal, and the queue is declared first so that it
// is destroyed after them.
class RingFixture {
 public:
  explicit RingFixture(int count) {
    for (int i = 0; i < count; ++i) {
      members.push_back(
          std::make_unique<Member>(std::string(1, static_cast<char>('A' + i)), journal));
      UpdateQueue::AddToUpdateQueue(queue, *members.back());
    }
  }
  // Turns the letter into an index, 'C' to 2, and at() throws when no such member was made. The
  // slot must still hold its member, which is not so once a member has destroyed itself through
  // owner.
  Member& operator[](char name) { return *members.at(static_cast<size_t>(name - 'A')); }
  // A member made now, not yet linked.
  Member& Extra(const std::string& name) {
    // Held by pointer, so references handed out earlier stay valid when extras grows.
    extras.push_back(std::make_unique<Member>(name, journal));
    return *extras.back();
  }

  IUpdateQueue queue;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Member>> members;
  std::vector<std::unique_ptr<Member>> extras;
};

// One walk over a fresh ring: arrange sets hooks before the walk, and the remaining fields are
// what must be seen once it ends.
struct WalkCase {
  const char* name;
  int members;
  std::function<void(RingFixture&)> arrange;
  const char* driven;   // in drive order
  const char* ring;     // from head after the walk
  const char* current;  // after the walk, "-" for unset
  int exceptions = 0;
};

class UpdateQueueWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(UpdateQueueWalk, DrivesEachMemberAsTheRingChanges) {
  const WalkCase& c = GetParam();
  // Capturing starts before the walk so that exceptions logged during it are counted.
  LogCapture log;
  RingFixture f(c.members);
  if (c.arrange) c.arrange(f);
  UpdateQueue::Walk(f.queue);
  EXPECT_EQ(Join(f.journal), c.driven);
  EXPECT_EQ(UpdateRingOf(f.queue), c.ring);
  EXPECT_EQ(NameOf(f.queue.current()), c.current);
  EXPECT_EQ(log.Count(engine::LogType::Exception), c.exceptions);
  // A member that left the ring has both links unset.
  for (const auto& m : f.members) {
    // Skips slots emptied by a member that destroyed itself and members still linked. The links
    // are named through IUpdatable below because the other two bases have their own next() and
    // prev().
    if (!m || UpdateQueue::IsUpdating(*m)) continue;
    EXPECT_EQ(m->IUpdatable::next(), nullptr) << m->name;
    EXPECT_EQ(m->IUpdatable::prev(), nullptr) << m->name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walks, UpdateQueueWalk,
    ::testing::Values(
        WalkCase{"Plain", 3, nullptr, "A B C", "A B C", "A"},
        WalkCase{"Empty", 0, nullptr, "", "", "-"},
        WalkCase{"OneMember", 1, nullptr, "A", "A", "A"},
        WalkCase{"OnlyMemberRemovesItself", 1,
                 [](RingFixture& f) {
                   // The ring is empty before the drive has returned, so head and current must
                   // both end up unset.
                   f['A'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['A']); };
                 },
                 "A", "", "-"},
        WalkCase{"HeadRemovesItself", 3,
                 [](RingFixture& f) {
                   // Head changes to B during the drive of the old head. The walk must still cover
                   // B and C and then stop, leaving current on the new head.
                   f['A'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['A']); };
                 },
                 "A B C", "B C", "B"},
        WalkCase{"MiddleRemovesItself", 3,
                 [](RingFixture& f) {
                   f['B'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['B']); };
                 },
                 "A B C", "A C", "A"},
        WalkCase{"LastRemovesItself", 3,
                 [](RingFixture& f) {
                   // C's successor in the circle is A, which was already driven. The walk has to
                   // end there instead of starting a second round.
                   f['C'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['C']); };
                 },
                 "A B C", "A B", "A"},
        WalkCase{"RemovesTheNextMember", 3,
                 [](RingFixture& f) {
                   // B is the member the walk would go to next. Its removal must pass the walk on
                   // to C, so B is missing from the journal.
                   f['A'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['B']); };
                 },
                 "A C", "A C", "A"},
        WalkCase{"MiddleRemovesTheLast", 3,
                 [](RingFixture& f) {
                   f['B'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['C']); };
                 },
                 "A B", "A B", "A"},
        WalkCase{"LastRemovesHead", 3,
                 [](RingFixture& f) {
                   // A has been driven already and B becomes head. The changed head must not make
                   // the walk carry on into B again.
                   f['C'].onUpdate = [&f] { UpdateQueue::RemoveFromUpdateQueue(f.queue, f['A']); };
                 },
                 "A B C", "B C", "B"},
        WalkCase{"AppendDuringTheWalk", 3,
                 [](RingFixture& f) {
                   // D is linked behind C while the walk is still at B, so it is reached in the
                   // same walk.
                   f['B'].onUpdate = [&f] { UpdateQueue::AddToUpdateQueue(f.queue, f.Extra("D")); };
                 },
                 "A B C D", "A B C D", "A"},
        WalkCase{"HeadAppends", 2,
                 [](RingFixture& f) {
                   f['A'].onUpdate = [&f] { UpdateQueue::AddToUpdateQueue(f.queue, f.Extra("D")); };
                 },
                 "A B D", "A B D", "A"},
        WalkCase{"OnlyMemberAppends", 1,
                 [](RingFixture& f) {
                   // A lone member is its own successor, so the end of the walk cannot be settled
                   // before the drive: D, appended during it, must still be driven.
                   f['A'].onUpdate = [&f] { UpdateQueue::AddToUpdateQueue(f.queue, f.Extra("D")); };
                 },
                 "A D", "A D", "A"},
        WalkCase{"InsertBeforeHeadWaitsForTheNextWalk", 3,
                 [](RingFixture& f) {
                   // D becomes head, a place the walk has already passed. It is not driven now,
                   // but current ends on it.
                   f['B'].onUpdate = [&f] {
                     UpdateQueue::InsertToUpdateQueue(f.queue, f.Extra("D"), f['A']);
                   };
                 },
                 "A B C", "D A B C", "D"},
        WalkCase{"InsertBeforeALaterMember", 3,
                 [](RingFixture& f) {
                   // D lands between B and C, ahead of the walk, and so is driven in its new
                   // place.
                   f['A'].onUpdate = [&f] {
                     UpdateQueue::InsertToUpdateQueue(f.queue, f.Extra("D"), f['C']);
                   };
                 },
                 "A B D C", "A B D C", "A"},
        WalkCase{"DrivenMemberMovesItselfToTheFront", 3,
                 [](RingFixture& f) {
                   // B leaves its place between A and C and becomes head. The walk goes on with C,
                   // its old successor, and B is driven once.
                   f['B'].onUpdate = [&f] {
                     UpdateQueue::InsertToUpdateQueue(f.queue, f['B'], f['A']);
                   };
                 },
                 "A B C", "B A C", "B"},
        WalkCase{"ClearDuringTheWalk", 3,
                 [](RingFixture& f) {
                   // C is unlinked before its turn, so the walk stops after B.
                   f['B'].onUpdate = [&f] { UpdateQueue::ClearUpdateQueue(f.queue); };
                 },
                 "A B", "", "-"},
        WalkCase{"HeadClears", 3,
                 [](RingFixture& f) {
                   f['A'].onUpdate = [&f] { UpdateQueue::ClearUpdateQueue(f.queue); };
                 },
                 "A", "", "-"},
        WalkCase{"ClearAndRefillEndsTheWalk", 3,
                 [](RingFixture& f) {
                   // The ring is not empty when the hook returns, yet the walk is over: D is not
                   // driven and current stays unset although head is D.
                   f['B'].onUpdate = [&f] {
                     UpdateQueue::ClearUpdateQueue(f.queue);
                     UpdateQueue::AddToUpdateQueue(f.queue, f.Extra("D"));
                   };
                 },
                 "A B", "D", "-"},
        WalkCase{"RemoveAndAddAgainDrivesTwice", 3,
                 [](RingFixture& f) {
                   // Adding again puts B behind C, still ahead of the walk, so it gets a second
                   // drive. Its hook does not run then, and the walk can end.
                   f['B'].onUpdate = [&f] {
                     UpdateQueue::RemoveFromUpdateQueue(f.queue, f['B']);
                     UpdateQueue::AddToUpdateQueue(f.queue, f['B']);
                   };
                 },
                 "A B C B", "A C B", "A"},
        WalkCase{"HeadRemovesAndAddsAgain", 3,
                 [](RingFixture& f) {
                   // Removal makes B the head and adding puts A last, so A is driven first and
                   // once more at the end, after which the walk stops.
                   f['A'].onUpdate = [&f] {
                     UpdateQueue::RemoveFromUpdateQueue(f.queue, f['A']);
                     UpdateQueue::AddToUpdateQueue(f.queue, f['A']);
                   };
                 },
                 "A B C A", "B C A", "B"},
        WalkCase{"ThrowingMembersAreLoggedAndStayLinked", 3,
                 [](RingFixture& f) {
                   // One hook throws a library failure and the other a plain int. Both must be
                   // caught and logged, giving the count of 2, and C must still be driven.
                   f['A'].onUpdate = [] { throw base::InvalidOperation("first failed"); };
                   f['B'].onUpdate = [] { throw 42; };
                 },
                 "A B C", "A B C", "A", 2},
        WalkCase{"MemberDestroyedInItsOwnDrive", 3,
                 [](RingFixture& f) { f['B'].owner = &f.members[1]; }, "A B C", "A C", "A"}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(UpdateQueueWalkTest, AThrowingMemberIsLoggedAsAnException) {
  LogCapture log;
  RingFixture f(2);
  f['A'].onUpdate = [] { throw base::KeyNotFound(); };
  UpdateQueue::Walk(f.queue);
  // Fatal, because the lines below index the first entry.
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].type, engine::LogType::Exception);
  EXPECT_EQ(log.Entries()[0].message, "The given key was not present in the dictionary.");
  // For a thrown failure the log entry's stack trace field is expected to hold the type's name.
  EXPECT_EQ(log.Entries()[0].stackTrace, "base::KeyNotFound");
  f.journal.clear();
  // The hook has had its one run, so A does not throw this time. What is checked is that the
  // failure left A in the ring.
  UpdateQueue::Walk(f.queue);
  EXPECT_EQ(Join(f.journal), "A B") << "the failing member is driven again next time";
}

TEST(UpdateQueueWalkTest, WalksRepeatFromHeadEachTime) {
  RingFixture f(3);
  for (int i = 0; i < 3; ++i) UpdateQueue::Walk(f.queue);
  EXPECT_EQ(Join(f.journal), "A B C A B C A B C");
}

TEST(UpdateQueueRingTest, AddingTwiceChangesNothing) {
  RingFixture f(3);
  // A is head and B is in the middle: adding a linked member must neither move it to the end nor
  // link it twice.
  UpdateQueue::AddToUpdateQueue(f.queue, f['A']);
  UpdateQueue::AddToUpdateQueue(f.queue, f['B']);
  EXPECT_EQ(UpdateRingOf(f.queue), "A B C");
}

TEST(UpdateQueueRingTest, InsertPlacesOrMovesAMember) {
  struct Case {
    const char* name;
    std::function<void(RingFixture&)> act;
    const char* ring;
  };
  // The last argument of an insert is the member to stand in front of. A member that is head stays
  // put even when asked to move: A before C leaves A B C, not B A C.
  const Case cases[] = {
      {"NewBeforeMiddle",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f.Extra("D"), f['B']); },
       "A D B C"},
      {"NewBeforeHeadBecomesHead",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f.Extra("D"), f['A']); },
       "D A B C"},
      {"LinkedMemberMoves",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f['C'], f['B']); }, "A C B"},
      {"LinkedMemberMovesToHead",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f['B'], f['A']); }, "B A C"},
      // The last member already stands before head in the circle: nothing moves, head stays.
      {"LastBeforeHeadIsNoChange",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f['C'], f['A']); }, "A B C"},
      {"HeadIsNotMoved",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f['A'], f['C']); }, "A B C"},
      {"BeforeItsOwnSuccessorIsNoChange",
       [](RingFixture& f) { UpdateQueue::InsertToUpdateQueue(f.queue, f['B'], f['C']); }, "A B C"},
  };
  for (const Case& c : cases) {
    // A new ring for each case, since act changes it.
    RingFixture f(3);
    c.act(f);
    EXPECT_EQ(UpdateRingOf(f.queue), c.ring) << c.name;
  }
}

TEST(UpdateQueueRingTest, InsertMovesCurrentToTheMovedMembersSuccessor) {
  RingFixture f(4);
  // B is put back ahead of the walk, between C and D, so it is driven again: A B, then C B D. Its
  // hook runs on the first drive only.
  f['B'].onUpdate = [&f] {
    // Moving the member being driven: the walk goes on with its old successor.
    UpdateQueue::InsertToUpdateQueue(f.queue, f['B'], f['D']);
    // Checked inside the hook: current must already have moved on to C when the insert returns,
    // before B's drive is over.
    EXPECT_EQ(NameOf(f.queue.current()), "C");
  };
  UpdateQueue::Walk(f.queue);
  EXPECT_EQ(Join(f.journal), "A B C B D");
  EXPECT_EQ(UpdateRingOf(f.queue), "A C B D");
}

TEST(UpdateQueueRingTest, InsertRefusesMembersOutsideTheQueue) {
  RingFixture f(2);
  // Destroyed before f, while a member owned by f is still linked in it, so this relies on a queue
  // unlinking its members when it goes.
  IUpdateQueue other;
  Member& stranger = f.Extra("S");
  Member& elsewhere = f.Extra("E");
  UpdateQueue::AddToUpdateQueue(other, elsewhere);
  // Four refusals: a member before itself, before one that is linked nowhere, before one in
  // another queue, and a member that itself belongs to another queue.
  EXPECT_THROW(UpdateQueue::InsertToUpdateQueue(f.queue, f['A'], f['A']), base::ArgumentError);
  EXPECT_THROW(UpdateQueue::InsertToUpdateQueue(f.queue, f['A'], stranger), base::ArgumentError);
  EXPECT_THROW(UpdateQueue::InsertToUpdateQueue(f.queue, f['A'], elsewhere), base::ArgumentError);
  EXPECT_THROW(UpdateQueue::InsertToUpdateQueue(f.queue, elsewhere, f['B']), base::ArgumentError);
  // A refused insert must leave both rings as they were.
  EXPECT_EQ(UpdateRingOf(f.queue), "A B");
  EXPECT_EQ(RingOf<IUpdatable>(other), "E");
}

TEST(UpdateQueueRingTest, RemoveTouchesOnlyMembersOfThatQueue) {
  RingFixture f(2);
  IUpdateQueue other;
  Member& elsewhere = f.Extra("E");
  Member& loose = f.Extra("L");
  UpdateQueue::AddToUpdateQueue(other, elsewhere);
  // Unlike an insert, removing a member that this queue does not hold is quietly ignored, whether
  // it is linked elsewhere or nowhere.
  UpdateQueue::RemoveFromUpdateQueue(f.queue, elsewhere);
  UpdateQueue::RemoveFromUpdateQueue(f.queue, loose);
  UpdateQueue::AddToUpdateQueue(f.queue, elsewhere);  // linked elsewhere: no effect
  EXPECT_EQ(UpdateRingOf(f.queue), "A B");
  EXPECT_EQ(RingOf<IUpdatable>(other), "E");
  EXPECT_TRUE(UpdateQueue::IsUpdating(elsewhere));
  EXPECT_FALSE(UpdateQueue::IsUpdating(loose));
}

TEST(UpdateQueueRingTest, ClearUnlinksEveryMember) {
  RingFixture f(3);
  UpdateQueue::ClearUpdateQueue(f.queue);
  EXPECT_EQ(f.queue.head(), nullptr);
  EXPECT_EQ(f.queue.current(), nullptr);
  for (const auto& m : f.members) {
    EXPECT_EQ(m->IUpdatable::next(), nullptr);
    EXPECT_EQ(m->IUpdatable::prev(), nullptr);
  }
  // A cleared member can be linked again, and the queue starts a new ring with it as head.
  UpdateQueue::AddToUpdateQueue(f.queue, f['C']);
  EXPECT_EQ(UpdateRingOf(f.queue), "C");
}

TEST(UpdateQueueRingTest, ADestroyedMemberLeavesItsRingsAndADestroyedQueueLetsGo) {
  std::vector<std::string> journal;
  auto a = std::make_unique<Member>("A", journal);
  auto b = std::make_unique<Member>("B", journal);
  {
    IUpdateQueue queue;
    ILateUpdateQueue late;
    UpdateQueue::AddToUpdateQueue(queue, *a);
    UpdateQueue::AddToUpdateQueue(queue, *b);
    UpdateQueue::AddToLateUpdateQueue(late, *a);
    // A is in two rings at this point, and its destruction must take it out of both: B becomes
    // head of one, and the other is left empty.
    a.reset();
    EXPECT_EQ(UpdateRingOf(queue), "B");
    EXPECT_EQ(late.head(), nullptr);
    UpdateQueue::Walk(queue);
    EXPECT_EQ(Join(journal), "B");
  }
  // The queue has gone out of scope while B was still linked, so B must come out unlinked rather
  // than keep pointers into a ring that no longer exists.
  EXPECT_FALSE(UpdateQueue::IsUpdating(*b));
  EXPECT_EQ(b->IUpdatable::next(), nullptr);
}

TEST(UpdateQueueRingTest, TheThreeRingsAreIndependent) {
  std::vector<std::string> journal;
  Member a("A", journal), b("B", journal);
  // All three walks write to one journal, so the prefix is what tells the kinds of drive apart.
  a.prefixKind = b.prefixKind = true;
  IUpdateQueue u;
  ILateUpdateQueue l;
  IFixedUpdateQueue fx;
  UpdateQueue::AddToUpdateQueue(u, a);
  UpdateQueue::AddToLateUpdateQueue(l, b);
  UpdateQueue::AddToLateUpdateQueue(l, a);
  UpdateQueue::AddToFixedUpdateQueue(fx, b);
  // Puts A in front of B, which is why the fixed walk gives F:A F:B although B was added first.
  UpdateQueue::InsertToFixedUpdateQueue(fx, a, b);
  UpdateQueue::Walk(u);
  UpdateQueue::Walk(l);
  UpdateQueue::Walk(fx);
  EXPECT_EQ(Join(journal), "U:A L:B L:A F:A F:B");
  UpdateQueue::RemoveFromLateUpdateQueue(l, a);
  // Leaving the late ring must not affect A's place in the other two.
  EXPECT_TRUE(UpdateQueue::IsUpdating(a));
  EXPECT_FALSE(UpdateQueue::IsLateUpdating(a));
  EXPECT_TRUE(UpdateQueue::IsFixedUpdating(a));
  UpdateQueue::ClearFixedUpdateQueue(fx);
  EXPECT_FALSE(UpdateQueue::IsFixedUpdating(a));
  EXPECT_FALSE(UpdateQueue::IsFixedUpdating(b));
  EXPECT_TRUE(UpdateQueue::IsLateUpdating(b));
}

// The component and its process-wide instance.
class UpdateQueueComponent : public ::testing::Test {
 protected:
  engine::Ref<UpdateQueue> MakeQueue(const std::string& name = "Queues") {
    auto go = engine::GameObject::Create(name);
    return go->AddComponent<UpdateQueue>();
  }
  Member& Make(const std::string& name) {
    members.push_back(std::make_unique<Member>(name, journal));
    members.back()->prefixKind = true;
    return *members.back();
  }

  // Declared before the members, so the members are destroyed first and the loop last. The journal
  // also outlives the members that point to it.
  engine::testing::ManualLoop loop;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Member>> members;
};

TEST_F(UpdateQueueComponent, WalksItsRingsInFixedUpdateUpdateAndLateUpdate) {
  auto q = MakeQueue();
  Member& a = Make("A");
  Member& b = Make("B");
  UpdateQueue::AddToUpdateQueue(a);
  UpdateQueue::AddToUpdateQueue(b);
  UpdateQueue::AddToLateUpdateQueue(a);
  UpdateQueue::AddToFixedUpdateQueue(b);
  // The component is itself the queue for each kind; the cast selects the update ring. Finding A
  // there shows that the form without a queue went to this instance.
  EXPECT_EQ(static_cast<IUpdateQueue&>(*q).head(), &a);
  loop.Frame(0.02f);  // one fixed step
  EXPECT_EQ(Join(journal), "F:B U:A U:B L:A");
  journal.clear();
  // The fixed ring is walked once per fixed step, before the update ring, while the update and
  // late rings are walked once per frame however many steps there were.
  loop.Frame(0.04f);  // two fixed steps
  EXPECT_EQ(Join(journal), "F:B F:B U:A U:B L:A");
}

TEST_F(UpdateQueueComponent, ASecondComponentDestroysItsOwnObject) {
  auto first = MakeQueue("First");
  auto second = MakeQueue("Second");
  // Kept separately so the test can tell that the whole object is gone, not just the component on
  // it.
  auto secondObject = engine::Ref<engine::GameObject>(second->gameObject());
  Member& a = Make("A");
  UpdateQueue::AddToUpdateQueue(a);
  loop.Frame();
  EXPECT_FALSE(secondObject.alive());
  EXPECT_TRUE(first.alive());
  EXPECT_EQ(static_cast<IUpdateQueue&>(*first).head(), &a);
  EXPECT_TRUE(UpdateQueue::IsUpdating(a)) << "the second one's end does not touch the instance";
  // A was already driven in the frame that removed the second component. Clearing leaves only the
  // next frame's drive to compare.
  journal.clear();
  loop.Frame();
  EXPECT_EQ(Join(journal), "U:A");
}

TEST_F(UpdateQueueComponent, TheInstanceSurvivesSceneLoads) {
  engine::SceneManager::Register("One", 0, [] { engine::GameObject::Create("SceneOneThing"); });
  engine::SceneManager::Register("Two", 1, [] {});
  engine::SceneManager::LoadScene("One");
  loop.Frame();
  // Made after scene One has loaded, so the load of Two below would take it along if the component
  // did not keep its object alive.
  auto q = MakeQueue();
  Member& a = Make("A");
  UpdateQueue::AddToUpdateQueue(a);
  engine::SceneManager::LoadScene("Two");
  loop.Frame();
  ASSERT_TRUE(q.alive());
  journal.clear();
  loop.Frame();
  EXPECT_EQ(Join(journal), "U:A");
}

TEST_F(UpdateQueueComponent, DestroyingTheInstanceUnlinksEveryMemberAndALaterOneTakesOver) {
  auto q = MakeQueue("First");
  Member& a = Make("A");
  Member& b = Make("B");
  UpdateQueue::AddToUpdateQueue(a);
  UpdateQueue::AddToLateUpdateQueue(a);
  UpdateQueue::AddToFixedUpdateQueue(b);
  engine::Object::Destroy(q->gameObject());
  // The frame lets the destruction take effect before the links are looked at.
  loop.Frame();
  EXPECT_FALSE(UpdateQueue::IsUpdating(a));
  EXPECT_FALSE(UpdateQueue::IsLateUpdating(a));
  EXPECT_FALSE(UpdateQueue::IsFixedUpdating(b));
  // With the instance gone, an add without a queue has nowhere to go and must throw.
  EXPECT_THROW(UpdateQueue::AddToUpdateQueue(a), base::NullReference);
  UpdateQueue::RemoveFromUpdateQueue(a);  // an unlinked member needs no instance

  // A new component becomes the instance, and B, unlinked by the first one's end, can join it.
  auto later = MakeQueue("Later");
  UpdateQueue::AddToUpdateQueue(b);
  EXPECT_EQ(static_cast<IUpdateQueue&>(*later).head(), &b);
  journal.clear();
  loop.Frame();
  EXPECT_EQ(Join(journal), "U:B");
}

TEST_F(UpdateQueueComponent, FormsWithoutAQueueNeedTheInstance) {
  Member& a = Make("A");
  Member& b = Make("B");
  EXPECT_THROW(UpdateQueue::AddToUpdateQueue(a), base::NullReference);
  EXPECT_THROW(UpdateQueue::AddToLateUpdateQueue(a), base::NullReference);
  EXPECT_THROW(UpdateQueue::AddToFixedUpdateQueue(a), base::NullReference);
  // Throws even though nothing is linked, because clearing needs the instance's ring.
  EXPECT_THROW(UpdateQueue::ClearUpdateQueue(), base::NullReference);
  EXPECT_THROW(UpdateQueue::InsertToUpdateQueue(a, b), base::NullReference);
  // Removing a member that is not linked has nothing to do, so a missing instance is no error
  // here.
  EXPECT_NO_THROW(UpdateQueue::RemoveFromLateUpdateQueue(a));
}

TEST_F(UpdateQueueComponent, RequireMakesTheInstanceOnceAndReleaseOnlyCounts) {
  // The instance is shared by the whole process, so the test is meaningful only if none is left at
  // this point.
  ASSERT_FALSE(UpdateQueue::Instance());
  UpdateQueue::Require();
  auto made = UpdateQueue::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->gameObject().name(), "UpdateQueue");
  UpdateQueue::Require();
  EXPECT_EQ(UpdateQueue::Instance(), made) << "a counted user makes no second one";
  // Two releases balance the two calls to Require, so the count is back to where it began and the
  // instance must still be there after a frame.
  UpdateQueue::Release();
  UpdateQueue::Release();
  loop.Frame();
  EXPECT_EQ(UpdateQueue::Instance(), made) << "Release does not destroy it";

  // With an instance already there, Require makes none.
  engine::Object::Destroy(made->gameObject());
  // The old instance has to be gone before the next component is made; otherwise the new one would
  // be a second component and destroy its own object.
  loop.Frame();
  auto own = MakeQueue("Own");
  UpdateQueue::Require();
  UpdateQueue::Release();
  EXPECT_EQ(UpdateQueue::Instance(), own);
  // The instance that Require found in place must still work, so a member added without a queue is
  // driven by it.
  Member& a = Make("A");
  UpdateQueue::AddToUpdateQueue(a);
  loop.Frame();
  EXPECT_EQ(Join(journal), "U:A");
}

}  // namespace
