#pragma once
// On the battle camera: switches the shadow projector by the render-quality option (quality 2
// shows no shadows) and, while shadows are shown, by the measured frame rate (off below 20
// frames per second, on again above 30), looked at every 5 s from 2 s after start.

#include "engine/Lighting.h"
#include "engine/MonoBehaviour.h"
#include "game/ICameraQualityCheck.h"

class CameraQualityCheck : public engine::MonoBehaviour, public ICameraQualityCheck {
 public:
  BASE_DERIVED_MEMBERS(CameraQualityCheck, engine::MonoBehaviour, m_quality, m_showShadows)

  engine::Ref<engine::Projector> m_projector;
  int m_quality = 0;  // the last quality read
  bool m_showShadows = false;

  // Quality: "Op2.RenderQuality", by default GameSettings::GetDefaultRenderQuality(). 2 switches
  // the projector's node off and stops showing shadows; any other value switches it on and
  // shows them. Neither starts nor stops the frame-rate check.
  void UpdateQuality() override;
  engine::Ref<engine::GameObject> ProjectorNode() const override;
  // Frames per second from the smoothed frame time: below 20 the projector's node goes off,
  // above 30 it comes on while shadows are shown.
  void CheckShadows();

 protected:
  // Applies the quality; when shadows are shown then, starts the frame-rate check.
  void Start() override;

 private:
  void SetProjectorActive(bool active);
};
