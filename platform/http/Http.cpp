/*
 * Holds the process-wide HTTP client and the offline default, whose requests fail from its poll.
 */
#include "platform/http/Http.h"

#include <utility>

namespace platform::http {

namespace {

std::shared_ptr<HttpClient>& Installed() {
  static std::shared_ptr<HttpClient> client;
  return client;
}

}  // namespace

void HttpRequest::Finish(long status, std::string error) {
  // The first outcome stays: Finish(200, "") followed by Finish(0, "late") leaves status 200 and
  // no error.
  if (m_done) return;
  m_done = true;
  m_status = status;
  m_error = std::move(error);
}

OfflineHttp::OfflineHttp()
    : m_poll(engine::PlatformServices::Register([this] { m_due.RunDue(); })) {}

OfflineHttp::~OfflineHttp() {
  engine::PlatformServices::Unregister(m_poll);
}

std::shared_ptr<HttpRequest> OfflineHttp::Get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>(url);
  m_due.Later([request] { request->Finish(0, "No HTTP client"); });
  return request;
}

void Http::Install(std::shared_ptr<HttpClient> client) {
  Installed() = std::move(client);
}

HttpClient& Http::Current() {
  std::shared_ptr<HttpClient>& client = Installed();
  // The default is made on first use after start-up or after Install(nullptr), so the returned
  // reference is never to a null client.
  if (!client) client = std::make_shared<OfflineHttp>();
  return *client;
}

}  // namespace platform::http
