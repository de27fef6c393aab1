/*
 * Boots the client from the first scene and keeps one entry object alive across scene loads. Start
 * runs StartUp, which hooks up the log, network, timers and services and registers the entry near
 * its end; an exception leads to a delayed reload of scene 0. Afterwards timers drive the two
 * network clients, and a long pause drops their connections and reloads the scene. Log messages
 * collect in a bounded static text, whose entry sizes are tracked beside it.
 */
#include "game/AppEntry.h"

#include <deque>
#include <memory>
#include <utility>

#include "base/Enum.h"
#include "base/Format.h"
#include "base/Text.h"
#include "client/ClientEnv.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "foundation/Achievements.h"
#include "foundation/AdsManager.h"
#include "foundation/AnalyticsManager.h"
#include "foundation/NetworkLogger.h"
#include "game/Game.h"
#include "game/NetLoger.h"
#include "game/RcClient.h"
#include "platform/net/NetDebug.h"
#include "platform/net/NetTypes.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"

// Set late in StartUp, so it stays null while start-up runs and after a failure before that point.
engine::Ref<AppEntry> AppEntry::s_appEntry;
// Changes only together with Book(): the byte sizes recorded there are used to cut this text.
std::string AppEntry::m_log;

namespace {

// The entries of the log after its head ("" or the cleared head), oldest first, each as its
// length in bytes and in UTF-16 units, so that an overflow can keep the newest whole ones.
struct LogEntrySize {
  size_t bytes;
  size_t units;
};

// The entries lie end to end at the end of the log, so the sum of the newest sizes gives the
// offset at which they begin.
struct LogBook {
  size_t units = 0;  // of the whole log, head included
  std::deque<LogEntrySize> entries;
};

LogBook& Book() {
  static LogBook book;
  return book;
}

// The last whole characters of `text` that fit in `units` UTF-16 units.
std::string Utf16Tail(const std::string& text, size_t units) {
  // Take "a", a two-unit character and "b", 4 units in all, with room for 2. The skip is 2, but
  // the cut holds only "a", so it is redone at 3 and "b" remains. The result can thus be one unit
  // shorter than asked.
  const size_t total = base::Utf16Length(text);
  if (total <= units) return text;
  const size_t skip = total - units;
  std::string head = base::Utf16Cut(text, skip);
  // A character of two units across the cut goes with the head.
  if (base::Utf16Length(head) < skip) head = base::Utf16Cut(text, skip + 1);
  return text.substr(head.size());
}

}  // namespace

AppEntry::AppEntry() : m_networkSettingsFile(MMO::Network::DefaultNetworkSettingsPath()) {}

void AppEntry::ClearLog() {
  m_log.clear();
  Book() = LogBook{};
}

void AppEntry::HandleLog(const std::string& message, const std::string& stackTrace,
                         engine::LogType type) {
  std::string entry =
      "\n" + base::ToText(engine::Time::time()) + ": " + base::EnumName(type) + ": " + message;
  if (type == engine::LogType::Error || type == engine::LogType::Assert ||
      type == engine::LogType::Exception)
    entry += "\n" + stackTrace + "\n";

  LogBook& book = Book();
  const size_t entryUnits = base::Utf16Length(entry);
  // The limit counts UTF-16 units, while the sizes used to slice the string are bytes; the two
  // must not be mixed.
  if (book.units + entryUnits <= kLogLimit) {
    m_log += entry;
    book.units += entryUnits;
    book.entries.push_back({entry.size(), entryUnits});
    return;
  }

  // Start over after the cleared head, keeping the newest whole entries that still fit.
  static const std::string clearedHead = kLogClearedHead;
  const size_t headUnits = base::Utf16Length(clearedHead);
  // Needs a head no longer than kLogLimit, as the unsigned subtraction would wrap.
  const size_t room = kLogLimit - headUnits;
  if (entryUnits > room) {
    entry = Utf16Tail(entry, room);
    m_log = clearedHead + entry;
    // Measured again because the tail may fall one unit short of the room.
    const size_t tailUnits = base::Utf16Length(entry);
    book.units = headUnits + tailUnits;
    book.entries.assign(1, LogEntrySize{entry.size(), tailUnits});
    return;
  }
  size_t keptUnits = entryUnits;
  size_t keptBytes = 0;
  size_t keptCount = 0;
  // Walks from the newest entry back and stops at the first that does not fit, so the kept ones
  // are one unbroken run. With room 100, a new entry of 30 and old ones of 50, 40 and 20, it keeps
  // 20 and 40, reaching 90 units.
  for (auto it = book.entries.rbegin(); it != book.entries.rend(); ++it) {
    if (keptUnits + it->units > room) break;
    keptUnits += it->units;
    keptBytes += it->bytes;
    ++keptCount;
  }
  // Copied out before m_log is overwritten in the next statement.
  std::string kept = m_log.substr(m_log.size() - keptBytes);
  m_log = clearedHead + kept + entry;
  // Runs before the new entry is added, since keptCount covers old entries only. keptUnits already
  // includes the new one.
  book.entries.erase(book.entries.begin(),
                     book.entries.end() - static_cast<std::ptrdiff_t>(keptCount));
  book.entries.push_back({entry.size(), entryUnits});
  book.units = headUnits + keptUnits;
}

void AppEntry::Start() {
  if (s_appEntry) {
    // Only the first entry of the process lives on.
    gameObject().SetActive(false);
    // This object is destroyed here, so nothing after it may touch members.
    engine::Object::DestroyImmediate(gameObject());
    return;
  }
  try {
    StartUp();
  } catch (...) {
    OnStartUpFailed(std::current_exception());
  }
}

void AppEntry::StartUp() {
  // Comes first so that messages from the later steps reach the log. The handle is kept for the
  // failure path, which removes the listener so that a retry does not log each message twice.
  m_logListener = engine::Debug::AddListener(
      Life(), [](const std::string& message, const std::string& stackTrace, engine::LogType type) {
        HandleLog(message, stackTrace, type);
      });

  engine::Debug::Log(engine::Application::identifier() + " V:" + engine::Application::version());

  AnalyticsManager::Instance().Setup();
  AnalyticsManager::Instance().OnCustomEvent("app_entry_begin");

  ClientEnv::RegisterProfileCallbacks(&AppEntry::OnBeginSample, &AppEntry::OnEndSample);

  Core::Game::Instance();

  platform::net::NetDebug::SetLogger(std::make_shared<NetLoger>());

  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = base::New<NetworkLogger>();
  config->m_supportIpV6 = platform::net::OSSupportsIPv6();
  config->m_connectionKey = MMO::Network::LoadConnectionKey(m_networkSettingsFile);
  MMO::Network::NetCore::InitLibriry(config);

  // Polls about four times a second, against roughly 33 times for the game connection below.
  InvokeRepeating(
      "RcNetUpdate", [this] { RcNetUpdate(); }, 0.25f, 0.25f);
  InvokeRepeating(
      "NetUpdate", [this] { NetUpdate(); }, 0.03f, 0.03f);

  AdsManager::Instance().Init();

  // The flag is saved right after the event, so a failure in a later step does not report a first
  // start again.
  if (engine::PlayerPrefs::GetInt("first_start", 0) == 0) {
    AnalyticsManager::Instance().OnFirstStart();
    engine::PlayerPrefs::SetInt("first_start", 1);
    engine::PlayerPrefs::Save();
  }

  Achievements::Manager::Instance().Init();

  // A throw after this line finds the entry already registered, and OnStartUpFailed then leaves
  // the object alive.
  s_appEntry = this;
  engine::Object::DontDestroyOnLoad(gameObject());
  engine::Debug::Log("AppEntry init success...");
  AnalyticsManager::Instance().OnCustomEvent("app_entry_success");
}

void AppEntry::OnStartUpFailed(std::exception_ptr error) {
  engine::Debug::LogException(error);
  AnalyticsManager::Instance().OnCustomEvent("app_entry_failed");
  engine::Debug::Log("Restart scene...");
  if (m_logListener) {
    engine::Debug::RemoveListener(m_logListener);
    m_logListener = 0;
  }
  // The first scene may load another one at once; an entry that is not registered is kept until
  // its restart, and goes with it (its timers run until then).
  const bool registered = s_appEntry == this;
  if (!registered) engine::Object::DontDestroyOnLoad(gameObject());
  // The flag is captured by value, so the delayed step acts on the state at the time of the
  // failure.
  Invoke(
      "RestartScene",
      [this, registered] {
        RestartScene();
        if (!registered) engine::Object::Destroy(gameObject());
      },
      kRestartDelay);
}

void AppEntry::RcNetUpdate() {
  Reseption::RcClient::Instance()->OnUpdate();
}

void AppEntry::NetUpdate() {
  Core::Game::Instance()->OnUpdate();
}

void AppEntry::RestartScene() {
  engine::SceneManager::LoadScene(0);
}

void AppEntry::OnApplicationPause(bool paused) {
  const float now = engine::Time::realtimeSinceStartup();
  if (paused) {
    m_pauseStartTime = now;
    m_pauseRecorded = true;
  } else {
    m_pauseEndTime = now;
    LoadLevelAfterInterval();
  }
}

// Treats lost focus as a pause and regained focus as a resume.
void AppEntry::Check(bool focus) {
  OnApplicationPause(!focus);
}

void AppEntry::LoadLevelAfterInterval() {
  // A resume measures only from a pause that was seen.
  if (!m_pauseRecorded) return;
  // Cleared before the length test, so each recorded pause is judged once even if two resumes
  // follow.
  m_pauseRecorded = false;
  // A pause of exactly kLongPauseSeconds does not count as long.
  if (!(m_pauseEndTime - m_pauseStartTime > kLongPauseSeconds)) return;
  engine::SceneManager::LoadScene(0);
  if (Core::Game::Exists()) {
    if (const base::Ptr<NetGame> net = Core::Game::Instance()->GetNetGame()) net->Disconnect();
  }
  Reseption::RcClient::Instance()->Disconnect();
}

void AppEntry::OnApplicationQuit() {
  Reseption::RcClient::Instance()->OnQuit();
  if (Core::Game::Exists()) Core::Game::Instance()->OnQuit();
}

// Reports whether the music is playing right now, not a stored setting, and gives false when no
// entry is registered.
bool AppEntry::EnableSound() {
  const engine::Ref<AppEntry> entry = s_appEntry;
  return entry && entry->m_music->isPlaying();
}

// Calls Play only when the music is stopped, so enabling it twice leaves a running track alone.
void AppEntry::SetEnableSound(bool value) {
  const engine::Ref<AppEntry> entry = s_appEntry;
  if (!entry) return;
  if (!value)
    entry->m_music->Stop();
  else if (!entry->m_music->isPlaying())
    entry->m_music->Play();
}

void AppEntry::PlayClickSound() {
  m_click->Play();
}

void AppEntry::DestroyDelayed(const engine::Ref<engine::GameObject>& obj, float seconds) {
  engine::Object::Destroy(obj, seconds);
}

void AppEntry::OnBeginSample(const std::string&) {}

void AppEntry::OnEndSample() {}
