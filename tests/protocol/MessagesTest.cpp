/*
 * Checks the message objects that carry requests, responses and events. A message can hold its
 * payload in two ways: as a shared byte array, or as a view of received bytes that belong to
 * someone else. Bytes() reads from whichever is there, while Parameters() makes an array from a
 * view when asked. The tests therefore watch pointers as well as contents, since the order of
 * reading, copying and ending decides what survives the receive buffer.
 */
#include "protocol/Messages.h"

#include <gtest/gtest.h>

#include "protocol/OperationInterfaces.h"

namespace {

using MMO::Common::EType;
using MMO::Common::ReturnCode;
using namespace MMO::Network;
using namespace MMO::Network::Packets;

TEST(Messages, ResponseTakesCodeAndIdFromItsRequest) {
  auto body = base::New<std::vector<uint8_t>>(std::vector<uint8_t>{0x6F, 0x00, 0x09, 0x00});
  OperationRequest request(static_cast<EType>(9), 41, body, 0);
  OperationResponse response(request, ReturnCode::InvalidOperation, nullptr, 7);
  EXPECT_EQ(response.OperationCode(), static_cast<EType>(9));
  EXPECT_EQ(response.UniqId(), 41);
  EXPECT_EQ(response.ReturnCode(), ReturnCode::InvalidOperation);
  EXPECT_FALSE(response.Parameters());
  EXPECT_EQ(response.DataOffset(), 7);
  // BytesOf turns a null array into an empty range, so callers can read a response without
  // parameters without a null check.
  EXPECT_TRUE(BytesOf(response.Parameters()).empty());
  EXPECT_EQ(BytesOf(request.Parameters()).size(), 4u);
}

TEST(Messages, EventDataInitRefillsTheSameObject) {
  EventData e;
  auto first = base::New<std::vector<uint8_t>>(std::vector<uint8_t>{0x65, 0x05, 0x00});
  e.Init(5, first, 2);
  auto second = base::New<std::vector<uint8_t>>(std::vector<uint8_t>{0x65, 0x22, 0x00, 0x18});
  // 34 is the 22 in the second byte, and offset 2 points just past it, where the body starts. Code
  // and array must both be replaced.
  e.Init(34, second, 2);
  EXPECT_EQ(e.Code(), 34);
  EXPECT_EQ(e.Parameters().get(), second.get());
  EXPECT_EQ(e.DataOffset(), 2);
}

// Received bytes are read where they lie; an array is made only when one is asked for, and a
// copy of the message never refers to the received bytes.
TEST(Messages, ReceivedBytesAreReadWhereTheyLieAndCopiedOnlyOnDemand) {
  std::vector<uint8_t> wire{0x6F, 0x00, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x41};
  OperationResponse response;
  response.SetReceived(wire);
  EXPECT_EQ(response.Bytes().data(), wire.data());
  EXPECT_EQ(response.Bytes().size(), wire.size());
  // Copied before an array exists, so the copy has to make its own; it could not outlive the wire
  // bytes otherwise.
  OperationResponse copy = response;
  const ByteArray& array = response.Parameters();
  ASSERT_TRUE(array);
  EXPECT_EQ(*array, wire);
  EXPECT_NE(array->data(), wire.data());
  EXPECT_EQ(response.Bytes().data(), wire.data());  // still read in place
  // The size is unchanged, so the storage stays and is overwritten in place: the view in response
  // now sees EE, while both arrays must still begin with 6F.
  wire.assign(wire.size(), 0xEE);                   // the received bytes go
  ASSERT_TRUE(copy.Parameters());
  EXPECT_EQ(copy.Parameters()->front(), 0x6F);
  EXPECT_EQ(copy.Bytes().data(), copy.Parameters()->data());
  EXPECT_EQ(array->front(), 0x6F);

  // Setting null parameters must also drop the view, or Bytes() would go on reading the received
  // data.
  response.SetParameters(nullptr);
  EXPECT_FALSE(response.Parameters());
  EXPECT_TRUE(response.Bytes().empty());
}

TEST(Messages, AReceivedEventForgetsItsBytesAtTheEndButKeepsACopyMade) {
  std::vector<uint8_t> wire{0x65, 0x05, 0x00, 0x40};
  EventData e;
  e.InitReceived(5, wire, 2);
  EXPECT_EQ(e.Code(), 5);
  EXPECT_EQ(e.DataOffset(), 2);
  EXPECT_EQ(e.Bytes().data(), wire.data());
  // No array was asked for, so nothing may remain once the view ends.
  e.EndReceived();
  EXPECT_TRUE(e.Bytes().empty());
  EXPECT_FALSE(e.Parameters());

  e.InitReceived(6, wire, 2);
  // Asking before EndReceived makes the array, which the event then keeps and shares with its
  // copies.
  const ByteArray kept = e.Parameters();
  e.EndReceived();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, wire);
  EXPECT_EQ(e.Parameters().get(), kept.get());
  EventData copy = e;
  EXPECT_EQ(copy.Parameters().get(), kept.get());
}

TEST(Messages, SendParametersDefaultToReliableOrdered) {
  EXPECT_EQ(SendParameters().DeliveryMethod(), Delivery::ReliableOrdered);
  EXPECT_EQ(SendParameters(Delivery::Sequenced).DeliveryMethod(), Delivery::Sequenced);
}

// The transport's values are passed through unchanged and the names reach the logs.
TEST(Messages, EnumerationValuesAndNames) {
  struct Case {
    std::string name;
    std::string actual;
  };
  // The names are compared exactly as the enumerators are spelled, "Responce" included.
  const Case cases[] = {
      {"ReliableOrdered", base::EnumName(Delivery::ReliableOrdered)},
      {"Sequenced", base::EnumName(Delivery::Sequenced)},
      {"TimeoutDisconnect", base::EnumName(StatusCode::TimeoutDisconnect)},
      {"InvalidProtocol", base::EnumName(DisconnectReason::InvalidProtocol)},
      {"OnNoResponce", base::EnumName(ReturnCode::OnNoResponce)},
      {"SUCCESS_NO_RESPONCE", base::EnumName(MMO::Common::EOpRet::SUCCESS_NO_RESPONCE)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.name);
  EXPECT_EQ(static_cast<int32_t>(Delivery::ReliableOrdered), 3);
  EXPECT_EQ(static_cast<int32_t>(DisconnectReason::ConnectionRejected), 5);
  // 54 is the 36 that follows 6F in a failed answer's frame.
  EXPECT_EQ(static_cast<uint8_t>(ReturnCode::InvalidOperation), 54);
  // Type and return code each take one byte in a frame, so a wider enum would no longer match that
  // layout.
  EXPECT_EQ(sizeof(EType), 1u);
  EXPECT_EQ(sizeof(ReturnCode), 1u);
}

}  // namespace
