#pragma once
// The second analytics client (a game-analytics service of another firm). The client only
// initialises it. The headless default records each initialisation and logs nothing.

#include <memory>

namespace platform::gameanalytics {

class GameAnalyticsClient {
 public:
  virtual ~GameAnalyticsClient() = default;
  virtual void Initialize() = 0;
};

class HeadlessGameAnalytics : public GameAnalyticsClient {
 public:
  void Initialize() override { ++m_initializations; }
  int initializations() const { return m_initializations; }

 private:
  int m_initializations = 0;
};

class GameAnalytics {
 public:
  static void Initialize();

  static void Install(std::shared_ptr<GameAnalyticsClient> client);  // null: the default
  static GameAnalyticsClient& Current();
};

}  // namespace platform::gameanalytics
