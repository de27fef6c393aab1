#include "platform/gameservices/testing/FakeGameServices.h"

#include <utility>

#include "base/Failure.h"

namespace platform::gameservices::testing {

void FakeGameServices::Record(Request request) {
  // A refused request is not recorded, so its completion never runs and pending() stays the same.
  if (throwOnRequest)
    throw base::InvalidOperation("FakeGameServices: request " + base::EnumName(request.kind) +
                                 " refused");
  m_requests.push_back(std::move(request));
}

void FakeGameServices::Authenticate(Completion done) {
  Record({RequestKind::Authenticate, {}, 0, std::move(done), {}});
}

void FakeGameServices::UnlockAchievement(const std::string& id, Completion done) {
  Record({RequestKind::Unlock, id, 0, std::move(done), {}});
}

void FakeGameServices::IncrementAchievement(const std::string& id, int32_t steps, Completion done) {
  Record({RequestKind::Increment, id, steps, std::move(done), {}});
}

void FakeGameServices::IsFileCaptureAvailable(StatusCompletion done) {
  Record({RequestKind::FileCaptureAvailable, {}, 0, {}, std::move(done)});
}

Request& FakeGameServices::Next() {
  if (m_completed >= m_requests.size())
    throw base::InvalidOperation("FakeGameServices: no request is waiting");
  // The index moves before the completion runs, so a completion that throws still counts as
  // completed.
  return m_requests[m_completed++];
}

void FakeGameServices::CompleteNext(bool success) {
  // Copies: a completion may make new requests, which can move the recorded ones.
  Request request = Next();
  if (request.done) request.done(success);
  if (request.statusDone)
    request.statusDone(success ? RequestStatus::Success : RequestStatus::Failed, success);
}

void FakeGameServices::CompleteNextStatus(RequestStatus status, bool value) {
  Request request = Next();
  // A plain completion sees only Success as true: Timeout with `value` true still gives it false.
  if (request.done) request.done(status == RequestStatus::Success);
  if (request.statusDone) request.statusDone(status, value);
}

FakeGameServicesScope::FakeGameServicesScope() : m_fake(std::make_shared<FakeGameServices>()) {
  GameServices::Install(m_fake);
}

FakeGameServicesScope::~FakeGameServicesScope() {
  GameServices::Install(nullptr);
}

}  // namespace platform::gameservices::testing
