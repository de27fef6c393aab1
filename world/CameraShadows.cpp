/*
 * Ties the life of one ShadowController to the enabled time of the camera component. Activate
 * builds it from the collector and hands it the camera and light, Update renders it, and
 * Deactivate detaches and destroys it.
 */
#include "world/CameraShadows.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Lighting.h"

namespace Game::Shadows {

namespace {

engine::Ref<engine::Light> DirectionalLightOf(const ShadowCollector& collector) {
  for (const engine::Ref<engine::Light>& light : collector.GetComponents<engine::Light>())
    if (light->type == engine::LightType::Directional) return light;
  return nullptr;
}

}  // namespace

void CameraShadows::Start() {
  _isStarted = true;
  Activate();
}

void CameraShadows::OnEnable() {
  // An enable that comes before Start is skipped, so the first activation happens once, in Start.
  if (_isStarted) Activate();
}

void CameraShadows::Update() {
  if (_shadowController) _shadowController->Render();
}

void CameraShadows::OnDisable() {
  Deactivate();
}

void CameraShadows::OnDestroy() {
  // After OnDisable has run, the controller is already gone and this second call returns at once.
  Deactivate();
}

void CameraShadows::Activate() {
  if (!defaultShadowCollector) return;
  engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>();
  if (!camera) return;
  _camera = camera;
  _shadowController = std::make_shared<ShadowController>(*defaultShadowCollector);
  _shadowController->SetViewCamera(camera, DirectionalLightOf(*defaultShadowCollector));
}

void CameraShadows::Deactivate() {
  if (!_shadowController) return;
  // The camera is cleared only if the controller still holds the one Activate gave it.
  if (_shadowController->GetViewCamera() == _camera) _shadowController->ClearViewCamera(_camera);
  _shadowController->Destroy();
  _shadowController.reset();
}

}  // namespace Game::Shadows
