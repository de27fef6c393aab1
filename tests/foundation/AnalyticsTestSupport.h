#pragma once
// Shared by the analytics, achievement and ad tests: events written as one text with their
// parameters' kinds, so a test compares name, order, kinds and values at once.

#include <string>
#include <variant>
#include <vector>

#include "engine/Analytics.h"
#include "engine/testing/Fakes.h"

namespace foundation_tests {

// "name{key:kind=value,...}" with kinds b(ool), i(nt32), l(ong), f(loat), d(ouble), s(tring).
inline std::string Describe(const engine::AnalyticsEvent& e) {
  std::string out = e.name + "{";
  bool first = true;
  for (const auto& [key, value] : e.params) {
    if (!first) out += ",";
    first = false;
    out += key + ":";
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>)
            out += std::string("b=") + (v ? "True" : "False");
          else if constexpr (std::is_same_v<T, int32_t>)
            out += "i=" + std::to_string(v);
          else if constexpr (std::is_same_v<T, int64_t>)
            out += "l=" + std::to_string(v);
          else if constexpr (std::is_same_v<T, float>)
            out += "f=" + std::to_string(v);
          else if constexpr (std::is_same_v<T, double>)
            out += "d=" + std::to_string(v);
          else
            out += "s=" + v;
        },
        value);
  }
  return out + "}";
}

inline std::vector<std::string> Describe(const engine::testing::FakeAnalytics& fake) {
  std::vector<std::string> out;
  for (const auto& e : fake.events()) out.push_back(Describe(e));
  return out;
}

// The common parameters as Describe writes them, to append to an event's own.
inline std::string Common(int time, int battles, const std::string& level) {
  return "__ingame_time:i=" + std::to_string(time) +
         ",__battle_counts:i=" + std::to_string(battles) + ",__level:s=" + level;
}

}  // namespace foundation_tests
