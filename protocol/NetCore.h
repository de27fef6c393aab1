#pragma once
// The process-wide configuration of the network layer: written once at start-up by InitLibriry,
// before any peer exists, and only read afterwards.

#include <mutex>
#include <string>

#include "base/Ptr.h"
#include "protocol/ILogger.h"

namespace MMO::Network {

// The serving side's configuration.
class ServerConfig;

class NetConfig {
 public:
  // The production disconnect time-out of every connection manager of the network layer.
  static constexpr int kDisconnectTimeoutMs = 35000;
  // The update interval of every connection manager.
  static constexpr int kUpdateTimeMs = 33;

  // The transport may open an IPv6 socket beside the IPv4 one.
  bool m_supportIpV6 = false;
  // True in the game client.
  bool m_isClient = false;
  // Where the network layer logs.
  base::Ptr<Common::Utils::ILogger> m_logger;
  // The key both server clients connect with and the servers admit; filled by the app from its
  // read-only settings. Never logged.
  std::string m_connectionKey;
  // A connection that stays silent this long is dropped. Kept at the production value; tests of
  // lost connections shorten it.
  int m_disconnectTimeoutMs = kDisconnectTimeoutMs;
};

class NetCore {
 public:
  // Stores the configuration; called once at start-up, before any peer is created.
  static void InitLibriry(base::Ptr<NetConfig> config);
  // The configuration, or null before InitLibriry.
  static base::Ptr<NetConfig> Config();
  // The serving side's configuration, or null where no server runs (always in the client).
  static base::Ptr<::MMO::Network::ServerConfig> ServerConfig();
  // The configured logger (a null one throws base::NullReference when used). Throws
  // base::InvalidOperation before InitLibriry, a programming error.
  static base::Ptr<Common::Utils::ILogger> Log();

 private:
  static std::mutex s_lock;
  static base::Ptr<NetConfig> s_config;
  static base::Ptr<::MMO::Network::ServerConfig> s_serverConfig;
};

}  // namespace MMO::Network
