#pragma once
// The application entry: the component of the first scene that brings the process up. Its
// start-up (once per process; a second instance destroys itself) captures the engine's log into
// an in-memory text for the support mail, initialises analytics, advertising and achievements,
// creates the battle context, configures the network layer and starts the two repeating timers
// that service the account connection (every 0.25 s) and the battle connection (every 0.03 s)
// for the life of the process. It survives scene loads, handles the return from a long pause and
// the quit, and owns the background music and the UI click sound. Main thread only.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/MonoBehaviour.h"

// Orders a component type's start-up and frame calls among the others of its scene (lower
// first). The application entry carries -1.
class ScriptOrder {
 public:
  explicit constexpr ScriptOrder(int order) : order(order) {}
  int order;
};

class AppEntry : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AppEntry, engine::MonoBehaviour, m_version, m_pauseStartTime, m_pauseEndTime)

  static constexpr ScriptOrder kScriptOrder{-1};
  // The in-memory log starts over past this many UTF-16 units.
  static constexpr size_t kLogLimit = 40000;
  static constexpr const char* kLogClearedHead = "...clear\n\n";
  // A pause longer than this (real seconds) reloads the first scene and disconnects.
  static constexpr float kLongPauseSeconds = 35.0f;
  // After a failed start-up the first scene is loaded again this many seconds later.
  static constexpr float kRestartDelay = 3.0f;

  // Editor values.
  std::string m_version = "1.0.0";
  engine::Ref<engine::AudioSource> m_music;
  engine::Ref<engine::AudioSource> m_click;
  // The network settings file that holds the connection key.
  std::filesystem::path m_networkSettingsFile;

  // Real time since process start at the last pause and the last resume, seconds.
  float m_pauseStartTime = 0.0f;
  float m_pauseEndTime = 0.0f;

  AppEntry();

  // The registered entry; empty until a start-up has succeeded.
  static engine::Ref<AppEntry> Instance() { return s_appEntry; }
  // The in-memory log (time, level and message per entry; the stack trace of errors, assertions
  // and exceptions).
  static const std::string& Log() { return m_log; }
  // Empties the in-memory log (tests).
  static void ClearLog();
  // Appends one entry to the in-memory log. Past kLogLimit units the log becomes
  // kLogClearedHead followed by the newest whole entries that fit; the new entry is always kept
  // (only its end, when it alone is too long).
  static void HandleLog(const std::string& message, const std::string& stackTrace,
                        engine::LogType type);

  const std::string& Version() const { return m_version; }

  // Services the account connection.
  void RcNetUpdate();
  // Services the battle connection, when there is one.
  void NetUpdate();
  // Loads the scene with build index 0.
  void RestartScene();
  // After a recorded pause: when it lasted more than kLongPauseSeconds, loads build index 0 and
  // disconnects from the battle server, then from the account server.
  void LoadLevelAfterInterval();
  // The pause handler with the opposite sense (focus lost: pause; gained: resume).
  void Check(bool focus);

  // Whether the registered entry's music plays; setting false stops it, true starts it unless it
  // already plays. Without a registered entry: false, and setting does nothing.
  static bool EnableSound();
  static void SetEnableSound(bool value);
  // Plays the click source.
  void PlayClickSound();

  // Destroys a scene object after `seconds` of scaled time; a missing object is ignored.
  static void DestroyDelayed(const engine::Ref<engine::GameObject>& obj, float seconds);

  // The profiling callbacks given to the client layer; both do nothing.
  static void OnBeginSample(const std::string& name);
  static void OnEndSample();

 protected:
  int ExecutionOrder() const override { return kScriptOrder.order; }
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void StartUp();
  void OnStartUpFailed(std::exception_ptr error);

  static engine::Ref<AppEntry> s_appEntry;
  static std::string m_log;

  engine::Debug::ListenerToken m_logListener = 0;
  bool m_pauseRecorded = false;
};
