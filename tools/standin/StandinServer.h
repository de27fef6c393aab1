#pragma once
// What both stand-in servers share: a listening context of their own (own counters, own worker
// pool), a thread that polls it, the connection key they admit, and their log.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ptr.h"
#include "protocol/ILogger.h"
#include "protocol/server/ServerConfig.h"
#include "protocol/server/ServerContext.h"
#include "protocol/server/ServerInterfaces.h"
#include "tools/standin/StandinLog.h"

namespace standin {

struct ListenSettings {
  // The IPv4 address to listen on; empty: every address.
  std::string address = "127.0.0.1";
  // 0: a free port the system chooses.
  int port = 0;
  // The key clients must present (the network settings' "ConnectionKey").
  std::string connectionKey;
  int maxClients = 256;
  int workerThreads = 4;
  // Where the lines go; null: the network layer's logger.
  base::Ptr<MMO::Common::Utils::ILogger> logger;
};

class StandinServer {
 public:
  StandinServer(std::string name, ListenSettings settings);
  // Stops the server.
  virtual ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // Binds and starts polling on a thread of its own; false (with a log line) when the address
  // and port cannot be bound or the server runs already.
  virtual bool Start();
  // Stops polling, waits for the requests in hand and ends every connection.
  virtual void Stop();
  bool IsRunning() const { return m_running; }

  // The bound port (0 while not running) and the address listened on.
  int Port() const;
  const std::string& Address() const { return m_settings.address; }
  // This server's counters (two servers count apart).
  const base::Ptr<MMO::Network::Benchmark>& Counters() const { return m_config->m_benchmark; }
  int ConnectedClients() const;
  StandinLog& Log() const { return *m_log; }

 protected:
  // Called on the polling thread for every admitted client: the peer to serve it.
  virtual base::Ptr<MMO::Network::PeerBase> CreatePeer(
      const MMO::Network::InitRequest& request) = 0;
  const base::Ptr<StandinLog>& LogPtr() const { return m_log; }

 private:
  class Application;
  void Run();

  ListenSettings m_settings;
  base::Ptr<StandinLog> m_log;
  base::Ptr<MMO::Network::ServerConfig> m_config;
  base::Ptr<MMO::Network::ServerContext> m_context;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::atomic<bool> m_running{false};
};

}  // namespace standin
