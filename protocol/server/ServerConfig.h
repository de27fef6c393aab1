#pragma once
// The configuration of one server and its counters. Each server keeps its own: two servers in
// one process count apart.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/Ptr.h"
#include "protocol/EType.h"

namespace platform::net {
class NetManager;
}

namespace MMO::Network {

class IServerApplication;

// Counters of one server. Every counter is read and changed under m_lock; the bytes of the
// datagrams come from the server's own transport.
class Benchmark {
 public:
  // A request's handling begins or ends (on a worker thread).
  void BeginOperation();
  void EndOperation();
  // Requests being handled now.
  int32_t OperationsInProgress() const;

  // Adds the bytes of a response frame sent for the operation code.
  void AddOperationBytes(Common::EType code, int64_t bytes);
  // Adds the bytes of event frames sent for the event code.
  void AddEventBytes(uint8_t code, int64_t bytes);
  // The bytes sent for one code so far (0 when none).
  int64_t OperationBytes(Common::EType code) const;
  int64_t EventBytes(uint8_t code) const;
  // Copies of the two tables.
  std::map<Common::EType, int64_t> OperationsSendBytes() const;
  std::map<uint8_t, int64_t> EventsSendBytes() const;

  // The bytes of every datagram the server's transport sent (its headers included) over its last
  // or present run; 0 before the server started.
  uint64_t BytesSend() const;
  // Set by the server when it starts: the transport whose datagrams are counted.
  void SetTransport(std::shared_ptr<const platform::net::NetManager> transport);

 private:
  mutable std::mutex m_lock;
  int32_t m_operationsInProgress = 0;
  std::map<Common::EType, int64_t> m_operationsSendBytes;
  std::map<uint8_t, int64_t> m_eventsSendBytes;
  // Read for m_bytesSend: the transport counts every datagram on its own thread.
  std::shared_ptr<const platform::net::NetManager> m_transport;
};

class ServerConfig {
 public:
  // The listening UDP port (0: a free port the system chooses).
  int32_t m_port = 0;
  base::Ptr<IServerApplication> m_application;
  // The most clients connected at once.
  int32_t m_maxClients = 0;
  base::Ptr<Benchmark> m_benchmark = base::New<Benchmark>();
  // The IPv4 address to listen on; empty: every address.
  std::string m_bindAddress;
  // Threads of the server's worker pool, which runs the requests.
  int32_t m_workerThreads = 4;
};

}  // namespace MMO::Network
