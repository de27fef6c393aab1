#pragma once
// Application and device information, pause, focus and quit, and the engine state that the
// settings code reads: screen size, quality level and the audio listener.
//
// The values come from the installed DeviceService (a HeadlessDevice by default, whose profile
// the app or a test sets). Pause and focus changes are raised by the app or a test; they reach
// OnApplicationPause / OnApplicationFocus of every live component at once.

#include <memory>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/Texture.h"

namespace engine {

BASE_ENUM(RuntimePlatform, int32_t, OSXPlayer = 1, WindowsPlayer = 2, IPhonePlayer = 8,
          Android = 11, LinuxPlayer = 13)

BASE_ENUM(NetworkReachability, int32_t, NotReachable = 0, ReachableViaCarrierDataNetwork = 1,
          ReachableViaLocalAreaNetwork = 2)

BASE_ENUM(SystemLanguage, int32_t, Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3,
          Bulgarian = 4, Catalan = 5, Chinese = 6, Czech = 7, Danish = 8, Dutch = 9, English = 10,
          Estonian = 11, Faroese = 12, Finnish = 13, French = 14, German = 15, Greek = 16,
          Hebrew = 17, Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
          Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28,
          Romanian = 29, Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33,
          Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37, Ukrainian = 38, Vietnamese = 39,
          ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42)

// What the device reports about itself.
struct DeviceProfile {
  std::string identifier = "com.ferrowind.client";
  std::string version = "1.0";
  std::string buildGUID = "headless";
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  SystemLanguage systemLanguage = SystemLanguage::English;
  std::string deviceModel = "Headless";
  std::string operatingSystem = "Linux";
  int screenWidth = 1920;
  int screenHeight = 1080;
  float dpi = 160.0f;
  std::string dataPath;             // the application's data folder (set by the app)
  std::string persistentDataPath;   // writable data folder (set by the app)
  std::string streamingAssetsPath;  // read-only data shipped with the application
  NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

class DeviceService {
 public:
  virtual ~DeviceService() = default;
  // The current values; a fake may change them as time passes.
  virtual const DeviceProfile& Profile() = 0;
  virtual void OpenURL(const std::string& url) = 0;
};

// The headless default: a profile set by code, and a record of the URLs opened.
class HeadlessDevice : public DeviceService {
 public:
  HeadlessDevice() = default;
  explicit HeadlessDevice(DeviceProfile profile) : m_profile(std::move(profile)) {}
  const DeviceProfile& Profile() override { return m_profile; }
  void OpenURL(const std::string& url) override { m_openedUrls.push_back(url); }

  DeviceProfile& profile() { return m_profile; }
  const std::vector<std::string>& OpenedUrls() const { return m_openedUrls; }

 private:
  DeviceProfile m_profile;
  std::vector<std::string> m_openedUrls;
};

class Application {
 public:
  static std::string identifier();
  static std::string version();
  static std::string buildGUID();
  static RuntimePlatform platform();
  static SystemLanguage systemLanguage();
  static NetworkReachability internetReachability();
  static std::string dataPath();
  static std::string persistentDataPath();
  static std::string streamingAssetsPath();

  // Logs "Application.OpenURL: <url>" and hands the URL to the device.
  static void OpenURL(const std::string& url);
  // Asks the app to end after the current frame.
  static void Quit();
  static bool IsQuitRequested();
  static bool isFocused();
  static bool isPaused();
  // Recorded only (the app's loop keeps its own pace); -1 is the platform default.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Raised by the app or a test; unchanged states are passed on too, as the device sends them.
  static void RaisePause(bool paused);
  static void RaiseFocus(bool focused);

  static void InstallDevice(std::shared_ptr<DeviceService> device);
  static DeviceService& Device();
};

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
};

class SystemInfo {
 public:
  static std::string deviceModel();
  static std::string operatingSystem();
  // Every format is supported unless a test says otherwise.
  static bool SupportsRenderTextureFormat(RenderTextureFormat format);
  static bool SupportsTextureFormat(TextureFormat format);
  static void SetRenderTextureFormatSupport(RenderTextureFormat format, bool supported);
  static bool supportsRenderTextures() { return true; }
  static bool supportsImageEffects() { return true; }
  static int graphicsMemorySize() { return 1024; }
  static int systemMemorySize() { return 4096; }
};

// Quality levels: indices into the project's list of level names.
class QualitySettings {
 public:
  static int GetQualityLevel();
  // Clamped to the list.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static const std::vector<std::string>& names();
  // Replaces the list (the current level is clamped to it).
  static void SetNames(std::vector<std::string> names);
};

}  // namespace engine

#include "engine/Audio.h"  // AudioListener
