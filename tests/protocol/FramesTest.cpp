// The frame writers byte for byte, the serving side's half of the worked example included.

#include "protocol/Frames.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "tests/protocol/Hex.h"

namespace protocol_test {
namespace {

using MMO::Common::EType;
using MMO::Common::ReturnCode;
namespace Packets = MMO::Network::Packets;

// Each row gives a body and the whole frame expected around it. A request is 6F, the type, a
// four-byte id, then the body; an answer puts the return code between 6F and the type; an event is
// 65, its code, then the body.
TEST(Frames, WritersByteForByte) {
  struct Case {
    const char* name;
    std::vector<uint8_t> (*write)(const std::vector<uint8_t>& body);
    std::string body;
    std::string frame;
  };
  const Case cases[] = {
      {"WorkedRequest",
       [](const std::vector<uint8_t>& b) {
         std::vector<uint8_t> out;
         Packets::WriteRequestFrame(out, static_cast<EType>(9), 1, b);
         return out;
       },
       "00 40", "6F 09 01 00 00 00 00 40"},
      {"WorkedFailedAnswerCarriesNoBody",
       [](const std::vector<uint8_t>& b) {
         std::vector<uint8_t> out;
         // The body is passed in but must not come out: with InvalidOperation, 54 or 36 in hex,
         // the frame stops after the id.
         Packets::WriteResponseFrame(out, ReturnCode::InvalidOperation, static_cast<EType>(9), 1,
                                     b);
         return out;
       },
       "00 40", "6F 36 09 01 00 00 00"},
      {"AnswerWithBody",
       [](const std::vector<uint8_t>& b) {
         std::vector<uint8_t> out;
         // Type 77 goes out as 4D, and id -1 as four FF bytes, its two's complement form.
         Packets::WriteResponseFrame(out, ReturnCode::Ok, static_cast<EType>(77), -1, b);
         return out;
       },
       "00 02", "6F 00 4D FF FF FF FF 00 02"},
      {"Event",
       [](const std::vector<uint8_t>& b) {
         std::vector<uint8_t> out;
         Packets::WriteEventFrame(out, 0x22, b);
         return out;
       },
       "00 18", "65 22 00 18"},
      {"RequestIdLittleEndian",
       [](const std::vector<uint8_t>& b) {
         std::vector<uint8_t> out;
         Packets::WriteRequestFrame(out, static_cast<EType>(0), 0x01020304, b);
         return out;
       },
       "", "6F 00 04 03 02 01"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(c.write(Hex(c.body))), c.frame) << c.name;
}

TEST(Frames, AWriterReplacesWhatTheBufferHeld) {
  // Nine old bytes, more than the two-byte result, would show if the writer appended or overwrote
  // only the front.
  std::vector<uint8_t> out = Hex("AA BB CC DD EE FF 11 22 33");
  Packets::WriteEventFrame(out, 5, {});
  EXPECT_EQ(ToHex(out), "65 05");
  EXPECT_EQ(Packets::ReadInt32(Hex("FE FF FF 7F").data()), 0x7FFFFFFE);
  // The last byte is the most significant, so 80 there sets the sign bit.
  EXPECT_EQ(Packets::ReadInt32(Hex("00 00 00 80").data()), INT32_MIN);
}

}  // namespace
}  // namespace protocol_test
