#pragma once
// An interactor effect shown on an avatar view (a shield, a speed trail, ...). The object
// factory makes it as a child of the view and sets both ids; the view removes it by its
// instance id. The effects themselves derive from it.

#include <cstdint>

#include "engine/MonoBehaviour.h"

class InteractorView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(InteractorView, engine::MonoBehaviour)

  int32_t InteractorId() const { return m_interactorId; }
  virtual void SetInteractorId(int32_t id) { m_interactorId = id; }
  int32_t InstanceId() const { return m_instanceId; }
  virtual void SetInstanceId(int32_t id) { m_instanceId = id; }

 private:
  int32_t m_interactorId = 0;
  int32_t m_instanceId = 0;
};
