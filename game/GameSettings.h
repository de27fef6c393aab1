#pragma once
// A server client's connection settings, and the player options kept in the preference store
// under "Op2." keys with the rules that turn them into engine settings. Main thread only.

#include "base/Event.h"
#include "client/NetSettings.h"

namespace Core {

class GameSettings : public NetSettings {
 public:
  // The option keys (integers in the preference store).
  static constexpr const char* KEY_REGION = "Op2.Region";  // declared only
  static constexpr const char* KEY_RENDER_QUALITY = "Op2.RenderQuality";
  static constexpr const char* KEY_CONTROL_ID = "Op2.ControlId";
  static constexpr const char* KEY_SOUND = "Op2.Sound";             // 0 on, else muted
  static constexpr const char* KEY_AUTO_ATTACK = "Op2.AutoAttack";  // 0 on, else off
  static constexpr const char* KEY_MAX_DIST = "Op2.MaxDist";
  static constexpr const char* KEY_SENS = "Op2.Sens";

  // Port 5141, application "MMO", server "23:5040", world "Start".
  GameSettings();

  // The view distance: "Op2.MaxDist" 1 gives 130, 2 gives 100, anything else 150.
  static float GetMaxFar();
  // "Op2.Sens"; without it the remote "DefaultCameraSens" (50) cut to a whole number.
  static float GetCameraSens();
  // The remote "DefaultQuality" (1) on screens wider than the remote "LowDevices_Width"
  // (1280) pixels, else the remote "DefaultQuality_LowDevices" (2).
  static int GetDefaultRenderQuality();
  // Automatic fire is on only when "Op2.AutoAttack" reads 0 (absent reads 1).
  static bool AutoAttackEnable();

  static void ApplyMaxDist();
  static void ApplyAutoAttack();
  static void ApplyCameraSens();
  // Sets the engine's quality level from "Op2.RenderQuality" and logs it.
  static void ApplyRenderQuality();
  // Mutes and pauses the audio listener when "Op2.Sound" is not 0.
  static void ApplySound();

  static base::Event<> onChangeMaxDist;
  static base::Event<> onChangeAutoAttack;
  static base::Event<> onChangeCameraSens;
};

}  // namespace Core
