/*
 * Records each GET and lets the test choose its outcome, which the registered poll then applies.
 */
#include "platform/http/testing/FakeHttp.h"

namespace platform::http::testing {

FakeHttp::FakeHttp() : m_poll(engine::PlatformServices::Register([this] { m_due.RunDue(); })) {}

FakeHttp::~FakeHttp() {
  engine::PlatformServices::Unregister(m_poll);
}

std::shared_ptr<HttpRequest> FakeHttp::Get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>(url);
  // The list shares ownership, so a request stays available to the test after the caller drops its
  // handle.
  m_requests.push_back(request);
  return request;
}

void FakeHttp::Answer(const std::shared_ptr<HttpRequest>& request, long status) {
  m_due.Later([request, status] { request->Finish(status, ""); });
}

void FakeHttp::Fail(const std::shared_ptr<HttpRequest>& request, const std::string& error) {
  m_due.Later([request, error] { request->Finish(0, error); });
}

}  // namespace platform::http::testing
