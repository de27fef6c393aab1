#pragma once
// The moving parts of the scene (bodies, character controllers, agents, animators, legacy
// animations, particle systems) in creation order, and the frame steps that move them
// (internal).

#include <algorithm>
#include <vector>

namespace engine {
class Animation;
class Animator;
class CharacterController;
class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

// Creation order with holes: a member removed while a pass walks the list leaves a null that
// the next walk drops, so removals never shift the others under a walk.
template <class T>
class Registry {
 public:
  void Add(T* item) { m_items.push_back(item); }
  void Remove(T* item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end()) {
      *it = nullptr;
      m_holes = true;
    }
  }
  // Drops the holes; call only when no walk is under way.
  void Compact() {
    if (!m_holes) return;
    m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
    m_holes = false;
  }
  // Walk by index: members added during the walk are seen, removed ones read as null.
  size_t size() const { return m_items.size(); }
  T* operator[](size_t i) const { return m_items[i]; }

 private:
  std::vector<T*> m_items;
  bool m_holes = false;
};

Registry<Rigidbody>& Bodies();
Registry<CharacterController>& Controllers();
Registry<NavMeshAgent>& Agents();
Registry<Animator>& Animators();
Registry<Animation>& Animations();
Registry<ParticleSystem>& ParticleSystems();

// One frame step of each (defined beside each kind).
void StepAgent(NavMeshAgent& agent, float dt);
void StepAnimator(Animator& animator, float dt);
void StepAnimation(Animation& animation, float dt);
void StepParticles(ParticleSystem& system, float dt);

// After the FixedUpdate calls of a fixed step: bodies move, then contacts and triggers are
// delivered.
void RunPhysicsStep(float dt);
// After the routines of a frame: agents move, animators and legacy animations step, particle
// systems simulate, each kind in creation order.
void RunSpacePass(float dt);
// Forgets the pairs, the navigation graph and the gravity (for a fresh engine).
void ResetSpace();

}  // namespace engine::detail
