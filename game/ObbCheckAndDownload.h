#pragma once
// The loader of the first scene: when it first runs it reports "load_scene_connect" to analytics
// and loads the scene named by `nextScene`.

#include <string>

#include "engine/MonoBehaviour.h"

class ObbCheckAndDownload : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ObbCheckAndDownload, engine::MonoBehaviour, nextScene)

  std::string nextScene = "ConnectToServer";

 protected:
  void Start() override;
};
