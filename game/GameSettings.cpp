/*
 * Turns stored player options into values and engine state, reading them afresh on each call.
 * Distance, auto attack and sensitivity are announced by events without a value, while quality and
 * sound are set on the engine directly, so an option must be stored before its Apply call.
 */
#include "game/GameSettings.h"

#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/RemoteSettings.h"

namespace Core {

using engine::PlayerPrefs;
using engine::RemoteSettings;

base::Event<> GameSettings::onChangeMaxDist;
base::Event<> GameSettings::onChangeAutoAttack;
base::Event<> GameSettings::onChangeCameraSens;

GameSettings::GameSettings() {
  SetApplicationName("MMO");
  SetServerAddress("23:5040");
  SetWorldName("Start");
}

float GameSettings::GetMaxFar() {
  // A missing or unknown choice gives the longest distance.
  switch (PlayerPrefs::GetInt(KEY_MAX_DIST, 0)) {
    case 1:
      return 130.0f;
    case 2:
      return 100.0f;
    default:
      return 150.0f;
  }
}

float GameSettings::GetCameraSens() {
  // The cast drops the fraction: a remote default of 62.9 becomes 62.
  const int byDefault = static_cast<int>(RemoteSettings::GetFloat("DefaultCameraSens", 50.0f));
  return static_cast<float>(PlayerPrefs::GetInt(KEY_SENS, byDefault));
}

int GameSettings::GetDefaultRenderQuality() {
  // The comparison is strict, so a width equal to the limit takes the low-device default.
  if (engine::Screen::width() > RemoteSettings::GetInt("LowDevices_Width", 1280))
    return RemoteSettings::GetInt("DefaultQuality", 1);
  return RemoteSettings::GetInt("DefaultQuality_LowDevices", 2);
}

bool GameSettings::AutoAttackEnable() {
  // The stored value is inverted: 0 means on, and a missing key reads as off.
  return PlayerPrefs::GetInt(KEY_AUTO_ATTACK, 1) == 0;
}

void GameSettings::ApplyMaxDist() {
  onChangeMaxDist.Raise();
}

void GameSettings::ApplyAutoAttack() {
  onChangeAutoAttack.Raise();
}

void GameSettings::ApplyCameraSens() {
  onChangeCameraSens.Raise();
}

void GameSettings::ApplyRenderQuality() {
  const int level = PlayerPrefs::GetInt(KEY_RENDER_QUALITY, GetDefaultRenderQuality());
  engine::Debug::Log("ApplyRenderQuality:" + std::to_string(level));
  engine::QualitySettings::SetQualityLevel(level);
}

void GameSettings::ApplySound() {
  const bool muted = PlayerPrefs::GetInt(KEY_SOUND, 0) != 0;
  engine::AudioListener::SetVolume(muted ? 0.0f : 1.0f);
  engine::AudioListener::SetPause(muted);
}

}  // namespace Core
