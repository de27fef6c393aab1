#pragma once
// The HTTP client over libcurl's multi interface, driven from the platform-service poll: each
// poll moves every running transfer as far as it can without waiting and finishes those that
// ended. No thread of its own; nothing blocks the main thread.
//
// Only http and https are spoken; a redirect is not followed (its 3xx status is the answer).
// Each request ends within the client's time limit, so a request that nobody waits for any more
// still goes. Destroying the client drops the requests still running without waiting for them.

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "engine/PlatformServices.h"
#include "platform/http/Http.h"

namespace platform::http {

struct CurlHttpSettings {
  // The whole request, from the start of the connection to the end of the answer.
  std::chrono::milliseconds timeLimit{10000};
};

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(CurlHttpSettings settings = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<HttpRequest> Get(const std::string& url) override;

  // Requests started and not finished yet.
  size_t running() const { return m_running.size(); }
  // Waits at most `timeout` for activity on the running transfers' sockets (for tests and tools
  // that drive the loop themselves; the app never calls it). Returns at once without transfers.
  void Wait(std::chrono::milliseconds timeout);

 private:
  void Poll();

  CurlHttpSettings m_settings;
  void* m_multi;                                            // CURLM
  std::map<void*, std::shared_ptr<HttpRequest>> m_running;  // by CURL easy handle
  engine::DueCalls m_refused;                               // requests curl would not start
  engine::PlatformServices::Token m_poll;
};

}  // namespace platform::http
