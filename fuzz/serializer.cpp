// Decodes arbitrary bytes as each record type. The first byte picks the type, the rest is the
// body. A body that decodes is encoded again, and that encoding must decode and re-encode to the
// same bytes. Decoding failures (base::DecodeError) are the expected outcome of most inputs; any
// other exception, a crash, a leak or undefined behaviour is a finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "protocol/EventDataReader.h"
#include "protocol/Mathv.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "protocol/TeskSerializer.h"
#include "staticdb/Data.h"

namespace {

using namespace MMO::Serialization;
using Mathv::Vec3;
using Mathv::Vec4;
using MMO::Common::SItemInfo;

// ---- Records shaped like those of the catalogues ----

struct FriendInfo {
  int32_t m_id = 0;
  base::NullableString m_name;
  base::DateTime m_lastConnectionTime;
  // The five fields cover a plain number, nullable text, a date and a flag. LoginResponse reaches
  // this type through a list of pointers, so an element may also be null.
  int32_t m_expirience = 0;
  bool m_isOnline = false;
  BASE_MEMBERS(FriendInfo, m_id, m_name, m_lastConnectionTime, m_expirience, m_isOnline)
};

struct SalesInfo {
  bool small_x15 = false, small_x20 = false, medium_x15 = false, medium_x20 = false;
  BASE_MEMBERS(SalesInfo, small_x15, small_x20, medium_x15, medium_x20)
};

// 777 does not fit in one byte and -1 is negative, so the named values alone span a sign and more
// than one byte.
enum class ELoginType : int32_t { eFAULED = -1, eNORMAL = 0, eADMIN = 777 };

// Derives from OperationData and names that base in its member list. It is decoded in two ways: as
// a root type from kTypes, and through OperationData::From in the last branch of the entry point.
struct LoginResponse : MMO::Common::OperationData {
  ELoginType m_eLoginType = ELoginType::eNORMAL;
  int32_t m_iAccontId = 0;
  base::NullableString m_strConnectionToken;
  int32_t m_iMoney = 0, m_iGolds = 0;
  base::NullableString m_strUserName;
  // Both the map and each entry are pointers, so a null map, an empty map and a key with a null
  // value are three different states.
  base::Ptr<base::OrderedMap<int32_t, base::Ptr<SItemInfo>>> m_vehicles;
  base::Ptr<std::vector<base::Ptr<FriendInfo>>> m_friends;
  int32_t m_xp = 0;
  base::Ptr<SalesInfo> m_sales;
  base::Ptr<base::OrderedMap<uint8_t, int32_t>> m_equip;
  uint8_t m_removeAds = 0;
  BASE_DERIVED_MEMBERS(LoginResponse, MMO::Common::OperationData, m_eLoginType, m_iAccontId,
                       m_strConnectionToken, m_iMoney, m_iGolds, m_strUserName, m_vehicles,
                       m_friends, m_xp, m_sales, m_equip, m_removeAds)
};

// Holds one map for each value kind, all keyed by nullable text. It is tested inside
// ItemProperties and also as a root of its own.
struct ItemCustomProperties {
  using TextMap = base::OrderedMap<base::NullableString, base::NullableString>;
  base::Ptr<base::OrderedMap<base::NullableString, float>> m_floats;
  base::Ptr<base::OrderedMap<base::NullableString, int32_t>> m_ints;
  base::Ptr<TextMap> m_strings;
  base::Ptr<base::OrderedMap<base::NullableString, base::Ptr<Vec4>>> m_vec4;
  base::Ptr<base::OrderedMap<base::NullableString, base::Ptr<Vec3>>> m_vec3;
  base::Ptr<base::OrderedMap<base::NullableString, uint8_t>> m_bytes;
  base::Ptr<base::OrderedMap<base::NullableString, bool>> m_bools;
  BASE_MEMBERS(ItemCustomProperties, m_floats, m_ints, m_strings, m_vec4, m_vec3, m_bytes, m_bools)
};

struct ItemProperties : MMO::Common::Data {
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  int32_t m_revisionId = 0;
  // Starts as an empty object where the other pointer members in these records start as null, so a
  // null here can only come from the input.
  base::Ptr<ItemCustomProperties> m_properties = base::New<ItemCustomProperties>();
  MMO::Common::EDataType Type() const override { return MMO::Common::EDataType::ItemProperties; }
  BASE_DERIVED_MEMBERS(ItemProperties, MMO::Common::Data, m_itemId, m_itemType, m_revisionId,
                       m_properties)
};

struct WeaponParams {
  int32_t m_armoredBullets = 0, m_storageBullets = 0;
  BASE_MEMBERS(WeaponParams, m_armoredBullets, m_storageBullets)
};
// Used behind a pointer in SlotInfo, and in Kinds as an optional, by value, as a list element and
// as a map value, so a change to its fields alters several encodings.
struct SlotUpgrades {
  int32_t m_damage = 0, m_range = 0, m_reload = 0, m_ammo = 0, m_fireRate = 0;
  friend bool operator==(const SlotUpgrades&, const SlotUpgrades&) = default;
  BASE_MEMBERS(SlotUpgrades, m_damage, m_range, m_reload, m_ammo, m_fireRate)
};
struct SlotInfo {
  // The defaults are not all zero, so a default-constructed slot differs from one decoded with
  // every field at 0.
  int32_t m_itemInstanceId = -1, m_weaponId = -1, m_count = 1;
  base::Ptr<WeaponParams> m_params;
  base::Ptr<SlotUpgrades> m_upgrades;
  BASE_MEMBERS(SlotInfo, m_itemInstanceId, m_weaponId, m_count, m_params, m_upgrades)
};
struct EnterToWorldResponse {
  int32_t m_itemId = 0;
  float m_fPositionX = 0, m_fPositionY = 0, m_fPositionZ = 0;
  base::NullableString m_strWorldName;
  base::Ptr<base::OrderedMap<int32_t, base::Ptr<SlotInfo>>> m_equip;
  BASE_MEMBERS(EnterToWorldResponse, m_itemId, m_fPositionX, m_fPositionY, m_fPositionZ,
               m_strWorldName, m_equip)
};

struct HitInfo {
  int32_t m_itemId = 0;
  uint8_t m_chunkId = 0;
  BASE_MEMBERS(HitInfo, m_itemId, m_chunkId)
};
struct TryAttackRequest {
  int32_t m_itemId = 0;
  uint16_t m_iWeaponId = 0, m_iSlotId = 0;
  uint8_t m_spendingBullets = 0;
  base::Ptr<std::vector<base::Ptr<HitInfo>>> m_hits;
  int16_t m_bulletsCount = 0;
  base::Ptr<std::vector<base::Ptr<Vec3>>> m_path;
  base::TimeSpan m_endTime;
  BASE_MEMBERS(TryAttackRequest, m_itemId, m_iWeaponId, m_iSlotId, m_spendingBullets, m_hits,
               m_bulletsCount, m_path, m_endTime)
};

struct UpdateStaticDb {
  base::NullableString m_version;
  base::Ptr<StaticData::Data::ReplicateTables> m_replication;
  BASE_MEMBERS(UpdateStaticDb, m_version, m_replication)
};

// Every other member kind.
enum class Mode : int32_t { A = 0, B = 5 };
// Pairs similar members on purpose of coverage: Version behind a pointer and by value, lists and
// maps with and without a pointer around them. Members held by value have no null state.
struct Kinds {
  int8_t i8 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  double d = 0;
  char16_t c = 0;
  std::string s;
  Decimal dec;
  Guid guid;
  DateTimeOffset dto;
  base::Ptr<Version> ver;
  Version plainVer;
  std::optional<int16_t> oi16;
  std::optional<int64_t> oi64;
  std::optional<uint16_t> ou16;
  std::optional<float> of;
  std::optional<double> od;
  std::optional<Decimal> odec;
  std::optional<Mode> omode;
  std::optional<SlotUpgrades> ostruct;
  SlotUpgrades byValue;
  std::vector<int32_t> plainList;
  base::OrderedMap<std::string, int64_t> plainMap;
  base::Ptr<std::vector<uint8_t>> bytes;
  base::Ptr<std::vector<std::vector<base::NullableString>>> nested;
  base::Ptr<std::vector<SlotUpgrades>> structs;
  // The key itself is optional, so a map may contain an entry whose key has no value.
  base::Ptr<base::OrderedMap<std::optional<int32_t>, base::Ptr<std::vector<char16_t>>>> optKeys;
  base::Ptr<base::OrderedMap<Mode, SlotUpgrades>> enumKeys;
  BASE_MEMBERS(Kinds, i8, u32, i64, u64, d, c, s, dec, guid, dto, ver, plainVer, oi16, oi64, ou16,
               of, od, odec, omode, ostruct, byValue, plainList, plainMap, bytes, nested, structs,
               optKeys, enumKeys)
};

// Refers to its own type twice: m_next makes the object tree deep and m_children makes it wide,
// with the shape set by the input.
struct Chain {
  int32_t m_value = 0;
  base::Ptr<Chain> m_next;
  base::Ptr<std::vector<base::Ptr<Chain>>> m_children;
  BASE_MEMBERS(Chain, m_value, m_next, m_children)
};

// The position in this table is the selector value, so reordering entries changes which type a
// stored input decodes as. Adding or removing one also changes the modulus in the entry point.
const base::TypeDesc* const kTypes[] = {
    &base::TypeOf<LoginResponse>(),
    &base::TypeOf<ItemProperties>(),
    &base::TypeOf<ItemCustomProperties>(),
    &base::TypeOf<EnterToWorldResponse>(),
    &base::TypeOf<TryAttackRequest>(),
    &base::TypeOf<UpdateStaticDb>(),
    &base::TypeOf<Kinds>(),
    &base::TypeOf<Chain>(),
    &base::TypeOf<SItemInfo>(),
    &base::TypeOf<Vec3>(),
    &base::TypeOf<StaticData::item>(),
    &base::TypeOf<StaticData::weapon>(),
    &base::TypeOf<Sql2Cs::TextCell>(),
    &base::TypeOf<Sql2Cs::DateTimeCell>(),
};
// Sizes the serializer array as well, and the two values after the last index select the branches
// that use no table entry.
constexpr size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

// The object is passed untyped, so the caller must pair it with its own descriptor; nothing here
// checks that they match.
std::vector<uint8_t> Encode(TeskSerializer& s, const base::TypeDesc& type, const void* obj) {
  ByteWriter w;
  s.Serialize(obj, type, w);
  return w.Take();
}

// Compares two encodings made by the writer, never the fuzzed bytes, so an input that spells a
// value differently from the writer is still accepted. Needs a non-null object.
void CheckStable(TeskSerializer& s, const base::TypeDesc& type, const std::shared_ptr<void>& obj) {
  std::vector<uint8_t> first = Encode(s, type, obj.get());
  // Runs without a try block: a DecodeError here means the reader refuses the writer's own output,
  // and it must escape and end the process.
  auto again = s.Deserialize(first, type, 0, first.size());
  // A non-null record must not come back as null, and the next Encode needs an object.
  if (!again) abort();
  std::vector<uint8_t> second = Encode(s, type, again.get());
  if (first != second) abort();
}

// Every primitive reader over the same bytes.
void ReadPrimitives(std::span<const uint8_t> bytes) {
  using P = PrimitivesConvertion;
  // One reader serves the whole loop, so each value starts where the last one ended and selector
  // bytes lie between the values.
  ByteReader r(bytes);
  // The try block encloses the loop, so the first failed read ends this input and leaves the
  // remaining bytes unread.
  try {
    while (!r.AtEnd()) {
      // Each turn consumes at least this selector byte, so the loop ends. For example, 41 % 16 = 9
      // reads a string, and 31 % 16 = 15 falls to the default case.
      switch (r.ReadByte() % 16) {
        case 0:
          P::ReadVarInt16Nullable(r);
          break;
        case 1:
          P::ReadVarUInt16(r);
          break;
        case 2:
          P::ReadVarInt32Nullable(r);
          break;
        case 3:
          P::ReadVarUInt32Nullable(r);
          break;
        case 4:
          P::ReadVarInt64Nullable(r);
          break;
        case 5:
          P::ReadVarUInt64(r);
          break;
        case 6:
          P::ReadVarSingleNullable(r);
          break;
        case 7:
          P::ReadVarDoubleNullable(r);
          break;
        case 8:
          P::ReadVarDecimalNullable(r);
          break;
        case 9:
          TeskSerializer::ReadString(r);
          break;
        case 10:
          TeskSerializer::ReadBytes(r);
          break;
        case 11:
          TeskSerializer::ReadDateTime(r);
          break;
        case 12:
          TeskSerializer::ReadDateTimeOffset(r);
          break;
        case 13:
          TeskSerializer::ReadGuid(r);
          break;
        case 14:
          TeskSerializer::ReadVersion(r);
          break;
        default:
          P::ReadInt64Flagged(r);
          break;
      }
    }
  } catch (const base::DecodeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without this check data[0] would be read out of bounds and size - 1 would wrap around.
  if (size == 0) return 0;
  // Kept for the whole process, one for each type, so whatever a serializer retains from one input
  // is met only by later inputs of the same type.
  static TeskSerializer serializers[kTypeCount];
  // With 14 types the modulus is 16: byte 23 gives 7, which is Chain; byte 46 gives 14, the
  // primitive readers; byte 15 gives the OperationData branch.
  size_t which = data[0] % (kTypeCount + 2);
  std::span<const uint8_t> body(data + 1, size - 1);
  if (which == kTypeCount) {
    ReadPrimitives(body);
    return 0;
  }
  if (which == kTypeCount + 1) {
    // Through the record bases, with the body after a frame header.
    try {
      // Receives the whole input, selector included, and starts at position 1. The result is
      // dropped, so this branch checks decoding only.
      MMO::Common::OperationData::From<LoginResponse>(std::span<const uint8_t>(data, size), 1);
    } catch (const base::DecodeError&) {
    }
    return 0;
  }
  TeskSerializer& s = serializers[which];
  const base::TypeDesc& type = *kTypes[which];
  // Declared outside the try block so that CheckStable can run after it. Inside, a DecodeError
  // from the second decode would pass for an ordinary rejected input.
  std::shared_ptr<void> obj;
  try {
    obj = s.Deserialize(body, type, 0, body.size());
  } catch (const base::DecodeError&) {
    return 0;
  }
  // Decoding may succeed and yield null, which leaves nothing to encode.
  if (obj) CheckStable(s, type, obj);
  return 0;
}
