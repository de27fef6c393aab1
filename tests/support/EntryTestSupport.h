#pragma once
// The application entry's tests: a fresh engine whose preference store counts its saves (and may
// refuse one), recorded analytics, a first scene (build index 0) holding an application entry
// with its music and click sources, and the process-wide managers dropped before and after.
// The account stand-in on loopback (port 0) for the account-client holder.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/AppEntry.h"
#include "protocol/NetCore.h"
#include "protocol/testing/CapturingLogger.h"
#include "tools/standin/AccountStandin.h"

namespace support {

// The in-memory store, counting saves; `failSave` makes Save throw.
class CountingPrefs : public engine::JsonPreferenceStore {
 public:
  void Save() override;
  int saves = 0;
  bool failSave = false;
  std::function<void()> onSave;  // runs first
};

// Drops the process-wide instances the start-up makes (analytics, ads, achievements, the
// account-client holder and client, the network configuration and log sink, the in-memory log).
void DropProcessWide();

class EntryFixture : public ::testing::Test {
 protected:
  EntryFixture();
  ~EntryFixture() override;

  // Registers build index 0 ("First"): `others` (objects made before the entry's), then an
  // object "AppEntry" with the entry and its sources. Each build counts in `firstSceneBuilds`
  // and sets `entry` to the entry it made.
  void RegisterFirstScene(std::function<void(AppEntry&)> configure = {},
                          std::function<void()> others = {});
  // Registers an empty scene under `name` with the next free build index; counts its builds.
  void RegisterScene(const std::string& name);
  int Builds(const std::string& name) const;

  // Runs frames of 0.05 s until `done` holds (at most `maxFrames`).
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 400);

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<engine::testing::FakeAnalytics> analytics =
      std::make_shared<engine::testing::FakeAnalytics>();
  std::shared_ptr<CountingPrefs> prefs = std::make_shared<CountingPrefs>();
  engine::Ref<AppEntry> entry;
  int firstSceneBuilds = 0;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<int>>> m_scenes;
};

// An account stand-in on 127.0.0.1 with a free port and the network layer configured with the
// key of the network settings, as the start-up does; `Settings()` of the holder points at it.
class AccountStandinFixture : public EntryFixture {
 protected:
  AccountStandinFixture();
  ~AccountStandinFixture() override;

  // Starts the stand-in and aims the holder's settings at it.
  void StartStandin();

  std::string key;
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> standinLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::unique_ptr<standin::AccountStandin> standin;
};

}  // namespace support
