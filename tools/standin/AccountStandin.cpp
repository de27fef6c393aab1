/*
 * Answers an account client's login, server list, ping report and game request, and keeps the
 * accounts behind those answers in memory. A connection becomes a session whose operations are
 * bound to the handler rows; login ties the session to the account of its access token, and the
 * other handlers here fail until that has happened. The sessions share one account state, whose
 * lock guards the accounts' contents, while a smaller lock in the session guards its account
 * pointer. Login also issues a ticket carrying the player's loadout, and its token goes back to
 * the client as the connection token.
 */
#include "tools/standin/AccountStandin.h"

#include <iterator>
#include <vector>

#include "base/Enum.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/ops/LoginOp.h"
#include "protocol/ops/MatchOps.h"

namespace standin {

using MMO::Common::EOpRet;
using MMO::Network::InitRequest;

namespace {

constexpr int32_t kStartGolds = 1000;
constexpr int32_t kStartMoney = 100;
constexpr int32_t kNoClan = -1;

// A null string from the wire reads as an empty one, so callers need one test for both.
std::string TextOf(const base::NullableString& text) {
  return text.IsNull() ? std::string() : std::string(text.Value());
}

// ---- The operation handlers, one per row ----

EOpRet OnLogin(AccountSession& session, const MMO::Common::Login::Request& request,
               MMO::Common::Login::Response& response) {
  using MMO::Common::ELoginType;
  auto& state = session.State();
  // A refusal is still a completed operation: the return code is SUCCESS and the reason travels in
  // the login type. This differs from failLogins below, where the operation itself returns FAULED.
  const auto refuse = [&](ELoginType type) {
    response.m_eLoginType = type;
    session.Log().Info("Login refused: " + std::string(base::EnumName(type)));
    return EOpRet::SUCCESS;
  };
  // The request's own faults are checked before the configured outcomes, so a wrong protocol still
  // gets ePROTOCOL_ERROR even when the settings ask for failed logins.
  if (TextOf(request.m_protocol) != MMO::Common::Login::PROTOCOL_ID)
    return refuse(ELoginType::ePROTOCOL_ERROR);
  if (TextOf(request.m_dataVersion) != StaticData::Data::DATA_VERSION)
    return refuse(ELoginType::eINVALID_DB_VERSION);
  const std::string accessToken = TextOf(request.m_accessGuid);
  // The token is the key of the account map, so a missing one must stop here; otherwise all
  // clients without a token would share one account.
  if (accessToken.empty()) return refuse(ELoginType::eFAULED);
  if (state.Settings().failLogins) {
    session.Log().Info("Login failed as set");
    return EOpRet::FAULED;
  }
  if (state.Settings().loginType != ELoginType::eNORMAL) return refuse(state.Settings().loginType);

  const auto account = state.AccountOf(accessToken);
  session.SetAccount(account);
  Loadout loadout;
  // The lock is taken twice: first to copy the loadout out, then, once the ticket exists, to store
  // its token and fill the answer. The ticket is issued between the two, outside the accounts'
  // lock. The mutex is not recursive, so code inside these lambdas must not call WithAccount or
  // AccountOf.
  state.WithAccount(*account, [&](StandinAccount& a) {
    loadout.userName = a.userName;
    loadout.vehicleId = a.selectedVehicleId;
    for (const auto& [slot, itemId] : a.equip) {
      const auto item = a.items.find(itemId);
      // Equipment whose item is gone or is not a weapon (weapon id -1) is left out of the ticket's
      // loadout.
      if (item != a.items.end() && item->second.m_weaponId >= 0)
        loadout.weapons.emplace_back(slot, item->second.m_weaponId);
    }
  });
  const std::string connectionToken = state.TicketBook().Issue(account->id, std::move(loadout));
  state.WithAccount(*account, [&](StandinAccount& a) {
    a.extras.connectionToken = connectionToken;
    response.m_eLoginType = ELoginType::eNORMAL;
    response.m_iAccontId = a.id;
    response.m_strConnectionToken = connectionToken;
    response.m_iMoney = a.money;
    response.m_iGolds = a.golds;
    response.m_strUserName = a.userName;
    response.m_vehicles = base::New<base::OrderedMap<int32_t, base::Ptr<MMO::Common::SItemInfo>>>();
    // The answer gets its own copy of each item, so later changes to the account do not reach into
    // it.
    for (const auto& [itemId, item] : a.items)
      response.m_vehicles->Add(itemId, base::New<MMO::Common::SItemInfo>(item));
    response.m_friends = base::New<std::vector<base::Ptr<MMO::Common::FriendInfo>>>();
    for (const auto& [friendId, name] : a.extras.friends) {
      auto info = base::New<MMO::Common::FriendInfo>();
      info->m_id = friendId;
      info->m_name = name;
      response.m_friends->push_back(info);
    }
    response.m_xp = a.xp;
    response.m_iSelectedVechicleId = a.selectedVehicleId;
    response.m_clanId = kNoClan;
    response.m_sales = base::New<MMO::Common::SalesInfo>();
    response.m_equip = base::New<base::OrderedMap<uint8_t, int32_t>>();
    for (const auto& [slot, itemId] : a.equip) response.m_equip->Add(slot, itemId);
  });
  session.Log().Info("Login account:" + std::to_string(account->id) +
                     " items:" + std::to_string(response.m_vehicles->size()));
  return EOpRet::SUCCESS;
}

EOpRet OnGetGameServersList(AccountSession& session,
                            const MMO::Common::Cl2Rc_GetGameServersList::Request&,
                            MMO::Common::Cl2Rc_GetGameServersList::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  const auto& settings = session.State().Settings();
  response.m_servers = base::New<base::OrderedMap<std::string, base::NullableString>>();
  response.m_servers->Add(settings.battleServerName, base::NullableString(settings.battleHost));
  session.Log().Info("Game servers: " + settings.battleServerName + "=" + settings.battleHost);
  return EOpRet::SUCCESS;
}

EOpRet OnUpdateGameServersInfo(AccountSession& session,
                               const MMO::Common::Cl2Rc_UpdateGameServersInfo::Request& request,
                               MMO::Common::Cl2Rc_UpdateGameServersInfo::Response&) {
  const auto account = session.Account();
  if (!account) return EOpRet::FAULED;
  std::string report;
  session.State().WithAccount(*account, [&](StandinAccount& a) {
    // A report replaces the previous one whole. Without a list the map stays empty, and the return
    // below leaves just the lambda, so the report is still logged and answered with SUCCESS.
    a.serverPings.clear();
    if (!request.m_serversInfo) return;
    for (const auto& [name, ping] : *request.m_serversInfo) {
      a.serverPings[name] = ping;
      report += " " + name + "=" + std::to_string(ping);
    }
  });
  session.Log().Info("Ping report account:" + std::to_string(account->id) + report);
  return EOpRet::SUCCESS;
}

EOpRet OnGameRequest(AccountSession& session, const MMO::Common::GameRequest::Request& request,
                     MMO::Common::GameRequest::Response&) {
  const auto account = session.Account();
  if (!account) return EOpRet::FAULED;
  const std::string rules(base::EnumName(request.m_gameRules));
  // A cancel is acknowledged and stops here, before the join event is prepared.
  if (request.m_cancelRequest) {
    session.Log().Info("Game request cancelled account:" + std::to_string(account->id));
    return EOpRet::SUCCESS;
  }
  session.Log().Info("Game request account:" + std::to_string(account->id) +
                     " vehicle:" + std::to_string(request.m_iVehicleId) + " rules:" + rules);
  const auto& settings = session.State().Settings();
  // Held by a shared pointer because the callback below runs after this handler has returned.
  auto join = std::make_shared<MMO::Common::Rc2Cl_JoinGame>();
  join->m_host = settings.battleHost;
  join->m_levelName = settings.levelName;
  join->m_gameRules = request.m_gameRules;
  // The join event is queued behind the response, so the client has its answer to the request
  // before it is told to join.
  session.AfterResponse([&session, join, rules] {
    const bool sent = session.SendEvent(*join);
    session.Log().Info("Rc2Cl_JoinGame host:" + TextOf(join->m_host) + " level:" +
                       TextOf(join->m_levelName) + " rules:" + rules + (sent ? "" : " (not sent)"));
  });
  return EOpRet::SUCCESS;
}

const OperationRow<AccountSession> kRows[] = {
    Row<MMO::Common::Login>(&OnLogin),
    Row<MMO::Common::Cl2Rc_GetGameServersList>(&OnGetGameServersList),
    Row<MMO::Common::Cl2Rc_UpdateGameServersInfo>(&OnUpdateGameServersInfo),
    Row<MMO::Common::GameRequest>(&OnGameRequest),
};

}  // namespace

std::span<const OperationRow<AccountSession>> AccountRows() {
  // Login and match-making here, the other account operations in AccountOperationAnswers.cpp.
  static const std::vector<OperationRow<AccountSession>> rows = [] {
    std::vector<OperationRow<AccountSession>> all(std::begin(kRows), std::end(kRows));
    for (const auto& row : AccountOperationRows()) all.push_back(row);
    return all;
  }();
  return rows;
}

// ---- State ----

AccountState::AccountState(AccountSettings settings, std::shared_ptr<Tickets> tickets,
                           std::shared_ptr<const StaticData::Data> data)
    : m_settings(std::move(settings)),
      m_tickets(std::move(tickets)),
      m_data(std::move(data)),
      m_kit(ChooseStarterKit(*m_data)) {}

std::shared_ptr<StandinAccount> AccountState::AccountOf(const std::string& accessToken) {
  std::lock_guard lock(m_mutex);
  // Indexing creates a null entry for a new token, which the next line fills. Lookup and creation
  // share one lock, so two first logins with the same token get the same account.
  auto& account = m_accounts[accessToken];
  if (!account) account = MakeAccount();
  return account;
}

// Runs with the accounts' lock already held by AccountOf, which also protects the id counter, so
// it must not take that lock itself. Item ids count up from 1: the vehicle is item 1, and a kit of
// two weapons adds items 2 and 3.
std::shared_ptr<StandinAccount> AccountState::MakeAccount() {
  auto account = std::make_shared<StandinAccount>();
  account->id = m_nextAccountId++;
  account->userName = "Player" + std::to_string(account->id);
  account->golds = kStartGolds;
  InitAccountExtras(account->extras, *m_data);
  account->money = kStartMoney;
  account->selectedVehicleId = m_kit.vehicleId;
  int32_t itemId = 1;
  MMO::Common::SItemInfo vehicle;
  vehicle.m_vehicleId = m_kit.vehicleId;
  // The ids that do not apply are set to -1, since 0 would pass the login's test for a weapon.
  vehicle.m_weaponId = -1;
  vehicle.m_customItemId = -1;
  vehicle.m_skinId = -1;
  vehicle.m_count = 1;
  account->items[itemId++] = vehicle;
  for (const auto& [slot, weaponId] : m_kit.weapons) {
    MMO::Common::SItemInfo weapon;
    weapon.m_vehicleId = -1;
    weapon.m_weaponId = weaponId;
    weapon.m_customItemId = -1;
    weapon.m_skinId = -1;
    weapon.m_count = 1;
    // The slot must be recorded before the next line advances itemId, or it would name the
    // following item.
    account->equip[slot] = itemId;
    account->items[itemId++] = weapon;
  }
  return account;
}

// ---- Sessions and the server ----

AccountSession::AccountSession(const InitRequest& request, base::Ptr<StandinLog> log,
                               std::shared_ptr<AccountState> state)
    : Session(request, std::move(log)), m_state(std::move(state)) {}

// Returns a shared reference, so the account stays alive for the caller even if the session is
// given another. This lock covers the pointer alone; the account's fields are read and changed
// through AccountState::WithAccount.
std::shared_ptr<StandinAccount> AccountSession::Account() const {
  std::lock_guard lock(m_mutex);
  return m_account;
}

void AccountSession::SetAccount(std::shared_ptr<StandinAccount> account) {
  std::lock_guard lock(m_mutex);
  m_account = std::move(account);
}

AccountStandin::AccountStandin(AccountSettings settings)
    : StandinServer("ACCOUNT", settings),
      m_tickets(settings.tickets ? settings.tickets : std::make_shared<Tickets>()) {
  auto data = settings.data ? settings.data : MakeStandinData();
  m_state = std::make_shared<AccountState>(std::move(settings), m_tickets, std::move(data));
}

AccountStandin::~AccountStandin() {
  // Stops the server while this class's members and its CreatePeer still exist; by the time the
  // base destructor runs, both are gone.
  Stop();
}

base::Ptr<MMO::Network::PeerBase> AccountStandin::CreatePeer(const InitRequest& request) {
  auto session = std::make_shared<AccountSession>(request, LogPtr(), m_state);
  // The handlers are in place before the peer is returned, so the client's first request finds
  // them.
  RegisterRows<AccountSession>(session->Operations(), AccountRows(), session);
  session->SetCurrentOperationHandler(Session::SharedHandler());
  Log().Info("Client connected " + request.RemoteIP() + ":" + std::to_string(request.LocalPort()));
  return base::Ptr<MMO::Network::PeerBase>(session);
}

}  // namespace standin
