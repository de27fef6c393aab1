#pragma once
// The analytics recorder: named custom events with ordered parameters, purchase transactions and
// the user id. The default keeps the most recent records in memory; the app appends them to a
// file as JSON lines.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "base/Enum.h"
#include "base/OrderedMap.h"

namespace engine {

BASE_ENUM(AnalyticsResult, int32_t, Ok = 0, NotInitialized = 1, AnalyticsDisabled = 2,
          TooManyItems = 3, SizeLimitReached = 4, TooManyRequests = 5, InvalidData = 6,
          UnsupportedPlatform = 7)

using AnalyticsValue = std::variant<bool, int32_t, int64_t, float, double, std::string>;
// Parameters in the order they were added; adding a name twice throws base::ArgumentError.
using AnalyticsParams = base::OrderedMap<std::string, AnalyticsValue>;

struct AnalyticsEvent {
  std::string name;
  AnalyticsParams params;
};

struct AnalyticsTransaction {
  std::string productId;
  double amount = 0;
  std::string currency;
  std::string receiptPurchaseData;
  std::string signature;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual AnalyticsResult Transaction(const AnalyticsTransaction& transaction) = 0;
  virtual AnalyticsResult SetUserId(const std::string& userId) = 0;
};

class Analytics {
 public:
  static AnalyticsResult CustomEvent(const std::string& name);
  static AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParams& params);
  static AnalyticsResult Transaction(const std::string& productId, double amount,
                                     const std::string& currency,
                                     const std::string& receiptPurchaseData,
                                     const std::string& signature);
  static AnalyticsResult SetUserId(const std::string& userId);

  static void Install(std::shared_ptr<AnalyticsService> service);  // null: the default
  static AnalyticsService& Current();
};

// Keeps the last `capacity` events and transactions in memory.
class MemoryAnalytics : public AnalyticsService {
 public:
  explicit MemoryAnalytics(size_t capacity = 4096) : m_capacity(capacity) {}
  AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParams& params) override;
  AnalyticsResult Transaction(const AnalyticsTransaction& transaction) override;
  AnalyticsResult SetUserId(const std::string& userId) override;

  const std::deque<AnalyticsEvent>& events() const { return m_events; }
  const std::deque<AnalyticsTransaction>& transactions() const { return m_transactions; }
  const std::string& userId() const { return m_userId; }
  void Clear();

 private:
  size_t m_capacity;
  std::deque<AnalyticsEvent> m_events;
  std::deque<AnalyticsTransaction> m_transactions;
  std::string m_userId;
};

// Appends one JSON object per line to a file (owner-only), each with the clock's UTC time:
//   {"time":"...","event":"name","params":{...}}
//   {"time":"...","transaction":{"productId":...,"amount":...,"currency":...,...}}
//   {"time":"...","userId":"..."}
// A write that fails is logged and answered with InvalidData.
class JsonLinesAnalytics : public AnalyticsService {
 public:
  explicit JsonLinesAnalytics(std::filesystem::path file);
  ~JsonLinesAnalytics() override;
  AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParams& params) override;
  AnalyticsResult Transaction(const AnalyticsTransaction& transaction) override;
  AnalyticsResult SetUserId(const std::string& userId) override;
  const std::filesystem::path& file() const { return m_file; }

  // The line written for an event (without the time).
  static std::string EventLine(const std::string& name, const AnalyticsParams& params);

 private:
  AnalyticsResult Append(const std::string& line);
  std::filesystem::path m_file;
  int m_fd = -1;
};

}  // namespace engine
