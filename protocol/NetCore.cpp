/*
 * Holds the network layer's shared configuration behind one mutex and starts servers. The
 * accessors copy the shared reference under the lock, so a caller's copy outlives a later store.
 */
#include "protocol/NetCore.h"

#include "base/Failure.h"
#include "protocol/server/ServerContext.h"

namespace MMO::Network {

std::mutex NetCore::s_lock;
base::Ptr<NetConfig> NetCore::s_config;
base::Ptr<ServerConfig> NetCore::s_serverConfig;

void NetCore::InitLibriry(base::Ptr<NetConfig> config) {
  std::lock_guard lock(s_lock);
  s_config = std::move(config);
}

base::Ptr<NetConfig> NetCore::Config() {
  std::lock_guard lock(s_lock);
  return s_config;
}

base::Ptr<ServerConfig> NetCore::ServerConfig() {
  std::lock_guard lock(s_lock);
  return s_serverConfig;
}

base::Ptr<INetworkContext> NetCore::StartServer(base::Ptr<::MMO::Network::ServerConfig> config) {
  {
    // The lock ends with this block, since the mutex is not recursive and anything Init runs may
    // call Config, ServerConfig or Log, which take it again.
    std::lock_guard lock(s_lock);
    s_serverConfig = config;
  }
  auto context = base::New<ServerContext>();
  context->Init(std::move(config));
  return context;
}

base::Ptr<Common::Utils::ILogger> NetCore::Log() {
  const auto config = Config();
  if (!config)
    throw base::InvalidOperation("The network layer is used before NetCore::InitLibriry");
  return config->m_logger;
}

}  // namespace MMO::Network
