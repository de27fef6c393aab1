#pragma once
// The connection settings a server client is constructed with. The account client reads the
// address and the port; the battle client reads the address and the game rules.

#include <cstdint>
#include <utility>

#include "base/NullableString.h"
#include "protocol/ops/OpCodes.h"

class NetSettings {
 public:
  static constexpr int32_t kDefaultServerPort = 5141;

  NetSettings() = default;
  virtual ~NetSettings() = default;

  const base::NullableString& ApplicationName() const { return m_applicationName; }
  void SetApplicationName(base::NullableString v) { m_applicationName = std::move(v); }
  // Host name or address.
  const base::NullableString& ServerAddress() const { return m_serverAddress; }
  void SetServerAddress(base::NullableString v) { m_serverAddress = std::move(v); }
  const base::NullableString& WorldName() const { return m_worldName; }
  void SetWorldName(base::NullableString v) { m_worldName = std::move(v); }
  MMO::Common::EGameRules GameRules() const { return m_gameRules; }
  void SetGameRules(MMO::Common::EGameRules v) { m_gameRules = v; }
  int32_t ServerPort() const { return m_serverPort; }
  void SetServerPort(int32_t v) { m_serverPort = v; }

  // The address to connect to: the server address as set.
  const base::NullableString& DeterminatedServerAddress() const { return m_serverAddress; }

  // Set by the start screens when a match is started against a local address.
  static bool IsLocalGame;

 private:
  base::NullableString m_applicationName;
  base::NullableString m_serverAddress;
  base::NullableString m_worldName;
  MMO::Common::EGameRules m_gameRules = MMO::Common::EGameRules::TEAM_DEATHMATCH;
  int32_t m_serverPort = kDefaultServerPort;
};
