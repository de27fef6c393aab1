#pragma once
// The byte forms of single values: zigzag and stepped varints, the flagged 16-bit form, trimmed
// floating-point and decimal numbers, and the nullable variants of all of them.
//
//   int 300       -> D8 04          (zigzag varint)        uint 300  -> AC 02 (stepped varint)
//   short 1000    -> 02 E8 03       (length, low bytes)    short 5   -> 85    (0x80 | value)
//   float 1.0     -> 02 80 3F       (count, top bytes)     float 2.0 -> C0    (0x80 | top byte)
//   int? null     -> 80; int? 5 -> 45 (0x40 | value); int? 100 -> 00 C8 01 (0x00, varint)
//
// Readers throw base::DecodeError for a byte read past the end and for an over-long varint; a
// length-prefixed run (16-bit, float, decimal) that ends early is taken as far as it goes.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "base/DateTime.h"
#include "protocol/ByteBuffer.h"
#include "protocol/SerialValues.h"

namespace MMO::Serialization {

// The trimmed run of a value: `count` bytes, lowest first.
struct VarBinary {
  std::array<uint8_t, 16> bytes{};
  int count = 0;
};

class PrimitivesConvertion {
 public:
  static constexpr uint8_t ActualFlagInsideNum = 128;
  static constexpr uint8_t ActualMaxNumInByte = 127;
  static constexpr uint8_t ActualFlagInsideMask = 127;
  static constexpr uint8_t NullableFlagNullNum = 128;
  static constexpr uint8_t NullableFlagInsideNum = 64;
  static constexpr uint8_t NullableMaxNumInByte = 63;
  static constexpr uint8_t NullableFlagNullMask = 127;
  static constexpr uint8_t NullableFlagInsideMask = 191;
  static constexpr uint8_t NoflagNoNumInByte = 0;
  static constexpr uint8_t NullableObjectIndicator = 255;

  // ---- Integers ----
  static void WriteVarInt(ByteWriter& w, int16_t v);
  static void WriteVarInt(ByteWriter& w, uint16_t v);
  static void WriteVarInt(ByteWriter& w, int32_t v) { WriteIntZigzag(w, v); }
  static void WriteVarInt(ByteWriter& w, uint32_t v) { WriteUIntStepped(w, v); }
  static void WriteVarInt(ByteWriter& w, int64_t v) { WriteIntZigzag(w, v); }
  static void WriteVarInt(ByteWriter& w, uint64_t v) { WriteUIntStepped(w, v); }
  static void WriteVarInt(ByteWriter& w, std::optional<int16_t> v);
  static void WriteVarInt(ByteWriter& w, std::optional<uint16_t> v);
  static void WriteVarInt(ByteWriter& w, std::optional<int32_t> v);
  static void WriteVarInt(ByteWriter& w, std::optional<uint32_t> v);
  static void WriteVarInt(ByteWriter& w, std::optional<int64_t> v);
  static void WriteVarInt(ByteWriter& w, std::optional<uint64_t> v);

  static int16_t ReadVarInt16(ByteReader& r);
  static std::optional<int16_t> ReadVarInt16Nullable(ByteReader& r);
  static uint16_t ReadVarUInt16(ByteReader& r);
  static std::optional<uint16_t> ReadVarUInt16Nullable(ByteReader& r);
  static int32_t ReadVarInt32(ByteReader& r) { return ReadInt32Zigzag(r); }
  static std::optional<int32_t> ReadVarInt32Nullable(ByteReader& r);
  static uint32_t ReadVarUInt32(ByteReader& r) { return ReadUInt32Stepped(r); }
  static std::optional<uint32_t> ReadVarUInt32Nullable(ByteReader& r);
  static int64_t ReadVarInt64(ByteReader& r) { return ReadInt64Zigzag(r); }
  static std::optional<int64_t> ReadVarInt64Nullable(ByteReader& r);
  static uint64_t ReadVarUInt64(ByteReader& r) { return ReadUInt64Stepped(r); }
  static std::optional<uint64_t> ReadVarUInt64Nullable(ByteReader& r);

  // ---- Floating-point and decimal numbers ----
  static void WriteVarDecimal(ByteWriter& w, float v);
  static void WriteVarDecimal(ByteWriter& w, double v);
  static void WriteVarDecimal(ByteWriter& w, const Decimal& v);
  static void WriteVarDecimal(ByteWriter& w, std::optional<float> v);
  static void WriteVarDecimal(ByteWriter& w, std::optional<double> v);
  static void WriteVarDecimal(ByteWriter& w, const std::optional<Decimal>& v);

  static float ReadVarSingle(ByteReader& r);
  static std::optional<float> ReadVarSingleNullable(ByteReader& r);
  static double ReadVarDouble(ByteReader& r);
  static std::optional<double> ReadVarDoubleNullable(ByteReader& r);
  static Decimal ReadVarDecimal(ByteReader& r);
  static std::optional<Decimal> ReadVarDecimalNullable(ByteReader& r);

  // ---- Building blocks ----
  static void WriteIntZigzag(ByteWriter& w, int32_t v) { WriteUIntStepped(w, Zigzag32(v)); }
  static void WriteIntZigzag(ByteWriter& w, int64_t v) { WriteUIntStepped(w, Zigzag64(v)); }
  static void WriteUIntStepped(ByteWriter& w, uint32_t v) {
    uint8_t* p = w.Reserve(5);
    w.Commit(static_cast<size_t>(PutUIntStepped(p, v) - p));
  }
  static void WriteUIntStepped(ByteWriter& w, uint64_t v) {
    uint8_t* p = w.Reserve(10);
    w.Commit(static_cast<size_t>(PutUIntStepped(p, v) - p));
  }

  // The same forms into raw room the caller reserved (at most 5 bytes for a 32-bit varint, 10
  // for a 64-bit one, 3 for the 16-bit form, 5 for a float and 9 for a double); each returns
  // the position after the value.
  static uint8_t* PutUIntStepped(uint8_t* p, uint32_t v) {
    while (v >= 0x80) {
      *p++ = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
    return p;
  }
  static uint8_t* PutUIntStepped(uint8_t* p, uint64_t v) {
    while (v >= 0x80) {
      *p++ = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
    return p;
  }
  // The flagged 16-bit form of a bit pattern (a short's pattern is its two's complement).
  static uint8_t* PutFlagged16(uint8_t* p, uint16_t v) {
    if (v <= ActualMaxNumInByte) {
      *p++ = static_cast<uint8_t>(ActualFlagInsideNum | v);
    } else if (v < 256) {
      *p++ = 1;
      *p++ = static_cast<uint8_t>(v);
    } else {
      *p++ = 2;
      *p++ = static_cast<uint8_t>(v);
      *p++ = static_cast<uint8_t>(v >> 8);
    }
    return p;
  }
  // The trimmed form of a float's or a double's bits.
  template <class U>
  static uint8_t* PutTrimmedHigh(uint8_t* p, U bits) {
    constexpr int width = sizeof(U);
    int lo = bits == 0 ? width - 1 : std::countr_zero(bits) / 8;
    uint8_t top = static_cast<uint8_t>(bits >> (8 * (width - 1)));
    if (lo == width - 1 && top < 0x80) {
      *p++ = static_cast<uint8_t>(ActualFlagInsideNum | top);
      return p;
    }
    *p++ = static_cast<uint8_t>(width - lo);
    for (int i = lo; i < width; ++i) *p++ = static_cast<uint8_t>(bits >> (8 * i));
    return p;
  }
  static int32_t ReadInt32Zigzag(ByteReader& r) { return Unzigzag32(ReadUInt32Stepped(r)); }
  static int64_t ReadInt64Zigzag(ByteReader& r) { return Unzigzag64(ReadUInt64Stepped(r)); }
  static uint32_t ReadUInt32Stepped(ByteReader& r) {
    uint8_t b = r.ReadByte();
    if (b < 0x80) return b;  // the common one-byte case
    uint32_t v = b & 0x7Fu;
    for (int shift = 7; shift < 35; shift += 7) {
      b = r.ReadByte();
      v |= static_cast<uint32_t>(b & 0x7Fu) << shift;
      if (b < 0x80) return v;
    }
    OverlongInt32(r);
  }
  static uint64_t ReadUInt64Stepped(ByteReader& r) {
    uint8_t b = r.ReadByte();
    if (b < 0x80) return b;
    uint64_t v = b & 0x7Fu;
    for (int shift = 7; shift < 70; shift += 7) {
      b = r.ReadByte();
      v |= static_cast<uint64_t>(b & 0x7Fu) << shift;
      if (b < 0x80) return v;
    }
    OverlongInt64(r);
  }

  // Raw-cursor readers of the same forms over [p, end): each returns the position after the
  // value and fails as the reader functions do (the position is then of no use).
  static const uint8_t* GetUIntStepped(const uint8_t* p, const uint8_t* end, uint32_t& v) {
    if (p >= end) ByteReader::ThrowEnd();
    uint8_t b = *p++;
    if (b < 0x80) {
      v = b;
      return p;
    }
    uint32_t r = b & 0x7Fu;
    for (int shift = 7; shift < 35; shift += 7) {
      if (p >= end) ByteReader::ThrowEnd();
      b = *p++;
      r |= static_cast<uint32_t>(b & 0x7Fu) << shift;
      if (b < 0x80) {
        v = r;
        return p;
      }
    }
    if (p >= end) ByteReader::ThrowEnd();
    throw base::DecodeError("Invalid integer value in the input stream.");
  }
  static const uint8_t* GetUIntStepped(const uint8_t* p, const uint8_t* end, uint64_t& v) {
    if (p >= end) ByteReader::ThrowEnd();
    uint8_t b = *p++;
    if (b < 0x80) {
      v = b;
      return p;
    }
    uint64_t r = b & 0x7Fu;
    for (int shift = 7; shift < 70; shift += 7) {
      if (p >= end) ByteReader::ThrowEnd();
      b = *p++;
      r |= static_cast<uint64_t>(b & 0x7Fu) << shift;
      if (b < 0x80) {
        v = r;
        return p;
      }
    }
    if (p >= end) ByteReader::ThrowEnd();
    throw base::DecodeError("Invalid integer long in the input stream.");
  }
  static const uint8_t* GetFlagged16(const uint8_t* p, const uint8_t* end, uint16_t& v) {
    if (p >= end) ByteReader::ThrowEnd();
    uint8_t m = *p++;
    if (m & ActualFlagInsideNum) {
      v = static_cast<uint16_t>(m & ActualFlagInsideMask);
      return p;
    }
    if (m > 2) ThrowRunLength();
    uint8_t b[2] = {0, 0};
    for (uint8_t i = 0; i < m && p < end; ++i) b[i] = *p++;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return p;
  }
  template <class U>
  static const uint8_t* GetTrimmedHigh(const uint8_t* p, const uint8_t* end, U& bits) {
    constexpr int width = sizeof(U);
    if (p >= end) ByteReader::ThrowEnd();
    uint8_t m = *p++;
    if (m & ActualFlagInsideNum) {
      bits = static_cast<U>(static_cast<U>(m & ActualFlagInsideMask) << (8 * (width - 1)));
      return p;
    }
    if (m > width) ThrowRunLength();
    U v = 0;
    for (int i = width - m; i < width && p < end; ++i)
      v |= static_cast<U>(static_cast<U>(*p++) << (8 * i));
    bits = v;
    return p;
  }
  [[noreturn]] static void ThrowRunLength();

  static constexpr uint32_t Zigzag32(int32_t v) {
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
  }
  static constexpr uint64_t Zigzag64(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  }
  static constexpr int32_t Unzigzag32(uint32_t u) {
    return static_cast<int32_t>((u >> 1) ^ (~(u & 1u) + 1u));
  }
  static constexpr int64_t Unzigzag64(uint64_t u) {
    return static_cast<int64_t>((u >> 1) ^ (~(u & 1u) + 1u));
  }

  // The trimmed runs: 16-bit values keep their low bytes (at least one, two for a pattern of
  // 256 or more); floats and doubles their high bytes (zero bytes dropped at the low end, at
  // least the highest kept); decimals the 16 bytes of low, middle, high and flags with the zero
  // bytes dropped at the high end (possibly none); 32- and 64-bit values their low bytes with
  // the high zero bytes dropped (at least one).
  static VarBinary ConvertToVarBinary(uint16_t v);
  static VarBinary ConvertToVarBinary(float v);
  static VarBinary ConvertToVarBinary(double v);
  static VarBinary ConvertToVarBinary(const Decimal& v);
  static VarBinary ConvertToVarBinary(uint32_t v);
  static VarBinary ConvertToVarBinary(uint64_t v);
  // The count byte and the run.
  static void WriteDecimal(ByteWriter& w, const VarBinary& run);

  // ---- Forms that no path of the serializer uses ----
  // A length byte and the low bytes without the high zero bytes (negative values keep all).
  static void WriteIntFlagged(ByteWriter& w, int32_t v);
  static void WriteIntFlagged(ByteWriter& w, uint32_t v);
  static void WriteIntFlagged(ByteWriter& w, int64_t v);
  static void WriteIntFlagged(ByteWriter& w, uint64_t v);
  static int32_t ReadInt32Flagged(ByteReader& r);
  static uint32_t ReadUInt32Flagged(ByteReader& r);
  static int64_t ReadInt64Flagged(ByteReader& r);
  static uint64_t ReadUInt64Flagged(ByteReader& r);
  static void WriteNullableObjectIndicator(ByteWriter& w) { w.WriteByte(NullableObjectIndicator); }
  // True, and the byte consumed, when the next byte is 0xFF; otherwise nothing is consumed.
  static bool ReadNullableObjectIndicator(ByteReader& r);
  static void WriteTimeSpan(ByteWriter& w, base::TimeSpan v) { WriteIntZigzag(w, v.Ticks()); }
  // Whole seconds since 1970-01-01 00:00 UTC (the fraction dropped), and back.
  static int64_t ConvertDateTimeToEpochTime(const base::DateTime& v) { return v.ToUnixSeconds(); }
  static base::DateTime ConvertToDateTimeFromEpoch(int64_t seconds) {
    return base::DateTime::FromUnixSeconds(seconds, base::DateTimeKind::Utc);
  }

 private:
  [[noreturn]] static void OverlongInt32(ByteReader& r);
  [[noreturn]] static void OverlongInt64(ByteReader& r);
};

}  // namespace MMO::Serialization
