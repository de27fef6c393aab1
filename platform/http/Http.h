#pragma once
// HTTP GETs that never block the main thread. A client starts a request and returns its handle
// at once; the request's outcome (an HTTP status, or a transport failure) is set only from the
// client's main-thread poll (engine/PlatformServices.h), never inside the call that started it.
// The body of an answer is not kept.
//
// Without an installed client every request fails at the next poll ("No HTTP client"); the app
// installs the libcurl client (platform/http/CurlHttp.h).

#include <memory>
#include <string>

#include "engine/PlatformServices.h"

namespace platform::http {

// One GET. `isDone` turns true once, with either a status or a failure.
class HttpRequest {
 public:
  explicit HttpRequest(std::string url) : m_url(std::move(url)) {}

  const std::string& url() const { return m_url; }
  bool isDone() const { return m_done; }
  // Done with a transport failure or an HTTP status of 400 or more.
  bool isError() const { return m_done && (!m_error.empty() || m_status >= 400); }
  // The answer's HTTP status (0 without an answer).
  long responseCode() const { return m_status; }
  // The transport failure's text ("" when an answer came).
  const std::string& error() const { return m_error; }

  // For clients, from their poll: the request ended with this status or failure (a later call
  // changes nothing).
  void Finish(long status, std::string error);

 private:
  std::string m_url;
  bool m_done = false;
  long m_status = 0;
  std::string m_error;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts a GET of `url`. The client keeps the request until it ends, also once the caller
  // has dropped its handle.
  virtual std::shared_ptr<HttpRequest> Get(const std::string& url) = 0;
};

// The default: every request fails at the next poll.
class OfflineHttp : public HttpClient {
 public:
  OfflineHttp();
  ~OfflineHttp() override;
  OfflineHttp(const OfflineHttp&) = delete;
  OfflineHttp& operator=(const OfflineHttp&) = delete;

  std::shared_ptr<HttpRequest> Get(const std::string& url) override;

 private:
  engine::DueCalls m_due;
  engine::PlatformServices::Token m_poll;
};

class Http {
 public:
  // Null: the default. Replacing a client drops its requests still running.
  static void Install(std::shared_ptr<HttpClient> client);
  static HttpClient& Current();
  static std::shared_ptr<HttpRequest> Get(const std::string& url) { return Current().Get(url); }
};

}  // namespace platform::http
