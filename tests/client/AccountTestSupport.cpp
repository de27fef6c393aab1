/*
 * Gives client tests a manual clock, a model whose callbacks are written to a trace, and a client
 * connected to a scripted server on loopback. Connect must come first; after it, Pump drives both
 * the server and the model, and the waiting helpers go through it. A test picks up what the client
 * sent with NextRequest, answers with Respond or Refuse, and pushes events with SendEvent. The
 * clock, the model instance and the network configuration are global, so the fixtures' destructors
 * take them out again.
 */
#include "tests/client/AccountTestSupport.h"

#include "base/Enum.h"
#include "engine/Time.h"
#include "platform/net/testing/Wait.h"
#include "protocol/EDataType.h"
#include "protocol/Frames.h"

namespace client_test {

using MMO::Common::EDataType;
using MMO::Common::EType;

void RecordingHolder::OnConnect() {
  trace->push_back("OnConnect");
}

void RecordingHolder::OnLogining(int32_t iAccountId, const base::NullableString& strToken) {
  trace->push_back("OnLogining:" + std::to_string(iAccountId) + ":" + strToken.ValueOrEmpty());
}

void RecordingHolder::OnDisconnect(MMO::Network::StatusCode returnCode) {
  trace->push_back("OnDisconnect:" + base::EnumName(returnCode));
}

// Each value line gives the old and new value from the event and what the model holds at that
// moment. Gold:0>500 stored=0 thus tells that the event came before the new value was stored.
void TraceChangeEvents(Reseption::Rc& rc, std::shared_ptr<std::vector<std::string>> trace) {
  // The listeners capture by copy, and capturing the reference that way would copy the model
  // itself, so they hold a pointer.
  Reseption::Rc* model = &rc;
  auto pair = [](const char* name, int32_t a, int32_t b, int32_t stored) {
    return std::string(name) + ":" + std::to_string(a) + ">" + std::to_string(b) +
           " stored=" + std::to_string(stored);
  };
  rc.OnGoldChanges.Add([=](int32_t a, int32_t b) {
    trace->push_back(pair("Gold", a, b, model->Golds()) +
                     " items=" + (model->Items ? "yes" : "none"));
  });
  rc.OnXpChanges.Add(
      [=](int32_t a, int32_t b) { trace->push_back(pair("Xp", a, b, model->Xp())); });
  rc.OnMoneyChanges.Add(
      [=](int32_t a, int32_t b) { trace->push_back(pair("Money", a, b, model->Money())); });
  rc.OnChangeActiveUpgrade.Add([=] { trace->push_back("ActiveUpgrade"); });
}

EngineFixture::EngineFixture()
    : clock(std::make_shared<engine::ManualClock>(
          base::DateTime::FromUnixSeconds(1773144000),  // 2026-03-10 12:00:00 UTC
          base::TimeSpan())) {
  engine::Clock::Install(clock);
}

EngineFixture::~EngineFixture() {
  engine::Clock::Install(nullptr);
}

RcFixture::RcFixture() {
  settings->SetServerAddress("127.0.0.1");
  rc = Reseption::Rc::Create(holder, settings);
}

RcFixture::~RcFixture() {
  Reseption::Rc::SetInstance(nullptr);
}

std::string MakeKey() {
  std::random_device device;
  return "k" + std::to_string(device()) + std::to_string(device());
}

ConnectedFixture::ConnectedFixture() {
  config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
}

ConnectedFixture::~ConnectedFixture() {
  if (peer) peer->Stop();
  MMO::Network::NetCore::InitLibriry(nullptr);
}

void ConnectedFixture::Connect() {
  ASSERT_TRUE(server.Start());
  settings->SetServerPort(server.Port());
  peer = base::New<Peer>(rc, true);
  ASSERT_TRUE(rc->Init(peer));
  // Respond, Refuse and SendRawEvent address server.Client(), so the server must know the client
  // too.
  ASSERT_TRUE(Pump([&] {
    return rc->ConnectState() == Reseption::ERcConnectState::CONNECT && !server.Clients().empty();
  }));
}

bool ConnectedFixture::Pump(const std::function<bool()>& done) {
  return platform::net::testing::WaitUntil([&] {
    server.Poll();
    rc->Update();
    return done();
  });
}

std::vector<Received> RequestsOf(const MMO::Network::testing::ScriptedServer& server) {
  std::vector<Received> out;
  for (const auto& m : server.Messages()) {
    // The size is tested first, so the kind byte and the id are read only from messages long
    // enough to hold them.
    if (m.bytes.size() < MMO::Network::Packets::kRequestHeaderSize ||
        m.bytes[0] != MMO::Network::Packets::kOperationKind)
      continue;
    Received r;
    r.code = static_cast<EType>(m.bytes[1]);
    r.id = MMO::Network::Packets::ReadInt32(&m.bytes[2]);
    r.bytes = m.bytes;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<Received> ConnectedFixture::Requests() const {
  return RequestsOf(server);
}

// seen is a zero-based index: with 2 it waits until three requests are there. On a time-out the
// check fails and an empty Received is returned instead of reading past the end.
Received ConnectedFixture::NextRequest(size_t seen) {
  EXPECT_TRUE(Pump([&] { return Requests().size() > seen; })) << "no request after " << seen;
  auto all = Requests();
  return all.size() > seen ? all[seen] : Received{};
}

void ConnectedFixture::Respond(const Received& request,
                               const MMO::Common::OperationData& response) {
  const auto body = response.To();
  server.SendResponse(server.Client(), MMO::Common::ReturnCode::Ok, request.code, request.id, body);
}

void ConnectedFixture::Refuse(const Received& request, MMO::Common::ReturnCode code) {
  server.SendResponse(server.Client(), code, request.code, request.id);
}

void ConnectedFixture::SendRawEvent(uint8_t code, const std::vector<uint8_t>& body) {
  server.SendEvent(server.Client(), code, body);
  // An event the account client does not handle follows; once its error line is logged, the
  // event before it has been handled too.
  const auto marker = static_cast<uint8_t>(EDataType::Sv2Cl_ShowEmoji);
  server.SendEvent(server.Client(), marker);
  // Counted before Pump lets the client handle either event. If the event is itself of the marker
  // kind, two error lines are due: from 5, the wait ends at 7.
  const size_t before = engineLog.Messages(engine::LogType::Error).size();
  ASSERT_TRUE(Pump([&] {
    return engineLog.Messages(engine::LogType::Error).size() > before + (code == marker ? 1 : 0);
  }));
}

void ConnectedFixture::SendEvent(const MMO::Common::Data& record) {
  SendRawEvent(record.EventDataId(), record.To());
}

void ConnectedFixture::ExpectInNoLogLine(const std::string& secret) {
  for (const auto& line : netLog->Lines()) {
    EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    // An empty secret would be found in any line, so then just the key is looked for.
    if (!secret.empty()) {
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
  }
  for (const auto& entry : engineLog.Entries()) {
    EXPECT_EQ(entry.message.find(key), std::string::npos) << entry.message;
    if (!secret.empty()) {
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }
  }
}

}  // namespace client_test

namespace client_test {

base::Ptr<::StaticData::item> ItemRow(int32_t id, int32_t vehicleId, int32_t weaponId,
                                      int32_t customId, int32_t count) {
  auto row = base::New<::StaticData::item>();
  // Zero stands for no reference and becomes a null cell. The id and count are stored as given, so
  // a count of 0 stays a real zero.
  auto cellOrNull = [](int32_t v) { return v ? Cell(v) : base::New<Sql2Cs::IntCell>(0, true); };
  row->id = Cell(id);
  row->vehicle_id = cellOrNull(vehicleId);
  row->weapon_id = cellOrNull(weaponId);
  row->custom_item_id = cellOrNull(customId);
  row->count = Cell(count);
  return row;
}

void AdvanceRunningTime(engine::testing::ManualLoop& loop, double seconds) {
  const int64_t step = 250'000;
  int64_t left = static_cast<int64_t>(seconds * 1e6 + 0.5);
  while (left > 0) {
    const int64_t now = left < step ? left : step;
    loop.Frame(engine::Time::ToSeconds(now));
    left -= now;
  }
}

}  // namespace client_test
