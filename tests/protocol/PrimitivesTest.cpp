/*
 * Pins the exact bytes of single values as P and TeskSerializer write and read them, from
 * integers, floats and decimals to texts, dates and guids. Tables of forms pair a value with hex
 * text: Encode runs the writer and compares with the hex, then DecodeAll feeds that same hex to
 * the reader. The round-trip tests cover limits without spelling out bytes. The remaining tests
 * feed short or malformed input, where a length-prefixed run that ends early may be accepted with
 * fewer bytes, while a missing single byte or a bad count throws base::DecodeError.
 */
#include "protocol/Primitives.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "protocol/TeskSerializer.h"
#include "tests/protocol/Hex.h"

namespace {

using namespace MMO::Serialization;
using protocol_test::Hex;
using protocol_test::ToHex;
using P = PrimitivesConvertion;

// Hands a fresh writer to the callback and returns what it wrote as hex text, so a mismatch prints
// readable bytes.
template <class F>
std::string Encode(F&& write) {
  ByteWriter w;
  write(w);
  return ToHex(w.Bytes());
}

// Reads a value from `hex` and checks that every byte was used.
template <class F>
auto DecodeAll(const std::string& hex, F&& read) {
  // The bytes sit in a named local that outlives the reader. The leftover check uses EXPECT
  // because gtest's ASSERT macros cannot stand in a function that returns a value; a failed check
  // is recorded and v is still returned.
  auto bytes = Hex(hex);
  ByteReader r(bytes);
  auto v = read(r);
  EXPECT_TRUE(r.AtEnd()) << hex;
  return v;
}

// Pairs a value with its expected bytes, written as spaced upper-case hex because the comparison
// with Encode is on text.
template <class T>
struct Form {
  T value;
  std::string hex;
};

// Callers name T explicitly. It fixes both function pointer types, and that picks the matching
// overload when &P::WriteVarInt is passed.
template <class T>
void CheckForms(const std::vector<Form<T>>& cases, void (*write)(ByteWriter&, T),
                T (*read)(ByteReader&)) {
  for (const auto& c : cases) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { write(w, c.value); }), c.hex);
    // Decoding starts from the expected hex, not from the bytes just written, so a mistake shared
    // by writer and reader still shows.
    auto back = DecodeAll(c.hex, read);
    EXPECT_EQ(back, c.value) << c.hex;
  }
}

TEST(PrimitiveForms, Int32ZigzagVarint) {
  // Zigzag maps n >= 0 to 2n and n < 0 to -2n - 1, then seven bits go out per byte, lowest first,
  // with bit 7 set while more follow. 300 becomes 600: the low seven bits 0x58 give D8, and 600 >>
  // 7 gives 04. -300 becomes 599, so D7 04.
  CheckForms<int32_t>({{0, "00"},
                       {1, "02"},
                       {-1, "01"},
                       {63, "7E"},
                       {64, "80 01"},
                       {300, "D8 04"},
                       {-300, "D7 04"},
                       {2147483647, "FE FF FF FF 0F"},
                       {std::numeric_limits<int32_t>::min(), "FF FF FF FF 0F"}},
                      &P::WriteVarInt, &P::ReadVarInt32);
}

TEST(PrimitiveForms, Int64AndUnsignedVarints) {
  // The limits zigzag to values that use bit 63. Nine bytes hold 63 bits, so a tenth byte, 01,
  // carries the last one.
  CheckForms<int64_t>({{0, "00"},
                       {-1, "01"},
                       {std::numeric_limits<int64_t>::max(), "FE FF FF FF FF FF FF FF FF 01"},
                       {std::numeric_limits<int64_t>::min(), "FF FF FF FF FF FF FF FF FF 01"}},
                      &P::WriteVarInt, &P::ReadVarInt64);
  // Unsigned values skip the zigzag step: 300 goes out as AC 02 here, against D8 04 for the signed
  // type.
  CheckForms<uint32_t>({{0, "00"}, {300, "AC 02"}, {0xFFFFFFFFu, "FF FF FF FF 0F"}},
                       &P::WriteVarInt, &P::ReadVarUInt32);
  // 127 is the last value that fits one byte; 128 needs the continuation bit and becomes 80 01.
  CheckForms<uint64_t>(
      {{0, "00"}, {127, "7F"}, {128, "80 01"}, {~0ull, "FF FF FF FF FF FF FF FF FF 01"}},
      &P::WriteVarInt, &P::ReadVarUInt64);
}

TEST(PrimitiveForms, NullableIntegers) {
  using O32 = std::optional<int32_t>;
  // One marker byte covers null (80) and 0 to 63 (0x40 | value, so 5 is 45). Other values put 00
  // first and then the plain zigzag varint: 64 becomes 128, hence 00 80 01. Negative numbers have
  // no one-byte form, so -1 takes 00 01.
  CheckForms<O32>({{std::nullopt, "80"},
                   {5, "45"},
                   {63, "7F"},
                   {64, "00 80 01"},
                   {100, "00 C8 01"},
                   {-1, "00 01"},
                   {0, "40"}},
                  &P::WriteVarInt, &P::ReadVarInt32Nullable);
  using OU32 = std::optional<uint32_t>;
  // After the 00 marker an unsigned value is again not zigzagged, so 300 ends in AC 02.
  CheckForms<OU32>({{std::nullopt, "80"}, {63, "7F"}, {300, "00 AC 02"}}, &P::WriteVarInt,
                   &P::ReadVarUInt32Nullable);
  using O64 = std::optional<int64_t>;
  CheckForms<O64>({{std::nullopt, "80"}, {7, "47"}, {-2, "00 03"}}, &P::WriteVarInt,
                  &P::ReadVarInt64Nullable);
  using OU64 = std::optional<uint64_t>;
  // 64 is the first value past the one-byte range. Without zigzag it needs one byte after the
  // marker.
  CheckForms<OU64>({{std::nullopt, "80"}, {64, "00 40"}}, &P::WriteVarInt,
                   &P::ReadVarUInt64Nullable);
}

TEST(PrimitiveForms, Flagged16Bit) {
  // Bit 7 set means the low seven bits are the value, so 5 is 85. Otherwise the first byte counts
  // the little-endian bytes that follow: 200 takes one (01 C8) and 1000, 0x03E8, takes two (02 E8
  // 03). Negative values use both bytes of their two's complement, so -2 is 02 FE FF.
  CheckForms<int16_t>({{0, "80"},
                       {5, "85"},
                       {127, "FF"},
                       {128, "01 80"},
                       {200, "01 C8"},
                       {255, "01 FF"},
                       {256, "02 00 01"},
                       {1000, "02 E8 03"},
                       {-2, "02 FE FF"},
                       {std::numeric_limits<int16_t>::max(), "02 FF 7F"},
                       {std::numeric_limits<int16_t>::min(), "02 00 80"}},
                      &P::WriteVarInt, &P::ReadVarInt16);
  CheckForms<uint16_t>({{0, "80"}, {127, "FF"}, {200, "01 C8"}, {65535, "02 FF FF"}},
                       &P::WriteVarInt, &P::ReadVarUInt16);
  using O16 = std::optional<int16_t>;
  // The nullable form gives 80 to null, so the one-byte range shrinks to 0 to 63 with bit 6 as its
  // flag. 64 to 255 move to the counted form: 64 is 01 40, although the plain form would hold it
  // in one byte.
  CheckForms<O16>({{std::nullopt, "80"},
                   {5, "45"},
                   {63, "7F"},
                   {64, "01 40"},
                   {127, "01 7F"},
                   {-2, "02 FE FF"}},
                  &P::WriteVarInt, &P::ReadVarInt16Nullable);
  using OU16 = std::optional<uint16_t>;
  // Zero is 40 here and 80 in the plain form, while 80 here means null. A reader of the wrong kind
  // would therefore mistake one for the other.
  CheckForms<OU16>({{std::nullopt, "80"}, {0, "40"}, {65535, "02 FF FF"}}, &P::WriteVarInt,
                   &P::ReadVarUInt16Nullable);
}

// Floats compare by bit pattern, so -0.0 and NaN payloads are checked exactly.
TEST(PrimitiveForms, TrimmedFloatAndDouble) {
  struct F32 {
    float v;
    std::string hex;
  };
  // Zero bytes at the low end of the little-endian bits are dropped. 1.0f is 0x3F800000, which
  // leaves 80 3F behind a count of 2. If one byte below 0x80 is left it merges with the flag: 2.0f
  // leaves 40 and becomes C0. -2.0f leaves C0, whose bit 7 is taken, so it needs the counted form
  // 01 C0.
  const F32 floats[] = {{0.0f, "80"},
                        {2.0f, "C0"},
                        {0.5f, "BF"},
                        {-2.0f, "01 C0"},
                        {1.0f, "02 80 3F"},
                        {100.0f, "02 C8 42"},
                        {0.1f, "04 CD CC CC 3D"},
                        {-0.0f, "01 80"},
                        {-1.0f, "02 80 BF"}};
  for (const auto& c : floats) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { P::WriteVarDecimal(w, c.v); }), c.hex);
    float back = DecodeAll(c.hex, &P::ReadVarSingle);
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(c.v)) << c.hex;
  }
  struct F64 {
    double v;
    std::string hex;
  };
  // The same trimming over eight bytes: 1.0 is 0x3FF0000000000000 and keeps F0 3F, while 0.1 has
  // no zero byte at its low end and needs the full 08 run.
  const F64 doubles[] = {
      {1.0, "02 F0 3F"}, {0.1, "08 9A 99 99 99 99 99 B9 3F"}, {0.0, "80"}, {2.0, "C0"}};
  for (const auto& c : doubles) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { P::WriteVarDecimal(w, c.v); }), c.hex);
    double back = DecodeAll(c.hex, &P::ReadVarDouble);
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.v)) << c.hex;
  }
  struct OF32 {
    std::optional<float> v;
    std::string hex;
  };
  // With bit 6 as the flag just six bits are left for the value. 0.5f leaves 3F and merges to 7F,
  // but 2.0f leaves 40, which does not fit, and becomes 01 40.
  const OF32 nullable[] = {
      {std::nullopt, "80"}, {0.0f, "40"}, {0.5f, "7F"}, {2.0f, "01 40"}, {1.0f, "02 80 3F"}};
  for (const auto& c : nullable) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { P::WriteVarDecimal(w, c.v); }), c.hex);
    auto back = DecodeAll(c.hex, &P::ReadVarSingleNullable);
    // ASSERT stops the test on a mismatch, so when back holds a value below, c.v holds one too and
    // can be dereferenced.
    ASSERT_EQ(back.has_value(), c.v.has_value()) << c.hex;
    if (back) {
      EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(*c.v));
    }
  }
  // As a double, 0.5 is 0x3FE0000000000000 and leaves two bytes, so it misses the one-byte form
  // that the float gets.
  EXPECT_EQ(Encode([](ByteWriter& w) { P::WriteVarDecimal(w, std::optional<double>(0.5)); }),
            "02 E0 3F");
  EXPECT_EQ(Encode([](ByteWriter& w) { P::WriteVarDecimal(w, std::optional<double>(2.0)); }),
            "01 40");
}

TEST(PrimitiveForms, TrimmedDecimal) {
  struct Case {
    Decimal v;
    std::string hex;
  };
  // Whole numbers 0 to 127 merge into one byte, so 100 is E4. Otherwise the layout is low, middle,
  // high and flags words, little-endian, with zero bytes dropped at the high end. -1 has its sign
  // in the very last byte and needs all 16. 1.5 is 15 with scale 1; the scale sits in byte 15, so
  // the count is 0F. The largest value has zero flags and stops after 12 bytes.
  const Case cases[] = {
      {Decimal(0), "80"},
      {Decimal(1), "81"},
      {Decimal(100), "E4"},
      {Decimal(1000), "02 E8 03"},
      {Decimal(-1), "10 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80"},
      {Decimal::FromParts(15, 0, 0, false, 1), "0F 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
      {Decimal::FromParts(~0u, ~0u, ~0u, false, 0), "0C FF FF FF FF FF FF FF FF FF FF FF FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { P::WriteVarDecimal(w, c.v); }), c.hex);
    EXPECT_EQ(DecodeAll(c.hex, &P::ReadVarDecimal), c.v) << c.hex;
  }
  struct NCase {
    std::optional<Decimal> v;
    std::string hex;
  };
  // The one-byte range ends at 63, as for the nullable integers: 5 is 45 and 64 becomes 01 40.
  const NCase nullable[] = {
      {std::nullopt, "80"}, {Decimal(0), "40"}, {Decimal(5), "45"}, {Decimal(64), "01 40"}};
  for (const auto& c : nullable) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { P::WriteVarDecimal(w, c.v); }), c.hex);
    EXPECT_EQ(DecodeAll(c.hex, &P::ReadVarDecimalNullable), c.v) << c.hex;
  }
}

// Every width at 0, -1 and its limits, and the nullable forms around their one-byte range.
template <class T>
void RoundTripInteger(void (*write)(ByteWriter&, T), T (*read)(ByteReader&)) {
  using L = std::numeric_limits<T>;
  // 63/64 and 127/128 are the borders where the forms grow by a byte or change their marker.
  std::vector<T> values = {
      T(0), T(1), T(63), T(64), T(127), T(128), L::max(), L::min(), static_cast<T>(L::max() - 1)};
  // -64 zigzags to 127 and still fits one varint byte; -65 zigzags to 129 and needs two. For
  // unsigned types these casts would wrap into large values, so they are left out.
  if constexpr (L::is_signed) values.insert(values.end(), {T(-1), T(-64), T(-65), T(L::min() + 1)});
  for (T v : values) {
    ByteWriter w;
    write(w, v);
    auto bytes = w.Take();
    ByteReader r(bytes);
    EXPECT_EQ(read(r), v) << ToHex(bytes);
    EXPECT_TRUE(r.AtEnd());
  }
}

template <class T>
void RoundTripNullable(void (*write)(ByteWriter&, std::optional<T>),
                       std::optional<T> (*read)(ByteReader&)) {
  using L = std::numeric_limits<T>;
  // T(63) and T(64) straddle the end of the nullable one-byte range, and nullopt checks that null
  // does not come back as a number.
  std::vector<std::optional<T>> values = {std::nullopt, T(0),     T(63),  T(64),
                                          L::max(),     L::min(), T(127), T(128)};
  if constexpr (L::is_signed) values.push_back(T(-1));
  for (auto v : values) {
    ByteWriter w;
    write(w, v);
    auto bytes = w.Take();
    ByteReader r(bytes);
    EXPECT_EQ(read(r), v) << ToHex(bytes);
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST(PrimitiveRoundTrip, IntegersAtTheirEdges) {
  // The explicit type selects the WriteVarInt overload; the reader's name must agree with it or
  // the call does not compile.
  RoundTripInteger<int16_t>(&P::WriteVarInt, &P::ReadVarInt16);
  RoundTripInteger<uint16_t>(&P::WriteVarInt, &P::ReadVarUInt16);
  RoundTripInteger<int32_t>(&P::WriteVarInt, &P::ReadVarInt32);
  RoundTripInteger<uint32_t>(&P::WriteVarInt, &P::ReadVarUInt32);
  RoundTripInteger<int64_t>(&P::WriteVarInt, &P::ReadVarInt64);
  RoundTripInteger<uint64_t>(&P::WriteVarInt, &P::ReadVarUInt64);
  RoundTripNullable<int16_t>(&P::WriteVarInt, &P::ReadVarInt16Nullable);
  RoundTripNullable<uint16_t>(&P::WriteVarInt, &P::ReadVarUInt16Nullable);
  RoundTripNullable<int32_t>(&P::WriteVarInt, &P::ReadVarInt32Nullable);
  RoundTripNullable<uint32_t>(&P::WriteVarInt, &P::ReadVarUInt32Nullable);
  RoundTripNullable<int64_t>(&P::WriteVarInt, &P::ReadVarInt64Nullable);
  RoundTripNullable<uint64_t>(&P::WriteVarInt, &P::ReadVarUInt64Nullable);
}

TEST(PrimitiveRoundTrip, FloatingPointAtTheirEdges) {
  using F = std::numeric_limits<float>;
  using D = std::numeric_limits<double>;
  // denorm_min has just its lowest bit set, so no low byte can be trimmed. Infinity and NaN are
  // included because the form works on bits and must not depend on arithmetic.
  const float floats[] = {0.0f,          -0.0f,          1.0f,           -1.0f,
                          F::max(),      F::lowest(),    F::min(),       F::denorm_min(),
                          F::infinity(), -F::infinity(), F::quiet_NaN(), 0.3f};
  for (float v : floats) {
    for (bool nullable : {false, true}) {
      ByteWriter w;
      if (nullable)
        P::WriteVarDecimal(w, std::optional<float>(v));
      else
        P::WriteVarDecimal(w, v);
      auto bytes = w.Take();
      ByteReader r(bytes);
      // value() throws if the nullable reader returns null, so a number mistaken for null cannot
      // pass. Zero is the delicate case: it must be written as 40, since 00 reads as null for
      // floats.
      float back = nullable ? P::ReadVarSingleNullable(r).value() : P::ReadVarSingle(r);
      EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v)) << ToHex(bytes);
      EXPECT_TRUE(r.AtEnd());
    }
  }
  const double doubles[] = {0.0,           -0.0,           D::max(),
                            D::lowest(),   D::min(),       D::denorm_min(),
                            D::infinity(), D::quiet_NaN(), 1e-300};
  for (double v : doubles) {
    for (bool nullable : {false, true}) {
      ByteWriter w;
      if (nullable)
        P::WriteVarDecimal(w, std::optional<double>(v));
      else
        P::WriteVarDecimal(w, v);
      auto bytes = w.Take();
      ByteReader r(bytes);
      // The double readers follow the same pattern, with value() turning an unexpected null into a
      // failure.
      double back = nullable ? P::ReadVarDoubleNullable(r).value() : P::ReadVarDouble(r);
      EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << ToHex(bytes);
    }
  }
}

TEST(PrimitiveRoundTrip, DecimalsAtTheirEdges) {
  // The set covers both 64-bit limits, the most negative 96-bit value, the smallest step at scale
  // 28, and a zero that carries a sign and a scale.
  const Decimal values[] = {Decimal(0),
                            Decimal(-1),
                            Decimal(std::numeric_limits<int64_t>::min()),
                            Decimal(std::numeric_limits<int64_t>::max()),
                            Decimal::FromParts(~0u, ~0u, ~0u, true, 0),
                            Decimal::FromParts(1, 0, 0, false, 28),
                            Decimal::FromParts(0, 0, 0, true, 3)};
  for (const Decimal& v : values) {
    for (bool nullable : {false, true}) {
      ByteWriter w;
      if (nullable)
        P::WriteVarDecimal(w, std::optional<Decimal>(v));
      else
        P::WriteVarDecimal(w, v);
      auto bytes = w.Take();
      ByteReader r(bytes);
      Decimal back = nullable ? P::ReadVarDecimalNullable(r).value() : P::ReadVarDecimal(r);
      EXPECT_EQ(back, v) << ToHex(bytes);
    }
  }
  // 28 is the largest scale FromParts takes; 29 is refused at construction, before any writing.
  EXPECT_THROW(Decimal::FromParts(1, 0, 0, false, 29), base::ArgumentOutOfRange);
}

// ---- Reading at the end of the input and malformed numbers ---------------------------------

TEST(PrimitiveReading, OverlongVarintsFailAfterOneMoreByte) {
  struct Case {
    std::string hex;
    bool wide;
    std::string message;
    size_t consumed;
  };
  // A 32-bit varint has at most five bytes and a 64-bit one ten. If the last of these still has
  // bit 7 set, one further byte is consumed before the failure, hence positions 6 and 11. In the
  // first case that byte is 00, which would end a varint, and the read still fails.
  const Case cases[] = {
      {"FF FF FF FF FF 00 00", false, "Invalid integer value in the input stream.", 6},
      {"80 80 80 80 80 80", false, "Invalid integer value in the input stream.", 6},
      {"FF FF FF FF FF FF FF FF FF FF 00 00", true, "Invalid integer long in the input stream.",
       11},
  };
  for (const auto& c : cases) {
    auto bytes = Hex(c.hex);
    ByteReader r(bytes);
    // A try block takes the place of EXPECT_THROW because the message and the reader's position
    // after the failure are both checked.
    try {
      if (c.wide)
        P::ReadVarInt64(r);
      else
        P::ReadVarInt32(r);
      ADD_FAILURE() << c.hex;
    } catch (const base::DecodeError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(r.Position(), c.consumed);
    }
  }
}

TEST(PrimitiveReading, BitsBeyondTheWidthAreDropped) {
  // Four bytes supply 28 bits, so just the low four bits of the fifth fit: 7F counts as 0F. In the
  // next case 10 would set bit 32, which is lost, and the result is 0. For 64 bits the tenth byte
  // supplies one bit.
  EXPECT_EQ(DecodeAll("FF FF FF FF 7F", &P::ReadVarUInt32), 0xFFFFFFFFu);
  EXPECT_EQ(DecodeAll("80 80 80 80 10", &P::ReadVarUInt32), 0u);
  EXPECT_EQ(DecodeAll("FF FF FF FF FF FF FF FF FF 7F", &P::ReadVarUInt64), ~0ull);
}

TEST(PrimitiveReading, NullableMarkers) {
  // The low bits of a 0x00-type marker are ignored for 32- and 64-bit integers.
  EXPECT_EQ(DecodeAll("05 02", &P::ReadVarInt32Nullable), std::optional<int32_t>(1));
  EXPECT_EQ(DecodeAll("00 02", &P::ReadVarInt32Nullable), std::optional<int32_t>(1));
  // 3F has all six low bits set, the widest marker that still means a value follows; 03 then
  // zigzags back to -2.
  EXPECT_EQ(DecodeAll("3F 03", &P::ReadVarInt64Nullable), std::optional<int64_t>(-2));
  // Any marker with bit 7 set is null.
  EXPECT_EQ(DecodeAll("C5", &P::ReadVarInt32Nullable), std::nullopt);
  // FF is null here, although the plain decimal form reads the same byte as 127.
  EXPECT_EQ(DecodeAll("FF", &P::ReadVarDecimalNullable), std::nullopt);
  // For floats 0x00 is null as well.
  EXPECT_EQ(DecodeAll("00", &P::ReadVarSingleNullable), std::nullopt);
  EXPECT_EQ(DecodeAll("00", &P::ReadVarDoubleNullable), std::nullopt);
  // The nullable 16-bit reader differs: it takes 00 as a run of zero bytes, which gives the number
  // 0 and not null.
  EXPECT_EQ(DecodeAll("00", &P::ReadVarInt16Nullable), std::optional<int16_t>(0));
}

TEST(PrimitiveReading, ASingleBytePastTheEndFails) {
  using Reader = std::function<void(ByteReader&)>;
  struct Case {
    std::string hex;
    Reader read;
  };
  // These inputs lack a byte that has no fallback. 80 promises another varint byte, 01 is a date
  // kind without ticks, 41 is half of a two-byte char, and 20 announces 16 guid bytes of which two
  // are present.
  const Case cases[] = {
      {"", [](ByteReader& r) { P::ReadVarInt32(r); }},
      {"80", [](ByteReader& r) { P::ReadVarInt32(r); }},
      {"FF FF", [](ByteReader& r) { P::ReadVarUInt64(r); }},
      {"", [](ByteReader& r) { P::ReadVarInt16(r); }},
      {"", [](ByteReader& r) { P::ReadVarSingle(r); }},
      {"", [](ByteReader& r) { P::ReadVarDecimalNullable(r); }},
      {"00", [](ByteReader& r) { P::ReadVarInt32Nullable(r); }},
      {"", [](ByteReader& r) { TeskSerializer::ReadString(r); }},
      {"", [](ByteReader& r) { TeskSerializer::ReadBoolean(r); }},
      {"01", [](ByteReader& r) { TeskSerializer::ReadDateTime(r); }},
      {"41", [](ByteReader& r) { TeskSerializer::ReadChar(r); }},
      {"20 01 02", [](ByteReader& r) { TeskSerializer::ReadGuid(r); }},
  };
  for (const auto& c : cases) {
    auto bytes = Hex(c.hex);
    ByteReader r(bytes);
    EXPECT_THROW(c.read(r), base::DecodeError) << "'" << c.hex << "'";
  }
}

// A length-prefixed number run that ends early is taken as far as it goes.
TEST(PrimitiveReading, ShortRunsAreTakenAsFarAsTheyGo) {
  // The count says two bytes but one is there; it becomes the low byte, and the absent high byte
  // counts as zero.
  EXPECT_EQ(DecodeAll("02 E8", &P::ReadVarInt16), 0xE8);
  EXPECT_EQ(DecodeAll("02", &P::ReadVarUInt16), 0);
  // Float runs sit at the high end: the first of two kept bytes fills byte 2 of 4.
  EXPECT_EQ(std::bit_cast<uint32_t>(DecodeAll("02 80", &P::ReadVarSingle)), 0x00800000u);
  // Eight kept bytes start at byte 0, so the single 9A lands in the lowest byte and the rest stay
  // zero.
  EXPECT_EQ(std::bit_cast<uint64_t>(DecodeAll("08 9A", &P::ReadVarDouble)), 0x9Aull);
  EXPECT_EQ(DecodeAll("02 E8", &P::ReadVarDecimal), Decimal(0xE8));
  // A count of one with nothing behind it gives 0.0f, whereas a count of zero means null.
  EXPECT_EQ(DecodeAll("01", &P::ReadVarSingleNullable), std::optional<float>(0.0f));
}

TEST(PrimitiveReading, RunCountsBeyondTheWidthFail) {
  using Reader = std::function<void(ByteReader&)>;
  // The limits are 2, 4, 8 and 16 bytes. 09 01 shows that the count itself is refused: one byte
  // present under a valid count would have been accepted as a short run.
  const std::pair<std::string, Reader> cases[] = {
      {"03 01 02 03", [](ByteReader& r) { P::ReadVarInt16(r); }},
      {"03 01 02 03", [](ByteReader& r) { P::ReadVarUInt16Nullable(r); }},
      {"05 01 02 03 04 05", [](ByteReader& r) { P::ReadVarSingle(r); }},
      {"09 01", [](ByteReader& r) { P::ReadVarDouble(r); }},
      {"11 01", [](ByteReader& r) { P::ReadVarDecimal(r); }},
      {"3F 01", [](ByteReader& r) { P::ReadVarDecimalNullable(r); }},
      // Flags with bits outside the sign and the scale, and a scale of 29.
      {"10 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00",
       [](ByteReader& r) { P::ReadVarDecimal(r); }},
      {"0F 01 00 00 00 00 00 00 00 00 00 00 00 00 00 1D",
       [](ByteReader& r) { P::ReadVarDecimal(r); }},
  };
  for (const auto& [hex, read] : cases) {
    auto bytes = Hex(hex);
    ByteReader r(bytes);
    EXPECT_THROW(read(r), base::DecodeError) << hex;
  }
}

// ---- Texts, byte arrays and the other single values ----------------------------------------

TEST(ValueForms, Texts) {
  struct Case {
    base::NullableString text;
    std::string hex;
  };
  const std::string s63(63, 'x'), s64(64, 'y'), s70(70, 'z');
  // The length uses the nullable 32-bit form and counts UTF-8 bytes, not characters, so one
  // accented letter gives 42. Empty is 40 and null is 80, and the two must stay distinct. From 64
  // bytes on, the 00 marker and a zigzag length follow: 70 becomes 140, or 8C 01.
  const Case cases[] = {
      {"abc", "43 61 62 63"},
      {"", "40"},
      {nullptr, "80"},
      {"\xC3\xA9", "42 C3 A9"},
      {s63, "7F " + ToHex(std::span(reinterpret_cast<const uint8_t*>(s63.data()), 63))},
      {s64, "00 80 01 " + ToHex(std::span(reinterpret_cast<const uint8_t*>(s64.data()), 64))},
      {s70, "00 8C 01 " + ToHex(std::span(reinterpret_cast<const uint8_t*>(s70.data()), 70))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode([&](ByteWriter& w) { TeskSerializer::WriteString(w, c.text); }), c.hex);
    EXPECT_EQ(DecodeAll(c.hex, &TeskSerializer::ReadString), c.text) << c.hex;
  }
}

TEST(ValueForms, Utf8BeyondAsciiRoundTrips) {
  // The samples use two-, three- and four-byte sequences; the last one joins U+FFFF and U+10FFFF,
  // the upper ends of the three- and four-byte ranges.
  const char* texts[] = {"Zo\xC3\xAB", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                         "\xF0\x9F\x98\x80 ok", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                         "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"};
  for (const char* t : texts) {
    ByteWriter w;
    TeskSerializer::WriteString(w, std::string_view(t));
    auto bytes = w.Take();
    // This holds because the texts are shorter than 64 bytes; a longer sample would start with the
    // 00 marker.
    EXPECT_EQ(bytes[0], 0x40 | std::strlen(t));
    ByteReader r(bytes);
    EXPECT_EQ(TeskSerializer::ReadString(r), t);
  }
}

TEST(ValueForms, TextsThatRunShortOrAreMalformed) {
  struct Case {
    std::string hex;
    std::string text;
  };
  // 00 FE FF FF FF 07 announces 1073741823 bytes while one is present. For bad sequences, a valid
  // beginning that breaks off counts as one replacement, so F0 9F 98 gives one. Bytes that cannot
  // begin or continue a valid character are replaced singly: ED A0 80 would be a surrogate and
  // gives three, C0 80 gives two.
  const Case cases[] = {
      // A length beyond the input takes what remains.
      {"45 61 62", "ab"},
      {"00 FE FF FF FF 07 61", "a"},
      // A character cut by the end of the input, and malformed sequences, become U+FFFD.
      {"42 61 C3", "a\xEF\xBF\xBD"},
      {"45 61 F0 9F 98 62",
       "a\xEF\xBF\xBD"
       "b"},
      {"43 ED A0 80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"42 C0 80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"41 FF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    auto bytes = Hex(c.hex);
    ByteReader r(bytes);
    EXPECT_EQ(TeskSerializer::ReadString(r), base::NullableString(c.text)) << c.hex;
    EXPECT_TRUE(r.AtEnd());
  }
  // 01 zigzags back to -1. A negative length is an error, unlike one that is merely too large.
  auto negative = Hex("00 01 61");
  ByteReader r(negative);
  EXPECT_THROW(TeskSerializer::ReadString(r), base::DecodeError);
}

TEST(ValueForms, ByteArrays) {
  const std::vector<uint8_t> data = {1, 2, 0xFF};
  // The length is a plain zigzag varint without a null marker, so three bytes are announced by 06
  // and an empty array is a lone 00.
  EXPECT_EQ(Encode([&](ByteWriter& w) { TeskSerializer::WriteBytes(w, data); }), "06 01 02 FF");
  EXPECT_EQ(Encode([&](ByteWriter& w) { TeskSerializer::WriteBytes(w, {}); }), "00");
  EXPECT_EQ(DecodeAll("06 01 02 FF", &TeskSerializer::ReadBytes), data);
  // Short: as far as it goes; the allocation never exceeds what remains.
  EXPECT_EQ(DecodeAll("FE FF FF FF 0F 07", &TeskSerializer::ReadBytes), std::vector<uint8_t>{7});
  // The length decodes to -1 and is refused, as it is for texts.
  auto negative = Hex("01");
  ByteReader r(negative);
  EXPECT_THROW(TeskSerializer::ReadBytes(r), base::DecodeError);
}

TEST(ValueForms, DatesAndTimeSpans) {
  base::DateTime newYear(2020, 1, 1, 0, 0, 0, 0, base::DateTimeKind::Utc);
  // The kind byte comes first, 01 for Utc, then the tick count as a zigzag varint:
  // 637134336000000000 ticks are doubled and cut into nine groups of seven bits.
  EXPECT_EQ(Encode([&](ByteWriter& w) { TeskSerializer::WriteDateTime(w, newYear); }),
            "01 80 80 E0 B7 B1 93 C7 D7 11");
  auto back = DecodeAll("01 80 80 E0 B7 B1 93 C7 D7 11", &TeskSerializer::ReadDateTime);
  EXPECT_EQ(back, newYear);
  EXPECT_EQ(back.Kind(), base::DateTimeKind::Utc);

  EXPECT_EQ(
      Encode([](ByteWriter& w) { TeskSerializer::WriteDateTime(w, base::DateTime::MinValue()); }),
      "00 00");
  // The maximum date is not sent as its full tick count but as ticks 1, which zigzags to 02.
  EXPECT_EQ(
      Encode([](ByteWriter& w) { TeskSerializer::WriteDateTime(w, base::DateTime::MaxValue()); }),
      "00 02");
  // A date whose ticks are exactly 1 reads back as the maximum date.
  EXPECT_EQ(Encode([](ByteWriter& w) { TeskSerializer::WriteDateTime(w, base::DateTime(1)); }),
            "00 02");
  EXPECT_EQ(DecodeAll("00 02", &TeskSerializer::ReadDateTime), base::DateTime::MaxValue());
  EXPECT_EQ(DecodeAll("02 00", &TeskSerializer::ReadDateTime).Kind(), base::DateTimeKind::Local);

  // A time span is just its ticks, with no kind byte: one second is 10000000 ticks, doubled to
  // 20000000, which gives these four bytes.
  EXPECT_EQ(
      Encode([](ByteWriter& w) { TeskSerializer::WriteTimeSpan(w, base::TimeSpan(0, 0, 1)); }),
      "80 DA C4 09");
  EXPECT_EQ(DecodeAll("80 DA C4 09", &TeskSerializer::ReadTimeSpan), base::TimeSpan(0, 0, 1));
  EXPECT_EQ(DecodeAll("01", &TeskSerializer::ReadTimeSpan), base::TimeSpan(-1));
  EXPECT_EQ(Encode([](ByteWriter& w) { P::WriteTimeSpan(w, base::TimeSpan(-1)); }), "01");

  // An unknown kind, and ticks beyond the date range, fail.
  for (const char* hex : {"03 04", "00 03", "00 FE FF FF FF FF FF FF FF FF 01"}) {
    // 03 is no known kind, 00 03 holds ticks of -2, and the last input holds the largest 64-bit
    // number.
    auto bytes = Hex(hex);
    ByteReader r(bytes);
    EXPECT_THROW(TeskSerializer::ReadDateTime(r), base::DecodeError) << hex;
  }
}

TEST(ValueForms, DatesWithOffset) {
  base::DateTime clock(2021, 6, 1, 12, 30, 0);
  DateTimeOffset plus90(clock, base::TimeSpan(1, 30, 0));
  ByteWriter w;
  TeskSerializer::WriteDateTimeOffset(w, plus90);
  ByteWriter expected;
  expected.WriteByte(0xDA);  // 90 minutes in the flagged 16-bit form
  // The ticks are those of the clock time as shown at the offset, not converted to UTC, and the
  // offset goes first.
  P::WriteIntZigzag(expected, clock.Ticks());
  EXPECT_EQ(ToHex(w.Bytes()), ToHex(expected.Bytes()));
  auto bytes = w.Take();
  ByteReader r(bytes);
  DateTimeOffset back = TeskSerializer::ReadDateTimeOffset(r);
  EXPECT_EQ(back.OffsetMinutes(), 90);
  EXPECT_EQ(back.DateTime(), clock);

  DateTimeOffset minus60(clock, base::TimeSpan(-1, 0, 0));
  // -60 is 0xFFC4 in 16 bits, so it takes the two-byte run. Eight characters of hex text cover
  // exactly those three bytes.
  EXPECT_EQ(
      Encode([&](ByteWriter& x) { TeskSerializer::WriteDateTimeOffset(x, minus60); }).substr(0, 8),
      "02 C4 FF");
  // An offset beyond 14 hours fails.
  auto bad = Hex("02 84 03 00");
  ByteReader rb(bad);
  EXPECT_THROW(TeskSerializer::ReadDateTimeOffset(rb), base::DecodeError);
}

TEST(ValueForms, GuidsVersionsCharsBooleansAndEnums) {
  Guid g;
  ASSERT_TRUE(Guid::TryParse("00112233-4455-6677-8899-AABBCCDDEEFF", g));
  EXPECT_EQ(g.ToString(), "00112233-4455-6677-8899-aabbccddeeff");
  // 20 is the zigzag of length 16. The first three groups are stored little-endian, so 00112233
  // becomes 33 22 11 00, while the last eight bytes keep their printed order.
  EXPECT_EQ(Encode([&](ByteWriter& w) { TeskSerializer::WriteGuid(w, g); }),
            "20 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF");
  EXPECT_EQ(
      DecodeAll("20 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF", &TeskSerializer::ReadGuid),
      g);
  // The empty guid is sent as length 0 with no bytes.
  EXPECT_EQ(Encode([](ByteWriter& w) { TeskSerializer::WriteGuid(w, Guid::Empty()); }), "00");
  EXPECT_TRUE(DecodeAll("00", &TeskSerializer::ReadGuid).IsEmpty());
  // 10 announces eight bytes. All of them are present, but a guid length must be 0 or 16.
  auto badGuid = Hex("10 01 02 03 04 05 06 07 08");
  ByteReader rg(badGuid);
  EXPECT_THROW(TeskSerializer::ReadGuid(rg), base::DecodeError);

  // A version travels as its dotted text with the text length marker: seven characters give 47.
  EXPECT_EQ(Encode([](ByteWriter& w) { TeskSerializer::WriteVersion(w, Version(1, 2, 3, 4)); }),
            "47 31 2E 32 2E 33 2E 34");
  EXPECT_EQ(DecodeAll("43 31 2E 32", &TeskSerializer::ReadVersion), Version(1, 2));
  // The refused texts are null, "1", "1.x" and "1.2.3.4.5": a version needs two to four numeric
  // parts.
  for (const char* hex : {"80", "41 31", "43 31 2E 78", "49 31 2E 32 2E 33 2E 34 2E 35"}) {
    auto bytes = Hex(hex);
    ByteReader r(bytes);
    EXPECT_THROW(TeskSerializer::ReadVersion(r), base::DecodeError) << hex;
  }

  // A char is one UTF-16 unit in two little-endian bytes, with no length or flag.
  EXPECT_EQ(Encode([](ByteWriter& w) { TeskSerializer::WriteChar(w, u'\u20AC'); }), "AC 20");
  EXPECT_EQ(DecodeAll("AC 20", &TeskSerializer::ReadChar), u'\u20AC');
  // Any non-zero byte counts as true; 07 stands for the values other than 01.
  EXPECT_TRUE(DecodeAll("07", &TeskSerializer::ReadBoolean));
  EXPECT_FALSE(DecodeAll("00", &TeskSerializer::ReadBoolean));

  enum class Wide : int32_t { A = -3, B = 300 };
  enum class Narrow : uint8_t { X = 2 };
  // Enums use the 32-bit zigzag form of their number: 300 gives D8 04, and 05 reads back as -3.
  EXPECT_EQ(Encode([](ByteWriter& w) { TeskSerializer::WriteEnum(w, Wide::B); }), "D8 04");
  EXPECT_EQ(DecodeAll("05", &TeskSerializer::ReadEnum<Wide>), Wide::A);
  EXPECT_EQ(DecodeAll("04", &TeskSerializer::ReadEnum<Narrow>), Narrow::X);
  ByteWriter w;
  // Writing is stricter than reading: an enum over uint8_t can be read from 04 but throws when
  // written.
  EXPECT_THROW(TeskSerializer::WriteEnum(w, Narrow::X), base::InvalidCast);
}

TEST(ValueForms, FormsNoPathUses) {
  struct Case {
    int64_t value;
    bool wide;
    std::string hex;
  };
  // The first byte is always a count here, so even 0 takes 01 00. High zero bytes are dropped:
  // 0x0100000000 needs five bytes. Negative values keep the full width, four bytes for 32-bit and
  // eight for 64-bit.
  const Case cases[] = {{0, false, "01 00"},
                        {300, false, "02 2C 01"},
                        {-1, false, "04 FF FF FF FF"},
                        {0x0100000000LL, true, "05 00 00 00 00 01"},
                        {-2, true, "08 FE FF FF FF FF FF FF FF"}};
  for (const auto& c : cases) {
    ByteWriter w;
    if (c.wide)
      P::WriteIntFlagged(w, c.value);
    else
      P::WriteIntFlagged(w, static_cast<int32_t>(c.value));
    EXPECT_EQ(ToHex(w.Bytes()), c.hex);
    auto bytes = w.Take();
    ByteReader r(bytes);
    // The conditional widens the 32-bit result to 64 bits with its sign, so -1 still compares
    // equal.
    EXPECT_EQ(c.wide ? P::ReadInt64Flagged(r) : P::ReadInt32Flagged(r), c.value) << c.hex;
  }
  EXPECT_EQ(DecodeAll("02 2C 01", &P::ReadUInt32Flagged), 300u);
  // FF is zero-extended in the unsigned reader and gives 255.
  EXPECT_EQ(DecodeAll("01 FF", &P::ReadUInt64Flagged), 255u);

  auto indicator = Hex("FF 00");
  ByteReader r(indicator);
  EXPECT_TRUE(P::ReadNullableObjectIndicator(r));
  EXPECT_FALSE(P::ReadNullableObjectIndicator(r));
  EXPECT_EQ(r.Position(), 1u);  // a byte that is not the indicator stays unread
  EXPECT_EQ(Encode([](ByteWriter& w) { P::WriteNullableObjectIndicator(w); }), "FF");

  // The epoch time counts whole seconds, so the 999 milliseconds are dropped and one second past
  // midnight gives 1577836801.
  base::DateTime t(2020, 1, 1, 0, 0, 1, 999, base::DateTimeKind::Utc);
  EXPECT_EQ(P::ConvertDateTimeToEpochTime(t), 1577836801);
  EXPECT_EQ(P::ConvertToDateTimeFromEpoch(1577836800),
            base::DateTime(2020, 1, 1, 0, 0, 0, 0, base::DateTimeKind::Utc));
}

}  // namespace
