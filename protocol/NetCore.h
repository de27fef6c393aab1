#pragma once
// The process-wide configuration of the network layer: written once at start-up by InitLibriry,
// before any peer exists, and only read afterwards.

#include <mutex>
#include <string>

#include "base/Ptr.h"
#include "protocol/ILogger.h"

namespace MMO::Network {

// The serving side's configuration and a running server.
class ServerConfig;
class INetworkContext;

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
  // A connection that stays silent this long is dropped. Kept at the production value; tests of
  // lost connections shorten it.
  int m_disconnectTimeoutMs = kDisconnectTimeoutMs;
  // The connection key both server clients pass, filled from the network settings
  // (protocol/NetKey.h) by the application. Never logged.
  std::string m_connectionKey;
};

class NetCore {
 public:
  // Stores the configuration; called once at start-up, before any peer is created.
  static void InitLibriry(base::Ptr<NetConfig> config);
  // The configuration, or null before InitLibriry.
  static base::Ptr<NetConfig> Config();
  // The serving side's configuration, or null where no server runs (always in the client).
  static base::Ptr<::MMO::Network::ServerConfig> ServerConfig();
  // Stores the configuration as ServerConfig (the last server started), makes a listening
  // context, initialises it with the configuration and returns it. A context whose port could
  // not be bound receives nothing. Each server counts into its own configuration's benchmark.
  static base::Ptr<INetworkContext> StartServer(base::Ptr<::MMO::Network::ServerConfig> config);
  // The configured logger (a null one throws base::NullReference when used). Throws
  // base::InvalidOperation before InitLibriry, a programming error.
  static base::Ptr<Common::Utils::ILogger> Log();

 private:
  static std::mutex s_lock;
  static base::Ptr<NetConfig> s_config;
  static base::Ptr<::MMO::Network::ServerConfig> s_serverConfig;
};

}  // namespace MMO::Network
