/*
 * Counts initialisations and installs the fake for the lifetime of its scope object.
 */
#include "platform/gameanalytics/testing/FakeGameAnalytics.h"

namespace platform::gameanalytics::testing {

void FakeGameAnalytics::Initialize() {
  // Counted before the callback, so an attempt that throws still shows.
  ++m_initializations;
  if (onInitialize) onInitialize();
}

FakeGameAnalyticsScope::FakeGameAnalyticsScope() : m_fake(std::make_shared<FakeGameAnalytics>()) {
  GameAnalytics::Install(m_fake);
}

FakeGameAnalyticsScope::~FakeGameAnalyticsScope() {
  GameAnalytics::Install(nullptr);
}

}  // namespace platform::gameanalytics::testing
