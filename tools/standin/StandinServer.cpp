/*
 * Runs one network listener on a polling thread of its own. Start hands the stored configuration
 * to a fresh context and launches Run, which polls until Stop raises a flag. The context asks the
 * nested application for keys and peers, and that application passes peer creation on to the
 * derived server. The mutex and condition variable guard only the stop flag.
 */
#include "tools/standin/StandinServer.h"

#include <chrono>

namespace standin {

using MMO::Network::InitRequest;
using MMO::Network::NetConfig;
using MMO::Network::PeerBase;

// The application the listening context calls; forwards to the server, which stops the context
// before it goes.
class StandinServer::Application : public MMO::Network::IServerApplication {
 public:
  Application(StandinServer& server, std::string key)
      : m_server(server), m_keys(base::New<std::vector<std::string>>(1, std::move(key))) {}

  void Setup(NetConfig&) override {}
  base::Ptr<PeerBase> CreatePeer(const InitRequest& request) override {
    return m_server.CreatePeer(request);
  }
  base::Ptr<std::vector<std::string>> GetConnectionKeys() override { return m_keys; }
  void Service() override {}

 private:
  StandinServer& m_server;
  base::Ptr<std::vector<std::string>> m_keys;
};

// Members initialize in the order of their declaration, so m_settings is filled before the log
// reads its logger.
StandinServer::StandinServer(std::string name, ListenSettings settings)
    : m_settings(std::move(settings)),
      m_log(base::New<StandinLog>(std::move(name), m_settings.logger)),
      m_config(base::New<MMO::Network::ServerConfig>()) {
  m_config->m_port = m_settings.port;
  m_config->m_bindAddress = m_settings.address;
  m_config->m_maxClients = m_settings.maxClients;
  m_config->m_workerThreads = m_settings.workerThreads;
  m_config->m_application = base::New<Application>(*this, m_settings.connectionKey);
}

StandinServer::~StandinServer() {
  // Derived servers stop first (their state goes before this); this is the last guard.
  StandinServer::Stop();
}

bool StandinServer::Start() {
  if (m_running) return false;
  auto context = base::New<MMO::Network::ServerContext>();
  if (!context->Init(m_config)) {
    m_log->Error("Cannot listen on " + (m_settings.address.empty() ? "*" : m_settings.address) +
                 ":" + std::to_string(m_settings.port));
    return false;
  }
  // Stored only after Init succeeded, so a failed start leaves Port() at 0.
  m_context = context;
  {
    std::lock_guard lock(m_mutex);
    // Clears the flag a former Stop left set; otherwise Run would return at once after a restart.
    m_stopping = false;
  }
  m_running = true;
  m_thread = std::thread([this] { Run(); });
  m_log->Info("Listening on " + (m_settings.address.empty() ? "*" : m_settings.address) + ":" +
              std::to_string(m_context->LocalPort()));
  return true;
}

void StandinServer::Run() {
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    lock.unlock();
    // Polled without the lock, so Stop can set the flag while events are being handled.
    m_context->PollEvents();
    lock.lock();
    // Pauses about a millisecond between polls, and ends early when Stop notifies.
    m_wake.wait_for(lock, std::chrono::milliseconds(1), [&] { return m_stopping; });
  }
}

void StandinServer::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  // The join comes before the context is released because Run uses m_context without a lock. A
  // second Stop finds no joinable thread and no context.
  if (m_thread.joinable()) m_thread.join();
  if (m_context) {
    m_context->Stop();
    m_context.reset();
    m_log->Info("Stopped");
  }
  m_running = false;
}

int StandinServer::Port() const {
  return m_context ? m_context->LocalPort() : 0;
}

int StandinServer::ConnectedClients() const {
  return m_context ? m_context->ConnectedPeersCount() : 0;
}

}  // namespace standin
