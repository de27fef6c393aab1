/*
 * Keeps the application-wide state in two function-local statics and answers the Application,
 * Screen, SystemInfo, QualitySettings and AudioListener calls from it. Platform, path and screen
 * queries read the installed device's profile on each call, so a newly installed device shows at
 * once. Pause and focus changes are stored and then sent to the live components. The two reset
 * functions at the end differ in reach: one clears the state of a run, the other replaces the
 * whole AppState, device included.
 */
#include "engine/Application.h"

#include <map>

#include "engine/Debug.h"
#include "engine/Mathf.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

const std::vector<std::string>& DefaultQualityNames() {
  static const std::vector<std::string> names = {"Very Low", "Low",       "Medium",
                                                 "High",     "Very High", "Ultra"};
  return names;
}

// An index into the default names, counted from 0, so 2 is "Medium".
constexpr int kDefaultQualityLevel = 2;

struct AppState {
  // Never null: Device() dereferences it unchecked, and InstallDevice keeps this true.
  std::shared_ptr<DeviceService> device = std::make_shared<HeadlessDevice>();
  bool quitRequested = false;
  bool focused = true;
  bool paused = false;
  std::vector<std::string> qualityNames = DefaultQualityNames();
  int qualityLevel = kDefaultQualityLevel;
  float volume = 1.0f;
  bool audioPaused = false;
};

AppState& State() {
  // Built on first use, so it is ready even when called from another file's static initialiser.
  static AppState state;
  return state;
}

template <class F>
void SendToLiveComponents(F&& call) {
  // Iterates over a copy because a handler may add or remove components, which would invalidate
  // iterators into frameList. Components added meanwhile miss this round.
  std::vector<Component*> snapshot = detail::TheWorld().frameList;
  // Tested right before each call, so a component that an earlier handler made no longer live is
  // skipped.
  for (Component* c : snapshot)
    if (detail::Access::IsLive(*c)) call(*c);
}

}  // namespace

std::string Application::identifier() {
  return Device().Profile().identifier;
}
std::string Application::version() {
  return Device().Profile().version;
}
std::string Application::buildGUID() {
  return Device().Profile().buildGUID;
}
RuntimePlatform Application::platform() {
  return Device().Profile().platform;
}
SystemLanguage Application::systemLanguage() {
  return Device().Profile().systemLanguage;
}
NetworkReachability Application::internetReachability() {
  return Device().Profile().internetReachability;
}
std::string Application::dataPath() {
  return Device().Profile().dataPath;
}

std::string Application::persistentDataPath() {
  return Device().Profile().persistentDataPath;
}
std::string Application::streamingAssetsPath() {
  return Device().Profile().streamingAssetsPath;
}

void Application::OpenURL(const std::string& url) {
  Debug::Log("Application.OpenURL: " + url);
  Device().OpenURL(url);
}

void Application::Quit() {
  // Only raises a flag and returns, so the caller's code carries on; the flag stays up until a
  // reset.
  State().quitRequested = true;
}
bool Application::IsQuitRequested() {
  return State().quitRequested;
}
bool Application::isFocused() {
  return State().focused;
}
bool Application::isPaused() {
  return State().paused;
}

void Application::RaisePause(bool paused) {
  // Stored before the handlers run, so isPaused() already gives the new value inside them.
  // Repeating the same value calls the handlers again.
  State().paused = paused;
  SendToLiveComponents([paused](Component& c) { detail::Access::CallPause(c, paused); });
}

void Application::RaiseFocus(bool focused) {
  State().focused = focused;
  SendToLiveComponents([focused](Component& c) { detail::Access::CallFocus(c, focused); });
}

void Application::InstallDevice(std::shared_ptr<DeviceService> device) {
  // A null device installs a fresh headless one. Replacing the device may destroy the old one, so
  // references from Device() should not be kept across this call.
  State().device = device ? std::move(device) : std::make_shared<HeadlessDevice>();
}

DeviceService& Application::Device() {
  return *State().device;
}

int Screen::width() {
  return Application::Device().Profile().screenWidth;
}
int Screen::height() {
  return Application::Device().Profile().screenHeight;
}
float Screen::dpi() {
  return Application::Device().Profile().dpi;
}

std::string SystemInfo::deviceModel() {
  return Application::Device().Profile().deviceModel;
}
std::string SystemInfo::operatingSystem() {
  return Application::Device().Profile().operatingSystem;
}

int QualitySettings::GetQualityLevel() {
  return State().qualityLevel;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  (void)applyExpensiveChanges;
  int last = static_cast<int>(State().qualityNames.size()) - 1;
  // With six names, 9 becomes 5 and -3 becomes 0. An empty list makes last -1, which is no valid
  // upper bound for the clamp, so the level is 0 then.
  State().qualityLevel = last < 0 ? 0 : Mathf::Clamp(index, 0, last);
}

const std::vector<std::string>& QualitySettings::names() {
  return State().qualityNames;
}

void QualitySettings::SetNames(std::vector<std::string> names) {
  State().qualityNames = std::move(names);
  // Clamps the current level again for the new list: level 5 with three names becomes 2. A longer
  // list leaves the level as it is.
  SetQualityLevel(State().qualityLevel);
}

namespace {

struct RenderSupport {
  std::map<RenderTextureFormat, bool> renderTextureFormats;
  int targetFrameRate = -1;
};

RenderSupport& Support() {
  static RenderSupport s;
  return s;
}

}  // namespace

int Application::targetFrameRate() {
  return Support().targetFrameRate;
}

void Application::SetTargetFrameRate(int fps) {
  Support().targetFrameRate = fps;
}

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format) {
  auto& f = Support().renderTextureFormats;
  auto it = f.find(format);
  // A format with no entry counts as supported. find is used because operator[] would insert false
  // and turn the format into an unsupported one.
  return it == f.end() || it->second;
}

bool SystemInfo::SupportsTextureFormat(TextureFormat) {
  return true;
}

void SystemInfo::SetRenderTextureFormatSupport(RenderTextureFormat format, bool supported) {
  Support().renderTextureFormats[format] = supported;
}

float AudioListener::volume() {
  return State().volume;
}
void AudioListener::SetVolume(float volume) {
  State().volume = Mathf::Clamp01(volume);
}
bool AudioListener::pause() {
  return State().audioPaused;
}
void AudioListener::SetPause(bool paused) {
  State().audioPaused = paused;
}

namespace detail {

// The per-run state (quit request, focus, pause); the device stays installed.
void ResetApplicationState() {
  AppState& s = State();
  s.quitRequested = false;
  s.focused = true;
  s.paused = false;
  // Drops the format overrides and puts the frame rate back to -1; quality and audio settings
  // carry over to the next run.
  Support() = RenderSupport{};
}

// Everything back to the headless defaults.
void ResetApplicationServices() {
  // Assigns in place, so references from State() stay valid, while the former device is released
  // and a new headless one takes over.
  State() = AppState{};
}

}  // namespace detail

}  // namespace engine
