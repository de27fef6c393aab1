#pragma once
// The account client against the scripted server on loopback: a recording holder, a fresh
// engine with a manual clock, the network layer configured with a capturing logger and a key
// made for the run, and helpers that read requests and send answers and events.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Ptr.h"
#include "client/NetSettings.h"
#include "client/Peer.h"
#include "client/Rc.h"
#include "engine/Clock.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "protocol/EventDataReader.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"
#include "protocol/testing/CapturingLogger.h"
#include "protocol/testing/ScriptedServer.h"
#include "staticdb/Data.h"
#include "staticdb/Records.h"

namespace client_test {

// What the account client told its holder, in order ("OnConnect", "OnLogining:7:tok",
// "OnDisconnect:Disconnect"), and, through `trace`, interleaved with the model's change events.
class RecordingHolder : public Reseption::IRcListener {
 public:
  explicit RecordingHolder(std::shared_ptr<std::vector<std::string>> trace)
      : trace(std::move(trace)) {}
  void OnConnect() override;
  void OnLogining(int32_t iAccountId, const base::NullableString& strToken) override;
  void OnDisconnect(MMO::Network::StatusCode returnCode) override;

  std::shared_ptr<std::vector<std::string>> trace;
};

// Subscribes to the currency, experience and other change events of `rc`; each subscriber
// appends a line to `trace` and, for the currencies, what the model holds while it runs.
void TraceChangeEvents(Reseption::Rc& rc, std::shared_ptr<std::vector<std::string>> trace);

// One request the server received.
struct Received {
  MMO::Common::EType code{};
  int32_t id = 0;
  std::vector<uint8_t> bytes;  // the whole frame
  template <class T>
  base::Ptr<T> Decode() const {
    return MMO::Common::OperationData::From<T>(bytes, 6);
  }
};

// The request frames a scripted server received, in order.
std::vector<Received> RequestsOf(const MMO::Network::testing::ScriptedServer& server);

// A fresh engine and a manual clock (2026-03-10 12:00 UTC, offset 0), set back afterwards.
class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture();
  ~EngineFixture() override;

  engine::testing::ManualLoop loop;
  std::shared_ptr<engine::ManualClock> clock;
  engine::testing::LogCapture engineLog;
};

// An account client (the current Rc::Instance) with a recording holder, not connected.
class RcFixture : public EngineFixture {
 protected:
  RcFixture();
  ~RcFixture() override;

  std::shared_ptr<std::vector<std::string>> trace = std::make_shared<std::vector<std::string>>();
  base::Ptr<RecordingHolder> holder = base::New<RecordingHolder>(trace);
  base::Ptr<NetSettings> settings = base::New<NetSettings>();
  base::Ptr<Reseption::Rc> rc;
};

// A connection key made for the run, so that no key value stands in the sources.
std::string MakeKey();

// An account client connected to a scripted server that admits the run's key.
class ConnectedFixture : public RcFixture {
 protected:
  ConnectedFixture();
  ~ConnectedFixture() override;

  // Starts the server and the client's connection, and waits for CONNECT.
  void Connect();
  // Polls the server and updates the client until `done` holds (bounded).
  bool Pump(const std::function<bool()>& done);
  // The requests received so far, in order.
  std::vector<Received> Requests() const;
  // Waits for the next request after the `seen` first ones and returns it.
  Received NextRequest(size_t seen);
  void Respond(const Received& request, const MMO::Common::OperationData& response);
  void Refuse(const Received& request, MMO::Common::ReturnCode code);
  // Sends the event and updates the client until it has handled it (the handler's call count
  // or the log says so).
  void SendEvent(const MMO::Common::Data& record);
  void SendRawEvent(uint8_t code, const std::vector<uint8_t>& body);
  // No line of either log carries the key or `secret`.
  void ExpectInNoLogLine(const std::string& secret);

  std::string key = MakeKey();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  MMO::Network::testing::ScriptedServer server{key};
  base::Ptr<Peer> peer;
};

}  // namespace client_test

namespace client_test {

// A valued cell.
inline Sql2Cs::IntColumn Cell(int32_t v) {
  return base::New<Sql2Cs::IntCell>(v, false);
}

// Adds a row to a live table of the process-wide static database and removes it again.
template <class R>
class ScopedRow {
 public:
  ScopedRow(::StaticData::TableRef<R> table, R row) : m_table(std::move(table)) {
    m_key = row.id->Value();
    m_row = ::StaticData::AddRow(*m_table, std::move(row));
  }
  ~ScopedRow() { m_table->Remove(m_key); }
  ScopedRow(const ScopedRow&) = delete;
  ScopedRow& operator=(const ScopedRow&) = delete;
  const base::Ptr<R>& Row() const { return m_row; }

 private:
  ::StaticData::TableRef<R> m_table;
  int64_t m_key = 0;
  base::Ptr<R> m_row;
};

// An owned-item row with the named cells; the others are null cells.
base::Ptr<::StaticData::item> ItemRow(int32_t id, int32_t vehicleId, int32_t weaponId,
                                      int32_t customId, int32_t count);

// Runs frames of 0.25 s (whole microseconds) until `seconds` of running time have passed.
void AdvanceRunningTime(engine::testing::ManualLoop& loop, double seconds);

}  // namespace client_test
