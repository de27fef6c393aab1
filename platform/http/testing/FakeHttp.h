#pragma once
// An HTTP client for tests: it records every GET and leaves it running until the test finishes
// it with a status or a failure; the outcome is set at the next poll, as a real client's.

#include <memory>
#include <string>
#include <vector>

#include "engine/PlatformServices.h"
#include "platform/http/Http.h"

namespace platform::http::testing {

class FakeHttp : public HttpClient {
 public:
  FakeHttp();
  ~FakeHttp() override;
  FakeHttp(const FakeHttp&) = delete;
  FakeHttp& operator=(const FakeHttp&) = delete;

  std::shared_ptr<HttpRequest> Get(const std::string& url) override;

  // Every request made, in order.
  const std::vector<std::shared_ptr<HttpRequest>>& requests() const { return m_requests; }
  // The request ends with this status (or failure) at the next poll.
  void Answer(const std::shared_ptr<HttpRequest>& request, long status);
  void Fail(const std::shared_ptr<HttpRequest>& request, const std::string& error);

 private:
  std::vector<std::shared_ptr<HttpRequest>> m_requests;
  engine::DueCalls m_due;
  engine::PlatformServices::Token m_poll;
};

}  // namespace platform::http::testing
