#pragma once
// The account stand-in's answers to the account operations beyond login and match-making: the
// shop and its currencies, owned items and equipment, timed upgrades, box slots, the roll box,
// rewards, bundles, offers, friends, the squad, clans and the account questions. Each answer
// changes the account kept in memory the way a real server would (currencies fall on purchases,
// bought and won items appear, box slots fill, open and empty, friends and the squad change
// through their events), so the screens can be driven end to end.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "protocol/EType.h"
#include "staticdb/Data.h"
#include "tools/standin/OperationRows.h"

namespace standin {

class AccountSession;

// The part of a stand-in account that these answers keep.
struct AccountExtras {
  using Clock = std::chrono::steady_clock;

  // The connection token of the last login (the purchase digests are made over it).
  std::string connectionToken;
  // The four box slots: -1 empty, a box id, or a ready box (id plus 1000); the opening one.
  std::array<int32_t, 4> boxes{-1, -1, -1, -1};
  int32_t openingSlot = -1;
  Clock::time_point openingStart{};
  Clock::time_point vipEnd{};
  // The running timed upgrade, if any.
  int32_t upgradeItem = 0;
  uint8_t upgradeKind = 0;
  int32_t upgradeLevel = 0;
  int32_t upgradeSeconds = 0;
  Clock::time_point upgradeStart{};
  // Friends: account id to name. The squad: member ids, the first one leads.
  std::map<int32_t, std::string> friends;
  std::vector<int32_t> squad;
  int32_t clanId = -1;
  std::string clanName;
  int32_t nextItemId = 1000;
  int32_t nextRewardToken = 1;
};

// How the stand-in answers store purchases: accepted, refused (nothing granted), or applied and
// then left unanswered with the connection closed (an answer lost on its way).
enum class PurchaseAnswer { Accept, Refuse, ApplyAndDrop };

// One store purchase request as it arrived.
struct StorePurchase {
  MMO::Common::EType code{};
  std::string product;    // the product name of a currency purchase, the VIP period's id
  int32_t countCode = 0;  // the count code the digest named (currency purchases)
  int32_t bundleId = 0;
  std::string orderId;
  std::string token;     // the purchase token (kept in memory only, never logged)
  bool granted = false;  // this request granted the purchase
  bool answered = false;
};

// The store purchases of every account: the purchase tokens granted (each once) and the
// requests received. Any thread.
class StorePurchases {
 public:
  void SetAnswer(PurchaseAnswer answer);
  PurchaseAnswer Answer() const;
  std::vector<StorePurchase> Received() const;

  bool IsGranted(const std::string& token) const;
  void Grant(const std::string& token);
  void Add(StorePurchase purchase);

 private:
  mutable std::mutex m_mutex;
  PurchaseAnswer m_answer = PurchaseAnswer::Accept;
  std::set<std::string> m_granted;
  std::vector<StorePurchase> m_received;
};

// The rows of these operations.
std::span<const OperationRow<AccountSession>> AccountOperationRows();

// What a new account starts with here: two boxes in its slots.
void InitAccountExtras(AccountExtras& extras, const StaticData::Data& data);

}  // namespace standin
