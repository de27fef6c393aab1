/*
 * Flips m_gameMode, then applies the matching settings to the camera and the quality check on the
 * same object, skipping whichever is absent.
 */
#include "game/TacticsCameraSwitcher.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "game/ICameraQualityCheck.h"

namespace LevelObjects {

void TacticsCameraSwitcher::SwitchMode() {
  m_gameMode = !m_gameMode;
  engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>();
  engine::Ref<ICameraQualityCheck> check = gameObject().GetComponent<ICameraQualityCheck>();
  if (m_gameMode) {
    if (check) check->UpdateQuality();
    if (camera) {
      camera->SetOrthographicSize(31.0f);
      // Set only on entering game mode; the other branch leaves the near plane as it stands.
      camera->SetNearClipPlane(-5.0f);
    }
  } else {
    if (check) {
      if (engine::Ref<engine::GameObject> projector = check->ProjectorNode())
        projector->SetActive(false);
    }
    if (camera) camera->SetOrthographicSize(38.0f);
  }
  if (camera) camera->SetFarClipPlane(75.0f);
}

}  // namespace LevelObjects
