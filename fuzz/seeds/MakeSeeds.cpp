// Writes the seed corpora of the fuzz targets, each input made by the system's own encoders:
//   fuzz_seeds <corpus folder>     (writes <folder>/<target>/<name>)
// The files are checked in under fuzz/corpus/; run this again after a change of an encoding.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "base/Type.h"
#include "client/LevelDescription.h"
#include "engine/PlayerPrefs.h"
#include "protocol/EventDataReader.h"
#include "protocol/Frames.h"
#include "protocol/OperationData.h"
#include "protocol/TeskSerializer.h"
#include "protocol/WorldHex.h"
#include "protocol/WorldScene.h"
#include "protocol/ops/Operations.h"
#include "staticdb/Data.h"
#include "staticdb/Records.h"
#include "staticdb/json/JSON.h"
#include "staticdb/json/TablesJson.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Every path that Write builds starts here, so main sets it before the first seed function runs.
fs::path g_root;

// Makes the target's folder when it is not there and replaces a seed of the same name, so of two
// calls with one target and name only the last one's bytes remain. Nothing is deleted: a seed
// whose name is no longer produced stays in the corpus until it is removed by hand. Binary mode
// keeps newline bytes unchanged on Windows.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = g_root / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// For targets whose whole input is a text, such as level_xml and player_prefs: no form byte goes
// in front and no terminating zero is added.
void Write(const std::string& target, const std::string& name, const std::string& text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

// Joins the leading bytes a target uses to pick its form with the body. Head {3, 0x10} and a body
// of four bytes give six bytes. The list takes uint8_t only, so wider values need a cast at the
// call.
Bytes Prefixed(std::initializer_list<uint8_t> head, const Bytes& body) {
  Bytes out(head);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Makes a record from its run-time type alone: makeShared creates the object, asObject gives its
// base::Object view, and the Cast narrows that to T. The fields keep the values they were created
// with, so these seeds carry default contents.
template <class T>
base::Ptr<T> MakeRecord(const base::TypeDesc& type) {
  auto obj = type.asObject(type.makeShared());
  return base::Cast<T>(base::Ptr<base::Object>(
      std::const_pointer_cast<base::Object>(std::static_pointer_cast<const base::Object>(obj))));
}

// Two is the least width, not the greatest: 7 gives "07", 200 gives "c8" and 256 would give "100".
std::string Hex2(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", v);
  return text;
}

// ---- Events and operations ----

void EventSeeds() {
  // The code names the file, so each event type needs a code of its own; a shared one would
  // overwrite the earlier seed.
  for (base::TypeFn typeFn : MMO::Common::EventRecordTypes()) {
    auto record = MakeRecord<MMO::Common::Data>(typeFn());
    const uint8_t code = record->EventDataId();
    const Bytes body = record->To();
    // The event_data target takes its first byte as the code itself, so no form byte goes before
    // it, unlike in the peer seeds below.
    Write("event_data", "event-" + Hex2(code), Prefixed({code}, body));
    // The client peers' event form: 3, the code, the body.
    for (const char* target : {"client_peer", "battle_peer"})
      Write(target, "event-" + Hex2(code), Prefixed({3, code}, body));
  }
}

void OperationSeeds() {
  for (const MMO::Common::OperationEntry& e : MMO::Common::OperationCatalog()) {
    const uint8_t code = static_cast<uint8_t>(e.code);
    const Bytes response = MakeRecord<MMO::Common::OperationData>(e.response())->To();
    const Bytes request = MakeRecord<MMO::Common::OperationData>(e.request())->To();
    // The client peers: a pushed response (1, code, body) and a whole response frame (0, frame).
    Bytes frame;
    MMO::Network::Packets::WriteResponseFrame(frame, MMO::Common::ReturnCode::Ok, e.code, -1,
                                              response);
    for (const char* target : {"client_peer", "battle_peer"}) {
      Write(target, "response-" + Hex2(code), Prefixed({1, code}, response));
      Write(target, "frame-" + Hex2(code), Prefixed({0}, frame));
    }
    // The server half: a request frame's parts (2: account, 3: battle; code, id, body) and a
    // whole frame (0 and 1).
    const Bytes id = {7, 0, 0, 0};
    // For code 5 the parts are 05 07 00 00 00 and then the request body; the form byte 2 or 3 is
    // put before them.
    Bytes parts = Prefixed({code}, id);
    parts.insert(parts.end(), request.begin(), request.end());
    Write("server_half", "account-" + Hex2(code), Prefixed({2}, parts));
    Write("server_half", "battle-" + Hex2(code), Prefixed({3}, parts));
    // The buffer that held the response frame is used again, so this must stay after the loop that
    // writes the response seeds.
    MMO::Network::Packets::WriteRequestFrame(frame, e.code, 8, request);
    // The lowest bit of the code picks the form, which spreads the whole frames over both with one
    // file per operation: code 4 goes under form 0, code 5 under form 1.
    Write("server_half", "frame-" + Hex2(code), Prefixed({static_cast<uint8_t>(code % 2)}, frame));
  }
  // A response that carries a return code other than Ok and an empty body.
  Bytes refused;
  MMO::Network::Packets::WriteResponseFrame(refused, MMO::Common::ReturnCode::ItemNotFound,
                                            MMO::Common::EType::Login, 3, {});
  for (const char* target : {"client_peer", "battle_peer"}) {
    Write(target, "refused", Prefixed({0}, refused));
    Write(target, "junk", Bytes{0, 0x42, 0x6F});
  }
}

// The serializer target's catalogue records: 0xC0, then the record's place (each operation's
// request and response, then each event record), then the body.
void CatalogueSeeds() {
  const auto ops = MMO::Common::OperationCatalog();
  // Counts on through both loops without a reset. The operation at index 3 has its request at
  // place 6 and its response at 7, and with N operations the events start at 2N. A change of this
  // order gives the existing seeds other record types. The place is stored in one byte, so the
  // numbering holds up to 255.
  size_t place = 0;
  for (const MMO::Common::OperationEntry& e : ops) {
    for (base::TypeFn type : {e.request, e.response}) {
      const Bytes body = MakeRecord<MMO::Common::OperationData>(type())->To();
      Write("serializer", "record-" + Hex2(static_cast<int>(place)),
            Prefixed({0xC0, static_cast<uint8_t>(place)}, body));
      ++place;
    }
  }
  for (base::TypeFn typeFn : MMO::Common::EventRecordTypes()) {
    const Bytes body = MakeRecord<MMO::Common::Data>(typeFn())->To();
    Write("serializer", "record-" + Hex2(static_cast<int>(place)),
          Prefixed({0xC0, static_cast<uint8_t>(place)}, body));
    ++place;
  }
}

// ---- The static database's JSON ----

// A set holding the first `rows` rows of each table of the compiled database.
base::Ptr<StaticData::Data::ReplicateTables> FewRows(const StaticData::Data& db, size_t rows) {
  auto whole = db.GetReplicationTables();
  auto set = base::New<StaticData::Data::ReplicateTables>();
  const base::TypeDesc& setType = base::TypeOf<StaticData::Data::ReplicateTables>();
  // Goes through the set's members by their type descriptions, so a new table is picked up with no
  // change here.
  for (const base::Member& m : setType.Members()) {
    if (m.Type().kind != base::TypeKind::Ptr) continue;  // m_version
    const base::TypeDesc& mapType = m.Type().element();
    // The member holds a pointer to the table; target follows it to the map itself. The rows are
    // added straight into the new set's maps, so these must exist once the set is constructed.
    const void* from = m.Type().ptrOps->target(m.address(whole.get()));
    void* to = const_cast<void*>(m.Type().ptrOps->target(m.address(set.get())));
    // The callback captures nothing, so its state reaches it through the void pointer.
    struct Ctx {
      const base::TypeDesc* mapType;
      void* to;
      size_t left;
    } ctx{&mapType, to, rows};
    mapType.mapOps->forEach(from, &ctx, [](void* c, const void* key, const void* value) {
      auto& x = *static_cast<Ctx*>(c);
      // The callback cannot end the walk, so later rows are passed over: with rows at 2, the third
      // call finds left at 0 and returns.
      if (x.left == 0) return;
      --x.left;
      // The key is added first, which yields the slot that the value is then assigned to.
      void* slot = x.mapType->mapOps->add(x.to, key);
      x.mapType->mapValue().copyAssign(slot, value);
    });
  }
  return set;
}

void JsonSeeds() {
  StaticData::Data db;
  db.Init();
  using MMO::DbProxy::JSON;
  // In the staticdb_json seeds the first byte, 0 to 7, picks the form and the JSON text follows.
  const std::string empty = StaticData::ToJSON(StaticData::Data::ReplicateTables());
  Write("staticdb_json", "tables-empty", Prefixed({0}, Bytes(empty.begin(), empty.end())));
  const std::string few = StaticData::ToJSON(*FewRows(db, 2));
  Write("staticdb_json", "tables-few", Prefixed({1}, Bytes(few.begin(), few.end())));
  const std::string formatted = JSON::Format(few).Value();
  Write("staticdb_json", "tables-formatted",
        Prefixed({2}, Bytes(formatted.begin(), formatted.end())));
  // Needs at least one row, so the compiled weapon and vehicle tables must not be empty.
  auto first = [](const auto& table) { return table->Values().front(); };
  const std::string weapon = JSON::Serialize(first(db.weapon));
  Write("staticdb_json", "weapon", Prefixed({3}, Bytes(weapon.begin(), weapon.end())));
  const std::string vehicle = JSON::Serialize(first(db.vehicle));
  Write("staticdb_json", "vehicle", Prefixed({4}, Bytes(vehicle.begin(), vehicle.end())));
  auto drop = base::New<StaticData::box_item_drop>();
  const std::string dropText = JSON::Serialize(drop);
  Write("staticdb_json", "box_item_drop", Prefixed({5}, Bytes(dropText.begin(), dropText.end())));
  // A fixed time rather than the current one keeps this seed the same from run to run.
  auto cell = base::New<Sql2Cs::DateTimeCell>(base::DateTime::FromUnixSeconds(1773144000), false);
  const std::string cellText = JSON::Serialize(cell);
  Write("staticdb_json", "date-cell", Prefixed({6}, Bytes(cellText.begin(), cellText.end())));
  // The same weapon text as under form 3, here under form 7.
  Write("staticdb_json", "format", Prefixed({7}, Bytes(weapon.begin(), weapon.end())));
}

// ---- Files ----

void LevelSeeds() {
  World::SceneSerializeWrapper scene;
  scene.name = "Map_5";
  scene.rulesObjectIds = base::New<std::vector<int32_t>>(std::vector<int32_t>{3, -1});
  scene.objects = base::New<std::vector<base::Ptr<World::SceneObjectSerializeWrapper>>>();
  auto object = base::New<World::SceneObjectSerializeWrapper>();
  object->id = 3;
  object->type = "Spawn";
  object->rulesType = 2;
  object->pos = base::New<Mathv::Vec3>(1.5f, 0.0f, -2.25f);
  object->rot = base::New<Mathv::Vec3>(0.0f, 90.0f, 0.0f);
  object->parentId = -1;
  object->updatable = true;
  object->enabled = true;
  // Refers to the second object, added below with id 4, as the "target" property does.
  object->brothers = base::New<std::vector<int32_t>>(std::vector<int32_t>{4});
  object->properties = base::New<std::vector<base::Ptr<World::SOPropertyWrapper>>>();
  // The std::any keeps the exact type of the argument, so the calls spell it out: a bare 4 would
  // be held as int and not uint8_t, and a bare "gate" as a const char pointer.
  auto add = [&](const char* name, std::any value) {
    auto p = base::New<World::SOPropertyWrapper>();
    p->name = name;
    p->value = std::move(value);
    object->properties->push_back(p);
  };
  add("team", int32_t{2});
  add("radius", 3.5f);
  add("active", true);
  add("slot", uint8_t{4});
  add("label", base::NullableString("gate"));
  add("point", base::New<Mathv::Vec3>(1.0f, 2.0f, 3.0f));
  add("colour", base::New<Mathv::Vec4>(0.1f, 0.2f, 0.3f, 1.0f));
  add("target", World::SceneObjectId{4});
  add("ids", std::vector<int32_t>{1, 2});
  scene.objects->push_back(object);
  // Only the id is set, which covers an object whose other fields are left at their defaults.
  auto plain = base::New<World::SceneObjectSerializeWrapper>();
  plain->id = 4;
  scene.objects->push_back(plain);
  Write("level_xml", "scene", World::SceneDescriptionToXml(scene));
  Write("level_xml", "empty", World::SceneDescriptionToXml(World::SceneSerializeWrapper()));
}

void HexSeeds() {
  World::Hex::GridSerializeWrapper grid;
  grid.width = 3;
  grid.height = 2;
  grid.radius = 1.5f;
  grid.cells = base::New<std::vector<base::Ptr<World::Hex::CellSerializeWrapper>>>();
  // Six cells fill the grid of 3 by 2. The types run 0, 1, 2, 0, 1, 2 and the heights go from 0 to
  // 1.25 in steps of 0.25, which a float holds exactly.
  for (int i = 0; i < 6; ++i) {
    auto cell = base::New<World::Hex::CellSerializeWrapper>();
    cell->t = i % 3;
    cell->h = 0.25f * static_cast<float>(i);
    grid.cells->push_back(cell);
  }
  const std::string xml = World::Hex::GridToXml(grid);
  Write("world_hex", "grid-xml", Prefixed({0}, Bytes(xml.begin(), xml.end())));
  MMO::Serialization::TeskSerializer serializer;
  MMO::Serialization::ByteWriter w;
  // The descriptor must be that of the object passed, since the serializer gets only an address
  // and a type.
  serializer.Serialize(&grid, base::TypeOf<World::Hex::GridSerializeWrapper>(), w);
  Write("world_hex", "grid-binary", Prefixed({1}, w.Take()));
}

void PreferenceSeeds() {
  engine::JsonPreferenceStore store;
  store.SetInt("Sound", 1);
  // The lowest int, written as a difference because 2147483648 does not fit in an int literal.
  store.SetInt("Quality", -2147483647 - 1);
  store.SetFloat("Volume", 0.75f);
  // JSON has no number for infinity, so this covers how the store writes such a float.
  store.SetFloat("Sensitivity", std::numeric_limits<float>::infinity());
  // The inner quotes must be escaped in the JSON text.
  store.SetString("Name", "pilot \"one\"");
  Write("player_prefs", "prefs", store.Serialize());
  Write("player_prefs", "empty", engine::JsonPreferenceStore().Serialize());
}

void RemoteSettingSeeds() {
  // Written by hand to cover each kind of value. Big is 2^53 + 1, which a double cannot hold: a
  // reader going through double would get 9007199254740992. Whole is a float without a fraction,
  // and List and Obj are structured values, for which typed reads give the default.
  Write("remote_settings", "settings",
        std::string(R"({"Server_v1.0.0":"127.0.0.1","ServerPort_v1.0.0":5141,"Ads":true,)") +
            R"("Scale":1.5,"Big":9007199254740993,"Neg":-3,"Whole":4.0,"List":[1,2],"Obj":{}})");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  // The order of these calls is free: where two of them write to the same target, their file names
  // start differently.
  EventSeeds();
  OperationSeeds();
  CatalogueSeeds();
  JsonSeeds();
  LevelSeeds();
  HexSeeds();
  PreferenceSeeds();
  RemoteSettingSeeds();
  return 0;
}
