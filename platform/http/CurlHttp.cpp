/*
 * Runs HTTP GETs through one libcurl multi handle without a thread of its own. Get sets up an easy
 * handle and files its request in m_running; Poll then advances the transfers and finishes the
 * requests whose transfers ended. A request that libcurl would not start goes to m_refused, so its
 * failure also arrives from a poll.
 */
#include "platform/http/CurlHttp.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

#include "base/Failure.h"

namespace platform::http {

namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  // A throw leaves the flag unset, so the next client constructed tries the initialisation again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw base::InvalidOperation("libcurl could not be initialised");
  });
}

// The body is not kept.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
  // libcurl takes any other count as a write error and aborts the transfer; without a callback it
  // would write the body to standard output.
  return size * count;
}

CURLM* Multi(void* multi) {
  return static_cast<CURLM*>(multi);
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpSettings settings) : m_settings(settings), m_multi(nullptr) {
  GlobalInitOnce();
  m_multi = curl_multi_init();
  if (!m_multi) throw base::InvalidOperation("libcurl: no multi handle");
  // Registered last: when an earlier step throws, the destructor does not run and could not
  // unregister the callback.
  m_poll = engine::PlatformServices::Register([this] { Poll(); });
}

CurlHttpClient::~CurlHttpClient() {
  engine::PlatformServices::Unregister(m_poll);
  // Each easy handle leaves the multi handle before it is cleaned up, and the multi handle goes
  // last, the order libcurl asks for. The dropped requests are not finished, so a caller still
  // holding one sees isDone() stay false.
  for (auto& [easy, request] : m_running) {
    curl_multi_remove_handle(Multi(m_multi), static_cast<CURL*>(easy));
    curl_easy_cleanup(static_cast<CURL*>(easy));
  }
  m_running.clear();
  curl_multi_cleanup(Multi(m_multi));
}

std::shared_ptr<HttpRequest> CurlHttpClient::Get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>(url);
  CURL* easy = curl_easy_init();
  // Frees the easy handle, if there is one, and returns a request that fails at the next poll; the
  // queued closure keeps that request alive.
  auto refuse = [&](const std::string& why) {
    if (easy) curl_easy_cleanup(easy);
    m_refused.Later([request, why] { request->Finish(0, why); });
    return request;
  };
  if (!easy) return refuse("libcurl: no transfer handle");
  CURLcode set = CURLE_OK;
  auto option = [&](CURLoption o, auto value) {
    // After the first failed option the rest are skipped, so `set` keeps the error that is
    // reported below.
    if (set == CURLE_OK) set = curl_easy_setopt(easy, o, value);
  };
  option(CURLOPT_URL, url.c_str());
  option(CURLOPT_PROTOCOLS_STR, "http,https");
  option(CURLOPT_FOLLOWLOCATION, 0L);
  option(CURLOPT_HTTPGET, 1L);
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_TIMEOUT_MS, static_cast<long>(m_settings.timeLimit.count()));
  option(CURLOPT_WRITEFUNCTION, &DiscardBody);
#if LIBCURL_VERSION_NUM >= 0x075700
  // A transfer dropped during a name lookup does not wait for the lookup to end.
  option(CURLOPT_QUICK_EXIT, 1L);
#endif
  if (set != CURLE_OK) return refuse(curl_easy_strerror(set));
  if (curl_multi_add_handle(Multi(m_multi), easy) != CURLM_OK)
    return refuse("libcurl: the transfer could not be started");
  m_running.emplace(easy, request);
  return request;
}

void CurlHttpClient::Poll() {
  // Runs before the early return, since a refused request must finish even when no transfer is
  // running.
  m_refused.RunDue();
  if (m_running.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(Multi(m_multi), &stillRunning);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(m_multi), &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message is gone once its handle is removed, so handle and result are copied out first.
    CURL* easy = msg->easy_handle;
    const CURLcode result = msg->data.result;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(Multi(m_multi), easy);
    auto it = m_running.find(easy);
    std::shared_ptr<HttpRequest> request;
    if (it != m_running.end()) {
      request = std::move(it->second);
      m_running.erase(it);
    }
    curl_easy_cleanup(easy);
    if (request) request->Finish(status, result == CURLE_OK ? "" : curl_easy_strerror(result));
  }
}

void CurlHttpClient::Wait(std::chrono::milliseconds timeout) {
  if (m_running.empty()) return;
  int ready = 0;
  curl_multi_poll(Multi(m_multi), nullptr, 0, static_cast<int>(timeout.count()), &ready);
}

}  // namespace platform::http
