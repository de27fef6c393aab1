#pragma once
// The component on a view camera that replaces the engine's shadows of the collector's
// directional light by the custom cascaded shadows, while it is enabled.

#include "base/Ptr.h"
#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "world/ShadowCollector.h"
#include "world/ShadowController.h"

namespace Game::Shadows {

class CameraShadows final : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(CameraShadows, engine::MonoBehaviour)

  engine::Ref<ShadowCollector> defaultShadowCollector;

  // The controller while active (absent otherwise).
  const base::Ptr<ShadowController>& shadowController() const { return _shadowController; }

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Activate();
  void Deactivate();

  base::Ptr<ShadowController> _shadowController;
  engine::Ref<engine::Camera> _camera;
  bool _isStarted = false;
};

}  // namespace Game::Shadows
