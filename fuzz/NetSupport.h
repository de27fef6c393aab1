#pragma once
// What the fuzz targets that work over loopback share: the network layer's logger, which keeps
// no line and fails the run when a line holds the connection key; the client network set-up; and
// the marker event that tells a client peer's target its input has been dealt with.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "base/Ptr.h"
#include "client/Rc.h"
#include "protocol/ILogger.h"
#include "protocol/Messages.h"
#include "protocol/NetCore.h"
#include "protocol/ServerPeer.h"

namespace fuzzing {

// A connection key made for the run, so that no key value stands in the sources.
inline std::string MakeKey() {
  std::random_device device;
  return "k" + std::to_string(device()) + std::to_string(device());
}

class KeyCheckingLogger : public MMO::Common::Utils::ILogger {
 public:
  explicit KeyCheckingLogger(std::string key) : m_key(std::move(key)) {}
  void Info(const std::string& message) override { Line(message); }
  void InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) override {
    Line(base::FormatComposite(format, args));
  }
  void Error(const std::string& message) override { Line(message); }
  void ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) override {
    Line(base::FormatComposite(format, args));
  }
  void Warn(const std::string& message) override { Line(message); }
  void WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) override {
    Line(base::FormatComposite(format, args));
  }

 private:
  void Line(const std::string& text) const { Check(text.find(m_key) == std::string::npos); }
  std::string m_key;
};

// Sets the process's network layer up as a client of servers that share `key`, logging through
// `logger`.
inline void InitClientNet(const std::string& key, base::Ptr<MMO::Common::Utils::ILogger> logger) {
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = std::move(logger);
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
}

// An event code of no record: the marker event, whose body is the magic and a number.
constexpr uint8_t kMarkerCode = 0xEE;
constexpr uint8_t kMagic[8] = {'f', 'u', 'z', 'z', 'm', 'a', 'r', 'k'};

inline std::vector<uint8_t> MarkerBody(uint64_t number) {
  std::vector<uint8_t> body(kMagic, kMagic + 8);
  body.resize(16);
  std::memcpy(body.data() + 8, &number, 8);
  return body;
}

// An account-client holder that wants nothing.
class QuietRcListener : public Reseption::IRcListener {
 public:
  void OnConnect() override {}
  void OnLogining(int32_t, const base::NullableString&) override {}
  void OnDisconnect(MMO::Network::StatusCode) override {}
};

// Stands between a peer and its client (the account or the battle client): it takes the marker
// events and hands everything else on.
template <class Client>
class MarkerTap : public MMO::Network::IClietNetworkListener {
 public:
  void SetDisconnected(MMO::Network::StatusCode code) override { client->SetDisconnected(code); }
  void OnEvent(const MMO::Network::Packets::EventData& e) override {
    const auto bytes = MMO::Network::BytesOf(e.Parameters());
    const size_t at = static_cast<size_t>(e.DataOffset());
    if (e.Code() == kMarkerCode && bytes.size() == at + 16 &&
        std::memcmp(bytes.data() + at, kMagic, 8) == 0) {
      std::memcpy(&seen, bytes.data() + at + 8, 8);
      return;
    }
    client->OnEvent(e);
  }
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override {
    client->OnOperationResponse(r);
  }
  void OnStatusChanged(MMO::Network::StatusCode code) override { client->OnStatusChanged(code); }

  base::Ptr<Client> client;
  uint64_t seen = 0;
};

}  // namespace fuzzing
