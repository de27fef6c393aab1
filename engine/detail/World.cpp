/*
 * Runs the life cycle of scene objects, from registering and attaching through Awake, OnEnable and
 * Start to destruction, and drives their routines and delayed calls. The state lives in the one
 * World, and component callbacks made here go through Guard, so an exception in one does not end
 * the pass. Callbacks may create, disable or destroy other objects, so the passes walk copies or
 * batches and test the flags again before each call. Destroyed owners move to the graveyard, which
 * keeps the raw pointers in frameList and unstarted readable until Compact drops them.
 */
#include "engine/detail/World.h"

#include <algorithm>

#include "engine/Resources.h"
#include "engine/detail/Messages.h"
#include "engine/detail/TimeState.h"

namespace engine::detail {

World& TheWorld() {
  static World world;
  return world;
}

ConstructionScope::ConstructionScope() {
  ++TheWorld().constructionDepth;
}

// Only the outermost scope flushes: closing an inner one takes the depth from 2 to 1 and returns.
// The depth is already 0 when the flush starts, so what an Awake attaches to an active object
// wakes at once instead of queueing.
ConstructionScope::~ConstructionScope() {
  World& w = TheWorld();
  if (--w.constructionDepth > 0) return;
  Access::FlushPendingAwake();
}

// The queue is swapped out before the walk, since an Awake may open a scope of its own and add to
// the list or flush it.
void Access::FlushPendingAwake() {
  World& w = TheWorld();
  while (!w.pendingAwake.empty()) {
    std::vector<Component*> batch;
    batch.swap(w.pendingAwake);
    // The flags of the whole batch go first: RefreshActive skips pending components, so one that
    // an earlier Awake activates would otherwise be missed.
    for (Component* c : batch) c->m_pendingAwake = false;
    for (Component* c : batch) {
      if (c->IsDestroyed() || c->m_destroying) continue;
      // The state test avoids a second Awake if an earlier callback has already woken it. On an
      // inactive object the component stays at None, and RefreshActive wakes it on activation.
      if (c->m_awake == Component::AwakeState::None && c->m_gameObject->activeInHierarchy())
        Access::Awaken(*c);
    }
  }
}

void Access::MarkDestroyed(Object& obj) {
  obj.m_destroyed = true;
  obj.m_life.reset();
}

void Access::RegisterGameObject(const std::shared_ptr<GameObject>& go) {
  World& w = TheWorld();
  go->m_seq = w.nextSeq++;
  // A record object is numbered like the rest but goes to the sink, held inactive, so neither
  // w.objects nor the callbacks ever see it.
  if (w.recordSink) {
    go->m_templateRecord = true;
    go->m_activeInHierarchy = false;
    w.recordSink->push_back(go);
    return;
  }
  w.objects.push_back(go);
}

// Marks and unlinks the whole record before the owners are released, so no Transform is left
// pointing at a freed parent or child.
void Access::DropRecord(std::vector<std::shared_ptr<GameObject>>& objects) {
  for (const auto& go : objects) {
    for (const auto& c : go->m_components) MarkDestroyed(*c);
    MarkDestroyed(*go);
    Access::Children(go->transform()).clear();
    Access::Parent(go->transform()) = nullptr;
  }
  objects.clear();
}

// Gives the component its object, number and order, then picks its path: no callbacks on a record,
// done at once without frame calls, queued inside a construction scope, or woken now. On an
// inactive object it waits for RefreshActive.
void Access::Attach(GameObject& go, std::shared_ptr<Component> component) {
  if (go.IsDestroyed()) throw base::NullReference("The game object has been destroyed");
  World& w = TheWorld();
  Component* c = component.get();
  c->m_gameObject = &go;
  c->m_seq = w.nextSeq++;
  c->m_order = c->ExecutionOrder();
  go.m_components.push_back(std::move(component));
  if (go.m_templateRecord) return;  // a record's components never take callbacks
  if (c->ReceivesFrameCalls()) {
    // Both lists are sorted by order: the new component goes after the last one of its order
    // (found by bisection, so that building a scene of many objects stays linear).
    auto before = [](int order, const Component* other) { return order < other->m_order; };
    // upper_bound keeps creation order among equals: with orders -10, 0, 0, 5 a new 0 goes in at
    // index 3, behind both zeros.
    w.frameList.insert(std::upper_bound(w.frameList.begin(), w.frameList.end(), c->m_order, before),
                       c);
    w.unstarted.insert(std::upper_bound(w.unstarted.begin(), w.unstarted.end(), c->m_order, before),
                       c);
  } else {
    // Without frame calls there is no Awake to wait for. m_enabledCalled simply follows the
    // object's active state, so IsLive works for these too.
    c->m_awake = Component::AwakeState::Done;
    c->m_enabledCalled = go.activeInHierarchy();
    return;
  }
  if (w.constructionDepth > 0) {
    // The flag makes RefreshActive and SetEnabled leave the component alone until the flush.
    c->m_pendingAwake = true;
    w.pendingAwake.push_back(c);
  } else if (go.activeInHierarchy()) {
    Awaken(*c);
  }
}

// While the state is Running, SetEnabled only stores the value and RefreshActive calls nothing.
// OnEnable is decided once, afterwards, so a component that disables itself in Awake gets no
// OnEnable.
void Access::Awaken(Component& c) {
  c.m_awake = Component::AwakeState::Running;
  Guard([&] { c.Awake(); });
  c.m_awake = Component::AwakeState::Done;
  if (c.IsDestroyed() || c.m_destroying) return;
  if (c.m_enabled && !c.m_enabledCalled && c.m_gameObject->activeInHierarchy()) {
    c.m_enabledCalled = true;
    Guard([&] { c.OnEnable(); });
  }
}

namespace {

struct ActiveChange {
  GameObject* go;
  bool nowActive;
};

// Lists parents before their children and stops at an object whose effective state stays the same,
// since nothing below it can change either. Example: a child with activeSelf false under a parent
// being activated was inactive and stays so, and its subtree is skipped.
void CollectChanges(GameObject& go, bool parentActive, std::vector<ActiveChange>& out) {
  bool now = go.activeSelf() && parentActive && !Access::IsRecord(go);
  if (now == go.activeInHierarchy()) return;
  out.push_back({&go, now});
  Transform& t = go.transform();
  for (Transform* child : Access::Children(t)) CollectChanges(child->gameObject(), now, out);
}

}  // namespace

// Works in two passes: the new state is stored on all changed objects first, and only then do
// callbacks run, so the first OnEnable or OnDisable already sees the whole tree in its new state.
void Access::RefreshActive(GameObject& root) {
  Transform* parent = Parent(root.transform());
  bool parentActive = parent ? parent->gameObject().activeInHierarchy() : true;
  std::vector<ActiveChange> changes;
  CollectChanges(root, parentActive, changes);
  for (const ActiveChange& change : changes) change.go->m_activeInHierarchy = change.nowActive;
  for (const ActiveChange& change : changes) {
    GameObject& go = *change.go;
    if (go.IsDestroyed() || go.m_destroying) continue;
    if (go.m_activeInHierarchy != change.nowActive) continue;  // changed again by a callback
    // The copy shares ownership and keeps the walk valid when a callback adds or removes
    // components.
    std::vector<std::shared_ptr<Component>> components = go.m_components;
    for (const auto& sp : components) {
      Component& c = *sp;
      if (c.IsDestroyed() || c.m_destroying || c.m_pendingAwake) continue;
      // A callback of an earlier component may have switched the object back. That nested call has
      // dealt with the components itself, so the rest of this walk is out of date.
      if (go.m_activeInHierarchy != change.nowActive) break;
      if (!c.ReceivesFrameCalls()) {
        c.m_enabledCalled = change.nowActive;
        continue;
      }
      if (change.nowActive) {
        if (c.m_awake == Component::AwakeState::None) {
          // First activation: Awaken also calls OnEnable if the component is enabled.
          Awaken(c);
        } else if (c.m_awake == Component::AwakeState::Done && c.m_enabled && !c.m_enabledCalled) {
          c.m_enabledCalled = true;
          Guard([&] { c.OnEnable(); });
        }
      } else if (c.m_enabledCalled) {
        c.m_enabledCalled = false;
        Guard([&] { c.OnDisable(); });
      }
    }
    // Deactivating the object stops its routines, while SetEnabled(false) on a component leaves
    // them running. If a callback made the object active again, they are kept.
    if (!change.nowActive && !go.m_activeInHierarchy) {
      for (const auto& sp : components)
        if (auto* mb = dynamic_cast<MonoBehaviour*>(sp.get())) StopRoutinesOf(mb);
    }
  }
}

// The value is stored even when no callback can run yet; Awaken or RefreshActive acts on it later.
void Access::SetEnabled(Component& c, bool value) {
  if (c.m_enabled == value) return;
  c.m_enabled = value;
  if (c.m_awake != Component::AwakeState::Done || c.m_pendingAwake || c.m_destroying ||
      c.IsDestroyed() || !c.m_gameObject->activeInHierarchy())
    return;
  if (value && !c.m_enabledCalled) {
    // Set before the call, so a component that disables itself inside OnEnable still gets the
    // matching OnDisable.
    c.m_enabledCalled = true;
    Guard([&] { c.OnEnable(); });
  } else if (!value && c.m_enabledCalled) {
    c.m_enabledCalled = false;
    Guard([&] { c.OnDisable(); });
  }
}

// Tests m_enabledCalled rather than m_enabled: a component that is enabled but has not reached its
// OnEnable is not live.
bool Access::IsLive(const Component& c) {
  return c.m_awake == Component::AwakeState::Done && c.m_enabledCalled && !c.m_destroying &&
         !c.IsDestroyed() && c.m_gameObject->activeInHierarchy();
}

bool Access::IsLiveStarted(const Component& c) {
  return c.m_started && IsLive(c);
}

bool Access::IsStartable(const Component& c) {
  return !c.m_started && IsLive(c);
}

void Access::DestroyObject(Object& obj) {
  if (obj.IsDestroyed()) return;
  if (auto* go = dynamic_cast<GameObject*>(&obj)) {
    DestroyGameObject(*go);
  } else if (auto* c = dynamic_cast<Component*>(&obj)) {
    DestroyComponent(*c, false);
  } else {
    DestroyAsset(obj);
  }
}

// Calls OnDisable, then OnDestroy, then ends the routines and delayed calls. With withObject set,
// a Transform is accepted and the component stays in its object's list.
void Access::DestroyComponent(Component& c, bool withObject) {
  if (c.IsDestroyed() || c.m_destroying) return;
  if (!withObject && dynamic_cast<Transform*>(&c)) {
    Debug::LogError("Can't destroy Transform component of '" + c.name() +
                    "'. If you want to destroy the game object, please call 'Destroy' on the game "
                    "object instead. Destroying the transform component is not allowed.");
    return;
  }
  // Set before the callbacks, so a Destroy of the same component from inside them returns at once.
  c.m_destroying = true;
  if (c.m_enabledCalled && c.ReceivesFrameCalls()) {
    c.m_enabledCalled = false;
    Guard([&] { c.OnDisable(); });
  }
  c.m_enabledCalled = false;
  // A component that never reached Awake gets no OnDestroy.
  if (c.m_awake != Component::AwakeState::None && c.ReceivesFrameCalls())
    Guard([&] { c.OnDestroy(); });
  if (auto* mb = dynamic_cast<MonoBehaviour*>(&c)) {
    StopRoutinesOf(mb);
    CancelInvokesOf(mb);
  }
  MarkDestroyed(c);
  if (withObject) return;
  auto& list = c.m_gameObject->m_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& sp) { return sp.get() == &c; });
  if (it != list.end()) {
    // The graveyard takes over ownership, because frameList and unstarted still hold the raw
    // pointer.
    TheWorld().graveyard.push_back(*it);
    list.erase(it);
  }
}

// Destroys children first, then runs each callback across all components before the next: with A
// and B the order is A.OnDisable, B.OnDisable, A.OnDestroy, B.OnDestroy.
void Access::DestroyGameObject(GameObject& go) {
  if (go.IsDestroyed() || go.m_destroying) return;
  go.m_destroying = true;
  // Copied because each child erases itself from this list as it is destroyed.
  std::vector<Transform*> children = Children(go.transform());
  for (Transform* child : children) DestroyGameObject(child->gameObject());

  std::vector<std::shared_ptr<Component>> components = go.m_components;
  for (const auto& sp : components) {
    Component& c = *sp;
    if (c.IsDestroyed() || c.m_destroying || !c.ReceivesFrameCalls()) continue;
    if (c.m_enabledCalled) {
      c.m_enabledCalled = false;
      Guard([&] { c.OnDisable(); });
    }
  }
  for (const auto& sp : components) {
    Component& c = *sp;
    if (c.IsDestroyed() || c.m_destroying || !c.ReceivesFrameCalls()) continue;
    c.m_destroying = true;
    if (c.m_awake != Component::AwakeState::None) Guard([&] { c.OnDestroy(); });
  }
  // Comes after all the callbacks, so routines and delayed calls started in an OnDestroy end as
  // well. Components without frame calls, passed over above, are marked here.
  for (const auto& sp : components) {
    Component& c = *sp;
    if (auto* mb = dynamic_cast<MonoBehaviour*>(&c)) {
      StopRoutinesOf(mb);
      CancelInvokesOf(mb);
    }
    c.m_destroying = true;
    c.m_enabledCalled = false;
    MarkDestroyed(c);
  }

  Transform& t = go.transform();
  Transform* oldParent = Parent(t);
  if (oldParent) {
    auto& siblings = Children(*oldParent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
    Parent(t) = nullptr;
  }
  for (Transform* child : Children(t)) Parent(*child) = nullptr;  // made during our callbacks
  Children(t).clear();
  MarkDestroyed(go);

  World& w = TheWorld();
  auto it = std::find_if(w.objects.begin(), w.objects.end(),
                         [&](const auto& sp) { return sp.get() == &go; });
  if (it != w.objects.end()) {
    w.graveyard.push_back(*it);
    w.objects.erase(it);
  }
  Messages::ChildrenChanged(oldParent);
}

// ---- Routines -----------------------------------------------------------------------------------

void Access::StopTask(const std::shared_ptr<RoutineTask>& task) {
  if (task->ended) return;
  // A coroutine frame may be destroyed only while suspended. A task that stops itself is therefore
  // just flagged, and RunTask ends it once the resume returns.
  if (task->running) {
    task->stopRequested = true;
    return;
  }
  // Set before the frames go, since destructors of their locals may ask to stop the same task
  // again.
  task->ended = true;
  Routine dead = std::move(task->root);  // destroys the coroutine frames, inner ones too
  (void)dead;
}

void Access::StopRoutinesOf(const MonoBehaviour* owner) {
  World& w = TheWorld();
  // Destroying frames can run code that changes w.routines, hence the copy. Ended tasks stay
  // listed until RunRoutines or Compact.
  std::vector<std::shared_ptr<RoutineTask>> tasks = w.routines;
  for (const auto& task : tasks)
    if (task->owner == owner) StopTask(task);
}

void Access::RunTask(const std::shared_ptr<RoutineTask>& task) {
  task->running = true;
  // Clears the wait just served. A task left at None is never found due by RunRoutines.
  task->kind = WaitKind::None;
  std::coroutine_handle<> leaf = task->leaf;
  leaf.resume();
  task->running = false;
  if (task->root.done()) {
    task->ended = true;
    // The error is read from the promise before root is moved, and the frames are freed when this
    // local goes out of scope.
    std::exception_ptr error = task->root.handle().promise().error;
    Routine finished = std::move(task->root);
    if (error) Debug::LogException(error);
    return;
  }
  if (task->stopRequested) StopTask(task);
}

// Resumes each due task at most once per pass; routines started meanwhile are not in the copy and
// wait for a later pass.
void RunRoutines(bool endOfFrame) {
  World& w = TheWorld();
  const TimeState& t = Clocks();
  std::vector<std::shared_ptr<RoutineTask>> tasks = w.routines;
  for (const auto& task : tasks) {
    if (task->ended || task->running) continue;
    bool due = false;
    switch (task->kind) {
      case WaitKind::NextFrame:
        // A wait set in frame 7 ends in frame 8 at the earliest, and the timed waits below keep
        // the same rule even for a zero delay.
        due = !endOfFrame && t.frameCount > task->frameSet;
        break;
      case WaitKind::Seconds:
        due = !endOfFrame && t.frameCount > task->frameSet && t.timeUs >= task->dueUs;
        break;
      case WaitKind::Realtime:
        due = !endOfFrame && t.frameCount > task->frameSet && t.realUs >= task->dueUs;
        break;
      case WaitKind::EndOfFrame:
        // With eofPassesDone at 4, a task with eofPass 5 is due now and one with 6 waits for a
        // later pass.
        due = endOfFrame && task->eofPass <= w.eofPassesDone + 1;
        break;
      case WaitKind::None:
        break;
    }
    if (due) Access::RunTask(task);
  }
  std::erase_if(w.routines, [](const auto& task) { return task->ended; });
}

// ---- Delayed calls ------------------------------------------------------------------------------

void Access::CancelInvokesOf(const MonoBehaviour* owner) {
  // Only flags the entries, because this may be called from a delayed call while RunInvokes is
  // walking; RunInvokes or Compact removes them.
  for (const auto& e : TheWorld().invokes)
    if (e->owner == owner) e->cancelled = true;
}

void RunInvokes() {
  World& w = TheWorld();
  int64_t now = Clocks().timeUs;
  std::vector<std::shared_ptr<InvokeEntry>> entries = w.invokes;
  for (const auto& e : entries) {
    if (e->cancelled || e->dueUs > now) continue;
    if (!e->repeating) {
      // Flagged and rescheduled before the call, so the function already sees the entry's new
      // state and can still cancel a repeating one.
      e->cancelled = true;
    } else {
      e->dueUs += e->intervalUs;
      // Missed repeats are skipped but the rhythm is kept. Due at 100 with interval 30 and now
      // 200: 130 is still past, so (70 / 30 + 1) * 30 = 90 is added, giving 220, and the function
      // runs once.
      if (e->dueUs <= now) e->dueUs += ((now - e->dueUs) / e->intervalUs + 1) * e->intervalUs;
    }
    std::function<void()> fn = e->fn;
    Guard(fn);
  }
  std::erase_if(w.invokes, [](const auto& e) { return e->cancelled; });
}

// ---- Start, destroys, compaction ----------------------------------------------------------------

void RunPendingStarts() {
  World& w = TheWorld();
  for (;;) {
    std::vector<Component*> batch;
    for (Component* c : w.unstarted)
      if (Access::IsStartable(*c)) batch.push_back(c);
    if (batch.empty()) break;
    for (Component* c : batch) {
      // An earlier Start in the batch may have disabled or destroyed this one. If only disabled,
      // it stays in unstarted for later.
      if (!Access::IsStartable(*c)) continue;
      // Marked before the call, so a nested pass cannot start it twice.
      Access::SetStarted(*c);
      Access::CallStart(*c);
    }
    std::erase_if(w.unstarted,
                  [](Component* c) { return Access::Started(*c) || c->IsDestroyed(); });
  }
}

// Handles requests that are due by scaled time or at the end of the frame, in rounds, as destroy
// callbacks may queue more. Targets already gone fail to lock and drop out.
void RunDestroys() {
  World& w = TheWorld();
  int64_t now = Clocks().timeUs;
  for (;;) {
    std::vector<std::shared_ptr<Object>> due;
    std::vector<DestroyRequest> later;
    for (auto& r : w.destroyQueue) {
      if (r.endOfFrame || r.dueUs <= now) {
        if (auto obj = r.target.lock()) due.push_back(std::move(obj));
      } else {
        later.push_back(std::move(r));
      }
    }
    // Stored before anything is destroyed, so that new requests join the queue instead of being
    // overwritten.
    w.destroyQueue = std::move(later);
    if (due.empty()) break;
    for (const auto& obj : due) Access::DestroyObject(*obj);
  }
}

// Must run while the graveyard still owns the destroyed components, since the tests read through
// raw pointers, and not during a walk of these lists, since erasing shifts them.
void Compact() {
  World& w = TheWorld();
  std::erase_if(w.frameList, [](Component* c) { return c->IsDestroyed(); });
  std::erase_if(w.unstarted, [](Component* c) { return c->IsDestroyed(); });
  std::erase_if(w.invokes, [](const auto& e) { return e->cancelled; });
  std::erase_if(w.routines, [](const auto& task) { return task->ended; });
}

void Access::ClearWorld() {
  World& w = TheWorld();
  // Coroutine frames and delayed calls first: they may refer to the components.
  std::vector<std::shared_ptr<RoutineTask>> tasks;
  // Swapped out, so destructors that reach the World find an empty list; ended is set first, which
  // turns a StopTask from them into a no-op.
  tasks.swap(w.routines);
  for (const auto& task : tasks) {
    task->ended = true;
    Routine dead = std::move(task->root);
  }
  tasks.clear();
  w.invokes.clear();
  w.destroyQueue.clear();
  w.pendingAwake.clear();
  w.frameList.clear();
  w.unstarted.clear();
  std::vector<std::shared_ptr<GameObject>> objects;
  objects.swap(w.objects);
  // All objects are marked and unlinked before the first is freed, as in DropRecord.
  for (const auto& go : objects) {
    for (const auto& c : go->m_components) MarkDestroyed(*c);
    MarkDestroyed(*go);
    Access::Children(go->transform()).clear();
    Access::Parent(go->transform()) = nullptr;
  }
  objects.clear();
  w.graveyard.clear();
  w.constructionDepth = 0;
  w.eofPassesDone = 0;
  w.inFrame = false;
}

}  // namespace engine::detail
