/*
 * Passes analytics calls from the static Analytics functions to one installed service, which
 * either keeps records in memory or appends them to a file as JSON lines. The memory service is in
 * place until Install is given another, so calls work from the start. The file service builds an
 * ordered JSON object for a record, turns it into one line of text and hands it to Append, which
 * opens the file at the first write.
 */
#include "engine/Analytics.h"

#include <unistd.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/Format.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/detail/Files.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// A local static is built at first use, so the service exists even for a call made while other
// statics are being set up.
std::shared_ptr<AnalyticsService>& Installed() {
  static std::shared_ptr<AnalyticsService> service = std::make_shared<MemoryAnalytics>();
  return service;
}

// Turns the variant's current alternative into JSON: bools, integers and strings go in as they
// are, while floats and doubles need the care below.
Json ToJson(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>) {
          // JSON has no NaN or infinity, so such a value is written as a string.
          if (!std::isfinite(x)) return base::ToText(x);
          // The float's shortest text, so 0.1f reads 0.1 rather than 0.100000001490116.
          return Json::parse(base::ToText(x));
        } else if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(x)) return base::ToText(x);
          return x;
        } else {
          return x;
        }
      },
      v);
}

// The ordered JSON type keeps the parameters in the order they were added. No parameters give an
// empty object, not null.
Json ParamsJson(const AnalyticsParams& params) {
  Json out = Json::object();
  for (const auto& [name, value] : params) out[name] = ToJson(value);
  return out;
}

// The indent of -1 keeps the record on one line, and invalid UTF-8 is replaced instead of making
// dump throw.
std::string Dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string TimeText() {
  return Clock::UtcNow().Format("yyyy-MM-ddTHH:mm:ss.fffZ");
}

}  // namespace

AnalyticsResult Analytics::CustomEvent(const std::string& name) {
  return Current().CustomEvent(name, AnalyticsParams());
}

AnalyticsResult Analytics::CustomEvent(const std::string& name, const AnalyticsParams& params) {
  return Current().CustomEvent(name, params);
}

AnalyticsResult Analytics::Transaction(const std::string& productId, double amount,
                                       const std::string& currency,
                                       const std::string& receiptPurchaseData,
                                       const std::string& signature) {
  return Current().Transaction({productId, amount, currency, receiptPurchaseData, signature});
}

AnalyticsResult Analytics::SetUserId(const std::string& userId) {
  return Current().SetUserId(userId);
}

// Null puts a new, empty memory service in place, so Current has a service to return.
void Analytics::Install(std::shared_ptr<AnalyticsService> service) {
  Installed() = service ? std::move(service) : std::make_shared<MemoryAnalytics>();
}

// The reference does not keep the service alive, so fetch it again after an Install.
AnalyticsService& Analytics::Current() {
  return *Installed();
}

// ---- In memory ----------------------------------------------------------------------------------

AnalyticsResult MemoryAnalytics::CustomEvent(const std::string& name,
                                             const AnalyticsParams& params) {
  // Adds first and then drops from the front, so the oldest records go; a capacity of 0 keeps
  // none.
  m_events.push_back({name, params});
  while (m_events.size() > m_capacity) m_events.pop_front();
  return AnalyticsResult::Ok;
}

AnalyticsResult MemoryAnalytics::Transaction(const AnalyticsTransaction& transaction) {
  m_transactions.push_back(transaction);
  while (m_transactions.size() > m_capacity) m_transactions.pop_front();
  return AnalyticsResult::Ok;
}

AnalyticsResult MemoryAnalytics::SetUserId(const std::string& userId) {
  m_userId = userId;
  return AnalyticsResult::Ok;
}

void MemoryAnalytics::Clear() {
  m_events.clear();
  m_transactions.clear();
  m_userId.clear();
}

// ---- JSON lines ---------------------------------------------------------------------------------

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : m_file(std::move(file)) {}

// The descriptor is still -1 when nothing was written or the file could not be opened.
JsonLinesAnalytics::~JsonLinesAnalytics() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string JsonLinesAnalytics::EventLine(const std::string& name, const AnalyticsParams& params) {
  Json line = Json::object();
  line["event"] = name;
  line["params"] = ParamsJson(params);
  return Dump(line);
}

// A failed open leaves the descriptor negative, so the next record tries again. The newline goes
// out in the same WriteAll call as the text.
AnalyticsResult JsonLinesAnalytics::Append(const std::string& line) {
  std::string error;
  if (m_fd < 0) m_fd = detail::OpenForAppend(m_file, error);
  if (m_fd < 0 || !detail::WriteAll(m_fd, line + "\n", error)) {
    Debug::LogError("Analytics: cannot write " + m_file.string() + ": " + error);
    return AnalyticsResult::InvalidData;
  }
  return AnalyticsResult::Ok;
}

AnalyticsResult JsonLinesAnalytics::CustomEvent(const std::string& name,
                                                const AnalyticsParams& params) {
  Json line = Json::object();
  line["time"] = TimeText();
  line["event"] = name;
  line["params"] = ParamsJson(params);
  return Append(Dump(line));
}

AnalyticsResult JsonLinesAnalytics::Transaction(const AnalyticsTransaction& t) {
  Json body = Json::object();
  body["productId"] = t.productId;
  // An amount that is not finite is written as text, as for event parameters.
  body["amount"] = std::isfinite(t.amount) ? Json(t.amount) : Json(base::ToText(t.amount));
  body["currency"] = t.currency;
  body["receiptPurchaseData"] = t.receiptPurchaseData;
  body["signature"] = t.signature;
  Json line = Json::object();
  line["time"] = TimeText();
  line["transaction"] = std::move(body);
  return Append(Dump(line));
}

AnalyticsResult JsonLinesAnalytics::SetUserId(const std::string& userId) {
  Json line = Json::object();
  line["time"] = TimeText();
  line["userId"] = userId;
  return Append(Dump(line));
}

}  // namespace engine
