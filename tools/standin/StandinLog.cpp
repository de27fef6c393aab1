/*
 * Prefixes each line with the server's name and passes it to the chosen logger at the matching
 * level.
 */
#include "tools/standin/StandinLog.h"

#include "protocol/NetCore.h"

namespace standin {

StandinLog::StandinLog(std::string name, base::Ptr<MMO::Common::Utils::ILogger> logger)
    : m_name(std::move(name)), m_logger(std::move(logger)) {}

MMO::Common::Utils::ILogger& StandinLog::Logger() const {
  if (m_logger) return *m_logger;
  // Looked up for each line rather than stored, so the constructor doesn't need the network
  // layer's logger.
  return *MMO::Network::NetCore::Log();
}

void StandinLog::Info(const std::string& text) const {
  Logger().Info(m_name + ": " + text);
}

void StandinLog::Warn(const std::string& text) const {
  Logger().Warn(m_name + ": " + text);
}

void StandinLog::Error(const std::string& text) const {
  Logger().Error(m_name + ": " + text);
}

}  // namespace standin
