/*
 * Checks how records become message bodies and back, and how handlers use them. A body is a 00
 * byte for a present record followed by the members in listed order, base members first. Operation
 * records find their serializer by type, while events go through an EventRegistry that is indexed
 * by event code. Operation handlers decode inside Start, before OnStart runs; event handlers are
 * filled by ReadData and do their work later, in Exec.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "protocol/EventDataReader.h"
#include "protocol/Mathv.h"
#include "protocol/Messages.h"
#include "protocol/OperationData.h"
#include "tests/protocol/Hex.h"

namespace {

using namespace MMO::Common;
using Mathv::Vec3;
using protocol_test::Hex;
using protocol_test::ToHex;

// ---- Operation records ---------------------------------------------------------------------

struct ChangeVehicle : BaseOperation {
  EType OpType() const override { return static_cast<EType>(72); }
  // The macro's member list gives the order in the body. The values set here are what a field
  // keeps when a body ends before reaching it.
  struct Request : OperationData {
    int32_t m_vehicleId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_vehicleId)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_money = -1;
    base::NullableString m_note = "";
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_money, m_note)
  };
};

TEST(OperationRecords, EncodeAndDecodeThroughTheRecordBase) {
  ChangeVehicle::Request req;
  // 5 zigzags to 0A; the 00 in front says that the record is present.
  req.m_vehicleId = 5;
  EXPECT_EQ(ToHex(req.To()), "00 0A");
  // Through a base reference To() must still encode the members of the actual type, not those of
  // OperationData.
  const OperationData& asBase = req;
  EXPECT_EQ(ToHex(asBase.To()), "00 0A");

  // A frame's header bytes stand before the body; the offset skips them.
  auto frame = Hex("6F 00 48 01 00 00 00 00 01 06 41 78");
  // From offset 7 the body reads 00 present, 01 true, 06 for 3, and 41 78 for "x".
  auto resp = OperationData::From<ChangeVehicle::Response>(frame, 7);
  EXPECT_TRUE(resp->m_success);
  EXPECT_EQ(resp->m_money, 3);
  EXPECT_EQ(resp->m_note, "x");
  // This overload takes the type at run time. Comparing descriptor addresses shows that the object
  // made is of that very type.
  auto generic = OperationData::From(base::TypeOf<ChangeVehicle::Response>(), frame, 7);
  EXPECT_EQ(&generic->GetType(), &base::TypeOf<ChangeVehicle::Response>());

  // A body shorter than the member list keeps the constructor defaults for the rest.
  auto shortBody = Hex("00 01");
  auto partial = OperationData::From<ChangeVehicle::Response>(shortBody, 0);
  EXPECT_TRUE(partial->m_success);
  EXPECT_EQ(partial->m_money, -1);
  EXPECT_EQ(partial->m_note, "");
}

TEST(OperationRecords, AbsentOrMissingBodiesFail) {
  const auto type = &base::TypeOf<ChangeVehicle::Response>();
  struct Case {
    std::string hex;
    int32_t offset;
  };
  // 01 is not the present marker, and an empty body has no marker at all. Offsets 2 and 3 lie at
  // and past the end of two bytes, and -1 lies before the start; each must fail as a decoding
  // error.
  const Case cases[] = {{"01", 0}, {"", 0}, {"00 01", 2}, {"00 01", 3}, {"00 01", -1}};
  for (const auto& c : cases) {
    auto bytes = Hex(c.hex);
    EXPECT_THROW(OperationData::From(*type, bytes, c.offset), base::DecodeError)
        << c.hex << " @" << c.offset;
  }
  auto bytes = Hex("00");
  // A type that is not an operation record is refused as a bad cast, not reported as bad data.
  EXPECT_THROW(OperationData::From(base::TypeOf<Vec3>(), bytes, 0), base::InvalidCast);
}

struct FreshA : OperationData {
  int32_t m_a = 0;
  BASE_DERIVED_MEMBERS(FreshA, OperationData, m_a)
};
struct FreshB : OperationData {
  int32_t m_b = 0;
  BASE_DERIVED_MEMBERS(FreshB, OperationData, m_b)
};

TEST(OperationRecords, OneSerializerPerRecordType) {
  // The count covers other record types used earlier in the process, so the test compares
  // differences. FreshA and FreshB must not have a serializer yet at this point, or the
  // differences would be too small.
  size_t before = OperationData::SerializerCount();
  auto& first = OperationData::GetSerializer(base::TypeOf<FreshA>());
  FreshA a1, a2;
  a1.To();
  a2.To();
  EXPECT_EQ(&OperationData::GetSerializer(base::TypeOf<FreshA>()), &first);
  EXPECT_EQ(OperationData::SerializerCount(), before + 1);

  // A record type used first by several threads at once still gets exactly one serializer.
  std::atomic<bool> go{false};
  // Each thread writes its own slot, so the vector needs no lock.
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop variable moves on while the threads still
    // run.
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = &OperationData::GetSerializer(base::TypeOf<FreshB>());
      FreshB b;
      b.m_b = static_cast<int32_t>(i);
      // One present byte plus one varint byte: the largest index, 7, zigzags to 14.
      EXPECT_EQ(b.To().size(), 2u);
    });
  }
  // The threads spin until this store, which makes their first calls overlap as closely as
  // possible.
  go = true;
  // Joining comes before the slots are read, so the writes are complete and visible.
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(OperationData::SerializerCount(), before + 2);
}

// ---- Operation classes and handlers --------------------------------------------------------

TEST(OperationClasses, BaseOperationDefaults) {
  // The base class refuses what a concrete operation has to supply; just the manager has a
  // default, null.
  BaseOperation op;
  EXPECT_THROW(op.OpType(), base::NotImplemented);
  EXPECT_THROW(op.CreateHandler(), base::NotImplemented);
  EXPECT_THROW(op.Dispose(), base::NotImplemented);
  EXPECT_EQ(op.OpManager(), nullptr);
  ChangeVehicle cv;
  EXPECT_EQ(cv.OpType(), static_cast<EType>(72));
}

class ChangeVehicleHandler
    : public ClBaseOperationHandler<ChangeVehicle::Request, ChangeVehicle::Response> {
 public:
  ChangeVehicleHandler()
      : ClBaseOperationHandler(base::New<ChangeVehicle::Request>(),
                               base::New<ChangeVehicle::Response>()) {}
  // Copies the decoded money and turns the success flag into the return code, so the test can tell
  // from Start's result that decoding came first.
  EOpRet OnStart() override {
    seenMoney = Response()->m_money;
    return Response()->m_success ? EOpRet::SUCCESS : EOpRet::SUCCESS_NO_RESPONCE;
  }
  int32_t seenMoney = 0;
};

TEST(OperationClasses, ClientHandlerDecodesTheResponseBeforeOnStart) {
  ChangeVehicleHandler h;
  h.Request()->m_vehicleId = 9;
  // Offset 1 skips the first byte; then 00 is present, 01 true and 08 is 4.
  auto body = Hex("00 00 01 08");
  EXPECT_EQ(h.Start(body, 1), EOpRet::SUCCESS);
  EXPECT_EQ(h.seenMoney, 4);
  EXPECT_EQ(h.Request()->m_vehicleId, 9);  // the request keeps what the client put in it
  EXPECT_EQ(h.GetResponse().get(), h.Response().get());
  EXPECT_EQ(h.GetRequest().get(), h.Request().get());
  EXPECT_EQ(h.Update(), EOpRet::SUCCESS);
  h.OnFauled(ReturnCode::InvalidOperation);
  h.End();
  h.Dispose();
  // 80 promises another varint byte that is not there, so the money field cannot be read and the
  // failure leaves Start.
  auto bad = Hex("00 01 80");
  EXPECT_THROW(h.Start(bad, 0), base::DecodeError);
}

struct ServerPeerStub {
  int id = 0;
};
struct Base2Request : OperationData {
  int32_t m_a = 0;
  BASE_DERIVED_MEMBERS(Base2Request, OperationData, m_a)
};
struct Derived2Request : Base2Request {
  int32_t m_b = 0;
  BASE_DERIVED_MEMBERS(Derived2Request, Base2Request, m_b)
};
class ServingHandler : public SvBaseOperationHandler<Base2Request, FreshA, ServerPeerStub> {
 public:
  // The base constructor runs first, then the request is replaced by a derived record. Start has
  // to decode by the type of the object held, not by the template argument Base2Request.
  explicit ServingHandler(base::Ptr<ServerPeerStub> peer) : SvBaseOperationHandler(peer) {
    m_request = base::New<Derived2Request>();
  }
};

TEST(OperationClasses, ServingHandlerDecodesTheActualRequestType) {
  auto peer = base::New<ServerPeerStub>();
  ServingHandler h(peer);
  EXPECT_EQ(h.Peer().get(), peer.get());
  // 02 fills the base member m_a with 1, then 04 fills m_b with 2. Decoding as Base2Request would
  // never set m_b.
  auto body = Hex("00 02 04");
  EXPECT_EQ(h.Start(body, 0), EOpRet::SUCCESS);
  auto derived = base::As<Derived2Request>(h.Request());
  ASSERT_TRUE(derived);
  EXPECT_EQ(derived->m_a, 1);
  EXPECT_EQ(derived->m_b, 2);
}

// ---- Events --------------------------------------------------------------------------------

struct ItemJump : Data {
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  EDataType Type() const override { return EDataType::ItemJump; }
  BASE_DERIVED_MEMBERS(ItemJump, Data, m_itemId, m_itemType)
};
struct UpdateClanInfo : Data {
  int32_t m_clanId = -1;
  EDataType Type() const override { return EDataType::Rc2Cl_UpdateClanInfo; }
  BASE_DERIVED_MEMBERS(UpdateClanInfo, Data, m_clanId)
};
// The nested vector is created up front, so it exists even if the body ends early. On the wire it
// carries its own present byte.
struct ItemMoved : Data {
  int32_t m_itemId = -1;
  base::Ptr<Vec3> m_position = base::New<Vec3>();
  float m_dt = 0;
  EDataType Type() const override { return EDataType::ItemMoved; }
  BASE_DERIVED_MEMBERS(ItemMoved, Data, m_itemId, m_position, m_dt)
};
// Claims the code that ItemJump already has, to provoke the registry's duplicate check.
struct OtherJump : Data {
  EDataType Type() const override { return EDataType::ItemJump; }
  BASE_DERIVED_MEMBER_LIST(OtherJump, Data)
};
struct OutOfRange : Data {
  EDataType Type() const override { return EDataType::COUNT; }
  BASE_DERIVED_MEMBER_LIST(OutOfRange, Data)
};

// A receiver that handles only the jump event and counts what it is handed.
class JumpReceiver : public IEventDataDb {
 public:
  // Returning null declares a code unhandled. The returned handler's callback captures this, so
  // the receiver must outlive it.
  base::Ptr<IEventHandler> Instance(EDataType code) override {
    ++asked;
    if (code != EDataType::ItemJump) return nullptr;
    return base::New<EventHandler<ItemJump>>([this](const base::Ptr<ItemJump>& e) {
      ++runs;
      lastItem = e->m_itemId;
    });
  }
  int asked = 0, runs = 0;
  int32_t lastItem = 0;
};

class EventsTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so registrations do not carry over.
  void SetUp() override {
    registry.Add<ItemJump>();
    registry.Add<UpdateClanInfo>();
    registry.Add<ItemMoved>();
  }
  EventRegistry registry;
};

TEST_F(EventsTest, WorkedBodies) {
  ItemJump jump;
  jump.m_itemId = 12;
  UpdateClanInfo clan;
  clan.m_clanId = 7;
  ItemMoved moved;
  moved.m_itemId = 3;
  EXPECT_EQ(ToHex(registry.Encode(jump)), "00 18 00");
  EXPECT_EQ(ToHex(registry.Encode(clan)), "00 0E");
  // After the id 06 comes 00 for the present vector, then 80 for each of its three zero components
  // and 80 for m_dt.
  EXPECT_EQ(ToHex(registry.Encode(moved)), "00 06 00 80 80 80 80");
  auto bytes = Hex("65 22 00 18 00");
  // The arguments are the body, the event code and the offset; the first two bytes are skipped.
  auto back = base::Cast<ItemJump>(registry.From(bytes, 34, 2));
  EXPECT_EQ(back->m_itemId, 12);
  // A body that ends before the id keeps the default -1.
  auto empty = Hex("00");
  EXPECT_EQ(base::Cast<ItemMoved>(registry.From(empty, 5, 0))->m_itemId, -1);
  EXPECT_EQ(base::Cast<UpdateClanInfo>(registry.From(empty, 32, 0))->m_clanId, -1);
}

TEST_F(EventsTest, ReadDataRunsOnlyWhatTheReceiverHandles) {
  JumpReceiver receiver;
  // 12 zigzags to 18, and the last 00 is the one-byte item type.
  auto jump = Hex("00 18 00");
  auto handler = registry.ReadData(receiver, EDataType::ItemJump, jump, 0);
  ASSERT_TRUE(handler);
  EXPECT_EQ(receiver.runs, 0);  // decoding does not run the handler
  EXPECT_TRUE(handler->Exec());
  EXPECT_EQ(receiver.runs, 1);
  EXPECT_EQ(receiver.lastItem, 12);
  // A code the receiver has no handler for is not decoded: even a broken body is no failure.
  auto broken = Hex("00 80");
  EXPECT_FALSE(registry.ReadData(receiver, EDataType::ItemSynchPos, broken, 0));
  EXPECT_FALSE(registry.ReadData(receiver, EDataType::Cl2Rc_StartRevardedAds, broken, 0));
  EXPECT_EQ(
      EventDataReader::InvalidEventText(EventDataReader::kBattlePrefix, EDataType::ItemSynchPos),
      "NET: Invalid reading event data! Event:ItemSynchPos");
  EXPECT_EQ(EventDataReader::InvalidEventText(EventDataReader::kAccountPrefix,
                                              EDataType::Cl2Rc_FinishRevardedAds),
            "RC_NET: Invalid reading event data! Event:Cl2Rc_FinishRevardedAds");
  // A handled code whose body fails is a decoding failure for the caller.
  EXPECT_THROW(registry.ReadData(receiver, EDataType::ItemJump, broken, 0), base::DecodeError);
}

TEST_F(EventsTest, RegistryFailures) {
  // A second type for a taken code and a code at COUNT are rejected when they are added, each with
  // its own error.
  EXPECT_THROW(registry.Add<OtherJump>(), base::ArgumentError);
  EXPECT_THROW(registry.Add<OutOfRange>(), base::ArgumentOutOfRange);
  auto body = Hex("00");
  // Nothing is registered for 18 or 40 in this fixture, so decoding fails as bad input. Asking for
  // the serializer of 40 directly gives an index error.
  EXPECT_THROW(registry.From(body, 18, 0), base::DecodeError);
  EXPECT_THROW(registry.From(body, 40, 0), base::DecodeError);
  EXPECT_THROW(registry.From(Hex("01"), 34, 0), base::DecodeError);
  EXPECT_THROW(registry.GetSerializer(40, base::TypeOf<ItemJump>()), base::IndexOutOfRange);
  EventHandler<ItemJump> handler([](const base::Ptr<ItemJump>&) {});
  // A handler accepts just its own event type; the data is there for Exec once SetData has
  // succeeded.
  EXPECT_THROW(handler.SetData(base::New<UpdateClanInfo>()), base::InvalidCast);
  handler.SetData(base::New<ItemJump>());
  EXPECT_TRUE(handler.Data());
}

TEST_F(EventsTest, OneSerializerPerCodeUnderConcurrentFirstUse) {
  std::atomic<bool> go{false};
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      ItemJump e;
      e.m_itemId = 12;
      EXPECT_EQ(ToHex(registry.Encode(e)), "00 18 00");
      // The address is taken after encoding, so a serializer replaced by a racing thread would
      // show up as a second address in the set.
      seen[i] = &registry.GetSerializer(34, base::TypeOf<ItemJump>());
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(EventFrames, EventDataFromARecord) {
  ItemJump jump;
  jump.m_itemId = 12;
  MMO::Network::Packets::EventData e(jump);
  EXPECT_EQ(e.Code(), 34);
  // The body is built straight from the record with no header in front, so it starts at offset 0
  // and equals jump.To().
  EXPECT_EQ(e.DataOffset(), 0);
  ASSERT_TRUE(e.Parameters());
  EXPECT_EQ(ToHex(*e.Parameters()), "00 18 00");
  EXPECT_EQ(ToHex(jump.To()), "00 18 00");
}

}  // namespace
