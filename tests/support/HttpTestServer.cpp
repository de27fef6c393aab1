/*
 * Serves fixed answers to loopback connections from a single thread, while the test's own threads
 * steer it and read what it saw. Serve alone owns the list of connections, so that list needs no
 * lock. The settings, the recorded targets and the counter are shared: they are touched under
 * m_mutex, and m_changed wakes the two Wait methods when a target or a closed connection is added.
 * The constructor binds and listens before it starts the thread, so a client can connect as soon
 * as the object exists. ClosedPort uses the same bind but leaves out the listen.
 */
#include "tests/support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace support {

namespace {

// Binds a TCP socket to 127.0.0.1 at a free port; returns the socket and sets `port`.
int BindLoopback(uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("HttpTestServer: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("HttpTestServer: bind failed");
  }
  // Port 0 lets the kernel choose at bind, so the number has to be read back from the socket; it
  // comes in network byte order.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

HttpTestServer::HttpTestServer() {
  m_listen = BindLoopback(m_port);
  if (::listen(m_listen, 16) != 0) {
    ::close(m_listen);
    throw std::runtime_error("HttpTestServer: listen failed");
  }
  m_thread = std::thread([this] { Serve(); });
}

HttpTestServer::~HttpTestServer() {
  {
    // The lock must be released before the join: Serve takes m_mutex in each round and could not
    // see m_stop while it is held here.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_thread.join();
  ::close(m_listen);
}

std::string HttpTestServer::address() const {
  return "127.0.0.1:" + std::to_string(m_port);
}

void HttpTestServer::SetStatus(int status) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_status = status;
}

void HttpTestServer::SetHold(bool hold) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hold = hold;
}

std::vector<std::string> HttpTestServer::Targets() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_targets;
}

int HttpTestServer::ClosedWhileHeld() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closedWhileHeld;
}

bool HttpTestServer::WaitForRequests(size_t count, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // `count` is a total since construction, not since this call, so requests that came earlier
  // satisfy the wait at once.
  return m_changed.wait_for(lock, bound, [&] { return m_targets.size() >= count; });
}

bool HttpTestServer::WaitForClosedWhileHeld(int count, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, bound, [&] { return m_closedWhileHeld >= count; });
}

void HttpTestServer::Answer(Connection& c, int status) {
  const std::string response = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                               "\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n"
                               "Connection: close\r\n\r\npong";
  size_t sent = 0;
  while (sent < response.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(c.fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::close(c.fd);
  // -1 marks the entry for the erase_if calls in Serve; erasing here would disturb the loops that
  // run over the list.
  c.fd = -1;
}

void HttpTestServer::Serve() {
  std::vector<Connection> connections;
  while (true) {
    bool hold = false;
    int status = 200;
    {
      // Both settings are copied once per round, so the lock is not held during poll or send. A
      // change made while poll waits applies from the next round.
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop) break;
      hold = m_hold;
      status = m_status;
    }
    // Requests held until now are answered once holding ends.
    for (Connection& c : connections)
      if (c.requested && !hold) Answer(c, status);
    // Closed entries must go before `fds` is built, because fds[i] stands for connections[i - 1]
    // below.
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });

    std::vector<pollfd> fds;
    fds.push_back({m_listen, POLLIN, 0});
    for (const Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      // Appending keeps the existing indexes valid; the new connection has no entry in `fds` yet
      // and is first polled in the next round.
      if (fd >= 0) connections.push_back({fd, {}, false});
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Connection& c = connections[i - 1];
      char buffer[2048];
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An answered connection is closed at once, so one that is still open with `requested` set
        // can only be a held one.
        if (c.requested) ++m_closedWhileHeld;
        ::close(c.fd);
        c.fd = -1;
        m_changed.notify_all();
        continue;
      }
      // Data after the request head is read and dropped; left unread, it would make poll return at
      // once in every round.
      if (c.requested) continue;
      c.received.append(buffer, static_cast<size_t>(n));
      if (c.received.find("\r\n\r\n") == std::string::npos) continue;
      // "GET <target> HTTP/1.1"
      const size_t first = c.received.find(' ');
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is substr(4, 2), "/a".
      const size_t second = c.received.find(' ', first + 1);
      {
        // The target is recorded before the answer goes out, so a client that has its answer will
        // find its request in Targets().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets.push_back(c.received.substr(first + 1, second - first - 1));
        m_changed.notify_all();
      }
      c.requested = true;
      if (!hold) Answer(c, status);
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  for (Connection& c : connections)
    if (c.fd >= 0) ::close(c.fd);
}

ClosedPort::ClosedPort() {
  m_fd = BindLoopback(m_port);
}

ClosedPort::~ClosedPort() {
  ::close(m_fd);
}

std::string ClosedPort::address() const {
  return "127.0.0.1:" + std::to_string(m_port);
}

}  // namespace support
