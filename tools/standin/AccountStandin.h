#pragma once
// The account stand-in: logs clients in with an account kept in memory (made at the first login
// of an access token, owning a vehicle and a few weapons of its own static database), lists one
// battle server (the battle stand-in), takes the ping report and answers a game request with the
// join event naming the battle stand-in's address.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "base/Ptr.h"
#include "protocol/SharedTypes.h"
#include "protocol/ops/OpCodes.h"
#include "staticdb/Data.h"
#include "tools/standin/AccountOperationAnswers.h"
#include "tools/standin/OperationRows.h"
#include "tools/standin/Session.h"
#include "tools/standin/StandinData.h"
#include "tools/standin/StandinServer.h"
#include "tools/standin/Tickets.h"

namespace standin {

struct AccountSettings : ListenSettings {
  // The battle server the list names and the join event sends clients to (its address only:
  // clients dial port 5140).
  std::string battleHost = "127.0.0.1";
  std::string battleServerName = "standin";
  // The level the join event names.
  std::string levelName = "Map_5";
  // Logins of a well-formed request are answered with this login type (eNORMAL logs in as
  // usual; any other type refuses the login with that type).
  MMO::Common::ELoginType loginType = MMO::Common::ELoginType::eNORMAL;
  // Logins fail as operations (a return code other than 0, the answer at its defaults).
  bool failLogins = false;
  // Shared with the battle stand-in; made when absent.
  std::shared_ptr<Tickets> tickets;
  // The stand-in's own database; made when absent.
  std::shared_ptr<const StaticData::Data> data;
};

// One account, kept in memory for the life of the stand-in.
struct StandinAccount {
  int32_t id = 0;
  std::string userName;
  int32_t golds = 0;
  int32_t money = 0;
  int32_t xp = 0;
  int32_t selectedVehicleId = 0;
  // Owned items by item id, and the equipment: slot type to item id.
  std::map<int32_t, MMO::Common::SItemInfo> items;
  std::map<uint8_t, int32_t> equip;
  // The battle servers' pings the client reported last (server name to milliseconds).
  std::map<std::string, int32_t> serverPings;
  // Box slots, upgrades, friends, squad and clan (AccountOperationAnswers.h).
  AccountExtras extras;
};

// The accounts and what every account session reads.
class AccountState {
 public:
  AccountState(AccountSettings settings, std::shared_ptr<Tickets> tickets,
               std::shared_ptr<const StaticData::Data> data);

  // The account of an access token, made at its first login.
  std::shared_ptr<StandinAccount> AccountOf(const std::string& accessToken);
  // Runs `fn` with the account under the accounts' lock.
  template <class F>
  auto WithAccount(StandinAccount& account, F&& fn) {
    std::lock_guard lock(m_mutex);
    return fn(account);
  }

  const AccountSettings& Settings() const { return m_settings; }
  Tickets& TicketBook() { return *m_tickets; }
  StorePurchases& Purchases() { return m_purchases; }
  const StaticData::Data& Data() const { return *m_data; }

 private:
  std::shared_ptr<StandinAccount> MakeAccount();

  AccountSettings m_settings;
  std::shared_ptr<Tickets> m_tickets;
  std::shared_ptr<const StaticData::Data> m_data;
  StarterKit m_kit;
  StorePurchases m_purchases;
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<StandinAccount>> m_accounts;
  int32_t m_nextAccountId = 1;
};

// One connected account client.
class AccountSession : public Session {
 public:
  AccountSession(const MMO::Network::InitRequest& request, base::Ptr<StandinLog> log,
                 std::shared_ptr<AccountState> state);

  AccountState& State() const { return *m_state; }
  // The logged-in account, or null before a successful login.
  std::shared_ptr<StandinAccount> Account() const;
  void SetAccount(std::shared_ptr<StandinAccount> account);

 private:
  std::shared_ptr<AccountState> m_state;
  mutable std::mutex m_mutex;
  std::shared_ptr<StandinAccount> m_account;
};

// The operations the account stand-in answers, one row each.
std::span<const OperationRow<AccountSession>> AccountRows();

class AccountStandin : public StandinServer {
 public:
  explicit AccountStandin(AccountSettings settings);
  ~AccountStandin() override;

  AccountState& State() { return *m_state; }
  const std::shared_ptr<Tickets>& TicketBook() const { return m_tickets; }

 protected:
  base::Ptr<MMO::Network::PeerBase> CreatePeer(const MMO::Network::InitRequest& request) override;

 private:
  std::shared_ptr<Tickets> m_tickets;
  std::shared_ptr<AccountState> m_state;
};

}  // namespace standin
