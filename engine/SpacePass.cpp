// The pass after the routines of a frame: agents, animators, legacy animations, particles.

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/NavMesh.h"
#include "engine/ParticleSystem.h"
#include "engine/detail/Space.h"
#include "engine/detail/World.h"

namespace engine::detail {

void ResetPhysics();
void ResetNavigation();

namespace {

// The size is read anew on each turn because a step may add or remove items. Empty slots are
// skipped, and compacting on both sides clears them out.
template <class T, class F>
void Walk(Registry<T>& registry, F&& step) {
  registry.Compact();
  for (size_t i = 0; i < registry.size(); ++i)
    if (T* item = registry[i]) Guard([&] { step(*item); });
  registry.Compact();
}

}  // namespace

// Runs in a fixed order, agents first and particles last, so animators step after the agents have
// moved in the same frame.
void RunSpacePass(float dt) {
  Walk(Agents(), [dt](NavMeshAgent& a) { StepAgent(a, dt); });
  Walk(Animators(), [dt](Animator& a) { StepAnimator(a, dt); });
  Walk(Animations(), [dt](Animation& a) { StepAnimation(a, dt); });
  Walk(ParticleSystems(), [dt](ParticleSystem& p) { StepParticles(p, dt); });
}

void ResetSpace() {
  ResetPhysics();
  ResetNavigation();
}

}  // namespace engine::detail
