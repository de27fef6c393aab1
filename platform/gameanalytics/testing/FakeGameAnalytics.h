#pragma once
// A game-analytics client for tests: counts initialisations, and `onInitialize` may throw.
// FakeGameAnalyticsScope installs a fresh one and puts the headless default back at its end.

#include <functional>
#include <memory>

#include "platform/gameanalytics/GameAnalytics.h"

namespace platform::gameanalytics::testing {

class FakeGameAnalytics : public GameAnalyticsClient {
 public:
  std::function<void()> onInitialize;  // may throw

  void Initialize() override;
  int initializations() const { return m_initializations; }

 private:
  int m_initializations = 0;
};

class FakeGameAnalyticsScope {
 public:
  FakeGameAnalyticsScope();
  ~FakeGameAnalyticsScope();
  FakeGameAnalyticsScope(const FakeGameAnalyticsScope&) = delete;
  FakeGameAnalyticsScope& operator=(const FakeGameAnalyticsScope&) = delete;

  FakeGameAnalytics& fake() { return *m_fake; }

 private:
  std::shared_ptr<FakeGameAnalytics> m_fake;
};

}  // namespace platform::gameanalytics::testing
