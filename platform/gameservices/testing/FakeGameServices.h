#pragma once
// Game services for tests: every request is recorded and waits until the test completes it
// (oldest first, or by position) with a success flag or a status; a completion's exception
// reaches the test. `throwOnRequest` makes the next requests throw base::InvalidOperation
// instead of being recorded. FakeGameServicesScope installs a fresh fake and puts the headless
// default back at its end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "platform/gameservices/GameServices.h"

namespace platform::gameservices::testing {

BASE_ENUM(RequestKind, int32_t, Authenticate = 0, Unlock = 1, Increment = 2,
          FileCaptureAvailable = 3)

struct Request {
  RequestKind kind = RequestKind::Unlock;
  std::string id;  // the achievement's id
  int32_t steps = 0;
  Completion done;
  StatusCompletion statusDone;
};

class FakeGameServices : public GameServicesClient {
 public:
  bool throwOnRequest = false;
  bool authenticated = false;
  std::string userId;
  bool videoCaptureSupported = false;

  void Activate() override { ++m_activations; }
  void Authenticate(Completion done) override;
  bool IsAuthenticated() override { return authenticated; }
  std::string UserId() override { return userId; }
  void UnlockAchievement(const std::string& id, Completion done) override;
  void IncrementAchievement(const std::string& id, int32_t steps, Completion done) override;
  void ShowAchievementsUI() override { ++m_achievementScreens; }
  bool IsVideoCaptureSupported() override { return videoCaptureSupported; }
  void IsFileCaptureAvailable(StatusCompletion done) override;
  void ShowCaptureOverlay() override { ++m_overlays; }

  // Every request recorded so far, in order (completed ones too).
  const std::vector<Request>& requests() const { return m_requests; }
  size_t pending() const { return m_requests.size() - m_completed; }
  // Completes the oldest request that is still waiting; throws base::InvalidOperation when none
  // waits. A status completion gets Success/Failed and `success` as its value.
  void CompleteNext(bool success);
  void CompleteNextStatus(RequestStatus status, bool value);

  int activations() const { return m_activations; }
  int achievementScreens() const { return m_achievementScreens; }
  int overlays() const { return m_overlays; }

 private:
  void Record(Request request);
  Request& Next();

  std::vector<Request> m_requests;
  size_t m_completed = 0;
  int m_activations = 0;
  int m_achievementScreens = 0;
  int m_overlays = 0;
};

class FakeGameServicesScope {
 public:
  FakeGameServicesScope();
  ~FakeGameServicesScope();
  FakeGameServicesScope(const FakeGameServicesScope&) = delete;
  FakeGameServicesScope& operator=(const FakeGameServicesScope&) = delete;

  FakeGameServices& fake() { return *m_fake; }

 private:
  std::shared_ptr<FakeGameServices> m_fake;
};

}  // namespace platform::gameservices::testing
