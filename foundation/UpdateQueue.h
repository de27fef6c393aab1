#pragma once
// Per-frame, late-frame and physics-step driving of registered objects without an engine call per
// object. The process-wide UpdateQueue component keeps three rings: the update ring (walked in its
// Update), the late ring (LateUpdate) and the fixed ring (FixedUpdate).
//
// A ring is intrusive, circular and doubly linked: its links live in the members, so adding and
// removing take constant time and allocate nothing, and a member may leave while its ring is
// walked. A member is linked exactly when its prev() is set; head() is the first member and
// head()->prev() the last; current() is the member being driven or, between walks, the one where
// the last walk stopped. Rings do not own their members. A member that is destroyed while linked
// leaves its ring, and a queue that is destroyed unlinks its members, so no link outlives its
// target. Main thread only.

#include <cstdint>

#include "engine/MonoBehaviour.h"

namespace foundation::detail {
template <class M, class Q>
struct UpdateRing;
}

class IUpdateQueue;
class ILateUpdateQueue;
class IFixedUpdateQueue;

// A member of update rings: implement DoUpdate.
class IUpdatable {
 public:
  IUpdatable() = default;
  // A copy is not linked.
  IUpdatable(const IUpdatable&) {}
  IUpdatable& operator=(const IUpdatable&) { return *this; }
  virtual ~IUpdatable();

  IUpdatable* next() const { return m_next; }
  IUpdatable* prev() const { return m_prev; }
  virtual void DoUpdate() = 0;

 private:
  template <class M, class Q>
  friend struct foundation::detail::UpdateRing;
  IUpdatable* m_next = nullptr;
  IUpdatable* m_prev = nullptr;
  IUpdateQueue* m_queue = nullptr;  // the ring it is linked in
};

class ILateUpdatable {
 public:
  ILateUpdatable() = default;
  ILateUpdatable(const ILateUpdatable&) {}
  ILateUpdatable& operator=(const ILateUpdatable&) { return *this; }
  virtual ~ILateUpdatable();

  ILateUpdatable* next() const { return m_next; }
  ILateUpdatable* prev() const { return m_prev; }
  virtual void DoLateUpdate() = 0;

 private:
  template <class M, class Q>
  friend struct foundation::detail::UpdateRing;
  ILateUpdatable* m_next = nullptr;
  ILateUpdatable* m_prev = nullptr;
  ILateUpdateQueue* m_queue = nullptr;
};

class IFixedUpdatable {
 public:
  IFixedUpdatable() = default;
  IFixedUpdatable(const IFixedUpdatable&) {}
  IFixedUpdatable& operator=(const IFixedUpdatable&) { return *this; }
  virtual ~IFixedUpdatable();

  IFixedUpdatable* next() const { return m_next; }
  IFixedUpdatable* prev() const { return m_prev; }
  virtual void DoFixedUpdate() = 0;

 private:
  template <class M, class Q>
  friend struct foundation::detail::UpdateRing;
  IFixedUpdatable* m_next = nullptr;
  IFixedUpdatable* m_prev = nullptr;
  IFixedUpdateQueue* m_queue = nullptr;
};

// One update ring: its head and current member. Destroying it unlinks every member.
class IUpdateQueue {
 public:
  IUpdateQueue() = default;
  IUpdateQueue(const IUpdateQueue&) = delete;
  IUpdateQueue& operator=(const IUpdateQueue&) = delete;
  virtual ~IUpdateQueue();

  IUpdatable* head() const { return m_head; }
  IUpdatable* current() const { return m_current; }

 private:
  template <class M, class Q>
  friend struct foundation::detail::UpdateRing;
  IUpdatable* m_head = nullptr;
  IUpdatable* m_current = nullptr;
};

class ILateUpdateQueue {
 public:
  ILateUpdateQueue() = default;
  ILateUpdateQueue(const ILateUpdateQueue&) = delete;
  ILateUpdateQueue& operator=(const ILateUpdateQueue&) = delete;
  virtual ~ILateUpdateQueue();

  ILateUpdatable* head() const { return m_head; }
  ILateUpdatable* current() const { return m_current; }

 private:
  template <class M, class Q>
  friend struct foundation::detail::UpdateRing;
  ILateUpdatable* m_head = nullptr;
  ILateUpdatable* m_current = nullptr;
};

class IFixedUpdateQueue {
 public:
  IFixedUpdateQueue() = default;
  IFixedUpdateQueue(const IFixedUpdateQueue&) = delete;
  IFixedUpdateQueue& operator=(const IFixedUpdateQueue&) = delete;
  virtual ~IFixedUpdateQueue();

  IFixedUpdatable* head() const { return m_head; }
  IFixedUpdatable* current() const { return m_current; }

 private:
  template <class M, class Q>
  friend struct foundation::detail::UpdateRing;
  IFixedUpdatable* m_head = nullptr;
  IFixedUpdatable* m_current = nullptr;
};

// The scene component. The first one made becomes the process-wide instance and survives scene
// loads; one made while an instance exists destroys its own game object. Its rings are reached
// through the three queue interfaces only.
class UpdateQueue : public engine::MonoBehaviour,
                    public IUpdateQueue,
                    public ILateUpdateQueue,
                    public IFixedUpdateQueue {
 public:
  BASE_DERIVED_MEMBERS(UpdateQueue, engine::MonoBehaviour)

  // Each operation takes the queue, or uses the process-wide instance; the forms without a queue
  // throw base::NullReference when there is none (removing an unlinked member needs none).

  // Appends the member at the end of the ring (just before head); no effect when it is linked.
  static void AddToUpdateQueue(IUpdateQueue& queue, IUpdatable& updatable);
  static void AddToUpdateQueue(IUpdatable& updatable);
  // Places the member directly before `beforeUpdatable`, moving it when it is linked already; no
  // effect when it is head or already stands before `beforeUpdatable`. Throws
  // base::ArgumentError when `beforeUpdatable` is the member itself or is not linked in this
  // queue, or when the member is linked in another queue.
  static void InsertToUpdateQueue(IUpdateQueue& queue, IUpdatable& updatable,
                                  IUpdatable& beforeUpdatable);
  static void InsertToUpdateQueue(IUpdatable& updatable, IUpdatable& beforeUpdatable);
  // Unlinks the member; no effect when it is not linked in this queue. Safe during a walk.
  static void RemoveFromUpdateQueue(IUpdateQueue& queue, IUpdatable& updatable);
  static void RemoveFromUpdateQueue(IUpdatable& updatable);
  // Unlinks every member.
  static void ClearUpdateQueue(IUpdateQueue& queue);
  static void ClearUpdateQueue();
  // Linked in some update ring.
  static bool IsUpdating(const IUpdatable& updatable);

  static void AddToLateUpdateQueue(ILateUpdateQueue& queue, ILateUpdatable& updatable);
  static void AddToLateUpdateQueue(ILateUpdatable& updatable);
  static void InsertToLateUpdateQueue(ILateUpdateQueue& queue, ILateUpdatable& updatable,
                                      ILateUpdatable& beforeUpdatable);
  static void InsertToLateUpdateQueue(ILateUpdatable& updatable, ILateUpdatable& beforeUpdatable);
  static void RemoveFromLateUpdateQueue(ILateUpdateQueue& queue, ILateUpdatable& updatable);
  static void RemoveFromLateUpdateQueue(ILateUpdatable& updatable);
  static void ClearLateUpdateQueue(ILateUpdateQueue& queue);
  static void ClearLateUpdateQueue();
  static bool IsLateUpdating(const ILateUpdatable& updatable);

  static void AddToFixedUpdateQueue(IFixedUpdateQueue& queue, IFixedUpdatable& updatable);
  static void AddToFixedUpdateQueue(IFixedUpdatable& updatable);
  static void InsertToFixedUpdateQueue(IFixedUpdateQueue& queue, IFixedUpdatable& updatable,
                                       IFixedUpdatable& beforeUpdatable);
  static void InsertToFixedUpdateQueue(IFixedUpdatable& updatable,
                                       IFixedUpdatable& beforeUpdatable);
  static void RemoveFromFixedUpdateQueue(IFixedUpdateQueue& queue, IFixedUpdatable& updatable);
  static void RemoveFromFixedUpdateQueue(IFixedUpdatable& updatable);
  static void ClearFixedUpdateQueue(IFixedUpdateQueue& queue);
  static void ClearFixedUpdateQueue();
  static bool IsFixedUpdating(const IFixedUpdatable& updatable);

  // Drives every member of the ring once, from head. A member that throws is logged as an
  // exception and stays linked; members may add, insert, remove and clear during the walk: a
  // member removed before the walk reaches it is not driven, one appended is driven in the same
  // walk, one inserted before head first in the next walk, and clearing ends the walk after the
  // current member.
  static void Walk(IUpdateQueue& queue);
  static void Walk(ILateUpdateQueue& queue);
  static void Walk(IFixedUpdateQueue& queue);

  // Makes a game object "UpdateQueue" with the component when no instance exists and no user
  // was counted yet, then counts a user. Release counts one off and does nothing else.
  static void Require();
  static void Release();
  // The process-wide instance; empty while there is none.
  static engine::Ref<UpdateQueue> Instance() { return _instance; }

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  static UpdateQueue& TheInstance();

  static engine::Ref<UpdateQueue> _instance;
  static int32_t _requireCount;
};
