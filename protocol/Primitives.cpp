/*
 * Writes and reads compact forms of integers, floats, doubles and decimals. Most forms open with a
 * marker byte that either holds a small value beside a flag or gives the number of bytes that
 * follow. Integers and decimals drop their high zero bytes, while floats and doubles drop their
 * low ones, so the reader must put each run back at the matching end. Nullable forms spend a
 * further flag on absence and use different markers, so a value has to be read with the
 * counterpart of the method that wrote it.
 */
#include "protocol/Primitives.h"

#include <bit>
#include <cstring>
#include <utility>

namespace MMO::Serialization {

using P = PrimitivesConvertion;

// The readers here call this before copying a run, because the count comes from the input and the
// destination is a fixed-size buffer.
void P::ThrowRunLength() {
  throw base::DecodeError("Invalid length of a variable-length number in the input stream.");
}

namespace {

// Reads up to `count` bytes into `dst` (zeroed beforehand by the caller).
void ReadRunInto(ByteReader& r, uint8_t* dst, size_t count) {
  auto run = r.ReadRun(count);
  // Bytes that the run does not supply stay zero in `dst`. The empty check keeps memcpy away from
  // a span whose data pointer may be null.
  if (!run.empty()) std::memcpy(dst, run.data(), run.size());
}

template <class T>
T FromLittleEndian(const uint8_t* b) {
  T v{};
  // Shifting makes the result independent of the host's byte order: 2C 01 gives 0x2C | 0x01 << 8 =
  // 300. The inner cast widens the byte first, since shifting an int by 32 or more is undefined.
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(b[i]) << (8 * i));
  return v;
}

// Drops low zero bytes, which round floating-point values have many of. For 1.0f the bits
// 0x3F800000 are the bytes 00 00 80 3F, so `lo` stops at 2 and the run is 80 3F. The scan stops
// before the last byte, so zero still yields a run of one byte.
template <class U>
VarBinary HighBytes(U bits) {
  VarBinary out;
  constexpr int width = sizeof(U);
  uint8_t b[width];
  for (int i = 0; i < width; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
  int lo = 0;
  while (lo < width - 1 && b[lo] == 0) ++lo;
  out.count = width - lo;
  for (int i = 0; i < out.count; ++i) out.bytes[static_cast<size_t>(i)] = b[lo + i];
  return out;
}

// Drops high zero bytes but keeps at least one, so 0 gives a single 00 and 300 gives 2C 01.
template <class U>
VarBinary LowBytes(U v) {
  VarBinary out;
  constexpr int width = sizeof(U);
  int n = width;
  while (n > 1 && static_cast<uint8_t>(v >> (8 * (n - 1))) == 0) --n;
  out.count = n;
  for (int i = 0; i < n; ++i)
    out.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  return out;
}

// Plain trimmed form of a run that may take the one-byte form.
void WriteTrimmed(ByteWriter& w, const VarBinary& run, uint8_t onlyByte) {
  // The byte must leave the flag bit free. The top byte of -0.0f is 0x80, so that value takes the
  // counted form 01 80 instead.
  if (run.count == 1 && onlyByte < 0x80) {
    w.WriteByte(static_cast<uint8_t>(P::ActualFlagInsideNum | onlyByte));
    return;
  }
  P::WriteDecimal(w, run);
}

void WriteTrimmedNullable(ByteWriter& w, const VarBinary& run, uint8_t onlyByte) {
  // The limit is lower than in WriteTrimmed because this marker also has to keep the null flag
  // clear.
  if (run.count == 1 && onlyByte <= P::NullableMaxNumInByte) {
    w.WriteByte(static_cast<uint8_t>(P::NullableFlagInsideNum | onlyByte));
    return;
  }
  P::WriteDecimal(w, run);
}

// Float and double bodies: the value's top byte, or a count and the high bytes.
template <class U>
U ReadHigh(ByteReader& r, uint8_t first, bool flagged) {
  constexpr size_t width = sizeof(U);
  uint8_t b[width] = {};
  if (flagged) {
    // The byte held in the marker is the most significant one, so 0x40 becomes 0x40000000, which
    // is 2.0f.
    b[width - 1] = static_cast<uint8_t>(first & P::ActualFlagInsideMask);
  } else {
    size_t k = first;
    if (k > width) P::ThrowRunLength();
    // The run fills the top end of the buffer, undoing HighBytes: for 80 3F, `k` is 2 and the
    // bytes become 00 00 80 3F again.
    ReadRunInto(r, b + (width - k), k);
  }
  return FromLittleEndian<U>(b);
}

uint16_t ReadLow16(ByteReader& r, size_t n) {
  if (n > 2) P::ThrowRunLength();
  uint8_t b[2] = {};
  ReadRunInto(r, b, n);
  return FromLittleEndian<uint16_t>(b);
}

Decimal DecimalFromRun(const uint8_t (&s)[16]) {
  Decimal d;
  // The word order low, middle, high, flags must match ConvertToVarBinary for Decimal. Not every
  // bit pattern is a decimal, so a refusal becomes a decode error.
  if (!Decimal::TryFromBits(FromLittleEndian<uint32_t>(s), FromLittleEndian<uint32_t>(s + 4),
                            FromLittleEndian<uint32_t>(s + 8), FromLittleEndian<uint32_t>(s + 12),
                            d))
    throw base::DecodeError("Invalid decimal value in the input stream.");
  return d;
}

Decimal ReadDecimalRun(ByteReader& r, size_t k) {
  if (k > 16) P::ThrowRunLength();
  uint8_t s[16] = {};
  ReadRunInto(r, s, k);
  return DecimalFromRun(s);
}

template <class U>
U ReadFlaggedBytes(ByteReader& r) {
  size_t n = r.ReadByte();
  if (n > sizeof(U)) P::ThrowRunLength();
  uint8_t b[sizeof(U)] = {};
  ReadRunInto(r, b, n);
  return FromLittleEndian<U>(b);
}

}  // namespace

// ---- 16-bit --------------------------------------------------------------------------------

void P::WriteVarInt(ByteWriter& w, uint16_t v) {
  // Three bytes cover the longest form, a count and two value bytes; only the part actually filled
  // is committed.
  uint8_t* p = w.Reserve(3);
  w.Commit(static_cast<size_t>(PutFlagged16(p, v) - p));
}

void P::WriteVarInt(ByteWriter& w, int16_t v) {
  // Negative values travel as their two's complement bits, so -1 is sent as 0xFFFF and takes the
  // longest form.
  WriteVarInt(w, static_cast<uint16_t>(v));
}

void P::WriteVarInt(ByteWriter& w, std::optional<int16_t> v) {
  if (!v) {
    w.WriteByte(NullableFlagNullNum);
  } else if (*v >= 0 && *v <= NullableMaxNumInByte) {
    w.WriteByte(static_cast<uint8_t>(NullableFlagInsideNum | *v));
  } else {
    // Negative values land here too: -1 becomes 02 FF FF, and ReadVarInt16Nullable casts the bits
    // back.
    WriteDecimal(w, ConvertToVarBinary(static_cast<uint16_t>(*v)));
  }
}

void P::WriteVarInt(ByteWriter& w, std::optional<uint16_t> v) {
  if (!v) {
    w.WriteByte(NullableFlagNullNum);
  } else if (*v <= NullableMaxNumInByte) {
    w.WriteByte(static_cast<uint8_t>(NullableFlagInsideNum | *v));
  } else {
    WriteDecimal(w, ConvertToVarBinary(*v));
  }
}

uint16_t P::ReadVarUInt16(ByteReader& r) {
  uint8_t m = r.ReadByte();
  if (m & ActualFlagInsideNum) return static_cast<uint16_t>(m & ActualFlagInsideMask);
  return ReadLow16(r, m);
}

int16_t P::ReadVarInt16(ByteReader& r) {
  return static_cast<int16_t>(ReadVarUInt16(r));
}

std::optional<uint16_t> P::ReadVarUInt16Nullable(ByteReader& r) {
  uint8_t m = r.ReadByte();
  // The null flag is tested first, so it wins over whatever the other bits of the marker say.
  if (m & NullableFlagNullNum) return std::nullopt;
  if (m & NullableFlagInsideNum) return static_cast<uint16_t>(m & NullableMaxNumInByte);
  return ReadLow16(r, m & NullableMaxNumInByte);
}

std::optional<int16_t> P::ReadVarInt16Nullable(ByteReader& r) {
  auto v = ReadVarUInt16Nullable(r);
  if (!v) return std::nullopt;
  return static_cast<int16_t>(*v);
}

// ---- 32- and 64-bit nullable ---------------------------------------------------------------

namespace {

// A nullable number: a marker byte that says absent, or holds a small non-negative value
// itself, or announces the full variable-length form that follows.
template <class T>
void WriteNullableVar(ByteWriter& w, std::optional<T> v) {
  if (!v) {
    // The cmp helpers compare by mathematical value for signed and unsigned T alike, so a negative
    // number is never mistaken for a small or large unsigned one.
    w.WriteByte(P::NullableFlagNullNum);
  } else if (std::cmp_greater_equal(*v, 0) && std::cmp_less_equal(*v, P::NullableMaxNumInByte)) {
    w.WriteByte(static_cast<uint8_t>(P::NullableFlagInsideNum | *v));
  } else {
    w.WriteByte(P::NoflagNoNumInByte);
    // Dereferencing passes a plain T, which selects the non-nullable overload; passing the
    // optional itself would come back to this function.
    P::WriteVarInt(w, *v);
  }
}

// `readFull` has to decode what the plain WriteVarInt wrote for T: the signed callers pass a
// zigzag reader, the unsigned ones a stepped reader.
template <class T>
std::optional<T> ReadNullableVar(ByteReader& r, T (*readFull)(ByteReader&)) {
  uint8_t m = r.ReadByte();
  if (m & P::NullableFlagNullNum) return std::nullopt;
  if (m & P::NullableFlagInsideNum) return static_cast<T>(m & P::NullableMaxNumInByte);
  return readFull(r);  // the marker's low bits are ignored
}

}  // namespace

void P::WriteVarInt(ByteWriter& w, std::optional<int32_t> v) {
  WriteNullableVar(w, v);
}
void P::WriteVarInt(ByteWriter& w, std::optional<uint32_t> v) {
  WriteNullableVar(w, v);
}
void P::WriteVarInt(ByteWriter& w, std::optional<int64_t> v) {
  WriteNullableVar(w, v);
}
void P::WriteVarInt(ByteWriter& w, std::optional<uint64_t> v) {
  WriteNullableVar(w, v);
}

std::optional<int32_t> P::ReadVarInt32Nullable(ByteReader& r) {
  return ReadNullableVar(r, &P::ReadInt32Zigzag);
}
std::optional<uint32_t> P::ReadVarUInt32Nullable(ByteReader& r) {
  return ReadNullableVar(r, &P::ReadUInt32Stepped);
}
std::optional<int64_t> P::ReadVarInt64Nullable(ByteReader& r) {
  return ReadNullableVar(r, &P::ReadInt64Zigzag);
}
std::optional<uint64_t> P::ReadVarUInt64Nullable(ByteReader& r) {
  return ReadNullableVar(r, &P::ReadUInt64Stepped);
}

void P::OverlongInt32(ByteReader& r) {
  // The byte is consumed before the throw, so a failure of the read itself is reported in place of
  // this message.
  r.ReadByte();
  throw base::DecodeError("Invalid integer value in the input stream.");
}

void P::OverlongInt64(ByteReader& r) {
  r.ReadByte();
  throw base::DecodeError("Invalid integer long in the input stream.");
}

// ---- Floating point and decimal ------------------------------------------------------------

VarBinary P::ConvertToVarBinary(uint16_t v) {
  VarBinary out;
  // Zero still counts as one byte. 255 gives the run FF, and 256 gives 00 01.
  out.count = v < 256 ? 1 : 2;
  out.bytes[0] = static_cast<uint8_t>(v);
  out.bytes[1] = static_cast<uint8_t>(v >> 8);
  return out;
}

VarBinary P::ConvertToVarBinary(float v) {
  return HighBytes(std::bit_cast<uint32_t>(v));
}
VarBinary P::ConvertToVarBinary(double v) {
  return HighBytes(std::bit_cast<uint64_t>(v));
}
VarBinary P::ConvertToVarBinary(uint32_t v) {
  return LowBytes(v);
}
VarBinary P::ConvertToVarBinary(uint64_t v) {
  return LowBytes(v);
}

VarBinary P::ConvertToVarBinary(const Decimal& v) {
  VarBinary out;
  const uint32_t parts[4] = {v.Lo(), v.Mid(), v.Hi(), v.Flags()};
  for (size_t i = 0; i < 16; ++i)
    out.bytes[i] = static_cast<uint8_t>(parts[i / 4] >> (8 * (i % 4)));
  // Unlike the other conversions this one may trim down to nothing, which happens when all four
  // words are zero. The flags come last, so any nonzero flag bit keeps the run at 13 bytes or
  // more, however small the number is.
  int k = 16;
  while (k > 0 && out.bytes[static_cast<size_t>(k - 1)] == 0) --k;
  out.count = k;
  return out;
}

// The count goes first, then the run as it stands, so 300 is written as 02 2C 01. The run does not
// say which end was trimmed; the reader has to know that from the type.
void P::WriteDecimal(ByteWriter& w, const VarBinary& run) {
  uint8_t* p = w.Reserve(static_cast<size_t>(run.count) + 1);
  p[0] = static_cast<uint8_t>(run.count);
  std::memcpy(p + 1, run.bytes.data(), static_cast<size_t>(run.count));
  w.Commit(static_cast<size_t>(run.count) + 1);
}

void P::WriteVarDecimal(ByteWriter& w, float v) {
  uint8_t* p = w.Reserve(5);
  w.Commit(static_cast<size_t>(PutTrimmedHigh(p, std::bit_cast<uint32_t>(v)) - p));
}

void P::WriteVarDecimal(ByteWriter& w, double v) {
  uint8_t* p = w.Reserve(9);
  w.Commit(static_cast<size_t>(PutTrimmedHigh(p, std::bit_cast<uint64_t>(v)) - p));
}

void P::WriteVarDecimal(ByteWriter& w, const Decimal& v) {
  VarBinary run = ConvertToVarBinary(v);
  // An empty run has no first byte to put in the marker, so zero is written as the flag alone,
  // which ReadVarDecimal turns back into 0.
  if (run.count == 0) {
    w.WriteByte(ActualFlagInsideNum);
    return;
  }
  WriteTrimmed(w, run, run.bytes[0]);
}

void P::WriteVarDecimal(ByteWriter& w, std::optional<float> v) {
  if (!v) {
    w.WriteByte(NullableFlagNullNum);
    return;
  }
  VarBinary run = ConvertToVarBinary(*v);
  // A present 0.0f has a run of one zero byte and so takes the flagged form. It never becomes a
  // bare 00, which ReadHighNullable treats as null.
  WriteTrimmedNullable(w, run, run.bytes[0]);
}

void P::WriteVarDecimal(ByteWriter& w, std::optional<double> v) {
  if (!v) {
    w.WriteByte(NullableFlagNullNum);
    return;
  }
  VarBinary run = ConvertToVarBinary(*v);
  WriteTrimmedNullable(w, run, run.bytes[0]);
}

void P::WriteVarDecimal(ByteWriter& w, const std::optional<Decimal>& v) {
  if (!v) {
    w.WriteByte(NullableFlagNullNum);
    return;
  }
  VarBinary run = ConvertToVarBinary(*v);
  if (run.count == 0) {
    w.WriteByte(NullableFlagInsideNum);  // zero
    return;
  }
  WriteTrimmedNullable(w, run, run.bytes[0]);
}

float P::ReadVarSingle(ByteReader& r) {
  uint8_t m = r.ReadByte();
  // The marker is passed on whole because ReadHigh uses it either as the value's top byte or as
  // the count.
  return std::bit_cast<float>(ReadHigh<uint32_t>(r, m, (m & ActualFlagInsideNum) != 0));
}

double P::ReadVarDouble(ByteReader& r) {
  uint8_t m = r.ReadByte();
  return std::bit_cast<double>(ReadHigh<uint64_t>(r, m, (m & ActualFlagInsideNum) != 0));
}

namespace {

// Nullable float and double bodies: bit 7 or the byte 0x00 is null; bit 6 carries the top byte.
template <class U>
std::optional<U> ReadHighNullable(ByteReader& r) {
  constexpr size_t width = sizeof(U);
  uint8_t m = r.ReadByte();
  if ((m & P::NullableFlagNullNum) || m == P::NoflagNoNumInByte) return std::nullopt;
  uint8_t b[width] = {};
  if (m & P::NullableFlagInsideNum) {
    b[width - 1] = static_cast<uint8_t>(m & P::NullableMaxNumInByte);
  } else {
    size_t k = m & P::NullableMaxNumInByte;
    if (k > width) P::ThrowRunLength();
    ReadRunInto(r, b + (width - k), k);
  }
  return FromLittleEndian<U>(b);
}

}  // namespace

std::optional<float> P::ReadVarSingleNullable(ByteReader& r) {
  auto bits = ReadHighNullable<uint32_t>(r);
  if (!bits) return std::nullopt;
  return std::bit_cast<float>(*bits);
}

std::optional<double> P::ReadVarDoubleNullable(ByteReader& r) {
  auto bits = ReadHighNullable<uint64_t>(r);
  if (!bits) return std::nullopt;
  return std::bit_cast<double>(*bits);
}

Decimal P::ReadVarDecimal(ByteReader& r) {
  uint8_t m = r.ReadByte();
  if (m & ActualFlagInsideNum) return Decimal(static_cast<int64_t>(m & ActualFlagInsideMask));
  return ReadDecimalRun(r, m);
}

std::optional<Decimal> P::ReadVarDecimalNullable(ByteReader& r) {
  uint8_t m = r.ReadByte();
  if (m & NullableFlagNullNum) return std::nullopt;
  if (m & NullableFlagInsideNum) return Decimal(static_cast<int64_t>(m & NullableMaxNumInByte));
  // A count of zero reads as the decimal 0 here, whereas the nullable float and double readers
  // take the byte 00 as null.
  return ReadDecimalRun(r, m & NullableMaxNumInByte);
}

// ---- Unused forms --------------------------------------------------------------------------

void P::WriteIntFlagged(ByteWriter& w, uint32_t v) {
  WriteDecimal(w, ConvertToVarBinary(v));
}
void P::WriteIntFlagged(ByteWriter& w, int32_t v) {
  // No zigzag step is applied, so -1 costs the full width: 04 FF FF FF FF.
  WriteIntFlagged(w, static_cast<uint32_t>(v));
}
void P::WriteIntFlagged(ByteWriter& w, uint64_t v) {
  WriteDecimal(w, ConvertToVarBinary(v));
}
void P::WriteIntFlagged(ByteWriter& w, int64_t v) {
  WriteIntFlagged(w, static_cast<uint64_t>(v));
}

uint32_t P::ReadUInt32Flagged(ByteReader& r) {
  return ReadFlaggedBytes<uint32_t>(r);
}
int32_t P::ReadInt32Flagged(ByteReader& r) {
  return static_cast<int32_t>(ReadFlaggedBytes<uint32_t>(r));
}
uint64_t P::ReadUInt64Flagged(ByteReader& r) {
  return ReadFlaggedBytes<uint64_t>(r);
}
int64_t P::ReadInt64Flagged(ByteReader& r) {
  return static_cast<int64_t>(ReadFlaggedBytes<uint64_t>(r));
}

bool P::ReadNullableObjectIndicator(ByteReader& r) {
  uint8_t b = 0;
  // Peeking leaves the byte in place, so when it is not the indicator the next read still sees it
  // as the start of the object. Input that has already ended is an error, not a false result.
  if (!r.Peek(b)) ByteReader::ThrowEnd();
  if (b != NullableObjectIndicator) return false;
  r.ReadByte();
  return true;
}

}  // namespace MMO::Serialization
