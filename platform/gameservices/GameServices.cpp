/*
 * Keeps one process-wide games-services client and supplies the default used when none is
 * installed. A default request is not answered inside the call: its completion is queued in
 * m_pending, and the poll registered by the constructor runs it later with a failure. Callers
 * reach the client through Current, whose reference holds only until Install replaces the client.
 */
#include "platform/gameservices/GameServices.h"

#include <exception>
#include <utility>

#include "engine/Debug.h"

namespace platform::gameservices {

namespace {

std::shared_ptr<GameServicesClient>& Installed() {
  static std::shared_ptr<GameServicesClient> client = std::make_shared<HeadlessGameServices>();
  return client;
}

}  // namespace

HeadlessGameServices::HeadlessGameServices()
    : m_poll(engine::PlatformServices::Register([this] { Poll(); })) {}

HeadlessGameServices::~HeadlessGameServices() {
  // The registered callback holds a raw `this`, so it has to go before the object does.
  engine::PlatformServices::Unregister(m_poll);
}

void HeadlessGameServices::Fail(Completion done) {
  // An empty completion is not queued, so it does not count in pending().
  if (done) m_pending.Later([done = std::move(done)] { done(false); });
}

void HeadlessGameServices::Authenticate(Completion done) {
  Fail(std::move(done));
}

void HeadlessGameServices::UnlockAchievement(const std::string&, Completion done) {
  Fail(std::move(done));
}

void HeadlessGameServices::IncrementAchievement(const std::string&, int32_t, Completion done) {
  Fail(std::move(done));
}

void HeadlessGameServices::IsFileCaptureAvailable(StatusCompletion done) {
  if (done) m_pending.Later([done = std::move(done)] { done(RequestStatus::NotSignedIn, false); });
}

void HeadlessGameServices::Poll() {
  // Requests made by a completion wait for the next poll.
  m_pending.RunDue();
}

void GameServices::Install(std::shared_ptr<GameServicesClient> client) {
  Installed() = client ? std::move(client) : std::make_shared<HeadlessGameServices>();
}

GameServicesClient& GameServices::Current() {
  return *Installed();
}

}  // namespace platform::gameservices
