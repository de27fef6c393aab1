/*
 * Writes and reads the wire forms of single values: text, byte arrays, dates, GUIDs and versions,
 * with the UTF-8 repair that text needs. Each Read takes the same fields in the same order as its
 * Write; the body has no tags to find the place again, so changing one side alone would shift the
 * values that follow. Malformed lengths and values end in base::DecodeError, while broken UTF-8 is
 * replaced and reading goes on. The methods keep no state of their own; the position lives in the
 * reader or writer.
 */
#include "protocol/TeskSerializer.h"

#include <limits>

namespace MMO::Serialization {

using P = PrimitivesConvertion;

namespace {

[[noreturn]] void Fail(const char* message) {
  throw base::DecodeError(message);
}

// The sequence a UTF-8 lead byte starts: its length (0 for a byte that cannot lead) and the
// allowed range of the second byte, which excludes overlong forms, surrogates and values past
// U+10FFFF.
struct LeadByte {
  size_t len = 0;
  uint8_t lo = 0x80, hi = 0xBF;
};

// Length 0 covers continuation bytes 80 to BF, C0 and C1, which could only start overlong forms,
// and F5 upwards. ASCII gives 0 as well, so callers must deal with it first.
LeadByte ClassifyLead(uint8_t b) {
  LeadByte lead;
  if (b >= 0xC2 && b <= 0xDF) {
    lead.len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    lead.len = 3;
    // E0 80 80 would be an overlong form and ED A0 80 the surrogate U+D800, hence the narrower
    // second byte.
    if (b == 0xE0) lead.lo = 0xA0;
    if (b == 0xED) lead.hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    lead.len = 4;
    // F0 90 80 80 is U+10000, the first code point that needs four bytes, and F4 8F BF BF is
    // U+10FFFF, the last one.
    if (b == 0xF0) lead.lo = 0x90;
    if (b == 0xF4) lead.hi = 0x8F;
  }
  return lead;
}

// Length of the leading run of bytes that are valid UTF-8.
size_t ValidUtf8Prefix(const uint8_t* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      uint64_t block;
      std::memcpy(&block, s + i, 8);
      // The mask tests the top bit of each byte, so byte order does not matter. On a hit, the code
      // below steps through the block byte by byte.
      if (block & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    uint8_t b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    const LeadByte lead = ClassifyLead(b);
    if (lead.len == 0) return i;
    const size_t len = lead.len;
    const uint8_t lo = lead.lo, hi = lead.hi;
    // A sequence cut off by the end of the input counts as invalid from its lead byte on.
    if (i + len > n) return i;
    if (s[i + 1] < lo || s[i + 1] > hi) return i;
    for (size_t k = 2; k < len; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return i;
    i += len;
  }
  return n;
}

// Bytes of the maximal invalid subpart that starts at `s` (at least 1).
size_t InvalidSubpart(const uint8_t* s, size_t n) {
  uint8_t b = s[0];
  const LeadByte lead = ClassifyLead(b);
  if (lead.len == 0) return 1;
  const size_t len = lead.len;
  const uint8_t lo = lead.lo, hi = lead.hi;
  // For E2 82 41 the 82 fits and the 41 does not, so the result is 2: one replacement stands for
  // both bytes and the letter A survives. For E0 80 the second byte is below A0, so only the lead
  // is taken.
  size_t k = 1;
  if (k < n && k < len && s[k] >= lo && s[k] <= hi) {
    ++k;
    while (k < n && k < len && (s[k] & 0xC0) == 0x80) ++k;
  }
  return k;
}

}  // namespace

void AppendUtf8(std::string& out, std::span<const uint8_t> bytes) {
  const uint8_t* s = bytes.data();
  size_t n = bytes.size();
  // The valid run may be empty, but InvalidSubpart returns at least 1, so each turn moves forward
  // and the loop ends.
  while (n > 0) {
    size_t valid = ValidUtf8Prefix(s, n);
    out.append(reinterpret_cast<const char*>(s), valid);
    s += valid;
    n -= valid;
    if (n == 0) break;
    size_t bad = InvalidSubpart(s, n);
    // These three bytes are U+FFFD, so the result can be longer than the input: a lone FF becomes
    // three bytes.
    out.append("\xEF\xBF\xBD");
    s += bad;
    n -= bad;
  }
}

void TeskSerializer::WriteString(ByteWriter& w, std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw base::InvalidOperation("A text longer than 2^31-1 bytes cannot be written");
  // The optional selects the nullable form, which keeps length 0 apart from an absent text.
  P::WriteVarInt(w, std::optional<int32_t>(static_cast<int32_t>(text.size())));
  w.Write(text.data(), text.size());
}

void TeskSerializer::WriteString(ByteWriter& w, const base::NullableString& text) {
  if (text.IsNull()) {
    w.WriteByte(P::NullableFlagNullNum);
    return;
  }
  WriteString(w, std::string_view(text.Value()));
}

bool TeskSerializer::ReadStringInto(ByteReader& r, std::string& out) {
  // Cleared first, so absent and empty text both leave out empty; only the return value tells them
  // apart.
  out.clear();
  auto length = P::ReadVarInt32Nullable(r);
  if (!length) return false;
  // Checked before the cast, which would turn -1 into a huge size_t.
  if (*length < 0) Fail("Invalid text length in the input stream.");
  AppendUtf8(out, r.ReadRun(static_cast<size_t>(*length)));
  return true;
}

base::NullableString TeskSerializer::ReadString(ByteReader& r) {
  std::string text;
  if (!ReadStringInto(r, text)) return base::NullableString();
  return base::NullableString(std::move(text));
}

void TeskSerializer::WriteBytes(ByteWriter& w, std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw base::InvalidOperation("A byte array longer than 2^31-1 bytes cannot be written");
  P::WriteIntZigzag(w, static_cast<int32_t>(bytes.size()));
  w.Write(bytes.data(), bytes.size());
}

std::vector<uint8_t> TeskSerializer::ReadBytes(ByteReader& r) {
  int32_t length = P::ReadInt32Zigzag(r);
  if (length < 0) Fail("Invalid byte array length in the input stream.");
  auto run = r.ReadRun(static_cast<size_t>(length));
  return std::vector<uint8_t>(run.begin(), run.end());
}

void TeskSerializer::WriteDateTime(ByteWriter& w, const base::DateTime& v) {
  w.WriteByte(static_cast<uint8_t>(v.Kind()));
  int64_t ticks = v.Ticks();
  // The end dates travel as the short codes 0 and 1; ReadDateTime maps them back before its range
  // check.
  if (ticks == base::DateTime::MinTicks)
    ticks = 0;
  else if (ticks == base::DateTime::MaxTicks)
    ticks = 1;
  P::WriteIntZigzag(w, ticks);
}

base::DateTime TeskSerializer::ReadDateTime(ByteReader& r) {
  uint8_t kind = r.ReadByte();
  int64_t ticks = P::ReadInt64Zigzag(r);
  if (kind > static_cast<uint8_t>(base::DateTimeKind::Local))
    Fail("Invalid date kind in the input stream.");
  if (ticks == 0)
    ticks = base::DateTime::MinTicks;
  else if (ticks == 1)
    ticks = base::DateTime::MaxTicks;
  else if (ticks < base::DateTime::MinTicks || ticks > base::DateTime::MaxTicks)
    Fail("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
  return base::DateTime(ticks, static_cast<base::DateTimeKind>(kind));
}

void TeskSerializer::WriteDateTimeOffset(ByteWriter& w, const DateTimeOffset& v) {
  P::WriteVarInt(w, v.OffsetMinutes());
  // Unlike WriteDateTime, this sends no kind and no codes for the end dates: the ticks go out as
  // they are.
  P::WriteIntZigzag(w, v.DateTime().Ticks());
}

DateTimeOffset TeskSerializer::ReadDateTimeOffset(ByteReader& r) {
  int16_t minutes = P::ReadVarInt16(r);
  int64_t ticks = P::ReadInt64Zigzag(r);
  if (ticks < base::DateTime::MinTicks || ticks > base::DateTime::MaxTicks)
    Fail("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
  try {
    return DateTimeOffset(base::DateTime(ticks),
                          base::TimeSpan(minutes * base::TimeSpan::TicksPerMinute));
  } catch (const base::ArgumentError& e) {
    // Values that the constructors refuse come from the input here, so the caller gets the same
    // error type as for other malformed data.
    throw base::DecodeError(e.what());
  }
}

void TeskSerializer::WriteGuid(ByteWriter& w, const Guid& v) {
  if (v.IsEmpty()) {
    w.WriteByte(0);
    return;
  }
  P::WriteIntZigzag(w, 16);
  w.Write(v.ToByteArray().data(), 16);
}

Guid TeskSerializer::ReadGuid(ByteReader& r) {
  int32_t length = P::ReadInt32Zigzag(r);
  if (length == 0) return Guid::Empty();
  if (length != 16) Fail("Invalid GUID length in the input stream.");
  std::array<uint8_t, 16> bytes;
  // ReadExact is used and not ReadRun, which may return fewer bytes: a GUID needs all 16.
  std::memcpy(bytes.data(), r.ReadExact(16), 16);
  return Guid(bytes);
}

void TeskSerializer::WriteVersion(ByteWriter& w, const Version& v) {
  WriteString(w, v.ToString());
}

Version TeskSerializer::ReadVersion(ByteReader& r) {
  std::string text;
  Version v;
  // A Version held by value has no absent state, so an absent text fails just like one that does
  // not parse.
  if (!ReadStringInto(r, text) || !Version::TryParse(text, v))
    Fail("Invalid version text in the input stream.");
  return v;
}

}  // namespace MMO::Serialization
