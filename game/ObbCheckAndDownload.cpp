/*
 * Moves on to the configured next scene once the start event is reported.
 */
#include "game/ObbCheckAndDownload.h"

#include "engine/SceneManager.h"
#include "foundation/AnalyticsManager.h"

void ObbCheckAndDownload::Start() {
  AnalyticsManager::Instance().OnCustomEvent("load_scene_connect");
  engine::SceneManager::LoadScene(nextScene);
}
