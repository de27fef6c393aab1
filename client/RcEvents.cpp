// The account client's handlers of the events the account server pushes.

#include <string>

#include "client/Rc.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "engine/Clock.h"
#include "protocol/events/EventEnums.h"
#include "staticdb/StaticDb.h"

namespace Reseption {

using namespace MMO::Common;

// Nothing connects here: host, level and rules are only handed on, so the join is up to whoever
// listens to OnRequestJoinGame.
void Rc::OnEvent_Rc2Cl_JoinGame(const base::Ptr<Rc2Cl_JoinGame>& data) {
  OnRequestJoinGame.Raise(data->m_host, data->m_levelName, data->m_gameRules);
}

void Rc::OnEvent_Rc2Cl_StartSale(const base::Ptr<Rc2Cl_StartSale>& data) {
  // The type is qualified because inside Rc the plain name SalesInfo means the member that is
  // assigned below. The object is filled before it replaces the previous sale.
  auto sale = base::New<::Reseption::SalesInfo>();
  sale->token = data->m_saleToken;
  sale->vehicleId = data->m_vehicleId;
  SalesInfo = sale;
}

// Turns a UTC minute of the day into local clock text by shifting the local time by the distance
// from the current UTC minute. With 725 received at 12:10 UTC and 14:10 local, sinceNow is 725 -
// 720 - 10 = -5, which gives "14:05". The minute is padded to two digits, the hour is not.
std::string Rc::ChatTimeText(int32_t minutesUtc) {
  const engine::ClockReading now = engine::Clock::Now();
  const int32_t sinceNow = minutesUtc - 60 * now.utcNow.Hour() - now.utcNow.Minute();
  const base::DateTime local = now.LocalNow().AddMinutes(sinceNow);
  const int minute = local.Minute();
  return std::to_string(local.Hour()) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
}

void Rc::OnEvent_Rc2Cl_ChatMessage(const base::Ptr<Rc2Cl_ChatMessage>& data) {
  SChatMessage message;
  message.m_iAccId = data->m_messagerAccId;
  message.m_iChannelId = data->m_channelId;
  message.m_strName = data->m_name;
  message.m_strMessage = data->m_message;
  message.m_iMessageId = data->m_messageId;
  message.m_iAccountType = data->m_accountType;
  message.m_eType = static_cast<EChatMessageType>(data->m_messageType);
  message.m_isVip = data->m_isVip != 0;
  message.m_accLevel = data->m_level;
  message.m_strTime = ChatTimeText(data->m_time);

  // The list is held by pointer, so the push_back below reaches the stored list whether it was
  // found or has just been added.
  ChatList* stored = m_arChatMessages.find(data->m_channelId);
  ChatList list =
      stored ? *stored
             : m_arChatMessages.Add(data->m_channelId, base::New<std::vector<SChatMessage>>());
  // Private messages are numbered by their place in the channel.
  if (data->m_messageType == static_cast<uint8_t>(EChatMessageType::ePRIVATE))
    message.m_iMessageId = static_cast<int32_t>(list->size());
  // The message is stored and its channel marked as new before the event is raised, so a listener
  // already finds both in place.
  list->push_back(message);
  m_arNewMessagesInChannels.insert(data->m_channelId);
  OnChatMessageResponce.Raise(message);
}

void Rc::OnEvent_Rc2Cl_AddFriendRequest(const base::Ptr<Rc2Cl_AddFriendRequest>& data) {
  OnAddFriendRequest.Raise(data);
}

// The friend list is touched only once it exists; the event is raised in either case. A known id
// is updated in place, while an unknown one is added only when m_friend is set.
void Rc::OnEvent_Rc2Cl_ChangeFriendState(const base::Ptr<Rc2Cl_ChangeFriendState>& data) {
  if (Friends) {
    base::Ptr<FriendInfo> found;
    for (const auto& info : *Friends) {
      if (info && info->m_id == data->m_friendId) {
        found = info;
        break;
      }
    }
    if (found) {
      found->m_name = data->m_name;
      found->m_isOnline = data->m_online;
      found->m_expirience = data->m_exp;
    } else if (data->m_friend) {
      auto info = base::New<FriendInfo>();
      info->m_id = data->m_friendId;
      info->m_name = data->m_name;
      info->m_isOnline = data->m_online;
      // Only a newly added friend gets a connection time here; the update of a known one leaves it
      // alone.
      info->m_lastConnectionTime = engine::Clock::UtcNow();
      info->m_expirience = data->m_exp;
      Friends->push_back(info);
    }
  }
  OnChangeFriendState.Raise(data);
}

void Rc::OnEvent_Rc2Cl_ChangeGroupState(const base::Ptr<Rc2Cl_ChangeGroupState>& data) {
  const auto state = static_cast<EGroupStateCommand>(data->m_state);
  // With a group, deletion drops it and every other state, creation included, goes to the group
  // itself. Without one, only creation has an effect.
  if (Group) {
    if (state == EGroupStateCommand::eDELETE_GROUP)
      Group = nullptr;
    else
      Group->ProcessRcEvent(*data);
  } else if (state == EGroupStateCommand::eCREATE_GROUP) {
    Group = base::New<::Reseption::Group>(data->m_accId, data->m_name);
  }
  OnChangeGroupState.Raise(data);
}

void Rc::OnEvent_Rc2Cl_GroupRequest(const base::Ptr<Rc2Cl_GroupRequest>& data) {
  OnGroupRequest.Raise(data);
}

void Rc::OnEvent_Rc2Cl_ChangeItemUpgrade(const base::Ptr<Rc2Cl_ChangeItemUpgrade>& data) {
  // Raised ahead of the row lookup, so listeners also hear of upgrades to items that have no row.
  OnChangeItemUpgrade.Raise(data);
  ItemRow row = FindItem(data->m_itemId);
  if (!row) return;
  // A row may lack a cell for an upgrade, in which case one is made instead of written to.
  auto set = [](Sql2Cs::IntColumn& cell, uint8_t v) {
    if (cell)
      cell->SetValue(v);
    else
      cell = base::New<Sql2Cs::IntCell>(static_cast<int32_t>(v), false);
  };
  set(row->upgrade_armor, data->m_upgradeArmor);
  set(row->upgrade_engine, data->m_upgradeEngine);
  set(row->upgrade_gun, data->m_upgradeGun);
  set(row->upgrade_tower, data->m_upgradeTower);
  set(row->upgrade_track, data->m_upgradeTrack);
}

namespace {

// Clears the live table and adds the received rows under their keys, in their order. An absent
// table leaves the live one as it was.
template <class R>
void Replace(::StaticData::Table<R>& live, const ::StaticData::TableRef<R>& received) {
  // Were both the same table, Clear would wipe the rows about to be copied.
  if (!received || received.get() == &live) return;
  live.Clear();
  for (const auto& [key, row] : *received) live.Add(key, row);
}

}  // namespace

void Rc::OnEvent_Rc2Cl_UpdateStaticDb(const base::Ptr<Rc2Cl_UpdateStaticDb>& data) {
  const auto& update = *data->m_replication;
  auto live = StaticDb::Instance().GetReplicationTables();
  Replace(*live->bullet, update.bullet);
  Replace(*live->interactor, update.interactor);
  Replace(*live->vehicle, update.vehicle);
  Replace(*live->weapon, update.weapon);
}

void Rc::OnEvent_Rc2Cl_QuestionTask(const base::Ptr<Rc2Cl_QuestionTask>& data) {
  // The list is made by the first question; later ones are appended in order of arrival.
  if (!Tasks) Tasks = NewList<base::Ptr<Rc2Cl_QuestionTask>>();
  Tasks->push_back(data);
  OnServerQuestionTask.Raise(data);
}

void Rc::OnEvent_Rc2Cl_UpdateClanInfo(const base::Ptr<Rc2Cl_UpdateClanInfo>& data) {
  if (ClanId == -1 && data->m_clanId > 0) {
    // Joining a clan ends the connection; the next login brings the clan.
    if (base::Ptr<Peer> peer = m_peer) peer->Disconnect();
    // ClanId stays -1 here.
    return;
  }
  // The old details are dropped before the new id is set, so they are never paired with another
  // clan while the request is under way.
  ClanInfo = nullptr;
  ClanId = data->m_clanId;
  Operations::Cl2Rc_GetClanInfo::SendRequest(*this, ClanId, nullptr);
}

}  // namespace Reseption
