#pragma once
// What the fuzz targets that work over loopback share: the network layer's logger, which keeps
// no line and fails the run when a line holds the connection key; the client network set-up; the
// frames made from an input; and the marker event that tells a client peer's target its input has
// been dealt with.

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "base/Ptr.h"
#include "client/Rc.h"
#include "protocol/Frames.h"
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

// The frame a fuzz input stands for, by its first byte: the rest as a raw frame; a response
// without a request (id -1, as a server may push) of code rest[0] with the body after it; a
// response with return code rest[0], code rest[1], id rest[2..5] and the body after them; or an
// event of code rest[0] with the body after it. Empty when the input is too short for its kind.
inline std::vector<uint8_t> FrameOf(const uint8_t* data, size_t size) {
  std::vector<uint8_t> frame;
  if (size == 0) return frame;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      frame.assign(rest.begin(), rest.end());
      break;
    case 1:
      if (rest.empty()) break;
      MMO::Network::Packets::WriteResponseFrame(frame, MMO::Common::ReturnCode::Ok,
                                                static_cast<MMO::Common::EType>(rest[0]), -1,
                                                rest.subspan(1));
      break;
    case 2: {
      if (rest.size() < 6) break;
      int32_t id;
      std::memcpy(&id, rest.data() + 2, 4);
      MMO::Network::Packets::WriteResponseFrame(
          frame, static_cast<MMO::Common::ReturnCode>(rest[0]),
          static_cast<MMO::Common::EType>(rest[1]), id, rest.subspan(6));
      break;
    }
    default:
      if (rest.empty()) break;
      MMO::Network::Packets::WriteEventFrame(frame, rest[0], rest.subspan(1));
      break;
  }
  return frame;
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
