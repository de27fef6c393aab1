/*
 * Suspends and resumes step routines, and implements the coroutine and invoke calls of
 * MonoBehaviour. StartCoroutine wraps a Routine in a shared task, lists it in the world and runs
 * it to its first wait. Each wait records on that task which coroutine frame to resume and under
 * what condition. Nested routines share the task of the outermost one and hand control back
 * through their parent handle. Invokes are separate entries in another world list, told apart by
 * owner and name.
 */
#include "engine/Routine.h"

#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/detail/TimeState.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

// Stores the innermost waiting frame as the task's leaf, since with nested routines that frame,
// not the root, has to go on.
void SuspendOn(Routine::Handle h, detail::WaitKind kind, int64_t dueUs) {
  detail::RoutineTask* task = h.promise().task;
  if (!task) throw base::InvalidOperation("A routine waits outside StartCoroutine");
  task->leaf = h;
  task->kind = kind;
  task->dueUs = dueUs;
  task->frameSet = detail::Clocks().frameCount;
  // With 7 end-of-frame passes done, the wait is for pass 8.
  task->eofPass = detail::TheWorld().eofPassesDone + 1;
}

}  // namespace

// Jumps straight back into the awaiting routine; the outermost one has no parent, so control
// returns to whoever resumed it. The finished frame stays suspended, which keeps its error
// readable until the Routine destroys it.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (Handle parent = h.promise().parent) return parent;
  return std::noop_coroutine();
}

Routine::Handle Routine::Awaiter::await_suspend(Handle parent) noexcept {
  child.promise().parent = parent;
  // The child must inherit the task before it runs, or its first wait would throw in SuspendOn.
  child.promise().task = parent.promise().task;
  return child;
}

void Routine::Awaiter::await_resume() const {
  // Also reached when the child had already finished before the co_await, so its stored error
  // still surfaces.
  if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The frame held so far is destroyed first, and the source is emptied so that one Routine
    // alone destroys each frame.
    if (m_h) m_h.destroy();
    m_h = o.m_h;
    o.m_h = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (m_h) m_h.destroy();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  // The due time is fixed when the wait starts: 0.5 seconds begun at 2000000 is due at 2500000
  // microseconds.
  SuspendOn(h, detail::WaitKind::Seconds, Time::timeMicros() + Time::ToMicros(seconds));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  SuspendOn(h, detail::WaitKind::Realtime, Time::realtimeMicros() + Time::ToMicros(seconds));
}

void NextFrame::await_suspend(Routine::Handle h) const {
  SuspendOn(h, detail::WaitKind::NextFrame, 0);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
  SuspendOn(h, detail::WaitKind::EndOfFrame, 0);
}

bool Coroutine::running() const {
  auto task = m_task.lock();
  return task && !task->ended;
}

// ---- MonoBehaviour ------------------------------------------------------------------------------

MonoBehaviour::~MonoBehaviour() = default;

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
  // An empty or finished routine is not an error; the caller gets a Coroutine that is not running.
  if (!routine.valid() || routine.done()) return Coroutine();
  if (IsDestroyed() || detail::Access::IsDestroying(*this) || !gameObject().activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the the game object '" + name() +
                    "' is inactive!");
    return Coroutine();
  }
  auto task = std::make_shared<detail::RoutineTask>();
  task->owner = this;
  task->root = std::move(routine);
  // The promise keeps a raw pointer to the task; this holds because the task owns the root frame.
  task->root.handle().promise().task = task.get();
  task->leaf = task->root.handle();
  // Listed before the first run, so the world already knows the task while the routine's opening
  // code executes.
  detail::TheWorld().routines.push_back(task);
  detail::Access::RunTask(task);
  return Coroutine(task);
}

void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
  auto task = routine.task().lock();
  // A routine started on another behaviour is left running.
  if (task && task->owner == this) detail::Access::StopTask(task);
}

void MonoBehaviour::StopAllCoroutines() {
  detail::Access::StopRoutinesOf(this);
}

void MonoBehaviour::Invoke(std::string name, std::function<void()> fn, float delay) {
  if (IsDestroyed()) return;
  auto e = std::make_shared<detail::InvokeEntry>();
  e->owner = this;
  e->name = std::move(name);
  e->fn = std::move(fn);
  e->dueUs = Time::timeMicros() + Time::ToMicros(delay);
  detail::TheWorld().invokes.push_back(std::move(e));
}

void MonoBehaviour::InvokeRepeating(std::string name, std::function<void()> fn, float time,
                                    float repeatRate) {
  if (IsDestroyed()) return;
  int64_t interval = Time::ToMicros(repeatRate);
  // Tested after conversion, so a positive rate that comes to zero microseconds is refused as
  // well.
  if (interval <= 0) {
    Debug::LogError("InvokeRepeating '" + name + "': the repeat rate must be positive.");
    return;
  }
  auto e = std::make_shared<detail::InvokeEntry>();
  e->owner = this;
  e->name = std::move(name);
  e->fn = std::move(fn);
  e->dueUs = Time::timeMicros() + Time::ToMicros(time);
  e->intervalUs = interval;
  e->repeating = true;
  detail::TheWorld().invokes.push_back(std::move(e));
}

void MonoBehaviour::CancelInvoke() {
  detail::Access::CancelInvokesOf(this);
}

// Entries are marked, not erased, so the list keeps its length and order if a callback cancels
// while it is being walked.
void MonoBehaviour::CancelInvoke(const std::string& name) {
  for (const auto& e : detail::TheWorld().invokes)
    if (e->owner == this && e->name == name) e->cancelled = true;
}

// Cancelled entries may still be in the list and must be skipped.
bool MonoBehaviour::IsInvoking() const {
  for (const auto& e : detail::TheWorld().invokes)
    if (e->owner == this && !e->cancelled) return true;
  return false;
}

bool MonoBehaviour::IsInvoking(const std::string& name) const {
  for (const auto& e : detail::TheWorld().invokes)
    if (e->owner == this && !e->cancelled && e->name == name) return true;
  return false;
}

}  // namespace engine
