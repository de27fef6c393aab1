/*
 * Runs the engine's frame as a fixed sequence of steps over one shared world and one set of
 * clocks. Frame moves the clocks first, so every later step sees the same times, and leaves
 * destroys and the scene load to the end. Shutdown tears the world down through its callbacks,
 * while Reset simply clears the state.
 */
#include "engine/Loop.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/PlatformServices.h"
#include "engine/RemoteSettings.h"
#include "engine/Time.h"
#include "engine/detail/Presentation.h"
#include "engine/detail/Space.h"
#include "engine/detail/TimeState.h"
#include "engine/detail/World.h"

namespace engine {

namespace detail {
void ResetScenes();
void ResetApplicationState();
}  // namespace detail

namespace {

// Walks a copy because a call may add or remove components. Liveness is tested just before each
// call, so one destroyed earlier in the pass is skipped and one added waits for the next pass.
void RunFrameCalls(void (*call)(Component&)) {
  std::vector<Component*> snapshot = detail::TheWorld().frameList;
  for (Component* c : snapshot)
    if (detail::Access::IsLiveStarted(*c)) call(*c);
}

// Clears the flags in the destructor, so an exception leaving a step does not make every later
// Frame call throw.
struct FrameFlag {
  FrameFlag() { detail::TheWorld().inFrame = true; }
  ~FrameFlag() {
    detail::TheWorld().inFrame = false;
    detail::Clocks().inFixedStep = false;
  }
};

}  // namespace

void Loop::Frame(float dt) {
  detail::World& w = detail::TheWorld();
  if (w.inFrame) throw base::InvalidOperation("Loop::Frame was called inside a frame");
  FrameFlag flag;
  Debug::SetMainThread();
  detail::TimeState& t = detail::Clocks();

  // 1. Time, then the services.
  int64_t stepUs = Time::ToMicros(dt);
  if (stepUs < 0) stepUs = 0;
  ++t.frameCount;
  t.realUs += stepUs;
  int64_t capped = stepUs < Time::kMaximumDeltaMicros ? stepUs : Time::kMaximumDeltaMicros;
  // The cap applies before the scale: a 1 s step at timeScale 2 adds 1 s of real time but about
  // 0.667 s of scaled time.
  t.deltaUs = static_cast<int64_t>(
      std::llround(static_cast<double>(capped) * static_cast<double>(t.timeScale)));
  t.timeUs += t.deltaUs;
  Debug::DeliverPending();
  detail::Guard([] { RemoteSettings::Current().Poll(); });
  PlatformServices::Poll();

  // 2. Starts and fixed steps.
  detail::RunPendingStarts();
  // Catches up in whole steps and carries the rest over. From fixed time 0.04 s to scaled time
  // 0.09 s it runs two steps, to 0.06 and 0.08. Integer microseconds keep rounding errors from
  // building up.
  while (t.fixedTimeUs + Time::kFixedStepMicros <= t.timeUs) {
    t.fixedTimeUs += Time::kFixedStepMicros;
    t.inFixedStep = true;
    RunFrameCalls(&detail::Access::CallFixedUpdate);
    detail::RunPhysicsStep(Time::fixedDeltaTime());
    t.inFixedStep = false;
  }

  // 3-4. Starts of components made during the fixed steps, UI events, then Update.
  detail::RunPendingStarts();
  detail::RunUiEvents();
  RunFrameCalls(&detail::Access::CallUpdate);

  // 5-6. Delayed calls and routines.
  detail::RunInvokes();
  detail::RunRoutines(false);
  detail::RunSpacePass(Time::deltaTime());

  // 7-8. LateUpdate, layouts and cameras, and the end of the frame (captures).
  RunFrameCalls(&detail::Access::CallLateUpdate);
  detail::RunLayoutAndCameras();
  detail::RunRoutines(true);
  detail::RunCaptures();
  ++w.eofPassesDone;

  // 9. Deferred destroys and the scene load.
  detail::RunDestroys();
  detail::RunSceneLoad();

  detail::Compact();
  w.graveyard.clear();
}

void Loop::AdvanceRealtime(float dt) {
  int64_t us = Time::ToMicros(dt);
  if (us > 0) detail::Clocks().realUs += us;
}

bool Loop::InFrame() {
  return detail::TheWorld().inFrame;
}

void Loop::Shutdown() {
  detail::World& w = detail::TheWorld();
  {
    std::vector<Component*> snapshot = w.frameList;
    for (Component* c : snapshot)
      if (detail::Access::IsLive(*c)) detail::Access::CallQuit(*c);
  }
  // Collected before destroying, since that may change w.objects; the shared pointers keep each
  // root alive until its turn.
  std::vector<std::shared_ptr<GameObject>> roots;
  for (const auto& go : w.objects)
    if (!go->transform().parentRaw()) roots.push_back(go);
  for (const auto& go : roots) detail::Access::DestroyGameObject(*go);
  detail::ShutdownAssets();
  w.destroyQueue.clear();
  detail::Compact();
  w.graveyard.clear();
}

void Loop::Reset() {
  detail::Access::ClearWorld();
  detail::ClearAssets();
  detail::Clocks() = detail::TimeState{};
  detail::ResetScenes();
  detail::ResetApplicationState();
  detail::ResetPresentation();
  detail::ResetSpace();
}

}  // namespace engine
