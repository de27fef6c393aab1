/*
 * Holds one set of link operations for all three kinds of ring; the static functions choose a ring
 * and pass the work on. The component's frame callbacks start the walks, and a walk keeps its
 * place in the queue's m_current. Insert and Remove move that place on when they take out the
 * member standing there, and Clear empties it, so changes made by a driven member reach the walk.
 */
#include "foundation/UpdateQueue.h"

#include <exception>

#include "base/Failure.h"
#include "engine/Debug.h"

namespace foundation::detail {

// The ring operations, the same for the three rings. M is the member interface, Q the queue.
template <class M, class Q>
struct UpdateRing {
  static void Add(Q& q, M& m) {
    // A set m_prev means linked in some ring, perhaps another queue's, and then nothing happens.
    if (m.m_prev) return;
    if (M* head = q.m_head) {
      // Head's m_prev is the last member, so no search is needed: adding C to A, B links B to C
      // and C to A, and A stays head.
      M* last = head->m_prev;
      last->m_next = &m;
      head->m_prev = &m;
      m.m_next = head;
      m.m_prev = last;
    } else {
      m.m_next = &m;
      m.m_prev = &m;
      q.m_head = &m;
    }
    m.m_queue = &q;
  }

  static void Insert(Q& q, M& m, M& before) {
    if (&m == &before)
      throw base::ArgumentError("A member cannot be inserted before itself", "beforeUpdatable");
    if (!before.m_prev || before.m_queue != &q)
      throw base::ArgumentError("The member to insert before is not linked in this queue",
                                "beforeUpdatable");
    if (m.m_prev) {
      if (m.m_queue != &q)
        throw base::ArgumentError("The member is linked in another queue", "updatable");
      if (q.m_head == &m) return;
      // In a circle the last member stands before head too: with A, B, C, inserting C before A
      // keeps that order.
      if (m.m_next == &before) return;
      // A walk standing on m must go on from its old successor, not from its new place.
      if (q.m_current == &m) q.m_current = m.m_next;
      m.m_prev->m_next = m.m_next;
      m.m_next->m_prev = m.m_prev;
    }
    m.m_prev = before.m_prev;
    before.m_prev->m_next = &m;
    before.m_prev = &m;
    m.m_next = &before;
    m.m_queue = &q;
    // Otherwise m would become the last member instead of the first, since the place before head
    // is also the end.
    if (q.m_head == &before) q.m_head = &m;
  }

  static void Remove(Q& q, M& m) {
    if (!m.m_prev || m.m_queue != &q) return;
    if (m.m_prev == &m) {
      q.m_head = nullptr;
      q.m_current = nullptr;
    } else {
      m.m_prev->m_next = m.m_next;
      m.m_next->m_prev = m.m_prev;
      if (q.m_head == &m) q.m_head = m.m_next;
      // With A, B, C, when B removes itself while driven, m_current becomes C and the walk goes on
      // there.
      if (q.m_current == &m) q.m_current = m.m_next;
    }
    m.m_next = nullptr;
    m.m_prev = nullptr;
    m.m_queue = nullptr;
  }

  static void Clear(Q& q) {
    // Null here tells a running walk to stop, even if members are added again before the current
    // drive returns.
    q.m_current = nullptr;
    M* head = q.m_head;
    if (!head) return;
    q.m_head = nullptr;
    M* m = head;
    do {
      M* next = m->m_next;
      m->m_next = nullptr;
      m->m_prev = nullptr;
      m->m_queue = nullptr;
      m = next;
    } while (m != head);
  }

  static bool IsLinked(const M& m) { return m.m_prev != nullptr; }

  template <void (M::*Drive)()>
  static void DriveOne(M* m) {
    // Nothing may escape into Walk, or the members after this one would miss their turn.
    try {
      (m->*Drive)();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }

  // Only pointer values are compared after a drive: the member just driven may have gone.
  template <void (M::*Drive)()>
  static void Walk(Q& q) {
    // Head is driven apart from the others because reaching head is what ends the loop further
    // down.
    M* first = q.m_head;
    for (;;) {
      if (!first) return;
      q.m_current = first;
      DriveOne<Drive>(first);
      if (q.m_current == first) break;
      // The first member left (or the ring was cleared): its successor is the new first member.
      first = q.m_current;
    }
    M* next = first->m_next;
    if (next == first) return;
    q.m_current = next;
    for (;;) {
      M* driven = q.m_current;
      // Cleared during the walk (and perhaps refilled): the walk ends here.
      if (!driven) return;
      DriveOne<Drive>(driven);
      // An unchanged m_current means driven is still linked, so its successor is read only now and
      // includes members appended meanwhile. A changed one already names the next member, and
      // advancing again would skip it.
      if (q.m_current == driven) q.m_current = driven->m_next;
      // Back at head, or both null after a Clear, the round is over.
      if (q.m_current == q.m_head) return;
    }
  }
};

}  // namespace foundation::detail

namespace {

using Ring = foundation::detail::UpdateRing<IUpdatable, IUpdateQueue>;
using LateRing = foundation::detail::UpdateRing<ILateUpdatable, ILateUpdateQueue>;
using FixedRing = foundation::detail::UpdateRing<IFixedUpdatable, IFixedUpdateQueue>;

}  // namespace

// Remove works on the base's own links, which still exist here; without it the neighbours and the
// queue would point at a destroyed member.
IUpdatable::~IUpdatable() {
  if (m_queue) Ring::Remove(*m_queue, *this);
}
ILateUpdatable::~ILateUpdatable() {
  if (m_queue) LateRing::Remove(*m_queue, *this);
}
IFixedUpdatable::~IFixedUpdatable() {
  if (m_queue) FixedRing::Remove(*m_queue, *this);
}

// Members may outlive the queue, and their destructors would follow m_queue to it if it stayed
// set.
IUpdateQueue::~IUpdateQueue() {
  Ring::Clear(*this);
}
ILateUpdateQueue::~ILateUpdateQueue() {
  LateRing::Clear(*this);
}
IFixedUpdateQueue::~IFixedUpdateQueue() {
  FixedRing::Clear(*this);
}

engine::Ref<UpdateQueue> UpdateQueue::_instance;
int32_t UpdateQueue::_requireCount = 0;

UpdateQueue& UpdateQueue::TheInstance() {
  UpdateQueue* q = _instance.get();
  if (!q) throw base::NullReference("There is no UpdateQueue");
  return *q;
}

// Update ring.
void UpdateQueue::AddToUpdateQueue(IUpdateQueue& queue, IUpdatable& updatable) {
  Ring::Add(queue, updatable);
}
void UpdateQueue::AddToUpdateQueue(IUpdatable& updatable) {
  // Tested before TheInstance, so adding a linked member does not throw when there is no instance.
  if (Ring::IsLinked(updatable)) return;
  Ring::Add(TheInstance(), updatable);
}
void UpdateQueue::InsertToUpdateQueue(IUpdateQueue& queue, IUpdatable& updatable,
                                      IUpdatable& beforeUpdatable) {
  Ring::Insert(queue, updatable, beforeUpdatable);
}
void UpdateQueue::InsertToUpdateQueue(IUpdatable& updatable, IUpdatable& beforeUpdatable) {
  Ring::Insert(TheInstance(), updatable, beforeUpdatable);
}
void UpdateQueue::RemoveFromUpdateQueue(IUpdateQueue& queue, IUpdatable& updatable) {
  Ring::Remove(queue, updatable);
}
void UpdateQueue::RemoveFromUpdateQueue(IUpdatable& updatable) {
  // Lets a member be removed after the instance went away, since OnDestroy unlinked the members of
  // its rings.
  if (!Ring::IsLinked(updatable)) return;
  Ring::Remove(TheInstance(), updatable);
}
void UpdateQueue::ClearUpdateQueue(IUpdateQueue& queue) {
  Ring::Clear(queue);
}
void UpdateQueue::ClearUpdateQueue() {
  Ring::Clear(TheInstance());
}
bool UpdateQueue::IsUpdating(const IUpdatable& updatable) {
  return Ring::IsLinked(updatable);
}
void UpdateQueue::Walk(IUpdateQueue& queue) {
  Ring::Walk<&IUpdatable::DoUpdate>(queue);
}

// Late ring.
void UpdateQueue::AddToLateUpdateQueue(ILateUpdateQueue& queue, ILateUpdatable& updatable) {
  LateRing::Add(queue, updatable);
}
// Each ring kind has its own base class and links, so one object can stand in an update, a late
// and a fixed ring at once.
void UpdateQueue::AddToLateUpdateQueue(ILateUpdatable& updatable) {
  if (LateRing::IsLinked(updatable)) return;
  LateRing::Add(TheInstance(), updatable);
}
void UpdateQueue::InsertToLateUpdateQueue(ILateUpdateQueue& queue, ILateUpdatable& updatable,
                                          ILateUpdatable& beforeUpdatable) {
  LateRing::Insert(queue, updatable, beforeUpdatable);
}
void UpdateQueue::InsertToLateUpdateQueue(ILateUpdatable& updatable,
                                          ILateUpdatable& beforeUpdatable) {
  LateRing::Insert(TheInstance(), updatable, beforeUpdatable);
}
void UpdateQueue::RemoveFromLateUpdateQueue(ILateUpdateQueue& queue, ILateUpdatable& updatable) {
  LateRing::Remove(queue, updatable);
}
void UpdateQueue::RemoveFromLateUpdateQueue(ILateUpdatable& updatable) {
  if (!LateRing::IsLinked(updatable)) return;
  LateRing::Remove(TheInstance(), updatable);
}
void UpdateQueue::ClearLateUpdateQueue(ILateUpdateQueue& queue) {
  LateRing::Clear(queue);
}
void UpdateQueue::ClearLateUpdateQueue() {
  LateRing::Clear(TheInstance());
}
bool UpdateQueue::IsLateUpdating(const ILateUpdatable& updatable) {
  return LateRing::IsLinked(updatable);
}
void UpdateQueue::Walk(ILateUpdateQueue& queue) {
  LateRing::Walk<&ILateUpdatable::DoLateUpdate>(queue);
}

// Fixed ring.
void UpdateQueue::AddToFixedUpdateQueue(IFixedUpdateQueue& queue, IFixedUpdatable& updatable) {
  FixedRing::Add(queue, updatable);
}
void UpdateQueue::AddToFixedUpdateQueue(IFixedUpdatable& updatable) {
  if (FixedRing::IsLinked(updatable)) return;
  FixedRing::Add(TheInstance(), updatable);
}
void UpdateQueue::InsertToFixedUpdateQueue(IFixedUpdateQueue& queue, IFixedUpdatable& updatable,
                                           IFixedUpdatable& beforeUpdatable) {
  FixedRing::Insert(queue, updatable, beforeUpdatable);
}
void UpdateQueue::InsertToFixedUpdateQueue(IFixedUpdatable& updatable,
                                           IFixedUpdatable& beforeUpdatable) {
  FixedRing::Insert(TheInstance(), updatable, beforeUpdatable);
}
void UpdateQueue::RemoveFromFixedUpdateQueue(IFixedUpdateQueue& queue, IFixedUpdatable& updatable) {
  FixedRing::Remove(queue, updatable);
}
void UpdateQueue::RemoveFromFixedUpdateQueue(IFixedUpdatable& updatable) {
  if (!FixedRing::IsLinked(updatable)) return;
  FixedRing::Remove(TheInstance(), updatable);
}
void UpdateQueue::ClearFixedUpdateQueue(IFixedUpdateQueue& queue) {
  FixedRing::Clear(queue);
}
void UpdateQueue::ClearFixedUpdateQueue() {
  FixedRing::Clear(TheInstance());
}
bool UpdateQueue::IsFixedUpdating(const IFixedUpdatable& updatable) {
  return FixedRing::IsLinked(updatable);
}
void UpdateQueue::Walk(IFixedUpdateQueue& queue) {
  FixedRing::Walk<&IFixedUpdatable::DoFixedUpdate>(queue);
}

// The component.
void UpdateQueue::Require() {
  if (_requireCount == 0 && !_instance) {
    auto go = engine::GameObject::Create("UpdateQueue");
    go->AddComponent<UpdateQueue>();
  }
  ++_requireCount;
}

void UpdateQueue::Release() {
  --_requireCount;
}

void UpdateQueue::Awake() {
  if (_instance) {
    engine::Object::Destroy(gameObject());
    return;
  }
  _instance = engine::Ref<UpdateQueue>(this);
  engine::Object::DontDestroyOnLoad(gameObject());
}

void UpdateQueue::Update() {
  // The cast picks the Walk overload; a plain *this fits all three queue bases and would not
  // compile.
  Walk(static_cast<IUpdateQueue&>(*this));
}

void UpdateQueue::LateUpdate() {
  Walk(static_cast<ILateUpdateQueue&>(*this));
}

void UpdateQueue::FixedUpdate() {
  Walk(static_cast<IFixedUpdateQueue&>(*this));
}

void UpdateQueue::OnDestroy() {
  // A duplicate destroyed by Awake must leave the real instance in place.
  if (_instance.get() == this) _instance.reset();
  // The queue is passed explicitly: the forms without one would throw now that _instance is empty,
  // or, for a duplicate, clear the live instance's rings.
  ClearUpdateQueue(static_cast<IUpdateQueue&>(*this));
  ClearLateUpdateQueue(static_cast<ILateUpdateQueue&>(*this));
  ClearFixedUpdateQueue(static_cast<IFixedUpdateQueue&>(*this));
}
