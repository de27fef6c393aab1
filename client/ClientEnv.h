#pragma once
// The client layer's hook for profiling callbacks: the application registers a pair, and the
// server clients bracket the handling of their messages with them.

#include <functional>
#include <string>

class ClientEnv {
 public:
  // The process-wide instance, made on first use.
  static ClientEnv& Instance();

  // Stores both callbacks (either may be empty).
  static void RegisterProfileCallbacks(std::function<void(const std::string&)> begin,
                                       std::function<void()> end);
  // Call the registered callbacks; nothing when none is set.
  static void BeginProfileSample(const std::string& name);
  static void EndProfileSample();

  std::function<void(const std::string&)> m_beginProfile;
  std::function<void()> m_endProfile;
};
