#pragma once
// The client of the account server. One instance serves one connection: it connects through a
// client peer, registers the account operations on the peer's operation manager, sends every
// account request, turns the events the account server pushes into calls of its handlers, keeps
// the account model and tells its holder about connection, login and disconnection.
//
// Everything runs on the main thread: status changes, responses, events and callbacks arrive
// inside Update. Make it with Rc::Create (the peer holds it weakly as its listener).

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/Event.h"
#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "client/AccountModel.h"
#include "client/NetSettings.h"
#include "client/Peer.h"
#include "protocol/CatalogTypes.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/EventDataReader.h"
#include "protocol/ServerPeer.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/ops/AccountRecords.h"
#include "protocol/ops/OpCodes.h"
#include "protocol/ops/ProgressOps.h"
#include "protocol/ops/SocialOps.h"
#include "staticdb/Records.h"
#include "staticdb/WeaponEnums.h"

namespace MMO::Common {
class GameEnd;
}

namespace Reseption {

BASE_ENUM(ERcConnectState, int32_t, DISCONNECT = 0, WAITING_FOR_CONNECT = 1, CONNECT = 2)

// Implemented by the holder of the account client.
class IRcListener {
 public:
  virtual ~IRcListener() = default;
  // The connection is up.
  virtual void OnConnect() = 0;
  // A normal login has been copied into the model.
  virtual void OnLogining(int32_t iAccountId, const base::NullableString& strToken) = 0;
  // The connection is down (Disconnect or TimeoutDisconnect).
  virtual void OnDisconnect(MMO::Network::StatusCode returnCode) = 0;
};

class Rc : public MMO::Network::IClietNetworkListener,
           public MMO::Common::IEventDataDb,
           public std::enable_shared_from_this<Rc> {
 public:
  using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;
  using ItemRow = base::Ptr<::StaticData::item>;
  using ItemList = MMO::Common::NetList<ItemRow>;
  using FriendList = MMO::Common::NetList<base::Ptr<MMO::Common::FriendInfo>>;
  using EquipMap = MMO::Common::NetMap<EWeaponSlotType, int32_t>;
  using ChatList = base::Ptr<std::vector<SChatMessage>>;
  using FinishCallback = MMO::Network::Operations::FinishCallback;

  // A new account client with the empty model; it becomes Rc::Instance(). Nothing is sent.
  static base::Ptr<Rc> Create(const base::Ptr<IRcListener>& listener,
                              base::Ptr<NetSettings> settings);
  // Use Create; constructing alone does not make the instance current.
  Rc(const base::Ptr<IRcListener>& listener, base::Ptr<NetSettings> settings);
  ~Rc() override = default;
  Rc(const Rc&) = delete;
  Rc& operator=(const Rc&) = delete;

  // The account client made last; nothing clears it.
  static base::Ptr<Rc> Instance() { return s_instance; }
  static void SetInstance(base::Ptr<Rc> rc) { s_instance = std::move(rc); }

  // Starts connecting over `peer` (stored first) to the settings' address and port, then
  // registers the account operations. False, with nothing else changed, when the peer does not
  // start connecting.
  bool Init(const base::Ptr<Peer>& peer);
  // Services the peer, when there is one.
  void Update();
  // The single road of every account request. False, and the callback never runs, without a
  // peer or when the code is not registered on it.
  bool RequestOperation(MMO::Common::EType eType,
                        const base::Ptr<MMO::Common::IOperationHandler>& handler,
                        FinishCallback finishCallback, bool bReliable);

  // IClietNetworkListener
  void SetDisconnected(MMO::Network::StatusCode statusCode) override;
  void OnEvent(const MMO::Network::Packets::EventData& eventData) override;
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& response) override;
  void OnStatusChanged(MMO::Network::StatusCode statusCode) override;
  // IEventDataDb: a handler bound to this client's method for each of the 11 account events.
  base::Ptr<MMO::Common::IEventHandler> Instance(MMO::Common::EDataType type) override;

  // Called by the battle client when a match ends; does nothing.
  void OnGameEnd(const base::Ptr<MMO::Common::GameEnd>& data, int32_t avatarId);

  // ---- Connection ----
  base::Ptr<IRcListener> Listener() const { return m_listener.Obj(); }
  const base::Ptr<NetSettings>& Settings() const { return m_settings; }
  const base::Ptr<Peer>& GetPeer() const { return m_peer; }
  ERcConnectState ConnectState() const { return m_connectState; }
  void SetConnectState(ERcConnectState v) { m_connectState = v; }

  // ---- Change events (subscribers run inside the handling of the message that raised them) ----
  base::Event<const base::NullableString&, const base::NullableString&, MMO::Common::EGameRules>
      OnRequestJoinGame;
  base::Event<int32_t, int32_t> OnGoldChanges;                     // old, new
  base::Event<const base::NullableString&, int32_t> OnStartSales;  // never raised
  base::Event<int32_t, int32_t> OnXpChanges;                       // old, new
  base::Event<int32_t, int32_t> OnMoneyChanges;                    // old, new
  base::Event<const SChatMessage&> OnChatMessageResponce;
  base::Event<> OnChangeActiveUpgrade;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_AddFriendRequest>&> OnAddFriendRequest;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_ChangeFriendState>&> OnChangeFriendState;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_ChangeGroupState>&> OnChangeGroupState;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_GroupRequest>&> OnGroupRequest;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_ChangeItemUpgrade>&> OnChangeItemUpgrade;
  base::Event<const MMO::Common::NetMap<std::string, base::NullableString>&> OnReciveOtherAcc;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_QuestionTask>&> OnServerQuestionTask;
  base::Event<const base::Ptr<MMO::Common::Cl2Rc_TryReleaseBox::Response>&> onReleaseBox;
  base::Event<int32_t> onChangeItem;  // owned item id

  // ---- Account model ----
  // Currencies and experience: a change raises its event with (old, new) before it is stored.
  int32_t Golds() const { return m_iGoldsCount; }
  void SetGolds(int32_t value);
  int32_t Money() const { return m_iMoneyCount; }
  void SetMoney(int32_t value);
  int32_t Xp() const { return m_iXpCount; }
  void SetXp(int32_t value);

  // Whole seconds from the local clock's now to the VIP end (negative once past); setting it
  // puts the end at the local now plus that many seconds.
  int32_t VipEndSecondsTime() const;
  void SetVipEndSecondsTime(int32_t seconds);
  bool IsVip() const { return VipEndSecondsTime() > 0; }
  bool IsClanLeader() const;

  // Stores the value, then raises OnChangeActiveUpgrade (also when it is the same).
  const base::Ptr<::Reseption::ActiveUpgrade>& ActiveUpgrade() const { return m_activeUpgrade; }
  void SetActiveUpgrade(base::Ptr<::Reseption::ActiveUpgrade> value);

  base::OrderedMap<int32_t, ChatList>& ChatMessages() { return m_arChatMessages; }
  std::set<int32_t>& NotReadedMessages() { return m_arNewMessagesInChannels; }
  const base::Ptr<::Reseption::TopPlayers>& TopPlayersInfo() const { return m_topPlayers; }
  std::vector<base::Ptr<GameServerInfo>>& GameServers() { return m_gameServers; }

  // The channel's stored list; for a channel without messages a fresh empty list, not stored.
  ChatList GetChatMessages(int32_t iChannelId) const;
  void ClearChatMessages(int32_t channelId);

  // Queries over the owned items, in list order (an absent list holds nothing).
  ItemRow FindItem(int32_t itemId) const;
  bool IsHaveWeapon(int32_t weaponId) const;
  ItemRow GetItemByWeaponId(int32_t weaponId) const;
  bool IsHaveCustomItem(int32_t customId) const;
  bool IsHaveVehicleItem(int32_t vehicleId) const;
  bool IsHaveResourceToBuyVehicle(int32_t vehiceId) const;
  bool IsHaveResourceToBuyCustom(int32_t customId) const;
  // The item id equipped in the slot; -1 without an equipment map or an entry for the slot.
  int32_t TryGetEquipSlotValue(EWeaponSlotType slotType) const;

  // ---- Requests sent for the screens (defined beside the operations they send) ----
  // Buys a vehicle for the in-game currencies; the sale screen passes the sale's token.
  void TryBuyVehicle(int32_t iVehicleId, const base::NullableString& orderId,
                     const base::NullableString& signature,
                     const base::NullableString& strSaleToken, FinishCallback callback);
  // Sent after the store reported a bundle purchase.
  void TryBuyBundle(int32_t bundleID, const base::NullableString& orderId,
                    const base::NullableString& signature, FinishCallback callback);
  // Asks for the bundle offers of this account.
  void GetBundles(FinishCallback callback);
  // Stores the selected vehicle, then tells the server (no callback).
  void SelectedVechicle(int32_t vehicleId);
  // Stores the selected hat, then tells the server (no callback).
  void SetHatId(int32_t hatId);
  // Bans the player from the chat (no callback).
  void TryBanChat(int32_t iChannel, const base::NullableString& strName,
                  const base::NullableString& strMessage, int32_t iHours, int32_t iAccId);

  // Plain fields of the account (screens and handlers write them directly).
  MMO::Common::NetList<base::Ptr<MMO::Common::Rc2Cl_QuestionTask>> Tasks;
  int32_t DailyBoxRouletteIndex = 0;
  base::Ptr<::Reseption::Group> Group;
  base::Ptr<::Reseption::SpecialOffersSvInfo> SpecialOffers;
  base::Ptr<::Reseption::BoxSlots> BoxSlots = base::New<::Reseption::BoxSlots>();
  base::Ptr<MMO::Common::Cl2Rc_GetClanInfo::Response> ClanInfo;
  MMO::Common::NetList<base::Ptr<MMO::Common::Cl2Rc_GetTopClans::CashItem>> TopClans;
  base::Ptr<::Reseption::SalesInfo> SalesInfo;
  ItemList Items;
  EquipMap Equip;
  FriendList Friends;
  bool RemoveAds = false;
  int32_t DailyStep = 0;
  int32_t CustomHatId = 0;
  int32_t SelectedVechicleId = 0;
  int32_t AccountId = 0;
  int32_t ClanId = 0;  // -1 for no clan; 0 until the first login
  base::NullableString UserName;
  base::NullableString Token;  // the connection token of this login
  int32_t ChatBannedMinutesTime = 0;
  int32_t AccountType = 0;  // EAccountType
  int32_t AccountCreateSecondsTime = 0;
  float LoginTime = 0.0f;  // running time when the login answer was applied
  base::Ptr<MMO::Common::SalesInfo> Sales = base::New<MMO::Common::SalesInfo>();
  base::Ptr<Bundle> StarterBundle = base::New<Bundle>();
  base::Ptr<Bundle> RotateBundle = base::New<Bundle>();

  // ---- Account-server events ----
  void OnEvent_Rc2Cl_JoinGame(const base::Ptr<MMO::Common::Rc2Cl_JoinGame>& data);
  void OnEvent_Rc2Cl_StartSale(const base::Ptr<MMO::Common::Rc2Cl_StartSale>& data);
  void OnEvent_Rc2Cl_ChatMessage(const base::Ptr<MMO::Common::Rc2Cl_ChatMessage>& data);
  void OnEvent_Rc2Cl_AddFriendRequest(const base::Ptr<MMO::Common::Rc2Cl_AddFriendRequest>& data);
  void OnEvent_Rc2Cl_ChangeFriendState(const base::Ptr<MMO::Common::Rc2Cl_ChangeFriendState>& data);
  void OnEvent_Rc2Cl_ChangeGroupState(const base::Ptr<MMO::Common::Rc2Cl_ChangeGroupState>& data);
  void OnEvent_Rc2Cl_GroupRequest(const base::Ptr<MMO::Common::Rc2Cl_GroupRequest>& data);
  void OnEvent_Rc2Cl_ChangeItemUpgrade(const base::Ptr<MMO::Common::Rc2Cl_ChangeItemUpgrade>& data);
  void OnEvent_Rc2Cl_UpdateStaticDb(const base::Ptr<MMO::Common::Rc2Cl_UpdateStaticDb>& data);
  void OnEvent_Rc2Cl_QuestionTask(const base::Ptr<MMO::Common::Rc2Cl_QuestionTask>& data);
  void OnEvent_Rc2Cl_UpdateClanInfo(const base::Ptr<MMO::Common::Rc2Cl_UpdateClanInfo>& data);

  // The local time of day of a chat message sent at `minutesUtc` minutes after midnight UTC,
  // as "H:MM".
  static std::string ChatTimeText(int32_t minutesUtc);

 private:
  template <class T>
  base::Ptr<MMO::Common::IEventHandler> Bind(void (Rc::*method)(const base::Ptr<T>&));

  static base::Ptr<Rc> s_instance;

  base::WPtr<IRcListener> m_listener;
  base::Ptr<NetSettings> m_settings;
  base::Ptr<Peer> m_peer;
  ERcConnectState m_connectState = ERcConnectState::DISCONNECT;

  int32_t m_iGoldsCount = 0;
  int32_t m_iMoneyCount = 0;
  int32_t m_iXpCount = 0;
  base::OrderedMap<int32_t, ChatList> m_arChatMessages;
  std::set<int32_t> m_arNewMessagesInChannels;
  base::Ptr<::Reseption::TopPlayers> m_topPlayers = base::New<::Reseption::TopPlayers>();
  base::DateTime m_vipTimeEnd;
  std::vector<base::Ptr<GameServerInfo>> m_gameServers;
  base::Ptr<::Reseption::ActiveUpgrade> m_activeUpgrade;
};

}  // namespace Reseption
