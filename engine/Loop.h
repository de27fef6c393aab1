#pragma once
// The frame loop. Frame(dt) runs one frame, in this order:
//   1. time: real time advances by the whole step, scaled time by the step capped at 1/3 s
//      times timeScale (steps are whole microseconds); then the services are polled (log
//      entries of other threads are delivered, remote settings finish an update);
//      then the registered platform services are polled (PlatformServices.h);
//   2. pending Starts, then zero or more fixed steps of 0.02 s (FixedUpdate, then bodies move
//      and contacts and triggers are delivered);
//   3. pending Starts again; then the UI event system turns pointers into UI events;
//   4. Update;
//   5. due delayed calls, each at most once;
//   6. routines waiting for a frame, scaled seconds or real seconds; then navigation agents
//      move, animators and legacy animations step, particle systems simulate (scaled time,
//      creation order);
//   7. LateUpdate; then root canvases fit the screen, layouts rebuild and the enabled cameras
//      render by ascending depth (their hooks fire);
//   8. routines waiting for the end of the frame; then screen captures are written;
//   9. deferred destroys, then the scene load requested during the frame.
// Per-frame calls go to components that are active, enabled and started, by execution order
// and then creation order; objects made or destroyed during a step do not disturb the others.

namespace engine {

class Loop {
 public:
  // Runs one frame of `dt` seconds (negative counts as 0). Throws base::InvalidOperation when
  // called from inside a frame.
  static void Frame(float dt);
  // Lets real time pass without a frame (as during a pause).
  static void AdvanceRealtime(float dt);
  static bool InFrame();
  // End of the application: OnApplicationQuit to every live component, then every object and
  // asset is destroyed with its callbacks.
  static void Shutdown();
  // Drops every object, asset, routine and delayed call without callbacks and sets the clocks,
  // the active scene, the quit request, pause and focus back to their start (for tests).
  static void Reset();
};

}  // namespace engine
