// Encoding and decoding of typical records (a login response, an item property set, a list of
// owned items) through the record serializer, through a hand-written encoder of the same
// records (kept here only as the baseline; it writes the same bytes) and through msgpack-cxx.
// After the runs the ratios to the baseline and to msgpack are printed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/EventDataReader.h"
#include "protocol/Mathv.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "protocol/TeskSerializer.h"

#ifdef FERRO_HAVE_MSGPACK
#include <msgpack.hpp>
#endif

namespace {

using namespace MMO::Serialization;
using Mathv::Vec3;
using Mathv::Vec4;
using MMO::Common::SItemInfo;
using P = PrimitivesConvertion;
// Times the encoding and decoding of three fixed records with up to three codecs and prints the
// ratios between them. The records are built once and held by Login(), Props() and Items(); the
// serializer's encodings of them, held by LoginBytes() and its two siblings, are the input of both
// the serializer's and the hand-written decoders. main first checks that the code in namespace
// hand agrees byte for byte with the serializer, and aborts if not, so the ratios compare equal
// work. RatioReporter then gathers the times by benchmark name, so the names must keep the form
// BM_direction_codec_record.
template <class K, class V>
using Map = base::OrderedMap<K, V>;
using Text = base::NullableString;

#ifdef FERRO_HAVE_MSGPACK
// MSGPACK_DEFINE packs the listed members as an array by position, so the lists below follow the
// member order. Without the library the macro expands to nothing and the records still compile.
#define BENCH_MSGPACK(...) MSGPACK_DEFINE(__VA_ARGS__)
#else
#define BENCH_MSGPACK(...)
#endif

// ---- The records ---------------------------------------------------------------------------

enum class ELoginType : int32_t { eFAULED = -1, eNORMAL = 0, eADMIN = 777 };

// The order of the BASE_MEMBERS list is the order on the wire. hand::Login and ReadLoginMembers
// spell out the same order by hand, so a member added here must be added there and to the msgpack
// list too; CheckBaseline aborts when the bytes differ.
struct FriendInfo {
  int32_t m_id = 0;
  Text m_name;
  base::DateTime m_lastConnectionTime;
  int32_t m_expirience = 0;
  bool m_isOnline = false;
  BASE_MEMBERS(FriendInfo, m_id, m_name, m_lastConnectionTime, m_expirience, m_isOnline)
  BENCH_MSGPACK(m_id, m_name, m_lastConnectionTime, m_expirience, m_isOnline)
};

// Ten flags of one byte each in the encoding, which hand::Login writes from an array in this same
// order.
struct SalesInfo {
  bool small_x15 = false, small_x20 = false, medium_x15 = false, medium_x20 = false,
       big_x15 = false, big_x20 = false, big2_x15 = false, big2_x20 = false, ultra_x15 = false,
       ultra_x20 = false;
  BASE_MEMBERS(SalesInfo, small_x15, small_x20, medium_x15, medium_x20, big_x15, big_x20, big2_x15,
               big2_x20, ultra_x15, ultra_x20)
  BENCH_MSGPACK(small_x15, small_x20, medium_x15, medium_x20, big_x15, big_x20, big2_x15, big2_x20,
                ultra_x15, ultra_x20)
};

// Mixes plain numbers, strings, a nested record, a list and maps, so one login exercises these
// encodings together. The pointer members start null; a null one takes a single byte, 1, and a set
// one begins with 0.
struct LoginResponse : MMO::Common::OperationData {
  ELoginType m_eLoginType = ELoginType::eNORMAL;
  int32_t m_iAccontId = 0;
  Text m_strConnectionToken;
  int32_t m_iMoney = 0;
  int32_t m_iGolds = 0;
  Text m_strUserName;
  base::Ptr<Map<int32_t, base::Ptr<SItemInfo>>> m_vehicles;
  base::Ptr<std::vector<base::Ptr<FriendInfo>>> m_friends;
  int32_t m_xp = 0;
  int32_t m_iAccountType = 0;
  int32_t m_iChatBannedMinutesTime = 0;
  int32_t m_iSelectedVechicleId = 0;
  int32_t m_customHatId = 0;
  int32_t m_iAccontCreateSecondsTime = 0;
  int32_t m_vipEndSecondsTime = 0;
  int32_t m_clanId = 0;
  base::Ptr<SalesInfo> m_sales;
  base::Ptr<Map<uint8_t, int32_t>> m_equip;
  uint8_t m_removeAds = 0;
  int32_t m_dailyStep = 0;
  BASE_DERIVED_MEMBERS(LoginResponse, MMO::Common::OperationData, m_eLoginType, m_iAccontId,
                       m_strConnectionToken, m_iMoney, m_iGolds, m_strUserName, m_vehicles,
                       m_friends, m_xp, m_iAccountType, m_iChatBannedMinutesTime,
                       m_iSelectedVechicleId, m_customHatId, m_iAccontCreateSecondsTime,
                       m_vipEndSecondsTime, m_clanId, m_sales, m_equip, m_removeAds, m_dailyStep)
  BENCH_MSGPACK(m_eLoginType, m_iAccontId, m_strConnectionToken, m_iMoney, m_iGolds, m_strUserName,
                m_vehicles, m_friends, m_xp, m_iAccountType, m_iChatBannedMinutesTime,
                m_iSelectedVechicleId, m_customHatId, m_iAccontCreateSecondsTime,
                m_vipEndSecondsTime, m_clanId, m_sales, m_equip, m_removeAds, m_dailyStep)
};

struct ItemCustomProperties {
  base::Ptr<Map<Text, float>> m_floats;
  base::Ptr<Map<Text, int32_t>> m_ints;
  base::Ptr<Map<Text, Text>> m_strings;
  base::Ptr<Map<Text, base::Ptr<Vec4>>> m_vec4;
  base::Ptr<Map<Text, base::Ptr<Vec3>>> m_vec3;
  base::Ptr<Map<Text, uint8_t>> m_bytes;
  base::Ptr<Map<Text, bool>> m_bools;
  BASE_MEMBERS(ItemCustomProperties, m_floats, m_ints, m_strings, m_vec4, m_vec3, m_bytes, m_bools)
  BENCH_MSGPACK(m_floats, m_ints, m_strings, m_vec4, m_vec3, m_bytes, m_bools)
};

// Travels as event data through Events(), not through To() like the other two records. Its type is
// not part of the bytes: hand::Props writes none and still has to match Encode.
struct ItemProperties : MMO::Common::Data {
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  int32_t m_revisionId = 0;
  // Starts non-null, so MakeProps can fill the maps through it at once.
  base::Ptr<ItemCustomProperties> m_properties = base::New<ItemCustomProperties>();
  MMO::Common::EDataType Type() const override { return MMO::Common::EDataType::ItemProperties; }
  BASE_DERIVED_MEMBERS(ItemProperties, MMO::Common::Data, m_itemId, m_itemType, m_revisionId,
                       m_properties)
  BENCH_MSGPACK(m_itemId, m_itemType, m_revisionId, m_properties)
};

struct OwnedItems : MMO::Common::OperationData {
  bool m_success = false;
  base::Ptr<std::vector<base::Ptr<SItemInfo>>> m_items;
  int32_t m_golds = 0;
  BASE_DERIVED_MEMBERS(OwnedItems, MMO::Common::OperationData, m_success, m_items, m_golds)
  BENCH_MSGPACK(m_success, m_items, m_golds)
};

// Varies the values by index, so items differ from one another but are the same on every run. The
// remainder of i by 3 chooses which of the three ids is set, the others being -1: i = 0 sets
// vehicle 1000, 1 sets weapon 201, 2 sets custom item 5002. Even indices get a skin of 70 + i, odd
// ones -1.
SItemInfo Item(int i) {
  SItemInfo s;
  s.m_vehicleId = i % 3 == 0 ? 1000 + i : -1;
  s.m_upgradeArmor = static_cast<int8_t>(i % 5);
  s.m_upgradeTower = static_cast<int8_t>(i % 4);
  s.m_upgradeGun = static_cast<int8_t>(i % 6);
  s.m_upgradeTrack = 1;
  s.m_upgradeEngine = 2;
  s.m_weaponId = i % 3 == 1 ? 200 + i : -1;
  s.m_customItemId = i % 3 == 2 ? 5000 + i : -1;
  s.m_count = 1 + i % 7;
  s.m_skinId = i % 2 ? -1 : 70 + i;
  return s;
}

// Uses fixed values and no clock or random source, so the encoded size and the work per iteration
// do not change between runs.
LoginResponse MakeLogin() {
  LoginResponse r;
  r.m_iAccontId = 184467;
  r.m_strConnectionToken = "3f2b9c1e-77aa-4e0c-9b1d-5a6f2e8c0d41";
  r.m_iMoney = 1250;
  r.m_iGolds = 48210;
  r.m_strUserName = "Wolfgang_the_Tank";
  r.m_vehicles = base::New<Map<int32_t, base::Ptr<SItemInfo>>>();
  for (int i = 0; i < 12; ++i) r.m_vehicles->Add(90000 + i, base::New<SItemInfo>(Item(i)));
  r.m_friends = base::New<std::vector<base::Ptr<FriendInfo>>>();
  for (int i = 0; i < 20; ++i) {
    auto f = base::New<FriendInfo>();
    f->m_id = 10000 + i * 37;
    f->m_name = "friend_" + std::to_string(i);
    f->m_lastConnectionTime =
        base::DateTime(2019, 12, 1 + i % 28, i % 24, 0, 0, 0, base::DateTimeKind::Utc);
    f->m_expirience = 1500 * i;
    f->m_isOnline = i % 4 == 0;
    r.m_friends->push_back(f);
  }
  r.m_xp = 123456;
  r.m_iSelectedVechicleId = 90003;
  r.m_customHatId = 12;
  r.m_iAccontCreateSecondsTime = 86400 * 300;
  r.m_vipEndSecondsTime = 3600;
  r.m_clanId = 77;
  r.m_sales = base::New<SalesInfo>();
  r.m_sales->medium_x20 = true;
  r.m_equip = base::New<Map<uint8_t, int32_t>>();
  for (uint8_t s = 0; s < 8; ++s) r.m_equip->Add(s, 90100 + s);
  r.m_dailyStep = 3;
  return r;
}

// The item type keeps its default of 0. The values include 0.3f, which has no exact binary form,
// so CheckBaseline also tests that such a float survives the encoding.
ItemProperties MakeProps() {
  ItemProperties e;
  e.m_itemId = 4711;
  e.m_revisionId = 93;
  auto& b = *e.m_properties;
  b.m_floats = base::New<Map<Text, float>>();
  b.m_floats->Add("hp", 100.0f);
  b.m_floats->Add("speed", 5.5f);
  b.m_floats->Add("armor", 0.3f);
  b.m_ints = base::New<Map<Text, int32_t>>();
  b.m_ints->Add("xp", 1200);
  b.m_ints->Add("team", 1);
  b.m_ints->Add("level", 7);
  b.m_ints->Add("kills", 3);
  b.m_strings = base::New<Map<Text, Text>>();
  b.m_strings->Add("name", "Wolfgang_the_Tank");
  b.m_strings->Add("clan", "Wolves");
  b.m_vec4 = base::New<Map<Text, base::Ptr<Vec4>>>();
  b.m_vec4->Add("color", base::New<Vec4>(1.0f, 0.5f, 0.25f, 1.0f));
  b.m_vec3 = base::New<Map<Text, base::Ptr<Vec3>>>();
  b.m_vec3->Add("pos", base::New<Vec3>(12.5f, 0.0f, -40.25f));
  b.m_vec3->Add("dir", base::New<Vec3>(0.0f, 0.0f, 1.0f));
  b.m_bytes = base::New<Map<Text, uint8_t>>();
  b.m_bytes->Add("ai", 0);
  b.m_bytes->Add("slot", 2);
  b.m_bools = base::New<Map<Text, bool>>();
  b.m_bools->Add("alive", true);
  b.m_bools->Add("vip", false);
  return e;
}

OwnedItems MakeItems() {
  OwnedItems r;
  r.m_success = true;
  r.m_items = base::New<std::vector<base::Ptr<SItemInfo>>>();
  for (int i = 0; i < 40; ++i) r.m_items->push_back(base::New<SItemInfo>(Item(i)));
  r.m_golds = 48210;
  return r;
}

// ---- The hand-written baseline -------------------------------------------------------------

namespace hand {

// Strings, like dates, go through the serializer's own helper, so their cost is the same on both
// sides and the ratio shows the handling of the members around them.
void Str(ByteWriter& w, const Text& t) {
  TeskSerializer::WriteString(w, t);
}
Text Str(ByteReader& r) {
  return TeskSerializer::ReadString(r);
}

// Writes a marker byte, 1 for null or 0 for a value, and calls body just for a value. ReadRef
// reverses it. The pointer members, and the pointers inside lists and maps, go through here.
template <class T, class F>
void Ref(ByteWriter& w, const base::Ptr<T>& p, F&& body) {
  if (!p) {
    w.WriteByte(1);
    return;
  }
  w.WriteByte(0);
  body(*p);
}

// Writes the members without a marker; the callers put it in front through Ref. The upgrade levels
// are raw bytes, where the cast keeps the bits: -1 becomes 255. The other numbers are zigzag
// integers, a form that maps small negative numbers such as the frequent -1 to small positive
// ones.
void Item(ByteWriter& w, const SItemInfo& s) {
  P::WriteIntZigzag(w, s.m_vehicleId);
  w.WriteByte(static_cast<uint8_t>(s.m_upgradeArmor));
  w.WriteByte(static_cast<uint8_t>(s.m_upgradeTower));
  w.WriteByte(static_cast<uint8_t>(s.m_upgradeGun));
  w.WriteByte(static_cast<uint8_t>(s.m_upgradeTrack));
  w.WriteByte(static_cast<uint8_t>(s.m_upgradeEngine));
  P::WriteIntZigzag(w, s.m_weaponId);
  P::WriteIntZigzag(w, s.m_customItemId);
  P::WriteIntZigzag(w, s.m_count);
  P::WriteIntZigzag(w, s.m_skinId);
}

// Readers stop at the end of the body before any member, as the serializer does.
#define HAND_MEMBER(stmt) \
  if (r.AtEnd()) return;  \
  stmt;

// Must keep the writer's order. The return inside HAND_MEMBER leaves just the function or lambda
// around it: if the data ends after m_count, m_skinId keeps the value it had and the caller goes
// on.
void Item(ByteReader& r, SItemInfo& s) {
  HAND_MEMBER(s.m_vehicleId = P::ReadInt32Zigzag(r))
  HAND_MEMBER(s.m_upgradeArmor = static_cast<int8_t>(r.ReadByte()))
  HAND_MEMBER(s.m_upgradeTower = static_cast<int8_t>(r.ReadByte()))
  HAND_MEMBER(s.m_upgradeGun = static_cast<int8_t>(r.ReadByte()))
  HAND_MEMBER(s.m_upgradeTrack = static_cast<int8_t>(r.ReadByte()))
  HAND_MEMBER(s.m_upgradeEngine = static_cast<int8_t>(r.ReadByte()))
  HAND_MEMBER(s.m_weaponId = P::ReadInt32Zigzag(r))
  HAND_MEMBER(s.m_customItemId = P::ReadInt32Zigzag(r))
  HAND_MEMBER(s.m_count = P::ReadInt32Zigzag(r))
  HAND_MEMBER(s.m_skinId = P::ReadInt32Zigzag(r))
}

// Takes a marker other than 0 as null. The new object is filled first and put into p last, so p
// keeps its old value if body throws.
template <class T, class F>
void ReadRef(ByteReader& r, base::Ptr<T>& p, F&& body) {
  if (r.ReadByte() != 0) {
    p.reset();
    return;
  }
  auto obj = std::make_shared<T>();
  body(*obj);
  p = base::Ptr<T>(std::move(obj));
}

// Reads an element count and refuses one that the remaining bytes cannot hold, before the caller
// reserves anything for it. With minEach 2, a count of 1000 needs at least 2000 bytes left; with
// 500 left it throws. Zero and negative counts give 0. The product is taken in 64 bits, so a large
// count does not wrap around.
size_t Count(ByteReader& r, size_t minEach) {
  int32_t n = P::ReadInt32Zigzag(r);
  if (n <= 0) return 0;
  if (static_cast<uint64_t>(n) * minEach > r.Remaining()) throw base::DecodeError("count");
  return static_cast<size_t>(n);
}

// key() returns the next key and value(v) fills a value in place; they must consume the bytes in
// the writer's order, key first. A pair takes at least two bytes, one for the key and one for the
// value, which is the bound given to Count.
template <class K, class V, class RK, class RV>
void ReadMap(ByteReader& r, base::Ptr<Map<K, V>>& p, RK&& key, RV&& value) {
  ReadRef(r, p, [&](Map<K, V>& m) {
    size_t n = Count(r, 2);
    for (size_t i = 0; i < n; ++i) {
      K k = key();
      V v{};
      value(v);
      m.Add(k, std::move(v));
    }
  });
}

// Writes the members in the order of the BASE_DERIVED_MEMBERS list of LoginResponse; swapping two
// members of different value would change the bytes and make CheckBaseline abort.
void Login(ByteWriter& w, const LoginResponse& x) {
  // The marker of the record itself, which ReadLogin reads through ReadRef: the whole record is
  // encoded like a non-null pointer.
  w.WriteByte(0);
  // The enum goes out as a signed integer, since eFAULED is -1.
  P::WriteIntZigzag(w, static_cast<int32_t>(x.m_eLoginType));
  P::WriteIntZigzag(w, x.m_iAccontId);
  Str(w, x.m_strConnectionToken);
  P::WriteIntZigzag(w, x.m_iMoney);
  P::WriteIntZigzag(w, x.m_iGolds);
  Str(w, x.m_strUserName);
  // A map is its count and then key and value in turn; the values are pointers, so each gets its
  // own marker ahead of its ten members.
  Ref(w, x.m_vehicles, [&](const Map<int32_t, base::Ptr<SItemInfo>>& m) {
    P::WriteIntZigzag(w, static_cast<int32_t>(m.size()));
    for (const auto& [k, v] : m) {
      P::WriteIntZigzag(w, k);
      Ref(w, v, [&](const SItemInfo& s) { Item(w, s); });
    }
  });
  Ref(w, x.m_friends, [&](const std::vector<base::Ptr<FriendInfo>>& l) {
    P::WriteIntZigzag(w, static_cast<int32_t>(l.size()));
    for (const auto& f : l)
      Ref(w, f, [&](const FriendInfo& fi) {
        P::WriteIntZigzag(w, fi.m_id);
        Str(w, fi.m_name);
        TeskSerializer::WriteDateTime(w, fi.m_lastConnectionTime);
        P::WriteIntZigzag(w, fi.m_expirience);
        w.WriteByte(fi.m_isOnline ? 1 : 0);
      });
  });
  P::WriteIntZigzag(w, x.m_xp);
  P::WriteIntZigzag(w, x.m_iAccountType);
  P::WriteIntZigzag(w, x.m_iChatBannedMinutesTime);
  P::WriteIntZigzag(w, x.m_iSelectedVechicleId);
  P::WriteIntZigzag(w, x.m_customHatId);
  P::WriteIntZigzag(w, x.m_iAccontCreateSecondsTime);
  P::WriteIntZigzag(w, x.m_vipEndSecondsTime);
  P::WriteIntZigzag(w, x.m_clanId);
  Ref(w, x.m_sales, [&](const SalesInfo& s) {
    // The array fixes the order of the flags; ReadLoginMembers holds the same order in its array
    // of pointers.
    const bool v[] = {s.small_x15, s.small_x20, s.medium_x15, s.medium_x20, s.big_x15,
                      s.big_x20,   s.big2_x15,  s.big2_x20,   s.ultra_x15,  s.ultra_x20};
    for (bool b : v) w.WriteByte(b ? 1 : 0);
  });
  Ref(w, x.m_equip, [&](const Map<uint8_t, int32_t>& m) {
    P::WriteIntZigzag(w, static_cast<int32_t>(m.size()));
    for (const auto& [k, v] : m) {
      w.WriteByte(k);
      P::WriteIntZigzag(w, v);
    }
  });
  w.WriteByte(x.m_removeAds);
  P::WriteIntZigzag(w, x.m_dailyStep);
}

// Mirrors Login member by member, without the record's marker, which ReadLogin has consumed. The
// end of the data is accepted before each member, so a body cut short between members gives a
// record whose remaining members keep their defaults.
void ReadLoginMembers(ByteReader& r, LoginResponse& x){
    HAND_MEMBER(x.m_eLoginType = static_cast<ELoginType>(P::ReadInt32Zigzag(r))) HAND_MEMBER(
        x.m_iAccontId = P::ReadInt32Zigzag(r)) HAND_MEMBER(x.m_strConnectionToken = Str(r))
        HAND_MEMBER(x.m_iMoney = P::ReadInt32Zigzag(r))
            HAND_MEMBER(x.m_iGolds = P::ReadInt32Zigzag(r)) HAND_MEMBER(x.m_strUserName = Str(r))
                HAND_MEMBER(ReadMap(
                    r, x.m_vehicles, [&] { return P::ReadInt32Zigzag(r); },
                    [&](base::Ptr<SItemInfo>& v) {
                      ReadRef(r, v, [&](SItemInfo& s) { Item(r, s); });
                    })) HAND_MEMBER(ReadRef(r, x.m_friends,
                                            [&](std::vector<base::Ptr<FriendInfo>>& l) {
                                              // One byte is the least an entry takes, its null
                                              // marker, so the count cannot exceed the bytes left.
                                              // Resizing then makes n null pointers, which the
                                              // loop fills in order.
                                              size_t n = Count(r, 1);
                                              l.resize(n);
                                              for (auto& f : l)
                                                ReadRef(r, f, [&](FriendInfo& fi) {
                                                  // Inside this lambda an early end leaves the one
                                                  // friend being read; the list loop goes on to the
                                                  // next.
                                                  HAND_MEMBER(fi.m_id = P::ReadInt32Zigzag(r))
                                                  HAND_MEMBER(fi.m_name = Str(r))
                                                  HAND_MEMBER(fi.m_lastConnectionTime =
                                                                  TeskSerializer::ReadDateTime(r))
                                                  HAND_MEMBER(fi.m_expirience =
                                                                  P::ReadInt32Zigzag(r))
                                                  HAND_MEMBER(fi.m_isOnline = r.ReadByte() != 0)
                                                });
                                            })) HAND_MEMBER(x.m_xp = P::ReadInt32Zigzag(r))
                    HAND_MEMBER(x.m_iAccountType = P::ReadInt32Zigzag(r))
                        HAND_MEMBER(x.m_iChatBannedMinutesTime = P::ReadInt32Zigzag(r)) HAND_MEMBER(
                            x.m_iSelectedVechicleId = P::ReadInt32Zigzag(r))
                            HAND_MEMBER(x.m_customHatId = P::ReadInt32Zigzag(r)) HAND_MEMBER(
                                x.m_iAccontCreateSecondsTime = P::ReadInt32Zigzag(r))
                                HAND_MEMBER(x.m_vipEndSecondsTime = P::ReadInt32Zigzag(r))
                                    HAND_MEMBER(x.m_clanId = P::ReadInt32Zigzag(r))
                                        HAND_MEMBER(ReadRef(r, x.m_sales,
                                                            [&](SalesInfo& s) {
                                                              bool* v[] = {
                                                                  &s.small_x15,  &s.small_x20,
                                                                  &s.medium_x15, &s.medium_x20,
                                                                  &s.big_x15,    &s.big_x20,
                                                                  &s.big2_x15,   &s.big2_x20,
                                                                  &s.ultra_x15,  &s.ultra_x20};
                                                              // An early end returns from the lambda in the middle
                                                              // of the loop, so the flags not yet read stay false.
                                                              for (bool* b : v) {
                                                                HAND_MEMBER(*b = r.ReadByte() != 0)
                                                              }
                                                            }))
                                            HAND_MEMBER(ReadMap(
                                                r, x.m_equip, [&] { return r.ReadByte(); },
                                                [&](int32_t& v) {
                                                  v = P::ReadInt32Zigzag(r);
                                                })) HAND_MEMBER(x.m_removeAds = r.ReadByte())
                                                HAND_MEMBER(x.m_dailyStep = P::ReadInt32Zigzag(r))}

// Gives null for a non-zero marker. Bytes left after the last member are not looked at.
base::Ptr<LoginResponse> ReadLogin(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  base::Ptr<LoginResponse> x;
  ReadRef(r, x, [&](LoginResponse& l) { ReadLoginMembers(r, l); });
  return x;
}

// Shared by the seven property maps: null marker, count, then a text key and what value writes.
// The callback takes just the element and reaches the writer by capture.
template <class V, class F>
void TextMap(ByteWriter& w, const base::Ptr<Map<Text, V>>& m, F&& value) {
  Ref(w, m, [&](const Map<Text, V>& map) {
    P::WriteIntZigzag(w, static_cast<int32_t>(map.size()));
    for (const auto& [k, v] : map) {
      Str(w, k);
      value(v);
    }
  });
}

void Vec3Body(ByteWriter& w, const Vec3& v) {
  P::WriteVarDecimal(w, v.x);
  P::WriteVarDecimal(w, v.y);
  P::WriteVarDecimal(w, v.z);
}

// The order of the maps is that of ItemCustomProperties, with the four-part vectors before the
// three-part ones, and ReadProps must keep to it.
void Props(ByteWriter& w, const ItemProperties& e) {
  w.WriteByte(0);
  P::WriteIntZigzag(w, e.m_itemId);
  w.WriteByte(e.m_itemType);
  P::WriteIntZigzag(w, e.m_revisionId);
  Ref(w, e.m_properties, [&](const ItemCustomProperties& b) {
    TextMap(w, b.m_floats, [&](float f) { P::WriteVarDecimal(w, f); });
    TextMap(w, b.m_ints, [&](int32_t i) { P::WriteIntZigzag(w, i); });
    TextMap(w, b.m_strings, [&](const Text& t) { Str(w, t); });
    TextMap(w, b.m_vec4, [&](const base::Ptr<Vec4>& v) {
      Ref(w, v, [&](const Vec4& q) {
        P::WriteVarDecimal(w, q.x);
        P::WriteVarDecimal(w, q.y);
        P::WriteVarDecimal(w, q.z);
        P::WriteVarDecimal(w, q.w);
      });
    });
    TextMap(w, b.m_vec3,
            [&](const base::Ptr<Vec3>& v) { Ref(w, v, [&](const Vec3& q) { Vec3Body(w, q); }); });
    TextMap(w, b.m_bytes, [&](uint8_t x) { w.WriteByte(x); });
    TextMap(w, b.m_bools, [&](bool x) { w.WriteByte(x ? 1 : 0); });
  });
}

// A null string is accepted as a value but not as a key, so a null key ends the decoding with a
// DecodeError.
Text Key(ByteReader& r) {
  Text k = Str(r);
  if (k.IsNull()) throw base::DecodeError("key");
  return k;
}

// Mirrors Props. m_properties is non-null by default, and ReadRef replaces that object by a new
// one, or by null if the marker says so.
base::Ptr<ItemProperties> ReadProps(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  base::Ptr<ItemProperties> out;
  ReadRef(r, out, [&](ItemProperties& e) {
    HAND_MEMBER(e.m_itemId = P::ReadInt32Zigzag(r))
    HAND_MEMBER(e.m_itemType = r.ReadByte())
    HAND_MEMBER(e.m_revisionId = P::ReadInt32Zigzag(r))
    HAND_MEMBER(ReadRef(r, e.m_properties, [&](ItemCustomProperties& b) {
      auto key = [&] { return Key(r); };
      HAND_MEMBER(ReadMap(r, b.m_floats, key, [&](float& f) { f = P::ReadVarSingle(r); }))
      HAND_MEMBER(ReadMap(r, b.m_ints, key, [&](int32_t& i) { i = P::ReadInt32Zigzag(r); }))
      HAND_MEMBER(ReadMap(r, b.m_strings, key, [&](Text& t) { t = Str(r); }))
      HAND_MEMBER(ReadMap(r, b.m_vec4, key, [&](base::Ptr<Vec4>& v) {
        ReadRef(r, v, [&](Vec4& q) {
          HAND_MEMBER(q.x = P::ReadVarSingle(r))
          HAND_MEMBER(q.y = P::ReadVarSingle(r))
          HAND_MEMBER(q.z = P::ReadVarSingle(r))
          HAND_MEMBER(q.w = P::ReadVarSingle(r))
        });
      }))
      HAND_MEMBER(ReadMap(r, b.m_vec3, key, [&](base::Ptr<Vec3>& v) {
        ReadRef(r, v, [&](Vec3& q) {
          HAND_MEMBER(q.x = P::ReadVarSingle(r))
          HAND_MEMBER(q.y = P::ReadVarSingle(r))
          HAND_MEMBER(q.z = P::ReadVarSingle(r))
        });
      }))
      HAND_MEMBER(ReadMap(r, b.m_bytes, key, [&](uint8_t& x) { x = r.ReadByte(); }))
      HAND_MEMBER(ReadMap(r, b.m_bools, key, [&](bool& x) { x = r.ReadByte() != 0; }))
    }))
  });
  return out;
}

// Marker of the record, flag, list and then the golds, with each item behind a marker of its own.
void Items(ByteWriter& w, const OwnedItems& x) {
  w.WriteByte(0);
  w.WriteByte(x.m_success ? 1 : 0);
  Ref(w, x.m_items, [&](const std::vector<base::Ptr<SItemInfo>>& l) {
    P::WriteIntZigzag(w, static_cast<int32_t>(l.size()));
    for (const auto& s : l) Ref(w, s, [&](const SItemInfo& i) { Item(w, i); });
  });
  P::WriteIntZigzag(w, x.m_golds);
}

base::Ptr<OwnedItems> ReadItems(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  base::Ptr<OwnedItems> out;
  ReadRef(r, out, [&](OwnedItems& x) {
    HAND_MEMBER(x.m_success = r.ReadByte() != 0)
    HAND_MEMBER(ReadRef(r, x.m_items, [&](std::vector<base::Ptr<SItemInfo>>& l) {
      l.resize(Count(r, 1));
      for (auto& s : l) ReadRef(r, s, [&](SItemInfo& i) { Item(r, i); });
    }))
    HAND_MEMBER(x.m_golds = P::ReadInt32Zigzag(r))
  });
  return out;
}

#undef HAND_MEMBER

}  // namespace hand

}  // namespace

// ---- msgpack adaptors for the record member types ------------------------------------------

#ifdef FERRO_HAVE_MSGPACK
MSGPACK_ADD_ENUM(ELoginType);

namespace msgpack {
// The specialisations have to stand in msgpack's own versioned namespace to be found, and ahead of
// the point where Pack and Unpack below instantiate them.
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
  namespace adaptor {

  // Maps nil to a null string and refuses types other than nil and string with a type_error.
  template <>
  struct convert<base::NullableString> {
    const msgpack::object& operator()(const msgpack::object& o, base::NullableString& v) const {
      if (o.type == msgpack::type::NIL) {
        v = base::NullableString();
      } else if (o.type == msgpack::type::STR) {
        // Copied by length: the characters belong to the unpacked data and have no terminating
        // zero.
        v = base::NullableString(std::string(o.via.str.ptr, o.via.str.size));
      } else {
        throw msgpack::type_error();
      }
      return o;
    }
  };
  template <>
  struct pack<base::NullableString> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const base::NullableString& v) const {
      if (v.IsNull()) return o.pack_nil();
      const std::string& s = v.Value();
      o.pack_str(static_cast<uint32_t>(s.size()));
      o.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
      return o;
    }
  };

  template <>
  struct convert<base::DateTime> {
    const msgpack::object& operator()(const msgpack::object& o, base::DateTime& v) const {
      // Two elements, the kind and then the ticks; the pack below writes them in that order.
      if (o.type != msgpack::type::ARRAY || o.via.array.size != 2) throw msgpack::type_error();
      v = base::DateTime(o.via.array.ptr[1].as<int64_t>(),
                         static_cast<base::DateTimeKind>(o.via.array.ptr[0].as<uint8_t>()));
      return o;
    }
  };
  template <>
  struct pack<base::DateTime> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const base::DateTime& v) const {
      o.pack_array(2);
      o.pack(static_cast<uint8_t>(v.Kind()));
      return o.pack(v.Ticks());
    }
  };

  // Nil becomes null; otherwise a new object is converted and handed to v at the end, so v is
  // unchanged if the conversion throws. T must be default-constructible.
  template <class T>
  struct convert<base::Ptr<T>> {
    const msgpack::object& operator()(const msgpack::object& o, base::Ptr<T>& v) const {
      if (o.type == msgpack::type::NIL) {
        v.reset();
        return o;
      }
      auto obj = std::make_shared<T>();
      o.convert(*obj);
      v = base::Ptr<T>(std::move(obj));
      return o;
    }
  };
  // Unlike the hand-written form there is no marker for a set pointer: the object's own encoding
  // tells it from nil.
  template <class T>
  struct pack<base::Ptr<T>> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const base::Ptr<T>& v) const {
      if (!v) return o.pack_nil();
      return o.pack(*v);
    }
  };

  template <class K, class V>
  struct convert<base::OrderedMap<K, V>> {
    const msgpack::object& operator()(const msgpack::object& o, base::OrderedMap<K, V>& v) const {
      if (o.type != msgpack::type::MAP) throw msgpack::type_error();
      // The target may already hold entries, and the packed map is to replace them.
      v.Clear();
      for (uint32_t i = 0; i < o.via.map.size; ++i) {
        K key;
        o.via.map.ptr[i].key.convert(key);
        V value{};
        o.via.map.ptr[i].val.convert(value);
        v.Add(key, std::move(value));
      }
      return o;
    }
  };
  template <class K, class V>
  struct pack<base::OrderedMap<K, V>> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const base::OrderedMap<K, V>& v) const {
      // The header promises size() pairs, so the loop must write exactly that many keys and
      // values, or a reader would take the following data for part of the map.
      o.pack_map(static_cast<uint32_t>(v.size()));
      for (const auto& [key, value] : v) {
        o.pack(key);
        o.pack(value);
      }
      return o;
    }
  };

  // SItemInfo comes from a protocol header and has no BENCH_MSGPACK list, so its members are
  // mapped here by position. A change has to be made in both convert and pack, and in the length
  // of 10.
  template <>
  struct convert<SItemInfo> {
    const msgpack::object& operator()(const msgpack::object& o, SItemInfo& s) const {
      if (o.type != msgpack::type::ARRAY || o.via.array.size != 10) throw msgpack::type_error();
      const msgpack::object* a = o.via.array.ptr;
      s.m_vehicleId = a[0].as<int32_t>();
      // The conversion throws a type_error when the number does not fit the type, for example 200
      // for an int8_t.
      s.m_upgradeArmor = a[1].as<int8_t>();
      s.m_upgradeTower = a[2].as<int8_t>();
      s.m_upgradeGun = a[3].as<int8_t>();
      s.m_upgradeTrack = a[4].as<int8_t>();
      s.m_upgradeEngine = a[5].as<int8_t>();
      s.m_weaponId = a[6].as<int32_t>();
      s.m_customItemId = a[7].as<int32_t>();
      s.m_count = a[8].as<int32_t>();
      s.m_skinId = a[9].as<int32_t>();
      return o;
    }
  };
  template <>
  struct pack<SItemInfo> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const SItemInfo& s) const {
      o.pack_array(10);
      o.pack(s.m_vehicleId);
      o.pack(s.m_upgradeArmor);
      o.pack(s.m_upgradeTower);
      o.pack(s.m_upgradeGun);
      o.pack(s.m_upgradeTrack);
      o.pack(s.m_upgradeEngine);
      o.pack(s.m_weaponId);
      o.pack(s.m_customItemId);
      o.pack(s.m_count);
      return o.pack(s.m_skinId);
    }
  };

  // An array of exactly three floats; another length is refused, so a packed Vec4 cannot be read
  // as a Vec3.
  template <>
  struct convert<Vec3> {
    const msgpack::object& operator()(const msgpack::object& o, Vec3& v) const {
      if (o.type != msgpack::type::ARRAY || o.via.array.size != 3) throw msgpack::type_error();
      v.x = o.via.array.ptr[0].as<float>();
      v.y = o.via.array.ptr[1].as<float>();
      v.z = o.via.array.ptr[2].as<float>();
      return o;
    }
  };
  template <>
  struct pack<Vec3> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const Vec3& v) const {
      o.pack_array(3);
      o.pack(v.x);
      o.pack(v.y);
      return o.pack(v.z);
    }
  };
  template <>
  struct convert<Vec4> {
    const msgpack::object& operator()(const msgpack::object& o, Vec4& v) const {
      if (o.type != msgpack::type::ARRAY || o.via.array.size != 4) throw msgpack::type_error();
      v.x = o.via.array.ptr[0].as<float>();
      v.y = o.via.array.ptr[1].as<float>();
      v.z = o.via.array.ptr[2].as<float>();
      v.w = o.via.array.ptr[3].as<float>();
      return o;
    }
  };
  template <>
  struct pack<Vec4> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const Vec4& v) const {
      o.pack_array(4);
      o.pack(v.x);
      o.pack(v.y);
      o.pack(v.z);
      return o.pack(v.w);
    }
  };

  }  // namespace adaptor
}
}  // namespace msgpack
#endif

namespace {

// ---- Benchmarks ----------------------------------------------------------------------------

// The fastest of the repeated runs: the least disturbed by other load on the machine.
double Min(const std::vector<double>& v) {
  // v must not be empty, as the result of min_element is read. The library computes such
  // statistics over repeated runs, so the min line appears with repetitions.
  return *std::min_element(v.begin(), v.end());
}

// FERRO_BENCH_ITERATIONS=N runs every benchmark exactly N times, without calibration runs, so
// that an instruction-counting profiler can divide its counts by N.
void FixedIterations(benchmark::internal::Benchmark* b) {
  // Without the variable the library picks the number of iterations itself.
  if (const char* n = std::getenv("FERRO_BENCH_ITERATIONS")) b->Iterations(std::atoll(n));
}

// Built on the first call, which CheckBaseline makes before the benchmarks start, so the timed
// loops pay for a reference to the finished record and not for its making. The same holds for
// Props() and Items().
const LoginResponse& Login() {
  static const LoginResponse r = MakeLogin();
  return r;
}
const ItemProperties& Props() {
  static const ItemProperties e = MakeProps();
  return e;
}
const OwnedItems& Items() {
  static const OwnedItems r = MakeItems();
  return r;
}

// Made once, with ItemProperties as its one registered type, and never deleted, so it stays usable
// to the end of the process whatever the order of static destruction.
MMO::Common::EventRegistry& Events() {
  static MMO::Common::EventRegistry* r = [] {
    auto* reg = new MMO::Common::EventRegistry();
    reg->Add<ItemProperties>();
    return reg;
  }();
  return *r;
}

// The serializer's own bytes. Both decoders read them, and the hand-written encoder takes its
// reserve size from them.
const std::vector<uint8_t>& LoginBytes() {
  static const std::vector<uint8_t> b = Login().To();
  return b;
}
const std::vector<uint8_t>& PropsBytes() {
  static const std::vector<uint8_t> b = Events().Encode(Props());
  return b;
}
const std::vector<uint8_t>& ItemsBytes() {
  static const std::vector<uint8_t> b = Items().To();
  return b;
}

template <class F>
std::vector<uint8_t> HandBytes(F&& write) {
  ByteWriter w;
  write(w);
  return w.Take();
}

// The baseline writes exactly what the serializer writes and reads it back to equal records.
void CheckBaseline() {
  // The three encodings are compared first, then the records read back by hand, and at last the
  // login and the properties read back by the serializer itself. The chain stops at the first
  // false result.
  bool ok =
      HandBytes([](ByteWriter& w) { hand::Login(w, Login()); }) == LoginBytes() &&
      HandBytes([](ByteWriter& w) { hand::Props(w, Props()); }) == PropsBytes() &&
      HandBytes([](ByteWriter& w) { hand::Items(w, Items()); }) == ItemsBytes() &&
      base::DeepEquals(*hand::ReadLogin(LoginBytes()), Login()) &&
      base::DeepEquals(*hand::ReadProps(PropsBytes()), Props()) &&
      base::DeepEquals(*hand::ReadItems(ItemsBytes()), Items()) &&
      base::DeepEquals(*MMO::Common::OperationData::From<LoginResponse>(LoginBytes(), 0),
                       Login()) &&
      base::DeepEquals(*base::Cast<ItemProperties>(Events().From(PropsBytes(), 9, 0)), Props());
  if (!ok) {
    std::fprintf(stderr, "The hand-written baseline does not match the serializer\n");
    std::abort();
  }
}

// Runs the whole encoding in each pass; DoNotOptimize keeps the compiler from dropping the unused
// result. The other benchmarks below use it in the same way.
void BM_Encode_Serializer_Login(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Login().To());
}
// The reserved size is the exact size of the result, as CheckBaseline has shown, so the buffer
// does not have to grow.
void BM_Encode_Hand_Login(benchmark::State& st) {
  for (auto _ : st) {
    ByteWriter w(LoginBytes().size());  // as the serializer, which reserves the last body size
    hand::Login(w, Login());
    benchmark::DoNotOptimize(w.Take());
  }
}
void BM_Decode_Serializer_Login(benchmark::State& st) {
  for (auto _ : st)
    benchmark::DoNotOptimize(MMO::Common::OperationData::From<LoginResponse>(LoginBytes(), 0));
}
void BM_Decode_Hand_Login(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(hand::ReadLogin(LoginBytes()));
}

void BM_Encode_Serializer_Props(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Events().Encode(Props()));
}
void BM_Encode_Hand_Props(benchmark::State& st) {
  for (auto _ : st) {
    ByteWriter w(PropsBytes().size());  // as the serializer, which reserves the last body size
    hand::Props(w, Props());
    benchmark::DoNotOptimize(w.Take());
  }
}
// Goes through the registry, so its handling of the type is part of the time; hand::ReadProps has
// the type fixed in its code.
void BM_Decode_Serializer_Props(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Events().From(PropsBytes(), 9, 0));
}
void BM_Decode_Hand_Props(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(hand::ReadProps(PropsBytes()));
}

void BM_Encode_Serializer_Items(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Items().To());
}
void BM_Encode_Hand_Items(benchmark::State& st) {
  for (auto _ : st) {
    ByteWriter w(ItemsBytes().size());  // as the serializer, which reserves the last body size
    hand::Items(w, Items());
    benchmark::DoNotOptimize(w.Take());
  }
}
void BM_Decode_Serializer_Items(benchmark::State& st) {
  for (auto _ : st)
    benchmark::DoNotOptimize(MMO::Common::OperationData::From<OwnedItems>(ItemsBytes(), 0));
}
void BM_Decode_Hand_Items(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(hand::ReadItems(ItemsBytes()));
}

// Registered under the function's name, which RatioReporter looks up. Registration runs before
// main, and FixedIterations with it, so the environment variable must be set when the program
// starts.
BENCHMARK(BM_Encode_Serializer_Login)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Hand_Login)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Serializer_Login)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Hand_Login)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Serializer_Props)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Hand_Props)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Serializer_Props)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Hand_Props)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Serializer_Items)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Hand_Items)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Serializer_Items)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Hand_Items)->ComputeStatistics("min", Min)->Apply(FixedIterations);

#ifdef FERRO_HAVE_MSGPACK
// No size is given in advance, unlike the ByteWriter of the hand-written encoders, so the growth a
// record needs counts in the msgpack times.
template <class T>
msgpack::sbuffer Pack(const T& v) {
  msgpack::sbuffer b;
  msgpack::pack(b, v);
  return b;
}
// Works in two steps, a tree of msgpack objects and then the record. The handle owns the tree, so
// it must live until convert is done; the record holds copies and outlives it.
template <class T>
std::shared_ptr<T> Unpack(const msgpack::sbuffer& b) {
  msgpack::object_handle oh = msgpack::unpack(b.data(), b.size());
  auto out = std::make_shared<T>();
  oh.get().convert(*out);
  return out;
}
const msgpack::sbuffer& LoginPacked() {
  static const msgpack::sbuffer b = Pack(Login());
  return b;
}
const msgpack::sbuffer& PropsPacked() {
  static const msgpack::sbuffer b = Pack(Props());
  return b;
}
const msgpack::sbuffer& ItemsPacked() {
  static const msgpack::sbuffer b = Pack(Items());
  return b;
}
void BM_Encode_Msgpack_Login(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Pack(Login()));
}
void BM_Decode_Msgpack_Login(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Unpack<LoginResponse>(LoginPacked()));
}
void BM_Encode_Msgpack_Props(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Pack(Props()));
}
void BM_Decode_Msgpack_Props(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Unpack<ItemProperties>(PropsPacked()));
}
void BM_Encode_Msgpack_Items(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Pack(Items()));
}
void BM_Decode_Msgpack_Items(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Unpack<OwnedItems>(ItemsPacked()));
}
// Without the library these benchmarks do not exist, and RatioReporter then leaves out the msgpack
// figure.
BENCHMARK(BM_Encode_Msgpack_Login)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Msgpack_Login)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Msgpack_Props)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Msgpack_Props)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Encode_Msgpack_Items)->ComputeStatistics("min", Min)->Apply(FixedIterations);
BENCHMARK(BM_Decode_Msgpack_Items)->ComputeStatistics("min", Min)->Apply(FixedIterations);

// Compares records, not bytes, since msgpack has a format of its own. This covers the adaptors
// above: a swapped position shows up where the two values differ.
void CheckMsgpack() {
  bool ok = base::DeepEquals(*Unpack<LoginResponse>(LoginPacked()), Login()) &&
            base::DeepEquals(*Unpack<ItemProperties>(PropsPacked()), Props()) &&
            base::DeepEquals(*Unpack<OwnedItems>(ItemsPacked()), Items());
  if (!ok) {
    std::fprintf(stderr, "msgpack does not round-trip the records\n");
    std::abort();
  }
}
#endif

// Prints the usual table, then each serializer time as a ratio to the baseline and to msgpack.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Called by the library for each group of finished results; passes them on for the table and
  // stores the times by function name, which is the same for repeated runs.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median run when the runs are repeated, else the single run.
    for (const Run& r : runs) {
      // With repetitions the single runs come first and the aggregates after, so the median
      // overwrites what they stored: runs of 5, 9 and 6 leave 6. Other aggregates, such as the
      // mean or the min above, are skipped.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nserializer time / hand-written time, and msgpack time / serializer time (run with "
        "--benchmark_repetitions=N to compare the medians of N runs):\n");
    for (const char* dir : {"Encode", "Decode"}) {
      for (const char* rec : {"Login", "Props", "Items"}) {
        auto t = [&](const char* codec) {
          // Builds for example BM_Encode_Hand_Login. A benchmark that was filtered out or not
          // compiled in gives 0.0, which the lines below read as absent.
          auto it = m_times.find(std::string("BM_") + dir + "_" + codec + "_" + rec);
          return it == m_times.end() ? 0.0 : it->second;
        };
        double s = t("Serializer"), h = t("Hand"), m = t("Msgpack");
        if (s <= 0 || h <= 0) continue;
        // 120 ns against 100 ns prints 1.20x: the serializer takes a fifth longer.
        std::printf("  %s %-5s  vs hand-written %.2fx", dir, rec, s / h);
        // Divides msgpack by serializer: 300 ns against 120 ns prints 2.5x, and a figure below 1
        // means msgpack was faster.
        if (m > 0) std::printf("   msgpack is %.1fx slower", m / s);
        std::printf("\n");
      }
    }
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  // Checks before the library is initialised, so no time is printed for a baseline that does not
  // match. It also builds the records and bytes outside the timed loops.
  CheckBaseline();
#ifdef FERRO_HAVE_MSGPACK
  CheckMsgpack();
#endif
  bool console = true;
  // Has to come before Initialize, which removes the flags it knows from argv. With
  // --benchmark_format=json, for example, console becomes false.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--benchmark_format=") &&
        std::string_view(argv[i]) != "--benchmark_format=console")
      console = false;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    // A reporter passed in takes the place of the one chosen by the flag, so it is used for
    // console output alone; other formats keep the library's own reporter and print no ratios,
    // which would break up their output.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
