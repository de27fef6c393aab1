/*
 * Sets up a connected account client with known contents and turns its state into text, so tests
 * can compare the account before and after an operation. The constructor starts the network core,
 * connects the client to an in-memory peer and then fills in the account. Exchange sends one
 * operation and services the peer once, which is when a scripted answer can reach the callback.
 * TraceEvents is separate, so that filling in the account leaves no events in the trace.
 */
#include "tests/client/OperationsTestSupport.h"

#include <sstream>

#include "base/Enum.h"

namespace client_test {

using MMO::Common::SItemInfo;

namespace {

// A missing cell and a cell holding null give the same text, so a comparison cannot tell them
// apart.
std::string CellText(const Sql2Cs::IntColumn& cell) {
  return cell && !cell->IsNull() ? std::to_string(cell->Value()) : "-";
}

}  // namespace

std::string RowText(const ::StaticData::item& row) {
  return CellText(row.id) + " v:" + CellText(row.vehicle_id) + " w:" + CellText(row.weapon_id) +
         " c:" + CellText(row.custom_item_id) + " lv:" + CellText(row.upgrade_tower) + "/" +
         CellText(row.upgrade_gun) + "/" + CellText(row.upgrade_armor) + "/" +
         CellText(row.upgrade_engine) + "/" + CellText(row.upgrade_track) +
         " n:" + CellText(row.count) + " s:" + CellText(row.skin_id);
}

// Optional parts are tested before use. A null Items prints "none" and an empty one only its
// label, whereas for Equip and Friends both cases print the bare label. Enums are printed as
// numbers, so values without a name still show up.
std::string ModelDump(Reseption::Rc& rc) {
  std::ostringstream out;
  out << "golds=" << rc.Golds() << " money=" << rc.Money() << " xp=" << rc.Xp()
      << " vip=" << rc.VipEndSecondsTime() << "\n";
  out << "items:";
  if (rc.Items)
    for (const auto& row : *rc.Items) out << " [" << (row ? RowText(*row) : "null") << "]";
  else
    out << " none";
  out << "\nequip:";
  if (rc.Equip)
    for (const auto& [slot, id] : *rc.Equip) out << " " << static_cast<int>(slot) << "=" << id;
  // Read without a test: the box slots must exist, as must the top players with their own position
  // and both bundles further down.
  const auto& boxes = *rc.BoxSlots;
  out << "\nboxes: " << boxes.m_boxes[0] << "," << boxes.m_boxes[1] << "," << boxes.m_boxes[2]
      << "," << boxes.m_boxes[3] << " opening=" << boxes.OpeningSlotIndex
      << " diff=" << boxes.TimeDiff << " at=" << boxes.ResponceTime;
  out << "\nupgrade:";
  if (const auto& up = rc.ActiveUpgrade())
    out << " item=" << up->ItemId << " vehicle=" << up->VehicleId
        << " type=" << static_cast<int>(up->UpgradeType) << " level=" << up->Level
        << " diff=" << up->TimeDiff << " at=" << up->ResponceTime;
  else
    out << " none";
  out << "\nfriends:";
  if (rc.Friends)
    for (const auto& f : *rc.Friends) out << " " << (f ? std::to_string(f->m_id) : "null");
  out << "\nclan=" << rc.ClanId << " info=" << (rc.ClanInfo ? "yes" : "none")
      << " topClans=" << (rc.TopClans ? std::to_string(rc.TopClans->size()) : "none");
  const auto& top = *rc.TopPlayersInfo();
  out << "\ntop: inited=" << top.Inited << " me=" << top.m_myPos->name.ValueOrEmpty() << "/"
      << top.m_myPos->pos << "/" << top.m_myPos->xp << " rows:";
  for (const auto& t : top.m_top)
    out << " " << t->name.ValueOrEmpty() << "/" << t->pos << "/" << t->xp << "/" << t->clanId << "/"
        << t->clanName.ValueOrEmpty();
  out << "\nservers:";
  for (const auto& s : rc.GameServers())
    out << " " << s->name.ValueOrEmpty() << "=" << s->connectionString.ValueOrEmpty() << "/"
        << s->ping;
  // Prints only the number of offers; an object without an offer list counts as 0 and differs from
  // "none", which means no object at all.
  out << "\noffers="
      << (rc.SpecialOffers
              ? std::to_string(
                    rc.SpecialOffers->m_offersInfo ? rc.SpecialOffers->m_offersInfo->size() : 0)
              : "none");
  // End times are printed as raw ticks, so even the smallest change shows in a comparison.
  out << " starter=" << rc.StarterBundle->id << "@" << rc.StarterBundle->endtime.Ticks()
      << " rotate=" << rc.RotateBundle->id << "@" << rc.RotateBundle->endtime.Ticks();
  out << "\nroulette=" << rc.DailyBoxRouletteIndex << " vehicle=" << rc.SelectedVechicleId
      << " hat=" << rc.CustomHatId;
  return out.str();
}

SItemInfo Info(int32_t vehicleId, int32_t weaponId, int32_t customId, int32_t count,
               int32_t skinId) {
  // Starts from a default SItemInfo, so members not set here compare equal between two calls.
  SItemInfo info;
  info.m_vehicleId = vehicleId;
  info.m_weaponId = weaponId;
  info.m_customItemId = customId;
  info.m_count = count;
  info.m_skinId = skinId;
  return info;
}

MMO::Common::NetMap<int32_t, base::Ptr<SItemInfo>> Items(
    std::vector<std::pair<int32_t, SItemInfo>> entries) {
  auto map = MMO::Common::NewMap<int32_t, base::Ptr<SItemInfo>>();
  // Each entry is copied into an object of its own, so the map shares nothing with the caller's
  // values.
  for (auto& [id, info] : entries) map->Add(id, base::New<SItemInfo>(info));
  return map;
}

// The box ids are given in slot order and opening is an index into them, counted from 0. The last
// argument is stored in m_timeToEndOpening unchanged.
MMO::Common::RcBoxesState Boxes(int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t opening,
                                int32_t elapsed) {
  MMO::Common::RcBoxesState s;
  s.m_boxId1 = b1;
  s.m_boxId2 = b2;
  s.m_boxId3 = b3;
  s.m_boxId4 = b4;
  s.m_openingIndex = opening;
  s.m_timeToEndOpening = elapsed;
  return s;
}

ScriptedRcFixture::ScriptedRcFixture() {
  config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  config->m_connectionKey = MakeKey();
  // Done before the peer is created, so the core already has this test's config and logger when
  // the connection starts.
  MMO::Network::NetCore::InitLibriry(config);

  peer = base::New<client::testing::ScriptedPeer>(rc, true);
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  EXPECT_TRUE(rc->Init(peer));
  // One round of servicing is enough for the scripted connection, as the next check confirms.
  peer->Service();
  EXPECT_EQ(rc->ConnectState(), Reseption::ERcConnectState::CONNECT);

  // The logged-in account.
  rc->AccountId = 77;
  rc->UserName = "Ace";
  rc->Token = kToken;
  rc->SetGolds(500);
  rc->SetMoney(40);
  rc->SetXp(900);
  rc->SetVipEndSecondsTime(600);
  rc->Items = MMO::Common::NewList<Reseption::Rc::ItemRow>();
  // The argument of ToDbItem is the row's id, which is separate from the vehicle, weapon or custom
  // item it holds.
  rc->Items->push_back(Info(10, -1, -1, 1).ToDbItem(1));
  rc->Items->push_back(Info(-1, 20, -1, 5).ToDbItem(2));
  // A second row for weapon 20 with another count, so a test can see which of the two an operation
  // changed.
  rc->Items->push_back(Info(-1, 20, -1, 2).ToDbItem(3));
  rc->Items->push_back(Info(-1, -1, 30, 3).ToDbItem(4));
  rc->Equip = MMO::Common::NewMap<Reseption::Rc::EWeaponSlotType, int32_t>();
  // Equipment refers to the row id: slot 0 holds row 2, not weapon 20.
  rc->Equip->Set(static_cast<Reseption::Rc::EWeaponSlotType>(0), 2);
  rc->BoxSlots->SetRcState(Boxes(5, 1007, -1, 3, 0, 40));
  rc->Friends = MMO::Common::NewList<base::Ptr<MMO::Common::FriendInfo>>();
  for (int32_t id : {71, 72}) {
    auto f = base::New<MMO::Common::FriendInfo>();
    f->m_id = id;
    rc->Friends->push_back(f);
  }
  rc->ClanId = 9;
  // An empty answer is enough to make the clan info present, which the dump shows as info=yes.
  rc->ClanInfo = base::New<MMO::Common::Cl2Rc_GetClanInfo::Response>();
}

ScriptedRcFixture::~ScriptedRcFixture() {
  // The peer is stopped while the core still has its config; only then is the config taken away,
  // so it does not reach the next test.
  peer->Stop();
  MMO::Network::NetCore::InitLibriry(nullptr);
}

void ScriptedRcFixture::TraceEvents() {
  // The subscribers hold a pointer to the events member, not a copy, so the fixture must be alive
  // whenever an event is raised. Calling TraceEvents twice would record every event twice.
  auto* out = &events;
  // Both numbers are written in the order the event passes them, so arguments 500 and 450 give
  // "Gold:500>450".
  rc->OnGoldChanges.Add([out](int32_t a, int32_t b) {
    out->push_back("Gold:" + std::to_string(a) + ">" + std::to_string(b));
  });
  rc->OnMoneyChanges.Add([out](int32_t a, int32_t b) {
    out->push_back("Money:" + std::to_string(a) + ">" + std::to_string(b));
  });
  rc->OnXpChanges.Add([out](int32_t a, int32_t b) {
    out->push_back("Xp:" + std::to_string(a) + ">" + std::to_string(b));
  });
  rc->OnChangeActiveUpgrade.Add([out] { out->push_back("ActiveUpgrade"); });
  rc->onChangeItem.Add([out](int32_t id) { out->push_back("ChangeItem:" + std::to_string(id)); });
  rc->onReleaseBox.Add([out](const base::Ptr<MMO::Common::Cl2Rc_TryReleaseBox::Response>& r) {
    out->push_back("ReleaseBox:" + std::to_string(r->m_boxId));
  });
  rc->BoxSlots->onUpdateData.Add([out] { out->push_back("BoxUpdate"); });
  // All pairs go into one entry, in the map's own order; the map must not be null.
  rc->OnReciveOtherAcc.Add(
      [out](const MMO::Common::NetMap<std::string, base::NullableString>& accounts) {
        std::string text = "OtherAcc:";
        for (const auto& [k, v] : *accounts) text += " " + k + "=" + v.ValueOrEmpty();
        out->push_back(text);
      });
}

ScriptedRcFixture::Outcome ScriptedRcFixture::Exchange(
    const std::function<void(Reseption::Operations::FinishCallback)>& send) {
  // Shared with the callback, which the operation may keep after this function has returned. The
  // caller gets a copy: if the callback did not run during the single servicing, result is empty
  // and a later call does not fill it in.
  auto outcome = std::make_shared<Outcome>();
  send([outcome](const base::Ptr<MMO::Common::IOperationHandler>& handler,
                 MMO::Common::EOpRet result) {
    outcome->result = result;
    outcome->handler = handler;
  });
  peer->Service();
  return *outcome;
}

}  // namespace client_test
