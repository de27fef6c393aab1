/*
 * Checks an address by parsing it, then times an HTTP GET across frames. StartPing takes shared
 * ownership of the object and passes it to Run, the coroutine that tests the address, builds the
 * URL, looks at the request once a frame and stores the result. m_isDone is set after m_ping, so a
 * reader who waits for it sees the final value.
 */
#include "foundation/WWWPing.h"

#include <arpa/inet.h>

#include <cctype>
#include <string>

#include "base/Failure.h"
#include "engine/Debug.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "platform/http/Http.h"

namespace {

bool AllDigits(std::string_view s) {
  // Makes an empty part fail, as in "1..2" or a port missing after its colon.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A dotted quad of decimal numbers 0 to 255.
bool IsIPv4(std::string_view s) {
  int parts = 0;
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // The length test comes before stoi, so the number is at most 999 and fits.
    if (!AllDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// Labels of letters, digits and inner hyphens (1 to 63 each), 253 characters at most. A name
// whose labels are all numbers must be an IPv4 address.
bool IsHostName(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  bool allNumeric = true;
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    std::string_view label = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label) {
      // isalnum is undefined for a negative char, which a non-ASCII byte can be.
      const auto u = static_cast<unsigned char>(c);
      if (!std::isalnum(u) && c != '-') return false;
    }
    if (!AllDigits(label)) allNumeric = false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // "1.2.3" is refused here, while "1a.2" passes as a name.
  return !allNumeric || IsIPv4(s);
}

bool IsBracketedIPv6(std::string_view s) {
  if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
  // inet_pton needs a terminating zero, which a view does not promise.
  const std::string inner(s.substr(1, s.size() - 2));
  in6_addr address{};
  return inet_pton(AF_INET6, inner.c_str(), &address) == 1;
}

bool IsPort(std::string_view s) {
  if (!AllDigits(s) || s.size() > 5) return false;
  const int port = std::stoi(std::string(s));
  return port >= 1 && port <= 65535;
}

}  // namespace

bool WWWPing::IsPingAddress(std::string_view adress) {
  std::string_view host = adress;
  std::string_view port;
  // Brackets are handled first because the colons inside them do not start a port.
  if (!adress.empty() && adress.front() == '[') {
    const size_t close = adress.find(']');
    if (close == std::string_view::npos) return false;
    host = adress.substr(0, close + 1);
    std::string_view rest = adress.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (!IsPort(port)) return false;
    }
    return IsBracketedIPv6(host);
  }
  const size_t colon = adress.find(':');
  if (colon != std::string_view::npos) {
    host = adress.substr(0, colon);
    port = adress.substr(colon + 1);
    if (!IsPort(port)) return false;
  }
  return IsHostName(host);
}

engine::Routine WWWPing::StartPing(std::string adress, float maxTime) {
  std::shared_ptr<WWWPing> self = weak_from_this().lock();
  // StartPing is no coroutine itself, so this throws at the call.
  if (!self) throw base::InvalidOperation("WWWPing: make it with std::make_shared to ping");
  return Run(std::move(self), std::move(adress), maxTime);
}

engine::Routine WWWPing::Run(std::shared_ptr<WWWPing> self, std::string adress, float maxTime) {
  self->m_isDone = false;
  self->m_ping = kNoPing;
  const float start = engine::Time::time();
  if (!IsPingAddress(adress)) {
    engine::Debug::LogWarning("WWWPing: not a server address, nothing sent: \"" + adress + "\"");
    self->m_isDone = true;
    co_return;
  }
  // The random query makes it unlikely that a cache answers for the server.
  const std::string url =
      "http://" + adress + "/ping.txt?" + std::to_string(engine::Random::Range(0, 1000000));
  const std::shared_ptr<platform::http::HttpRequest> request = platform::http::Http::Get(url);
  while (true) {
    co_await engine::NextFrame();
    // A finished request is noticed only at a frame step, so the time includes that wait.
    const float elapsed = engine::Time::time() - start;
    if (elapsed > maxTime || request->isDone()) break;
  }
  // Asked again because the loop may have ended by time: with maxTime 2, a request found done at
  // 2.5 still counts, as 2500.
  if (request->isDone() && !request->isError()) {
    const float elapsed = engine::Time::time() - start;
    const float milliseconds = elapsed * 1000.0f;
    self->m_ping = engine::Mathf::ToInt(milliseconds);
  }
  self->m_isDone = true;
}
