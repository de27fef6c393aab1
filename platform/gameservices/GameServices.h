#pragma once
// The games-platform services: sign-in, achievements (unlock, increment, the achievements
// screen) and video capture. Every request answers through its completion, delivered from the
// service's main-thread poll (engine/PlatformServices.h), never inside the call that made it.
//
// The headless default is never signed in: every request fails at the next poll (false, or the
// status NotSignedIn), video capture is not supported and the screens show nothing. It logs
// nothing.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "base/Enum.h"
#include "engine/PlatformServices.h"

namespace platform::gameservices {

BASE_ENUM(RequestStatus, int32_t, Success = 0, Failed = 1, NotSignedIn = 2, Timeout = 3,
          NotSupported = 4)

// Success or failure of a request.
using Completion = std::function<void(bool success)>;
// A status and the asked value (for the file-capture availability: whether it is available).
using StatusCompletion = std::function<void(RequestStatus status, bool value)>;

class GameServicesClient {
 public:
  virtual ~GameServicesClient() = default;

  // Makes this client the platform's game services (once at start-up).
  virtual void Activate() = 0;
  // Signs the player in; `done` tells whether that worked.
  virtual void Authenticate(Completion done) = 0;
  virtual bool IsAuthenticated() = 0;
  // The signed-in player's id; empty when nobody is signed in.
  virtual std::string UserId() = 0;

  virtual void UnlockAchievement(const std::string& id, Completion done) = 0;
  virtual void IncrementAchievement(const std::string& id, int32_t steps, Completion done) = 0;
  virtual void ShowAchievementsUI() = 0;

  virtual bool IsVideoCaptureSupported() = 0;
  virtual void IsFileCaptureAvailable(StatusCompletion done) = 0;
  virtual void ShowCaptureOverlay() = 0;
};

class HeadlessGameServices : public GameServicesClient {
 public:
  HeadlessGameServices();
  ~HeadlessGameServices() override;
  HeadlessGameServices(const HeadlessGameServices&) = delete;
  HeadlessGameServices& operator=(const HeadlessGameServices&) = delete;

  void Activate() override {}
  void Authenticate(Completion done) override;
  bool IsAuthenticated() override { return false; }
  std::string UserId() override { return {}; }
  void UnlockAchievement(const std::string& id, Completion done) override;
  void IncrementAchievement(const std::string& id, int32_t steps, Completion done) override;
  void ShowAchievementsUI() override {}
  bool IsVideoCaptureSupported() override { return false; }
  void IsFileCaptureAvailable(StatusCompletion done) override;
  void ShowCaptureOverlay() override {}

  size_t pending() const { return m_pending.size(); }

 private:
  void Fail(Completion done);
  void Poll();

  engine::DueCalls m_pending;
  engine::PlatformServices::Token m_poll;
};

class GameServices {
 public:
  static void Install(std::shared_ptr<GameServicesClient> client);  // null: the default
  static GameServicesClient& Current();
};

}  // namespace platform::gameservices
