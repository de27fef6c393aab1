#pragma once
// The binary record serializer. A body is one record written as the sequence of its members'
// values, with no names, tags or lengths: what is written follows from the record's declared
// type alone (base/Type.h member declarations). Number forms are in Primitives.h.
//
// Member types and their forms (C# type of the peers in brackets):
//   int32_t, int16_t, int64_t [int, short, long]     plain form, no presence byte
//   std::optional<int32_t/int16_t/int64_t> [int?..]   nullable form (absent 80), no presence byte
//   base::NullableString [string]                     text form: absent 80, "" 40, no presence
//   std::string                                       written as a present text; absent reads ""
//   bool, int8_t, uint8_t, uint16_t, uint32_t, uint64_t, float, double, char16_t [char],
//   enumerations, base::DateTime, base::TimeSpan, Decimal, Guid, DateTimeOffset
//                                                     plain form, no presence byte
//   std::optional<any of these> [T?]                  presence byte 00 then the value (for the
//                                                     numbers their nullable form), 01 absent
//   base::Ptr<R>, R a record [class]                  00 then the members of the object's
//                                                     actual type, 01 absent; read as R
//   R held by value [struct]                          the members, no presence byte
//   base::Ptr<std::vector<E>> [List<E>, E[]]          00, zigzag count, the elements; 01 absent
//   base::Ptr<base::OrderedMap<K, V>> [Dictionary]    00, zigzag count, key and value of every
//                                                     entry in order; 01 absent; decoded maps
//                                                     keep the wire order
//   std::vector<uint8_t> element type [byte[]]        the byte array form (same bytes as a list
//                                                     of bytes); a short input gives fewer bytes
//   base::Ptr<Version> [Version]                      00 then the text form, 01 absent
//   std::vector<E>, base::OrderedMap<K, V>, Version held by value
//                                                     written as present (00 ...); an absent
//                                                     value (01) reads as empty / default
// Enumeration members must be 32-bit signed: writing another width fails with InvalidCast.
// std::vector<bool>, references to other kinds and opaque types cannot be serialized.
//
// A record's members are its declared properties (in order), then its declared fields (in
// order), bases' before its own; statics are never members. Reading stops at the end of the
// body before any member (the rest keep their constructor defaults); a byte read past the end,
// a list or map count larger than the remaining bytes could hold, a repeated or absent map key
// and nesting deeper than 64 levels fail with base::DecodeError.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <atomic>
#include <memory>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/Failure.h"
#include "base/NullableString.h"
#include "base/Type.h"
#include "protocol/ByteBuffer.h"
#include "protocol/Primitives.h"
#include "protocol/SerialValues.h"
#include "protocol/TypeMap.h"

namespace MMO::Serialization {

// The value kind of a member.
BASE_ENUM(EnTeskKnownType, int32_t, Unknown = 0, Int16 = 1, Int32 = 2, Int64 = 3, UInt16 = 4,
          UInt32 = 5, UInt64 = 6, Double = 7, Decimal = 8, Single = 9, Byte = 10, SByte = 11,
          ByteArray = 12, String = 13, Char = 14, Guid = 15, Bool = 16, Enum = 17, DateTime = 18,
          DateTimeOffset = 19, TimeSpan = 20, DataSet = 21, DataTable = 22, NameValueColl = 23,
          Color = 24, Version = 25, DbNull = 26, Uri = 27)

BASE_ENUM(EnTeskMemberType, int32_t, Object = 0, Property = 1, Field = 2)

struct TeskMemberInfo;

namespace detail {
// How a value is written and read.
enum class Op : uint8_t {
  Bool,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float,
  Double,
  Char16,
  String,
  NullableString,
  DateTime,
  TimeSpan,
  Enum32,
  EnumOther,
  Decimal,
  Guid,
  DateTimeOffset,
  Version,
  NullableInt16,  // std::optional in the nullable form, no presence byte
  NullableInt32,
  NullableInt64,
  Optional,       // presence byte, then the element
  PresentUInt16,  // the nullable form of a present value (elements of Optional only)
  PresentUInt32,
  PresentUInt64,
  PresentFloat,
  PresentDouble,
  PresentDecimal,
  Ptr,
  List,
  ByteList,
  Map,
  Struct,
  Indirect,  // a member reached through its address function or its property accessors
};
enum class Access : uint8_t { Offset, Address, Property };

// One member in a record's hot loop: the op (Indirect unless the value sits at `offset`).
struct Step {
  Op op;
  // At the first of consecutive fixed-size numbers and flags: how many there are, and the most
  // bytes they can take together (written through one reservation).
  uint16_t run = 0;
  uint16_t runBytes = 0;
  uint32_t offset = 0;
  const TeskMemberInfo* info = nullptr;
};
}  // namespace detail

struct TeskTypeInfo;

// The description of one member, or of one type.
struct TeskMemberInfo {
  TeskMemberInfo() = default;
  TeskMemberInfo(const TeskMemberInfo&) = default;
  TeskMemberInfo& operator=(const TeskMemberInfo&) = default;
  virtual ~TeskMemberInfo() = default;

  bool IsNullable = false;
  bool IsGeneric = false;
  bool IsStringDictionary = false;
  bool IsDictionary = false;
  bool IsCollection = false;
  bool IsArray = false;
  bool IsSupportedPrimitive = false;
  bool IsContainerObject = false;
  bool IsStruct = false;
  EnTeskMemberType MemberType = EnTeskMemberType::Object;
  EnTeskKnownType KnownType = EnTeskKnownType::Unknown;
  const base::Member* Info = nullptr;    // the member's declaration; null for a type
  const base::TypeDesc* Type = nullptr;  // the declared type
  const base::TypeDesc* NullableUnderlyingType = nullptr;

  // The plan this description runs.
  detail::Op op = detail::Op::Struct;
  detail::Access access = detail::Access::Offset;
  bool presence = false;                    // a plain value of this type follows a presence byte
  uint8_t minSize = 1;                      // bytes an element takes at least, for count checks
  size_t offset = 0;                        // of a field in its record
  size_t stride = 0;                        // list element size
  bool targetPolymorphic = false;           // a reference whose target may be of a derived type
  const TeskMemberInfo* element = nullptr;  // optional value, target, list element or map key
  const TeskMemberInfo* value = nullptr;    // map value
  const TeskTypeInfo* object = nullptr;     // record
};

// The description of a record type: its members in body order.
struct TeskTypeInfo : TeskMemberInfo {
  std::vector<TeskMemberInfo> Members;
  std::vector<detail::Step> steps;  // Members in the form the walkers run
  bool canCreate = false;
  bool allScalar = false;  // every member is a fixed-size number or flag at an offset
  mutable std::atomic<uint32_t> sizeHint{0};  // the size of the last body written at the top
};

// One serializer's descriptions, classified once per type. Lookups take no lock and stay safe
// while another thread classifies.
class TeskTypeCache {
 public:
  TeskTypeCache() = default;
  TeskTypeCache(const TeskTypeCache&) = delete;
  TeskTypeCache& operator=(const TeskTypeCache&) = delete;

  // The description of `type`, classified and cached on first use; throws InvalidOperation for
  // a type that cannot be serialized.
  const TeskMemberInfo& GetTypeInfo(const base::TypeDesc& type) {
    if (const TeskMemberInfo* info = m_map.Find(type)) return *info;
    return Classify(type);
  }
  const TeskTypeInfo& GetRecordInfo(const base::TypeDesc& record);
  void Initialize(std::span<const base::TypeDesc* const> types);
  size_t Count() const { return m_map.Count(); }

 private:
  const TeskMemberInfo& Classify(const base::TypeDesc& type);
  TypeMap<TeskMemberInfo> m_map;
  std::vector<std::unique_ptr<TeskMemberInfo>> m_extras;  // forms that belong to no type
};

class TeskSerializer {
 public:
  TeskSerializer() = default;
  TeskSerializer(const TeskSerializer&) = delete;
  TeskSerializer& operator=(const TeskSerializer&) = delete;

  // ---- Bodies ----
  // Writes `obj`, a value of the declared type `type`. A record is written as a reference that
  // is present (00, then the members of its actual type). Throws ArgumentError ("obj") for null.
  void Serialize(const void* obj, const base::TypeDesc& type, ByteWriter& output);
  template <class T>
  void Serialize(const T& obj, ByteWriter& output) {
    Serialize(&obj, base::TypeOf<T>(), output);
  }
  template <class T>
  void Serialize(const base::Ptr<T>& obj, ByteWriter& output) {
    Serialize(static_cast<const void*>(obj.get()), base::TypeOf<T>(), output);
  }
  // Reads one value of the declared type `type` from the `count` bytes at `index`; the end of
  // that range is the end of the input. For a record, null when the body says absent (01).
  std::shared_ptr<void> Deserialize(std::span<const uint8_t> bytes, const base::TypeDesc& type,
                                    size_t index, size_t count);
  template <class T>
  base::Ptr<T> Deserialize(std::span<const uint8_t> bytes, size_t index, size_t count) {
    return base::Ptr<T>(
        std::static_pointer_cast<T>(Deserialize(bytes, base::TypeOf<T>(), index, count)));
  }

  // Classifies and caches the given types ahead of use.
  void Initialize(std::span<const base::TypeDesc* const> types) { m_cache.Initialize(types); }
  template <class T>
  void Initialize() {
    const base::TypeDesc* t = &base::TypeOf<T>();
    m_cache.Initialize(std::span<const base::TypeDesc* const>(&t, 1));
  }
  const TeskMemberInfo& GetTeskMemberInfo(const base::TypeDesc& type) {
    return m_cache.GetTypeInfo(type);
  }
  TeskTypeCache& Cache() { return m_cache; }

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

 private:
  TeskTypeCache m_cache;
};

// Appends `bytes` to `out` as UTF-8, each maximal invalid sequence replaced by U+FFFD.
void AppendUtf8(std::string& out, std::span<const uint8_t> bytes);

}  // namespace MMO::Serialization
