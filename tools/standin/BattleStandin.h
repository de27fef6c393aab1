#pragma once
// The battle stand-in: one running match kept in memory. A client enters the world with the
// connection token its login gave, gets its avatar (the vehicle and weapons of its loadout) and
// the avatars already there, and is pushed its avatar's properties after it asks for them.
// Every move is answered and passed on to the others; attacks make bullets, hits cost health,
// kills are announced as rule events; when the match time is over every player gets the match
// end with the results, and the next match begins.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "protocol/EventDataReader.h"
#include "protocol/Inventory.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/Mathv.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/server/ScheduleFiber.h"
#include "staticdb/Data.h"
#include "tools/standin/MatchClock.h"
#include "tools/standin/OperationRows.h"
#include "tools/standin/Session.h"
#include "tools/standin/StandinData.h"
#include "tools/standin/StandinServer.h"
#include "tools/standin/Tickets.h"

namespace standin {

struct BattleSettings : ListenSettings {
  BattleSettings() { port = 5140; }
  // Shared with the account stand-in; made when absent (tests may issue tokens on it).
  std::shared_ptr<Tickets> tickets;
  // The stand-in's own database; made when absent.
  std::shared_ptr<const StaticData::Data> data;
  // The world name the world entry gives.
  std::string worldName = "Map_5";
  // The scene-object id of the map's rule object, to which rule events and the match state go.
  int32_t rulesObjectId = 0;
  // The length of a match.
  int32_t matchSeconds = 300;
  // Avatars that stand still on their own, so that a lone player sees another one.
  int32_t dummies = 1;
  // The match clock starts at the first world entry instead of with the server.
  bool clockAtFirstEntry = false;
};

class BattleSession;

// One avatar of the match: a player's or a dummy's.
struct BattleAvatar {
  int32_t itemId = 0;
  int32_t accountId = 0;
  std::string name;
  int32_t team = 0;
  int32_t vehicleId = 0;
  ::Mathv::Vec3 position;
  float rotation = 0;
  int32_t hp = 0;
  int32_t kills = 0;
  int32_t deaths = 0;
  int32_t activeSlot = 0;
  // The id of the latest move applied; earlier moves that arrive late are answered and dropped.
  int32_t lastMoveId = 0;
  // Raised with every property change, so that the owner's client takes each one.
  int32_t revision = 0;
  MMO::Common::EquipmentReplication equipment;
  // Null for a dummy.
  std::weak_ptr<BattleSession> session;
};

// The match, under one lock. Events go out while the lock is held, so every client sees them in
// the order the match made them.
class BattleWorld {
 public:
  static constexpr int32_t kMaxHp = 400;

  BattleWorld(BattleSettings settings, std::shared_ptr<Tickets> tickets,
              std::shared_ptr<const StaticData::Data> data, base::Ptr<StandinLog> log);

  const BattleSettings& Settings() const { return m_settings; }
  Tickets& TicketBook() { return *m_tickets; }
  const StaticData::Data& Data() const { return *m_data; }
  StandinLog& Log() const { return *m_log; }

  // The whole match under its lock.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

  // ---- Under the lock ----
  int32_t NextItemId() { return m_nextItemId++; }
  BattleAvatar* Avatar(int32_t itemId);
  BattleAvatar& AddAvatar(BattleAvatar avatar);
  void RemoveAvatar(int32_t itemId);
  std::vector<BattleAvatar*> Avatars();
  // The sessions of the players in the world, except the one given.
  std::vector<std::shared_ptr<BattleSession>> Players(const BattleSession* except = nullptr);
  // Sends to every player but `except`.
  void Broadcast(const MMO::Common::Data& record, const BattleSession* except = nullptr,
                 MMO::Network::Delivery delivery = MMO::Network::Delivery::ReliableOrdered);

  // The records a client is sent about an avatar.
  MMO::Common::ItemSubscribed SubscribedOf(const BattleAvatar& avatar) const;
  MMO::Common::ItemProperties PropertiesOf(const BattleAvatar& avatar) const;
  MMO::Common::EquipmentReplication EquipmentOf(const Loadout& loadout) const;
  // The spawn point of the n-th avatar.
  static ::Mathv::Vec3 SpawnPoint(int32_t n);

  // Bullets in flight: bullet item id to (caster avatar id, weapon id).
  std::map<int32_t, std::pair<int32_t, int32_t>> bullets;
  // Weapons lying on the ground: item id to weapon id.
  std::map<int32_t, int32_t> droppedWeapons;
  // Interactors on avatars (BattleInteractors.h): instance id to the avatar's item id.
  std::map<int32_t, int32_t> interactors;

  // Sets integer properties of the avatar and tells everyone.
  void ChangeProperties(BattleAvatar& avatar,
                        const std::vector<std::pair<std::string, int32_t>>& values);
  // `damage` to `target` by the caster (-1: none) with a weapon; a kill is announced, counted and
  // the target set back to its spawn point with full health.
  void Damage(int32_t casterItemId, BattleAvatar& target, int32_t damage, int32_t weaponId,
              uint8_t chunkId);
  // The damage of one hit of the weapon (at least 1).
  int32_t DamageOf(int32_t weaponId) const;
  // The rule object's state and timer, sent to one client or (null) everyone.
  void SendRulesState(BattleSession* to);
  void SendRulesEvent(int32_t eventId, const MMO::Common::ItemCustomProperties& params);

  // Ends the match: the results to everyone, then a fresh match with the same players.
  void EndMatch();
  // The round's time counts from now.
  void RestartMatchTime() { m_matchStart = std::chrono::steady_clock::now(); }
  // Called under the lock after each world entry (the match clock's hook).
  std::function<void()> onWorldEntered;

 private:
  BattleSettings m_settings;
  std::shared_ptr<Tickets> m_tickets;
  std::shared_ptr<const StaticData::Data> m_data;
  base::Ptr<StandinLog> m_log;
  std::mutex m_mutex;
  int32_t m_nextItemId = 100;
  int32_t m_spawned = 0;
  std::map<int32_t, BattleAvatar> m_avatars;
  std::chrono::steady_clock::time_point m_matchStart = std::chrono::steady_clock::now();
};

// One connected battle client.
class BattleSession : public Session {
 public:
  BattleSession(const MMO::Network::InitRequest& request, base::Ptr<StandinLog> log,
                std::shared_ptr<BattleWorld> world);

  BattleWorld& World() const { return *m_world; }
  // The player's avatar, 0 before it entered the world (under the world's lock).
  int32_t AvatarId() const { return m_avatarId; }
  void SetAvatarId(int32_t id) { m_avatarId = id; }

  // Its avatar leaves the match.
  void OnDisconnect(MMO::Network::DisconnectReason reason, const std::string& detail) override;

 private:
  std::shared_ptr<BattleWorld> m_world;
  int32_t m_avatarId = 0;
};

// The operations the battle stand-in answers, one row each.
std::span<const OperationRow<BattleSession>> BattleRows();

class BattleStandin : public StandinServer {
 public:
  explicit BattleStandin(BattleSettings settings);
  ~BattleStandin() override;

  // Starts listening and the match clock.
  bool Start() override;
  void Stop() override;

  BattleWorld& World() { return *m_world; }
  const std::shared_ptr<Tickets>& TicketBook() const { return m_tickets; }
  // Ends the match now.
  void EndMatch();

 protected:
  base::Ptr<MMO::Network::PeerBase> CreatePeer(const MMO::Network::InitRequest& request) override;

 private:
  std::shared_ptr<Tickets> m_tickets;
  std::shared_ptr<BattleWorld> m_world;
  std::unique_ptr<MatchClock> m_matchClock;
};

}  // namespace standin
