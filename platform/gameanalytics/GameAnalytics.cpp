/*
 * Forwards initialisation to one process-wide client, a headless one until another is installed.
 * Installing null creates a new headless client, so its count starts again at zero.
 */
#include "platform/gameanalytics/GameAnalytics.h"

namespace platform::gameanalytics {

namespace {

std::shared_ptr<GameAnalyticsClient>& Installed() {
  static std::shared_ptr<GameAnalyticsClient> client = std::make_shared<HeadlessGameAnalytics>();
  return client;
}

}  // namespace

void GameAnalytics::Initialize() {
  Current().Initialize();
}

void GameAnalytics::Install(std::shared_ptr<GameAnalyticsClient> client) {
  Installed() = client ? std::move(client) : std::make_shared<HeadlessGameAnalytics>();
}

GameAnalyticsClient& GameAnalytics::Current() {
  return *Installed();
}

}  // namespace platform::gameanalytics
