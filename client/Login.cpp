/*
 * Sends the login request and copies its answer into the account client, Rc. SendRequest builds a
 * handler around an empty request and response, fills the request and passes the handler to Rc's
 * RequestOperation; OnStart then works from the response. A normal login replaces the account's
 * fields and lists and tells the listener, while the equipment map and the clan request are
 * handled for every login type.
 */
#include "client/Login.h"

#include "client/Rc.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "engine/Clock.h"
#include "engine/Time.h"
#include "staticdb/Data.h"

namespace Reseption::Operations {

using MMO::Common::ELoginType;
using MMO::Common::EOpRet;

// The account client is held weakly, so a login still waiting for its answer does not keep it
// alive.
Login::Handler::Handler(Rc& rc)
    : ClBaseOperationHandler(base::New<Login::Request>(), base::New<Login::Response>()),
      m_rc(rc.weak_from_this().lock()) {}

EOpRet Login::Handler::OnStart() {
  base::Ptr<Rc> rc = m_rc.Obj();
  const Login::Response& r = *m_response;
  if (r.m_eLoginType == ELoginType::eNORMAL) {
    rc->AccountId = r.m_iAccontId;
    rc->Token = r.m_strConnectionToken;
    rc->SetGolds(r.m_iGolds);
    // Fresh lists replace the old objects instead of being cleared, so a second login does not add
    // to the first one's entries, and code still holding an earlier list sees no change.
    rc->Items = MMO::Common::NewList<Rc::ItemRow>();
    rc->Friends = MMO::Common::NewList<base::Ptr<MMO::Common::FriendInfo>>();
    rc->SetXp(r.m_xp);
    rc->UserName = r.m_strUserName;
    rc->SetMoney(r.m_iMoney);
    rc->ChatBannedMinutesTime = r.m_iChatBannedMinutesTime;
    rc->AccountType = r.m_iAccountType;
    rc->SelectedVechicleId = r.m_iSelectedVechicleId;
    rc->AccountCreateSecondsTime = r.m_iAccontCreateSecondsTime;
    rc->LoginTime = engine::Time::time();
    rc->SetVipEndSecondsTime(r.m_vipEndSecondsTime);
    rc->ClanId = r.m_clanId;
    rc->RemoveAds = r.m_removeAds != 0;
    rc->DailyStep = r.m_dailyStep;
    rc->CustomHatId = r.m_customHatId;
    // The flags go into the existing object, which screens may hold. An answer without them
    // leaves the flags as they were, as absent item and friend lists do.
    if (r.m_sales) {
      MMO::Common::SalesInfo& sales = *rc->Sales;
      const MMO::Common::SalesInfo& got = *r.m_sales;
      sales.small_x15 = got.small_x15;
      sales.small_x20 = got.small_x20;
      sales.medium_x15 = got.medium_x15;
      sales.medium_x20 = got.medium_x20;
      sales.big_x15 = got.big_x15;
      sales.big_x20 = got.big_x20;
      sales.big2_x15 = got.big2_x15;
      sales.big2_x20 = got.big2_x20;
      sales.ultra_x15 = got.ultra_x15;
      sales.ultra_x20 = got.ultra_x20;
    }
    if (r.m_vehicles) {
      // The map's key supplies the item id for the row.
      for (const auto& [id, info] : *r.m_vehicles) rc->Items->push_back(info->ToDbItem(id));
    }
    if (r.m_friends) rc->Friends = r.m_friends;
    if (auto listener = rc->Listener()) listener->OnLogining(r.m_iAccontId, r.m_strConnectionToken);
  }
  // A new map is made for every login type, so an answer without equipment leaves it empty, not
  // null.
  rc->Equip = MMO::Common::NewMap<Rc::EWeaponSlotType, int32_t>();
  if (r.m_equip) {
    for (const auto& [slot, itemId] : *r.m_equip)
      rc->Equip->Set(static_cast<Rc::EWeaponSlotType>(slot), itemId);
  }
  // A clan id of -1 skips the request.
  if (rc->ClanId != -1) Cl2Rc_GetClanInfo::SendRequest(*rc, rc->ClanId, nullptr);
  return EOpRet::SUCCESS;
}

// Local time minus UTC, in ticks, is divided down to minutes: a device at UTC+5:30 gives 330, one
// at UTC-3:30 gives -210.
int32_t Login::UtcOffsetMinutes() {
  const engine::ClockReading now = engine::Clock::Now();
  const base::TimeSpan offset = now.LocalNow() - now.utcNow;
  return static_cast<int32_t>(offset.Ticks() / base::TimeSpan::TicksPerMinute);
}

base::Ptr<Login::Handler> Login::SendRequest(Rc& rc, const std::string& accessGuid,
                                             const std::string& config,
                                             MMO::Common::Platform platform,
                                             MMO::Network::Operations::FinishCallback callback) {
  // The request lives in the handler, so all its fields are filled before the handler is passed
  // on.
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_accessGuid = accessGuid;
  request.m_dataVersion = base::NullableString(::StaticData::Data::DATA_VERSION);
  request.m_jsonParams = config;
  request.m_platformId = static_cast<uint8_t>(platform);
  request.m_timeUtcOffsetMinutes = UtcOffsetMinutes();
  rc.RequestOperation(MMO::Common::EType::Login, handler, std::move(callback), true);
  return handler;
}

}  // namespace Reseption::Operations
