/*
 * Builds the serializer's value types from raw parts or text and turns them back into text,
 * checking the input on the way in. The Try functions report bad input by returning false and
 * assign the result only once the checks have passed, so a failed call leaves the caller's object
 * as it was. FromParts and the DateTimeOffset constructor throw instead. The GUID parser and
 * formatter share one byte-order table, which keeps them inverse to each other.
 */
#include "protocol/SerialValues.h"

#include <charconv>

#include "base/Failure.h"

namespace MMO::Serialization {

Decimal Decimal::FromParts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, int scale) {
  if (scale < 0 || scale > MaxScale)
    throw base::ArgumentOutOfRange("Decimal's scale value must be between 0 and 28, inclusive.",
                                   "scale");
  Decimal d;
  d.m_lo = lo;
  d.m_mid = mid;
  d.m_hi = hi;
  // The scale fills bits 16 to 23 and the sign bit 31: -1.25 is lo 125, scale 2, flags 0x80020000.
  // An unchecked negative scale would spill into the sign.
  d.m_flags = (negative ? SignMask : 0) | (static_cast<uint32_t>(scale) << 16);
  return d;
}

bool Decimal::TryFromBits(uint32_t lo, uint32_t mid, uint32_t hi, uint32_t flags, Decimal& out) {
  if ((flags & ~(SignMask | ScaleMask)) != 0) return false;
  // The scale field can hold up to 255, so the mask test alone would let 29 through.
  if (((flags & ScaleMask) >> 16) > static_cast<uint32_t>(MaxScale)) return false;
  out.m_lo = lo;
  out.m_mid = mid;
  out.m_hi = hi;
  out.m_flags = flags;
  return true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Position in the byte array of the n-th byte of the text form: the first three groups are
// stored little-endian.
constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

bool Guid::TryParse(std::string_view text, Guid& out) {
  if (text.size() != 36) return false;
  std::array<uint8_t, 16> bytes{};
  size_t pos = 0;
  for (int n = 0; n < 16; ++n) {
    if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
      if (text[pos] != '-') return false;
      ++pos;
    }
    // Sixteen digit pairs and four dashes make exactly 36 characters, so pos + 1 stays inside the
    // text.
    int hi = HexDigit(text[pos]), lo = HexDigit(text[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    // Text starting "00112233-" is stored as 33 22 11 00.
    bytes[static_cast<size_t>(kTextOrder[n])] = static_cast<uint8_t>(hi * 16 + lo);
    pos += 2;
  }
  out = Guid(bytes);
  return true;
}

std::string Guid::ToString() const {
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int n = 0; n < 16; ++n) {
    // Here n counts bytes, not characters.
    if (n == 4 || n == 6 || n == 8 || n == 10) s += '-';
    uint8_t b = m_bytes[static_cast<size_t>(kTextOrder[n])];
    s += hex[b >> 4];
    s += hex[b & 0xF];
  }
  return s;
}

bool Version::TryParse(std::string_view text, Version& out) {
  int parts[4] = {-1, -1, -1, -1};
  int count = 0;
  size_t pos = 0;
  while (true) {
    // Rejects a fifth part before it could be written past the array.
    if (count == 4) return false;
    size_t end = text.find('.', pos);
    std::string_view part = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (part.empty()) return false;
    // from_chars accepts a minus sign, so digits are checked first; its own error then catches
    // values too large for int.
    for (char c : part)
      if (c < '0' || c > '9') return false;
    int value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || ptr != part.data() + part.size()) return false;
    parts[count++] = value;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  if (count < 2) return false;
  // Missing parts stay -1, so "1.2" equals Version(1, 2).
  out = Version(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

std::string Version::ToString() const {
  std::string s = std::to_string(m_major);
  s += '.';
  s += std::to_string(m_minor);
  if (m_build >= 0) {
    s += '.';
    s += std::to_string(m_build);
    if (m_revision >= 0) {
      s += '.';
      s += std::to_string(m_revision);
    }
  }
  return s;
}

DateTimeOffset::DateTimeOffset(base::DateTime clock, base::TimeSpan offset) {
  int64_t ticks = offset.Ticks();
  if (ticks % base::TimeSpan::TicksPerMinute != 0)
    throw base::ArgumentError("Offset must be specified in whole minutes.", "offset");
  int64_t minutes = ticks / base::TimeSpan::TicksPerMinute;
  if (minutes < -MaxOffsetMinutes || minutes > MaxOffsetMinutes)
    throw base::ArgumentOutOfRange("Offset must be within plus or minus 14 hours.", "offset");
  // Noon at +02:00 is 10:00 UTC.
  int64_t utc = clock.Ticks() - ticks;
  if (utc < base::DateTime::MinTicks || utc > base::DateTime::MaxTicks)
    throw base::ArgumentOutOfRange(
        "The UTC time represented when the offset is applied must be between year 0 and 10,000.",
        "offset");
  m_clockTicks = clock.Ticks();
  m_offsetMinutes = static_cast<int16_t>(minutes);
}

}  // namespace MMO::Serialization
