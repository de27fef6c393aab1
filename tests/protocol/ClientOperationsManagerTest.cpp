// The client operation manager: numbering from 1, the registry, matching responses by id,
// handlers and callbacks outside the lock, failures, and the whole road over loopback.

#include "protocol/ClientOperationsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/Failure.h"
#include "base/NullableString.h"
#include "protocol/OperationData.h"
#include "tests/protocol/Hex.h"
#include "tests/protocol/ServerPeerTestSupport.h"

namespace protocol_test {
namespace {

using MMO::Common::BaseOperation;
using MMO::Common::ClBaseOperationHandler;
using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::IOperationHandler;
using MMO::Common::OperationData;
using MMO::Common::ReturnCode;
using MMO::Network::ServerPeer;
using MMO::Network::Operations::ClientOperationsManager;
using MMO::Network::Operations::FinishCallback;
using MMO::Network::Packets::OperationRequest;
using MMO::Network::testing::LogLevel;
using Kind = ListenerCall::Kind;

// Makes a code from a bare number, so that the tests can use codes without naming an enumerator.
constexpr EType Op(int code) {
  return static_cast<EType>(code);
}
// Code 9 appears as the byte 09 in the frames further down.
constexpr EType kCodeA = Op(9);
constexpr EType kCodeB = Op(40);

struct ProbeRequest : OperationData {
  // With the empty text the whole record encodes to the two bytes 00 40, which the request checks
  // below expect.
  base::NullableString m_text = "";
  BASE_DERIVED_MEMBERS(ProbeRequest, OperationData, m_text)
};

struct ProbeResponse : OperationData {
  int32_t m_value = 0;
  BASE_DERIVED_MEMBERS(ProbeResponse, OperationData, m_value)
};

// Encodes a response record with the given value, as the body that follows a response header.
std::vector<uint8_t> Body(int32_t value) {
  ProbeResponse r;
  r.m_value = value;
  return r.To();
}

using Journal = std::vector<std::string>;

// A handler that writes every call into the journal and may throw where it is told to.
class ProbeHandler : public IOperationHandler {
 public:
  // The journal is held by reference and shared by the handlers of a test, so that the order of
  // calls between them can be seen. It must outlive them and has no lock of its own.
  ProbeHandler(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}

  EOpRet Start(std::span<const uint8_t> data, int32_t dataOffset) override {
    // The call is noted before a throw, so a handler that fails still leaves its trace. The
    // decoding comes last and is skipped by the throw.
    m_journal.push_back(m_name + ".Start");
    if (throwIn == "Start") throw base::KeyNotFound();
    response = OperationData::From<ProbeResponse>(data, dataOffset);
    return result;
  }
  // Gives null once a test has cleared the request, which is how a failure to encode is provoked.
  base::Ptr<OperationData> GetRequest() override { return request; }
  base::Ptr<OperationData> GetResponse() override { return response; }
  void OnFauled(ReturnCode code) override {
    m_journal.push_back(m_name + ".OnFauled(" + std::to_string(static_cast<int>(code)) + ")");
    if (throwIn == "OnFauled") throw std::out_of_range("fauled");
  }
  void Dispose() override { m_journal.push_back(m_name + ".Dispose"); }

  // What Start returns when it does not throw. It should reach the finish callback unchanged.
  EOpRet result = EOpRet::SUCCESS;
  // Names the method that throws, "Start" or "OnFauled". Other texts, and the empty default, make
  // the handler throw nowhere.
  std::string throwIn;
  base::Ptr<ProbeRequest> request = base::New<ProbeRequest>();
  // Null until Start has decoded a body, so a null here after an answer shows that nothing was
  // decoded.
  base::Ptr<ProbeResponse> response;

 private:
  Journal& m_journal;
  std::string m_name;
};

// An operation kind whose handlers for unsolicited responses are probes named "new".
class ProbeOperation : public BaseOperation {
 public:
  ProbeOperation(EType code, Journal& journal) : m_code(code), m_journal(journal) {}
  EType OpType() const override { return m_code; }
  base::Ptr<IOperationHandler> CreateHandler() override {
    // The count tells which of two operations with the same code the manager asked for a handler.
    ++created;
    return base::New<ProbeHandler>(m_journal, "new");
  }
  int created = 0;

 private:
  EType m_code;
  Journal& m_journal;
};

// An operation of the catalogue's kind: it overrides OpType only.
class PlainOperation : public BaseOperation {
 public:
  explicit PlainOperation(EType code) : m_code(code) {}
  // CreateHandler stays that of the base class, which throws NotImplemented. Such an operation can
  // send requests but cannot take an answer nobody asked for.
  EType OpType() const override { return m_code; }

 private:
  EType m_code;
};

// A peer that records the requests handed to it instead of sending them.
class RecordingPeer : public ServerPeer {
 public:
  // There is no listener and no connection. The override below takes the place of the real send,
  // so none is needed.
  RecordingPeer() : ServerPeer(nullptr) {}

  struct Sent {
    EType code;
    int32_t id;
    std::string body;
    int32_t offset;
    bool reliable;
  };

  bool RequestOperation(const OperationRequest& request, bool reliable) override {
    // The throw comes before the recording, so a request that failed to send does not appear in
    // the sent list.
    if (failSend) throw base::InvalidOperation("send failed");
    // Guards the list against senders on several threads. It does not put the ids in order, which
    // is left to the manager.
    std::lock_guard lock(mutex);
    // The body is copied as hex text, so the record does not depend on the request's bytes after
    // the call.
    sent.push_back(Sent{request.OperationCode(), request.UniqId(),
                        ToHex(MMO::Network::BytesOf(request.Parameters())), request.DataOffset(),
                        reliable});
    return true;
  }

  std::mutex mutex;
  std::vector<Sent> sent;
  bool failSend = false;
};

class ClientOperationsManagerTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order of declaration. The manager therefore goes before the
  // peer it refers to, and the journal goes last, after the handlers that write into it.
  Journal journal;
  base::Ptr<RecordingPeer> peer = base::New<RecordingPeer>();
  ClientOperationsManager manager{*peer};
  base::Ptr<ProbeOperation> opA = base::New<ProbeOperation>(kCodeA, journal);
  base::Ptr<ProbeOperation> opB = base::New<ProbeOperation>(kCodeB, journal);

  base::Ptr<ProbeHandler> Handler(const std::string& name) {
    return base::New<ProbeHandler>(journal, name);
  }
  // A callback that notes its call, and checks that it gets the exchange's own handler.
  FinishCallback Callback(const std::string& name, base::Ptr<IOperationHandler> expected = {}) {
    // The name and the expected handler are captured by value, because the callback runs after
    // this method has returned.
    return [this, name, expected](const base::Ptr<IOperationHandler>& handler, EOpRet result) {
      // Without an expected handler the identity check is skipped and the call is only noted.
      if (expected) {
        EXPECT_EQ(handler.get(), expected.get());
      }
      journal.push_back(name + ".callback(" + std::string(base::EnumName(result)) + ")");
    };
  }
  // Reads the list without the peer's lock, so it must be called when no other thread is sending.
  std::vector<int32_t> SentIds() {
    std::vector<int32_t> ids;
    for (const auto& s : peer->sent) ids.push_back(s.id);
    return ids;
  }
  bool Respond(EType code, int32_t id, ReturnCode returnCode, int32_t value = 0) {
    // A frame header stands before the body; the offset skips it.
    std::vector<uint8_t> bytes = Hex("6F 00 09 01 00 00 00");
    // The header bytes are the same for every call, even for id 2 or another code. The manager
    // takes code, id and return code from the arguments.
    const auto body = Body(value);
    bytes.insert(bytes.end(), body.begin(), body.end());
    // The offset 7 is the length of the header above, so the body is read from its eighth byte.
    return manager.OnOperationResponsed(code, id, bytes, 7, returnCode);
  }
};

// ---- Numbering and the registry ---------------------------------------------------------------

TEST_F(ClientOperationsManagerTest, IdsStartAtOneWhateverTheCodes) {
  // One counter serves all codes. With A, B, A the ids are 1, 2, 3 and not 1, 1, 2.
  ASSERT_TRUE(manager.Register(opA));
  ASSERT_TRUE(manager.Register(opB));
  EXPECT_TRUE(manager.RequestOperation(kCodeA, Handler("a"), nullptr, true));
  EXPECT_TRUE(manager.RequestOperation(kCodeB, Handler("b"), nullptr, false));
  EXPECT_TRUE(manager.RequestOperation(kCodeA, Handler("c"), nullptr, true));
  ASSERT_EQ(peer->sent.size(), 3u);
  EXPECT_EQ(SentIds(), (std::vector<int32_t>{1, 2, 3}));
  const EType codes[] = {kCodeA, kCodeB, kCodeA};
  const bool reliable[] = {true, false, true};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(peer->sent[i].code, codes[i]);
    EXPECT_EQ(peer->sent[i].reliable, reliable[i]);
    // The body handed to the peer starts at offset 0, since no header stands before it yet.
    EXPECT_EQ(peer->sent[i].body, "00 40");  // the request record, encoded
    EXPECT_EQ(peer->sent[i].offset, 0);
  }
}

TEST_F(ClientOperationsManagerTest, AnUnregisteredCodeIsRefusedWithoutUsingAnId) {
  ASSERT_TRUE(manager.Register(opA));
  EXPECT_TRUE(manager.RequestOperation(kCodeA, Handler("a"), nullptr, true));
  // The code is looked up before an id is taken. The ids around this call are therefore 1 and 2
  // without a gap, and neither the handler nor the callback is touched.
  EXPECT_FALSE(manager.RequestOperation(Op(50), Handler("x"), Callback("x"), true));
  EXPECT_TRUE(manager.RequestOperation(kCodeA, Handler("b"), nullptr, true));
  EXPECT_EQ(SentIds(), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(journal.empty());
}

TEST_F(ClientOperationsManagerTest, ASecondOperationForACodeIsRefusedAndTheFirstKept) {
  ASSERT_TRUE(manager.Register(opA));
  EXPECT_EQ(opA->OpManager(), &manager);
  // Another operation with the code of opA. The refusal must leave it without a manager, or it
  // would point to one that does not know it.
  auto second = base::New<ProbeOperation>(kCodeA, journal);
  EXPECT_FALSE(manager.Register(second));
  EXPECT_EQ(second->OpManager(), nullptr);
  // An answer with id -1 makes the manager ask the registered operation for a new handler, so the
  // created counts show which of the two was kept.
  EXPECT_TRUE(Respond(kCodeA, -1, ReturnCode::Ok));
  EXPECT_EQ(opA->created, 1);
  EXPECT_EQ(second->created, 0);
}

TEST_F(ClientOperationsManagerTest, UnRegisterRemovesTheOperationAndItsManager) {
  ASSERT_TRUE(manager.Register(opA));
  EXPECT_TRUE(manager.UnRegister(kCodeA));
  EXPECT_EQ(opA->OpManager(), nullptr);
  // A second removal finds nothing and says so with false.
  EXPECT_FALSE(manager.UnRegister(kCodeA));
  EXPECT_FALSE(manager.RequestOperation(kCodeA, Handler("a"), nullptr, true));
  EXPECT_FALSE(Respond(kCodeA, -1, ReturnCode::Ok));
  EXPECT_TRUE(manager.Register(opA));
  EXPECT_TRUE(manager.RequestOperation(kCodeA, Handler("a"), nullptr, true));
  // The request refused while the code was unregistered took no id, so the first one after the new
  // registration is number 1.
  EXPECT_EQ(SentIds(), (std::vector<int32_t>{1}));
}

TEST_F(ClientOperationsManagerTest, AManagerDroppedWithItsPeerLeavesNoBackReference) {
  {
    // The manager ends with this block while opB lives on. Its destructor has to clear the
    // operation's back reference, which would otherwise point to a destroyed object.
    ClientOperationsManager other(*peer);
    ASSERT_TRUE(other.Register(opB));
    EXPECT_EQ(opB->OpManager(), &other);
  }
  EXPECT_EQ(opB->OpManager(), nullptr);
}

TEST_F(ClientOperationsManagerTest, RequestsAreNotServedOnTheClient) {
  ReturnCode code = ReturnCode::Ok;
  const auto bytes = Hex("00");
  // The client only sends requests. One that arrives is answered with an exception and not with a
  // return code.
  EXPECT_THROW(manager.OnOperationRequested(kCodeA, bytes, 0, code), base::NotImplemented);
}

// ---- Matching responses ------------------------------------------------------------------------

struct ResponseCase {
  // Becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  ReturnCode returnCode;
  // What the handler's Start returns. In the failing cases Start does not run, so this value must
  // not reach the callback.
  EOpRet handlerResult;
  Journal journal;
};

// GoogleTest finds this overload by the argument's type and prints the case by name. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ResponseCase& c, std::ostream* os) {
  *os << c.name;
}

class ClientOperationsManagerResponse : public ClientOperationsManagerTest,
                                        public ::testing::WithParamInterface<ResponseCase> {};

// One request is answered once, and the journal holds the whole exchange. The return code picks
// Start or OnFauled, the callback follows, and Dispose comes last so that the callback can still
// use the handler.
TEST_P(ClientOperationsManagerResponse, HandlerThenCallbackThenDispose) {
  const auto& c = GetParam();
  ASSERT_TRUE(manager.Register(opA));
  auto handler = Handler("h");
  handler->result = c.handlerResult;
  // Passing the handler also as the expected one checks that the callback receives this very
  // object.
  ASSERT_TRUE(manager.RequestOperation(kCodeA, handler, Callback("h", handler), true));
  EXPECT_TRUE(Respond(kCodeA, 1, c.returnCode, 42));
  EXPECT_EQ(journal, c.journal);
  // Only an answer with return code 0 is decoded.
  if (c.returnCode == ReturnCode::Ok) {
    ASSERT_TRUE(handler->response);
    // The 42 came through the encoded body behind the header, so the offset was respected.
    EXPECT_EQ(handler->response->m_value, 42);
  } else {
    // Respond adds a body in this case as well. It is left undecoded because the return code is
    // not 0.
    EXPECT_FALSE(handler->response);
  }
}

// In the last two cases the handler's own result is SUCCESS, yet the callback is told FAULED. The
// numbers 54 and 1 in the journal are the values of InvalidOperation and Fatal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientOperationsManagerResponse,
    ::testing::Values(ResponseCase{"Success",
                                   ReturnCode::Ok,
                                   EOpRet::SUCCESS,
                                   {"h.Start", "h.callback(SUCCESS)", "h.Dispose"}},
                      ResponseCase{"TheHandlersResultReachesTheCallback",
                                   ReturnCode::Ok,
                                   EOpRet::SUCCESS_NO_RESPONCE,
                                   {"h.Start", "h.callback(SUCCESS_NO_RESPONCE)", "h.Dispose"}},
                      ResponseCase{"Failed",
                                   ReturnCode::InvalidOperation,
                                   EOpRet::SUCCESS,
                                   {"h.OnFauled(54)", "h.callback(FAULED)", "h.Dispose"}},
                      ResponseCase{"Fatal",
                                   ReturnCode::Fatal,
                                   EOpRet::SUCCESS,
                                   {"h.OnFauled(1)", "h.callback(FAULED)", "h.Dispose"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientOperationsManagerTest, TheIdAloneDecidesAndEachIdIsAnsweredOnce) {
  ASSERT_TRUE(manager.Register(opA));
  ASSERT_TRUE(manager.RequestOperation(kCodeA, Handler("a"), Callback("a"), true));
  ASSERT_TRUE(manager.RequestOperation(kCodeA, Handler("b"), Callback("b"), true));
  EXPECT_FALSE(Respond(kCodeA, 3, ReturnCode::Ok));  // no such request
  EXPECT_TRUE(journal.empty());
  // The code of the answer differs from the request's: the waiting request still handles it.
  EXPECT_TRUE(Respond(kCodeB, 2, ReturnCode::Ok));
  // Id 2 was answered just before and its entry is gone, so a repeated answer is refused.
  EXPECT_FALSE(Respond(kCodeA, 2, ReturnCode::Ok));
  EXPECT_TRUE(Respond(kCodeA, 1, ReturnCode::Ok));
  // The answers came in the order 2, 1, and the journal follows them and not the order of the
  // requests.
  EXPECT_EQ(journal, (Journal{"b.Start", "b.callback(SUCCESS)", "b.Dispose", "a.Start",
                              "a.callback(SUCCESS)", "a.Dispose"}));
}

TEST_F(ClientOperationsManagerTest, WithoutACallbackTheHandlerStillRunsAndIsDisposed) {
  ASSERT_TRUE(manager.Register(opA));
  ASSERT_TRUE(manager.RequestOperation(kCodeA, Handler("a"), nullptr, true));
  // The failing path is taken here without a callback. The null function must be skipped, not
  // called, and Dispose must still follow.
  EXPECT_TRUE(Respond(kCodeA, 1, ReturnCode::InvalidOperation));
  EXPECT_EQ(journal, (Journal{"a.OnFauled(54)", "a.Dispose"}));
}

struct UnsolicitedCase {
  const char* name;
  // Whether an operation for code A is registered. Code B is registered in every case, for the
  // request that waits.
  bool registered;
  ReturnCode returnCode;
  // The value expected from OnOperationResponsed: false when no operation could provide a handler.
  bool handled;
  Journal journal;
};

void PrintTo(const UnsolicitedCase& c, std::ostream* os) {
  *os << c.name;
}

class ClientOperationsManagerUnsolicited : public ClientOperationsManagerTest,
                                           public ::testing::WithParamInterface<UnsolicitedCase> {};

// An answer with id -1 belongs to no request, so it goes to a handler made by the operation for
// its code. There is no callback to tell, and the journal shows only the handler's calls and its
// disposal.
TEST_P(ClientOperationsManagerUnsolicited, GoesToANewHandlerWithoutACallback) {
  const auto& c = GetParam();
  if (c.registered) {
    ASSERT_TRUE(manager.Register(opA));
  }
  // A waiting request is not touched by an answer with id -1.
  ASSERT_TRUE(manager.Register(opB));
  ASSERT_TRUE(manager.RequestOperation(kCodeB, Handler("w"), Callback("w"), true));
  EXPECT_EQ(Respond(kCodeA, -1, c.returnCode), c.handled);
  EXPECT_EQ(journal, c.journal);
  // The waiting request still finds its entry, which shows that the unsolicited answer did not use
  // it up.
  EXPECT_TRUE(Respond(kCodeB, 1, ReturnCode::Ok));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientOperationsManagerUnsolicited,
    ::testing::Values(UnsolicitedCase{"Failed",
                                      true,
                                      ReturnCode::InvalidOperation,
                                      true,
                                      {"new.OnFauled(54)", "new.Dispose"}},
                      UnsolicitedCase{
                          "Success", true, ReturnCode::Ok, true, {"new.Start", "new.Dispose"}},
                      UnsolicitedCase{"Unregistered", false, ReturnCode::Ok, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientOperationsManagerTest, AnUnsolicitedAnswerForAnOperationWithoutHandlersFails) {
  ASSERT_TRUE(manager.Register(base::New<PlainOperation>(kCodeA)));
  // The operation cannot make a handler, and its exception comes out of the response call to the
  // caller. A lock left held here would block the request that follows.
  EXPECT_THROW(Respond(kCodeA, -1, ReturnCode::Ok), base::NotImplemented);
  // The lock was released: the manager goes on.
  ASSERT_TRUE(manager.RequestOperation(kCodeA, Handler("a"), nullptr, true));
  EXPECT_TRUE(Respond(kCodeA, 1, ReturnCode::Ok));
}

// ---- Failures ------------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  std::string throwIn;  // "Start", "OnFauled" or "callback"
  // Has to match the place of the throw: OnFauled is reached only with a failing code, Start and
  // the callback's success path with Ok.
  ReturnCode returnCode;
  Journal journal;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ClientOperationsManagerFailure : public ClientOperationsManagerTest,
                                       public ::testing::WithParamInterface<FailureCase> {};

// A failure at any of the three places reaches the caller of the response method, but the handler
// is disposed first. Without that, a throwing handler or callback would leave its handler
// undisposed.
TEST_P(ClientOperationsManagerFailure, TheHandlerIsDisposedAndTheFailureGoesOn) {
  const auto& c = GetParam();
  ASSERT_TRUE(manager.Register(opA));
  auto handler = Handler("h");
  handler->throwIn = c.throwIn;
  FinishCallback callback = Callback("h");
  if (c.throwIn == "callback") {
    // The handler throws only in its own methods, so the callback case needs a callback of its own
    // that notes the call before it throws.
    callback = [&](const base::Ptr<IOperationHandler>&, EOpRet) {
      journal.push_back("h.callback");
      throw base::InvalidCast();
    };
  }
  ASSERT_TRUE(manager.RequestOperation(kCodeA, handler, callback, true));
  // Each place throws a different type, so the expected type also proves where the failure came
  // from and that it was passed on unchanged.
  if (c.throwIn == "Start") {
    EXPECT_THROW(Respond(kCodeA, 1, c.returnCode), base::KeyNotFound);
  } else if (c.throwIn == "OnFauled") {
    EXPECT_THROW(Respond(kCodeA, 1, c.returnCode), std::out_of_range);
  } else {
    EXPECT_THROW(Respond(kCodeA, 1, c.returnCode), base::InvalidCast);
  }
  // After a throw in Start or OnFauled the callback is not called. Its line is missing in the
  // first two cases and only Dispose follows.
  EXPECT_EQ(journal, c.journal);
  // The entry was taken out before the failure.
  EXPECT_FALSE(Respond(kCodeA, 1, ReturnCode::Ok));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientOperationsManagerFailure,
    ::testing::Values(FailureCase{"InStart", "Start", ReturnCode::Ok, {"h.Start", "h.Dispose"}},
                      FailureCase{"InOnFauled",
                                  "OnFauled",
                                  ReturnCode::InvalidOperation,
                                  {"h.OnFauled(54)", "h.Dispose"}},
                      FailureCase{"InTheCallback",
                                  "callback",
                                  ReturnCode::Ok,
                                  {"h.Start", "h.callback", "h.Dispose"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The id is taken and the entry stored before the request is encoded and sent, so a failure in
// either step leaves both behind. The first request takes 1, the second 2, and the one that
// succeeds gets 3.
TEST_F(ClientOperationsManagerTest, AFailureWhileEncodingOrSendingUsesUpTheIdAndKeepsTheEntry) {
  ASSERT_TRUE(manager.Register(opA));
  auto unencodable = Handler("a");
  unencodable->request = nullptr;  // no request record
  EXPECT_THROW(manager.RequestOperation(kCodeA, unencodable, Callback("a"), true),
               base::NullReference);
  // This request encodes well and fails one step later, in the peer.
  peer->failSend = true;
  EXPECT_THROW(manager.RequestOperation(kCodeA, Handler("b"), Callback("b"), true),
               base::InvalidOperation);
  peer->failSend = false;
  EXPECT_TRUE(manager.RequestOperation(kCodeA, Handler("c"), nullptr, true));
  // The peer recorded only the third request. Its id 3 shows that the two failures used up 1 and
  // 2.
  EXPECT_EQ(SentIds(), (std::vector<int32_t>{3}));
  // Both failed requests still wait for their answers.
  EXPECT_TRUE(Respond(kCodeA, 1, ReturnCode::InvalidOperation));
  EXPECT_TRUE(Respond(kCodeA, 2, ReturnCode::InvalidOperation));
  EXPECT_EQ(journal, (Journal{"a.OnFauled(54)", "a.callback(FAULED)", "a.Dispose", "b.OnFauled(54)",
                              "b.callback(FAULED)", "b.Dispose"}));
}

// The same rule with a real peer in place of the recording one: sending without a connection
// throws, and the entry for id 1 is still there for an answer.
TEST_F(ClientOperationsManagerTest, ARequestOnAPeerNeverConnectedFailsAndStaysWaiting) {
  auto unconnected = base::New<ServerPeer>(nullptr);
  ClientOperationsManager other(*unconnected);
  ASSERT_TRUE(other.Register(opA));
  EXPECT_THROW(other.RequestOperation(kCodeA, Handler("a"), nullptr, true), base::NullReference);
  // Seven header bytes and a two-byte body, so the offset passed below is 7 again.
  const auto bytes = Hex("6F 00 09 01 00 00 00 00 00");
  EXPECT_TRUE(other.OnOperationResponsed(kCodeA, 1, bytes, 7, ReturnCode::Ok));
  // Start decoded the body and Dispose followed. The request had no callback, so no line stands
  // between them.
  EXPECT_EQ(journal, (Journal{"a.Start", "a.Dispose"}));
}

// ---- The lock ------------------------------------------------------------------------------

TEST_F(ClientOperationsManagerTest, ACallbackMaySendTheNextRequestFromAnyThread) {
  ASSERT_TRUE(manager.Register(opA));
  bool sameThread = false;
  // Starts as timeout, so the check at the end also fails when the callback does not run.
  std::future_status otherThread = std::future_status::timeout;
  ASSERT_TRUE(manager.RequestOperation(
      kCodeA, Handler("a"),
      [&](const base::Ptr<IOperationHandler>&, EOpRet) {
        // The manager is entered again on the thread that is still inside the response call. With
        // a plain mutex held during the callback this would deadlock.
        sameThread = manager.RequestOperation(kCodeA, Handler("b"), nullptr, true);
        // Another thread gets the lock while the callback runs: it is not held.
        auto send = std::async(std::launch::async, [&] {
          // The request above could also succeed with a recursive lock that is still held. A
          // request from a second thread could not, so this one proves that the lock is free.
          return manager.RequestOperation(kCodeA, Handler("c"), nullptr, true);
        });
        otherThread = send.wait_for(std::chrono::seconds(10));
        EXPECT_TRUE(send.get());
      },
      true));
  EXPECT_TRUE(Respond(kCodeA, 1, ReturnCode::Ok));
  EXPECT_TRUE(sameThread);
  EXPECT_EQ(otherThread, std::future_status::ready);
  // The callback finishes sending "b" before it starts the thread for "c", so the order of 2 and 3
  // is fixed.
  EXPECT_EQ(SentIds(), (std::vector<int32_t>{1, 2, 3}));
}

// Taking an id and handing the request to the peer must be one step under the manager's lock.
// Otherwise a thread with id 5 could reach the peer before the one with id 4, and the recorded
// list would not run upwards.
TEST_F(ClientOperationsManagerTest, ConcurrentSendersGetUniqueIdsInWireOrder) {
  ASSERT_TRUE(manager.Register(opA));
  ASSERT_TRUE(manager.Register(opB));
  constexpr int kThreads = 8;
  constexpr int kEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Odd threads send code A and even ones code B, so both share the one counter. Creating a
        // handler writes nothing into the journal, which would not stand writes from several
        // threads.
        manager.RequestOperation(t % 2 ? kCodeA : kCodeB, base::New<ProbeHandler>(journal, "t"),
                                 nullptr, true);
      }
    });
  }
  // After the joins no sender is left, so the sent list can be read without its lock.
  for (auto& thread : threads) thread.join();
  const auto ids = SentIds();
  // Eight threads with 250 requests each give 2000 entries, and entry i must carry the id i + 1.
  ASSERT_EQ(ids.size(), static_cast<size_t>(kThreads * kEach));
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int32_t>(i + 1));
  // Every one of them waits for its answer.
  for (int32_t id = 1; id <= kThreads * kEach; ++id)
    ASSERT_TRUE(Respond(kCodeA, id, ReturnCode::InvalidOperation)) << id;
  // The answers above all carry code A, although half of the requests were sent with B, because
  // the id alone decides. Id 2001 was not given out.
  EXPECT_FALSE(Respond(kCodeA, kThreads * kEach + 1, ReturnCode::Ok));
}

// ---- Over the wire -------------------------------------------------------------------------

// A peer with its own manager, whose listener hands every response to that manager, as the
// server clients do.
class ManagedPeer : public TestPeer {
 public:
  // The manager keeps a reference to the peer that owns it. As a member it is built after the base
  // part and destroyed before it, so the reference holds for its whole life.
  explicit ManagedPeer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener)
      : TestPeer(listener), m_operationManager(*this) {}
  ClientOperationsManager& OpManager() { return m_operationManager; }

 private:
  ClientOperationsManager m_operationManager;
};

// A client handler of the record bases: it reads the decoded response in OnStart.
class ValueHandler : public ClBaseOperationHandler<ProbeRequest, ProbeResponse> {
 public:
  // The base is given both records: the request to encode and an empty response for the decoding
  // to fill.
  ValueHandler() : ClBaseOperationHandler(base::New<ProbeRequest>(), base::New<ProbeResponse>()) {}
  EOpRet OnStart() override {
    seen = Response()->m_value;
    // A value above 0 counts as SUCCESS, so a body of 17 gives that result and a body of 0 would
    // give SUCCESS_NO_RESPONCE.
    return seen > 0 ? EOpRet::SUCCESS : EOpRet::SUCCESS_NO_RESPONCE;
  }
  void OnFauled(ReturnCode code) override { fauled = code; }
  int32_t seen = 0;
  // Ok here means that OnFauled has not been called.
  ReturnCode fauled = ReturnCode::Ok;
};

// A response travels from the test server through the peer to the listener, from there into the
// peer's own manager, and on to the handler and callback, which leave their traces in results and
// journal.
class ClientOperationsOverTheWire : public PeerFixture, public ::testing::Test {
 protected:
  Journal journal;
  base::Ptr<RecordingClient> listener = base::New<RecordingClient>();
  base::Ptr<ManagedPeer> peer = base::New<ManagedPeer>(listener);
  std::vector<std::string> results;

  void SetUp() override {
    // Set before the connection is made, so no response can arrive without a receiver. The peer is
    // looked up through the fixture at each call, not captured.
    listener->onResponse = [this](const MMO::Network::Packets::OperationResponse& r) {
      peer->OpManager().OnOperationResponsed(r.OperationCode(), r.UniqId(),
                                             MMO::Network::BytesOf(r.Parameters()), r.DataOffset(),
                                             r.ReturnCode());
    };
    StartServer();
    ASSERT_TRUE(peer->Connect("127.0.0.1", server.Port(), key));
    // Both ends must know of the connection, because the tests ask the server for its client right
    // away.
    ASSERT_TRUE(Pump(
        [&] { return listener->Count(Kind::Status) == 1 && server.Clients().size() == 1; }, peer));
    // A plain operation is enough for requests, as these tests bring their own handlers. Code A is
    // the one code registered here.
    ASSERT_TRUE(peer->OpManager().Register(base::New<PlainOperation>(kCodeA)));
  }
  // Runs after every test of this fixture, so the connection key is looked for in the log of the
  // failing exchanges too.
  void TearDown() override { ExpectKeyInNoLogLine(); }

  // Notes only the result's name, so results shows the order in which the exchanges finished.
  FinishCallback Note() {
    return [this](const base::Ptr<IOperationHandler>&, EOpRet result) {
      results.push_back(std::string(base::EnumName(result)));
    };
  }
  // Waits for the server to have received `count` messages.
  void ServerHas(size_t count) {
    // Pumping the peer also lets it handle what has arrived, so a request sent by a callback can
    // be waited for in this way. More messages than asked for are accepted.
    ASSERT_TRUE(Pump([&] { return server.Messages().size() >= count; }, peer));
  }
};

TEST_F(ClientOperationsOverTheWire, TheWorkedExampleByteForByte) {
  auto first = base::New<ValueHandler>();
  ASSERT_TRUE(peer->OpManager().RequestOperation(kCodeA, first, Note(), true));
  ServerHas(1);
  // After the first byte come the code 09, the id 1 as four bytes with the lowest first, and the
  // record 00 40.
  EXPECT_EQ(ToHex(server.Messages()[0].bytes), "6F 09 01 00 00 00 00 40");
  // The reliable flag of the request chooses the delivery: true gives ReliableOrdered here, false
  // gives Sequenced for the second request.
  EXPECT_EQ(server.Messages()[0].method, platform::net::DeliveryMethod::ReliableOrdered);
  // A response carries its return code before the operation code: 36 is hexadecimal for 54,
  // InvalidOperation. Then come code 09 and id 1, and no body follows.
  server.Send(server.Client(), Hex("6F 36 09 01 00 00 00"));
  ASSERT_TRUE(Pump([&] { return results.size() == 1; }, peer));
  EXPECT_EQ(first->fauled, ReturnCode::InvalidOperation);
  // The value was not read, since a failed answer does not reach OnStart.
  EXPECT_EQ(first->seen, 0);

  auto second = base::New<ValueHandler>();
  ASSERT_TRUE(peer->OpManager().RequestOperation(kCodeA, second, Note(), false));
  ServerHas(2);
  EXPECT_EQ(ToHex(server.Messages()[1].bytes), "6F 09 02 00 00 00 00 40");
  EXPECT_EQ(server.Messages()[1].method, platform::net::DeliveryMethod::Sequenced);
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, 2, Body(17));
  ASSERT_TRUE(Pump([&] { return results.size() == 2; }, peer));
  EXPECT_EQ(second->seen, 17);
  EXPECT_EQ(results, (std::vector<std::string>{"FAULED", "SUCCESS"}));
  // An answer with a failing return code is an ordinary result for the handler and writes no error
  // line.
  EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// The callback runs inside the peer's handling of the first response and sends through the same
// peer. The request it makes has to reach the server and get its own answer.
TEST_F(ClientOperationsOverTheWire, ACallbackSendsTheNextRequest) {
  ASSERT_TRUE(peer->OpManager().RequestOperation(
      kCodeA, base::New<ValueHandler>(),
      [&](const base::Ptr<IOperationHandler>&, EOpRet) {
        results.push_back("first");
        EXPECT_TRUE(
            peer->OpManager().RequestOperation(kCodeA, base::New<ValueHandler>(), Note(), true));
      },
      true));
  ServerHas(1);
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, 1, Body(1));
  // This wait also delivers the first response. The callback runs during it and sends the second
  // message that is waited for.
  ServerHas(2);
  EXPECT_EQ(ToHex(server.Messages()[1].bytes), "6F 09 02 00 00 00 00 40");
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, 2, Body(2));
  ASSERT_TRUE(Pump([&] { return results.size() == 2; }, peer));
  EXPECT_EQ(results, (std::vector<std::string>{"first", "SUCCESS"}));
}

TEST_F(ClientOperationsOverTheWire, ACallbackThatThrowsIsLoggedAndTheNextMessageArrives) {
  auto handler = base::New<ProbeHandler>(journal, "h");
  ASSERT_TRUE(peer->OpManager().RequestOperation(
      kCodeA, handler,
      [&](const base::Ptr<IOperationHandler>&, EOpRet) {
        journal.push_back("h.callback");
        throw base::KeyNotFound();
      },
      true));
  ServerHas(1);
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, 1, Body(3));
  server.SendEvent(server.Client(), 6);
  // Both messages must be queued before the single Service call below. Only then does it show that
  // one call goes on to the event after the callback has thrown.
  ASSERT_TRUE(WaitQueued(*peer, 2));
  peer->Service();
  // The handler was disposed although the callback threw.
  EXPECT_EQ(journal, (Journal{"h.Start", "h.callback", "h.Dispose"}));
  EXPECT_EQ(listener->Count(Kind::Event), 1u);
  // The peer catches the exception and logs its message and type name as one error line.
  EXPECT_EQ(log->Texts(LogLevel::Error),
            std::vector<std::string>{
                "The given key was not present in the dictionary. \r\nbase::KeyNotFound"});
}

TEST_F(ClientOperationsOverTheWire, AnUnsolicitedResponseEndsInTheErrorLog) {
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, -1, Body(3));
  server.SendResponse(server.Client(), ReturnCode::Ok, Op(41), -1, Body(3));  // unregistered
  // Sent last as a marker: once the event has arrived, both responses have been handled.
  server.SendEvent(server.Client(), 6);
  ASSERT_TRUE(Pump([&] { return listener->Count(Kind::Event) == 1; }, peer));
  // The listener saw both responses, but only one error is logged. Code 9 is registered and its
  // operation throws when asked for a handler. Code 41 is unknown, and the manager just returns
  // false.
  EXPECT_EQ(listener->Count(Kind::Response), 2u);
  EXPECT_EQ(log->Texts(LogLevel::Error),
            std::vector<std::string>{
                "The method or operation is not implemented. \r\nbase::NotImplemented"});
}

TEST_F(ClientOperationsOverTheWire, TheOwnerMayReleaseThePeerInsideAnOperationCallback) {
  // Watches the peer without owning it, so the test can tell whether it was really destroyed.
  std::weak_ptr<ServerPeer> alive = peer.shared();
  auto handler = base::New<ProbeHandler>(journal, "h");
  ASSERT_TRUE(peer->OpManager().RequestOperation(
      kCodeA, handler,
      [&](const base::Ptr<IOperationHandler>&, EOpRet) {
        journal.push_back("h.callback");
        // Gives up the fixture's pointer while the peer is still in the middle of its Service
        // call, further up on the same stack.
        peer.reset();
      },
      true));
  ASSERT_TRUE(peer->OpManager().RequestOperation(kCodeA, base::New<ValueHandler>(), Note(), true));
  ServerHas(2);
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, 1, Body(3));
  server.SendResponse(server.Client(), ReturnCode::Ok, kCodeA, 2, Body(4));
  server.SendEvent(server.Client(), 6);
  // The second answer and the event are already queued when the release happens, so their absence
  // later is due to the release and not to timing.
  ASSERT_TRUE(WaitQueued(*peer, 3));
  peer->Service();
  // The peer outlives the callback and the disposal of the handler, but it is gone by the time
  // Service has returned.
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(journal, (Journal{"h.Start", "h.callback", "h.Dispose"}));
  // Nothing after the release reached anyone.
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(listener->Count(Kind::Event), 0u);
  // The server is pumped alone, as there is no peer left. It must see the connection close, which
  // shows that destroying the peer ended it.
  ASSERT_TRUE(Pump([&] { return server.Disconnected() == 1; }));
}

}  // namespace
}  // namespace protocol_test
