#pragma once
// A constant spin. The angle follows from the running time since it became active, so frames
// skipped while its renderer is invisible lose nothing.

#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"

namespace Utils {

class ConstRotation : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ConstRotation, engine::MonoBehaviour, xangle, yangle, zangle)

  float xangle = 0.0f;  // degrees per second
  float yangle = 0.0f;
  float zangle = 0.0f;
  // Objects given the same local rotation.
  std::vector<engine::Ref<engine::GameObject>> m_synchObjects;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Vector3 vEl;
  engine::Vector3 vAngl;
  float fOldTime = 0.0f;
  engine::Ref<engine::Renderer> renderer;
};

}  // namespace Utils
