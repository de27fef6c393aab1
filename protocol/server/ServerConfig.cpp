/*
 * Keeps one server's counters behind a single lock, so that worker threads can add to them while
 * another thread reads. Bytes are totalled per operation code and per event code in two separate
 * tables, and the table getters return copies that later additions do not touch. The datagram
 * total is not stored here but asked of the transport.
 */
#include "protocol/server/ServerConfig.h"

#include "platform/net/NetManager.h"

namespace MMO::Network {

void Benchmark::BeginOperation() {
  std::lock_guard lock(m_lock);
  ++m_operationsInProgress;
}

void Benchmark::EndOperation() {
  std::lock_guard lock(m_lock);
  --m_operationsInProgress;
}

int32_t Benchmark::OperationsInProgress() const {
  std::lock_guard lock(m_lock);
  return m_operationsInProgress;
}

void Benchmark::AddOperationBytes(Common::EType code, int64_t bytes) {
  std::lock_guard lock(m_lock);
  // A code's first use creates its entry at 0, so adding 40 and then 60 gives 100.
  m_operationsSendBytes[code] += bytes;
}

void Benchmark::AddEventBytes(uint8_t code, int64_t bytes) {
  std::lock_guard lock(m_lock);
  m_eventsSendBytes[code] += bytes;
}

int64_t Benchmark::OperationBytes(Common::EType code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_operationsSendBytes.find(code);
  return it == m_operationsSendBytes.end() ? 0 : it->second;
}

int64_t Benchmark::EventBytes(uint8_t code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_eventsSendBytes.find(code);
  return it == m_eventsSendBytes.end() ? 0 : it->second;
}

std::map<Common::EType, int64_t> Benchmark::OperationsSendBytes() const {
  std::lock_guard lock(m_lock);
  return m_operationsSendBytes;
}

std::map<uint8_t, int64_t> Benchmark::EventsSendBytes() const {
  std::lock_guard lock(m_lock);
  return m_eventsSendBytes;
}

uint64_t Benchmark::BytesSend() const {
  std::shared_ptr<const platform::net::NetManager> transport;
  {
    std::lock_guard lock(m_lock);
    // The copied pointer keeps the transport alive during the call below, which runs without
    // holding the counters' lock.
    transport = m_transport;
  }
  return transport ? transport->BytesSent() : 0;
}

void Benchmark::SetTransport(std::shared_ptr<const platform::net::NetManager> transport) {
  std::lock_guard lock(m_lock);
  m_transport = std::move(transport);
}

}  // namespace MMO::Network
