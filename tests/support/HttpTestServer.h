#pragma once
// A small HTTP server for tests on 127.0.0.1 at a port of its own (bound to port 0). One thread
// of its own serves every connection: it records the target of each GET ("/ping.txt?123") and
// answers with the status set (200 by default, body "pong", then closes), or, while holding,
// keeps the connection open without an answer until holding ends or the client goes. The thread
// wakes at least every 20 ms to see whether it must stop; destroying the server joins it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  uint16_t port() const { return m_port; }
  // "127.0.0.1:<port>".
  std::string address() const;

  void SetStatus(int status);
  // While holding, requests get no answer; ending it answers those held.
  void SetHold(bool hold);

  // The request targets, in the order they came.
  std::vector<std::string> Targets();
  // Held connections that the client closed before an answer.
  int ClosedWhileHeld();
  // Waits (at most `bound`) until `count` requests came / `count` held connections were closed.
  bool WaitForRequests(size_t count, std::chrono::milliseconds bound);
  bool WaitForClosedWhileHeld(int count, std::chrono::milliseconds bound);

 private:
  struct Connection {
    int fd;
    std::string received;
    bool requested = false;  // a whole request came and waits for its answer
  };

  void Serve();
  void Answer(Connection& c, int status);

  int m_listen = -1;
  uint16_t m_port = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stop = false;
  bool m_hold = false;
  int m_status = 200;
  std::vector<std::string> m_targets;
  int m_closedWhileHeld = 0;
};

// A port on 127.0.0.1 that is bound but does not listen, so a connection to it is refused; the
// port stays taken while the object lives.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  uint16_t port() const { return m_port; }
  std::string address() const;

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

}  // namespace support
