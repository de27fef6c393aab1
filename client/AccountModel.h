#pragma once
// The small value types and classes of the account model that the account client keeps: chat
// messages, the running timed upgrade, the squad, the box slots, the top-players cache, the
// battle-server list, sales, bundles and special offers.
//
// Server timers come in two forms. Seconds left (VIP end, bundle end, special offers) are turned
// into an end on the local clock or kept with the running time of the answer; seconds already
// elapsed (box opening, timed upgrade) are kept with the running time of the answer, and the
// time left is the total from the static database minus both.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "protocol/CatalogTypes.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/ops/AccountRecords.h"
#include "protocol/ops/OpCodes.h"
#include "staticdb/rules/UpgradesInfo.h"

namespace Reseption {

class Rc;

// Whole seconds of running time since `since` (truncated toward zero).
int32_t WholeSecondsSince(float since);

// One chat message as the model stores it; copied when stored or passed.
struct SChatMessage {
  int32_t m_iAccId = 0;  // sender account id
  int32_t m_iChannelId = 0;
  base::NullableString m_strName;  // sender name
  base::NullableString m_strMessage;
  std::string m_strTime;  // local time of day of the message, "9:05"
  int32_t m_iMessageId = 0;
  int32_t m_iAccountType = 0;  // sender's EAccountType
  MMO::Common::EChatMessageType m_eType = MMO::Common::EChatMessageType::eGLOBAL;
  bool m_isVip = false;
  int32_t m_accLevel = 0;  // sender's level
};

// The running timed upgrade of an owned item.
class ActiveUpgrade {
 public:
  int32_t VehicleId = 0;
  int32_t ItemId = 0;  // the owned item being upgraded
  ::StaticData::Upgrades::EUpgradeType UpgradeType = ::StaticData::Upgrades::EUpgradeType::eTOWER;
  int32_t Level = 0;          // target level
  int32_t TimeDiff = 0;       // seconds already elapsed when the server answered
  float ResponceTime = 0.0f;  // running time of that answer

  // Seconds of the upgrade elapsed now.
  int32_t ElapsedSeconds() const { return TimeDiff + WholeSecondsSince(ResponceTime); }
};

// The squad: four member slots, an empty slot being none; slot 0 holds its creator.
class Group {
 public:
  class MemberInfo {
   public:
    MemberInfo(int32_t iAccId, base::NullableString strName)
        : accountId(iAccId), name(std::move(strName)) {}
    int32_t accountId = 0;
    base::NullableString name;
    bool ready = false;
  };
  static constexpr size_t kSlots = 4;

  Group(int32_t iAccId, base::NullableString strName);

  std::array<base::Ptr<MemberInfo>, kSlots>& Members() { return m_arMembers; }
  const std::array<base::Ptr<MemberInfo>, kSlots>& Members() const { return m_arMembers; }

  // Applies a member change of the squad event (add, remove, ready, not ready); other states
  // change nothing.
  void ProcessRcEvent(const MMO::Common::Rc2Cl_ChangeGroupState& data);

 private:
  base::Ptr<MemberInfo> FindMember(int32_t accId) const;

  std::array<base::Ptr<MemberInfo>, kSlots> m_arMembers;
};

// The four box slots. A slot value below 0 is an empty slot, 1 to 1000 a box id (closed or
// opening), above 1000 a ready box whose id is the value minus 1000.
class BoxSlots {
 public:
  static constexpr int32_t kSlots = 4;
  static constexpr int32_t kReadyOffset = 1000;

  std::array<int32_t, kSlots> m_boxes{-1, -1, -1, -1};
  base::Event<> onUpdateData;
  int32_t TimeDiff = 0;          // seconds of opening elapsed when the server answered
  float ResponceTime = 0.0f;     // running time of that answer
  int32_t OpeningSlotIndex = 0;  // the slot being opened; outside 0 to 3: none

  // Takes the slots and the opening from the server's state, stamps it with the running time
  // and raises onUpdateData.
  void SetRcState(const MMO::Common::RcBoxesState& state);
  // Slots outside 0 to 3 are ignored.
  void SetBox2Slot(int32_t slotId, int32_t boxId);
  // The box id of the slot (ready or not); -1 for a slot outside 0 to 3.
  int32_t GetBoxBySlot(int32_t slotId) const;
  bool IsBoxReady(int32_t slotId) const;
  // Seconds until the opening box is ready: its open_time less the seconds elapsed; -1 when no
  // box is opening. Zero or negative once the time is over.
  int32_t Sec2Open() const;

  // These send through Rc::Instance() without callback; they are defined beside the client
  // classes of the operations they send.
  void TryStartOpenBox(int32_t slotId);
  void TryBuyOpenBox(int32_t slotId, bool useMoney);
  // Asks for the box state; when the answer comes, success or failure, calls `finish` (when
  // given) and then onUpdateData.
  void LoadAsynch(std::function<void()> finish = nullptr);

 private:
  static bool InRange(int32_t slotId) { return slotId >= 0 && slotId < kSlots; }
};

class TopPlayersItem {
 public:
  TopPlayersItem() = default;
  TopPlayersItem(base::NullableString name, int32_t pos, int32_t xp, int32_t clanId,
                 base::NullableString clanName)
      : pos(pos), name(std::move(name)), xp(xp), clanId(clanId), clanName(std::move(clanName)) {}

  int32_t pos = 0;
  base::NullableString name;
  int32_t xp = 0;
  int32_t clanId = 0;
  base::NullableString clanName;
};

// The cache of the top-players list.
class TopPlayers {
 public:
  // The list is asked again only after this much running time.
  static constexpr float kRefreshSeconds = 60.0f;

  float m_oldUpdateTime = -9999.0f;
  std::vector<base::Ptr<TopPlayersItem>> m_top;
  base::Ptr<TopPlayersItem> m_myPos = base::New<TopPlayersItem>();
  base::Event<> onUpdateData;
  bool Inited = false;

  float DataTime() const { return m_oldUpdateTime; }
  std::vector<base::Ptr<TopPlayersItem>>& Top() { return m_top; }
  const base::Ptr<TopPlayersItem>& MyPos() const { return m_myPos; }

  // Asks for the list when more than a minute of running time passed since the last request;
  // otherwise raises onUpdateData at once with the cached list. Defined beside the client class
  // of the top-list operation.
  void TryUpdateData(Rc& rc);
  // The top-list answer: raises onUpdateData on success.
  void OnReciveData(const base::Ptr<MMO::Common::IOperationHandler>& handler,
                    MMO::Common::EOpRet opRet);
};

class GameServerInfo {
 public:
  base::NullableString name;
  base::NullableString connectionString;  // the server's address
  int32_t ping = -1;                      // milliseconds; -1 until measured
};

// A vehicle sale.
class SalesInfo {
 public:
  base::NullableString token;  // sent back with a sale purchase
  int32_t vehicleId = 0;
};

// A bundle offer with its end on the local clock.
class Bundle {
 public:
  Bundle() = default;
  Bundle(int32_t id, base::DateTime endtime) : id(id), endtime(endtime) {}
  int32_t id = 0;
  base::DateTime endtime;
};

// The last special-offer answer; each offer's seconds to its end count from m_receiveTime.
class SpecialOffersSvInfo {
 public:
  float m_receiveTime = 0.0f;
  MMO::Common::NetList<base::Ptr<MMO::Common::SSpecialOfferInfo>> m_offersInfo;
};

}  // namespace Reseption
