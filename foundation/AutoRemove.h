#pragma once
// Destroys its object m_time seconds after it first becomes active.

#include "engine/MonoBehaviour.h"

namespace Utils {

class AutoRemove : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AutoRemove, engine::MonoBehaviour, m_time)

  float m_time = 0.0f;

 protected:
  void Awake() override;

 private:
  engine::Routine Remove();
};

}  // namespace Utils
