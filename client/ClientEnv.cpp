/*
 * Keeps one process-wide pair of profiling callbacks and forwards each begin and end call to them.
 */
#include "client/ClientEnv.h"

#include <utility>

ClientEnv& ClientEnv::Instance() {
  static ClientEnv instance;
  return instance;
}

void ClientEnv::RegisterProfileCallbacks(std::function<void(const std::string&)> begin,
                                         std::function<void()> end) {
  ClientEnv& env = Instance();
  env.m_beginProfile = std::move(begin);
  env.m_endProfile = std::move(end);
}

void ClientEnv::BeginProfileSample(const std::string& name) {
  ClientEnv& env = Instance();
  // Each half is tested by itself, so registering only one callback of the pair works.
  if (env.m_beginProfile) env.m_beginProfile(name);
}

void ClientEnv::EndProfileSample() {
  ClientEnv& env = Instance();
  if (env.m_endProfile) env.m_endProfile();
}
