#pragma once
// The binary record serializer: the byte forms of texts, byte arrays, enumerations, dates, GUIDs
// and versions (the number forms are in Primitives.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/DateTime.h"
#include "base/Failure.h"
#include "base/NullableString.h"
#include "protocol/ByteBuffer.h"
#include "protocol/Primitives.h"
#include "protocol/SerialValues.h"

namespace MMO::Serialization {

class TeskSerializer {
 public:
  // ---- Single values ----
  // Text: the UTF-8 byte length in the nullable int form (absent 80, empty 40), then the bytes.
  static void WriteString(ByteWriter& w, std::string_view text);
  static void WriteString(ByteWriter& w, const std::string& text) {
    WriteString(w, std::string_view(text));
  }
  static void WriteString(ByteWriter& w, const base::NullableString& text);
  // An absent text gives an absent result. A length beyond the input takes the bytes that
  // remain; malformed UTF-8 is replaced by U+FFFD per maximal invalid sequence, as a UTF-8
  // decoder of the receiving side does.
  static base::NullableString ReadString(ByteReader& r);
  // The same into `out`; false (and `out` emptied) when the text is absent.
  static bool ReadStringInto(ByteReader& r, std::string& out);

  // Byte array: zigzag varint of the length, then the bytes (a short input gives fewer).
  static void WriteBytes(ByteWriter& w, std::span<const uint8_t> bytes);
  static std::vector<uint8_t> ReadBytes(ByteReader& r);

  // Enumeration: zigzag varint of its 32-bit value. Writing one whose underlying type is not a
  // 32-bit signed integer fails with base::InvalidCast.
  template <class E>
  requires std::is_enum_v<E>
  static void WriteEnum(ByteWriter& w, E value) {
    if constexpr (!std::is_same_v<std::underlying_type_t<E>, int32_t>) {
      throw base::InvalidCast();
    } else {
      PrimitivesConvertion::WriteIntZigzag(w, static_cast<int32_t>(value));
    }
  }
  template <class E>
  requires std::is_enum_v<E>
  static E ReadEnum(ByteReader& r) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(PrimitivesConvertion::ReadInt32Zigzag(r)));
  }

  // Date: the kind byte, then the zigzag ticks (0 for the minimum date, 1 for the maximum).
  static void WriteDateTime(ByteWriter& w, const base::DateTime& v);
  static base::DateTime ReadDateTime(ByteReader& r);
  // Date with offset: the offset minutes in the flagged 16-bit form, then the clock's ticks.
  static void WriteDateTimeOffset(ByteWriter& w, const DateTimeOffset& v);
  static DateTimeOffset ReadDateTimeOffset(ByteReader& r);
  // GUID: 00 for the empty one, else 20 and its 16 bytes.
  static void WriteGuid(ByteWriter& w, const Guid& v);
  static Guid ReadGuid(ByteReader& r);
  // Version: its text form as text.
  static void WriteVersion(ByteWriter& w, const Version& v);
  static Version ReadVersion(ByteReader& r);

  static void WriteBoolean(ByteWriter& w, bool v) { w.WriteByte(v ? 1 : 0); }
  static bool ReadBoolean(ByteReader& r) { return r.ReadByte() != 0; }
  // A UTF-16 code unit, two bytes little-endian.
  static void WriteChar(ByteWriter& w, char16_t v) {
    uint8_t* p = w.Reserve(2);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    w.Commit(2);
  }
  static char16_t ReadChar(ByteReader& r) {
    const uint8_t* p = r.ReadExact(2);
    return static_cast<char16_t>(p[0] | (p[1] << 8));
  }
  static void WriteTimeSpan(ByteWriter& w, base::TimeSpan v) {
    PrimitivesConvertion::WriteIntZigzag(w, v.Ticks());
  }
  static base::TimeSpan ReadTimeSpan(ByteReader& r) {
    return base::TimeSpan(PrimitivesConvertion::ReadInt64Zigzag(r));
  }
};

// Appends `bytes` to `out` as UTF-8, each maximal invalid sequence replaced by U+FFFD.
void AppendUtf8(std::string& out, std::span<const uint8_t> bytes);

}  // namespace MMO::Serialization
