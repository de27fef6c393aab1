/*
 * Checks that a scene can be turned into a description of plain values, written as XML and read
 * back without loss. One test goes through a saved file, one stays in memory and covers the value
 * types and the element layout, and the last covers failures and scenes that have no description.
 * Describing a scene renumbers its objects from the shared counter UniqueId::s_oldId, so two
 * descriptions of one scene match only if the counter is put back before the second. Property
 * values are held in std::any, so they are compared by a helper that looks at the held type first.
 * Scenes are registered, loaded and then stepped by hand through the loop.
 */
#include "client/LevelDescription.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "client/RuleObjects.h"
#include "client/Scene.h"
#include "client/UniqueId.h"
#include "client/testing/SceneFixture.h"
#include "client/testing/SceneObjectsFixture.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "tests/support/TempDir.h"

namespace {

using MMO::Common::EGameRules;
using World::SceneObjectId;
using World::SceneObjectSerializeWrapper;
using World::SceneSerializeWrapper;
using World::SOPropertyWrapper;

// Two property values are the same when they hold the same type and equal values (vectors by
// value, not by reference).
::testing::AssertionResult SameValue(const std::any& a, const std::any& b) {
  // Equal types are required before anything else, so an int32_t 1 and a uint8_t 1 differ. The
  // check also ensures that the cast of b in the lambda below cannot give null.
  if (a.type() != b.type())
    return ::testing::AssertionFailure()
           << base::DemangledName(a.type()) << " vs " << base::DemangledName(b.type());
  // T is deduced from the pointer that the matching arm passes in. Vectors are compared through
  // the references they are held by, so those must not be null; an absent vector is stored as a
  // SceneObjectId instead.
  auto same = [&]<class T>(const T* x) {
    const T* y = std::any_cast<T>(&b);
    if constexpr (std::is_same_v<T, base::Ptr<Mathv::Vec3>> ||
                  std::is_same_v<T, base::Ptr<Mathv::Vec4>>)
      return **x == **y;
    else if constexpr (std::is_same_v<T, SceneObjectId>)
      return x->id == y->id;
    else
      return *x == *y;
  };
  bool equal = false;
  // The pointer form of any_cast gives null on a type mismatch, so exactly the arm of the held
  // type runs. A new property type needs an arm here, or its comparison fails as unexpected.
  if (auto* v = std::any_cast<int32_t>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<float>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<bool>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<uint8_t>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<base::NullableString>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<base::Ptr<Mathv::Vec3>>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<base::Ptr<Mathv::Vec4>>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<SceneObjectId>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<std::vector<int32_t>>(&a))
    equal = same(v);
  else if (auto* v = std::any_cast<World::SceneObjectTypes::EActivationRule>(&a))
    equal = same(v);
  else
    return ::testing::AssertionFailure() << "unexpected " << base::DemangledName(a.type());
  // The stream operator binds tighter than the conditional, so the message belongs to the failure
  // alone.
  return equal ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "values differ";
}

// Objects and properties are matched by position, and ids are compared too, so both descriptions
// must come from the same walk order and the same starting id. A failed ASSERT leaves only this
// function; the calling test goes on.
void ExpectSameDescription(const SceneSerializeWrapper& a, const SceneSerializeWrapper& b) {
  EXPECT_EQ(a.name, b.name);
  ASSERT_TRUE(a.rulesObjectIds && b.rulesObjectIds);
  EXPECT_EQ(*a.rulesObjectIds, *b.rulesObjectIds);
  ASSERT_TRUE(a.objects && b.objects);
  // Equal sizes are asserted because the loop indexes both lists with the bounds of the first.
  ASSERT_EQ(a.objects->size(), b.objects->size());
  for (size_t i = 0; i < a.objects->size(); ++i) {
    const SceneObjectSerializeWrapper& x = *(*a.objects)[i];
    const SceneObjectSerializeWrapper& y = *(*b.objects)[i];
    // Failures inside this pass name the object, such as "CTF 101".
    SCOPED_TRACE(x.type.Value() + " " + std::to_string(x.id));
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.rulesType, y.rulesType);
    // Positions, rotations and brothers are compared by value and dereferenced unchecked, so each
    // object compared here must have them.
    EXPECT_EQ(*x.pos, *y.pos);
    EXPECT_EQ(*x.rot, *y.rot);
    EXPECT_EQ(x.parentId, y.parentId);
    EXPECT_EQ(x.updatable, y.updatable);
    EXPECT_EQ(x.enabled, y.enabled);
    EXPECT_EQ(*x.brothers, *y.brothers);
    ASSERT_EQ(x.properties->size(), y.properties->size());
    for (size_t p = 0; p < x.properties->size(); ++p) {
      const SOPropertyWrapper& px = *(*x.properties)[p];
      const SOPropertyWrapper& py = *(*y.properties)[p];
      EXPECT_EQ(px.name, py.name);
      EXPECT_TRUE(SameValue(px.value, py.value)) << px.name.Value();
    }
  }
}

// The entry of the object with that type and, among those, the n-th.
const SceneObjectSerializeWrapper& Entry(const SceneSerializeWrapper& d, const std::string& type,
                                         size_t n = 0) {
  // The counter goes down only when the type matches, because && stops earlier otherwise. With n =
  // 1 the first match lowers it to 0 and the second is returned. The reference points into the
  // description, which must outlive it.
  for (const auto& o : *d.objects)
    if (o->type == base::NullableString(type) && n-- == 0) return *o;
  // Throwing ends the test with the missing type as the key, instead of handing back a null to
  // dereference.
  throw base::KeyNotFound(type);
}

// Returns a reference to the first property of that name, held by the object entry. An unknown
// name throws, so a property left out of the description cannot pass for an absent value.
const std::any& Value(const SceneObjectSerializeWrapper& o, const std::string& name) {
  for (const auto& p : *o.properties)
    if (p->name == base::NullableString(name)) return p->value;
  throw base::KeyNotFound(name);
}

// GoogleTest builds a new fixture for each test, so the loop, the captured log and the temporary
// directory are not shared between tests. The id counter is static and does carry over.
class LevelDescription : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  support::TempDir dir;
};

TEST_F(LevelDescription, TheMapFixtureIsWrittenAndReadBackWithEveryObject) {
  // The game mode is installed before the scene loads, because the scene drops the rule objects of
  // the other modes when it starts.
  auto host = World::testing::FakeSceneHost::Install(EGameRules::CTF);
  World::testing::FixtureMap map;
  map.Register();
  engine::SceneManager::LoadScene("Map_5");
  loop.Frame();
  loop.Frame();
  ASSERT_TRUE(map.scene);
  // Fixes the numbering: the next object described gets 101, whatever earlier tests did to the
  // counter.
  World::UniqueId::s_oldId = 100;

  const base::Ptr<SceneSerializeWrapper> described = map.scene->ToSerialize();
  ASSERT_TRUE(described);
  // Every scene object still in the hierarchy (the other modes' rule objects went at start),
  // inactive ones included, in the walk's order, renumbered from 101 on.
  const std::vector<World::SceneObjectWrapper*> walk = {
      map.rules[1].get(),   map.ctfFlag.get(),   map.barrel.get(),
      map.barrel2.get(),    map.barrelTop.get(), map.hidden.get(),
      map.staticRock.get(), map.twin.get(),      map.noId.get()};
  ASSERT_EQ(described->objects->size(), walk.size());
  for (size_t i = 0; i < walk.size(); ++i) {
    const int32_t id = 101 + static_cast<int32_t>(i);
    // The new number goes both into the description and back onto the live object, and the object
    // ends with a single UniqueId, not a second one beside an old one. The nine objects get 101 to
    // 109.
    EXPECT_EQ((*described->objects)[i]->id, id);
    EXPECT_EQ(walk[i]->Id(), id);
    EXPECT_EQ(walk[i]->GetComponents<World::UniqueId>().size(), 1u);
  }
  EXPECT_EQ(World::UniqueId::s_oldId, 109);

  // Save renumbers again; from the same start it writes the same description.
  World::UniqueId::s_oldId = 100;
  const std::string file = (dir / "Map_5.xml").string();
  // Save describes the scene itself, so without the reset above its ids would start at 110 and the
  // comparison would fail.
  ASSERT_TRUE(map.scene->Save(file));
  const base::Ptr<SceneSerializeWrapper> read = World::ReadSceneDescription(file);
  ASSERT_TRUE(read);
  ExpectSameDescription(*read, *described);

  EXPECT_EQ(read->name, base::NullableString("Map_5"));
  // Slot 1 holds the id of rules[1], the first object in the walk. The rule objects that were
  // dropped leave -1 in their slots, so the positions of the others do not shift.
  EXPECT_EQ(*read->rulesObjectIds, (std::vector<int32_t>{-1, 101, -1, -1, -1}));
  // The index counts only entries of this type, in walk order: 0 is the flag (102), 1 and 2 the
  // barrels (103 and 104), 3 the barrel top (105), 4 the hidden object (106) and 5 the static rock
  // (107).
  const auto& flag = Entry(*read, "FixtureObject", 0);
  // The flag sits under the CTF rule object, so it carries that object's new id as parent and the
  // CTF mode. The barrel has no parent and gets -1 and UNDEFINED.
  EXPECT_EQ(flag.parentId, 101);
  EXPECT_EQ(flag.rulesType, static_cast<int32_t>(EGameRules::CTF));
  const auto& barrel = Entry(*read, "FixtureObject", 1);
  const auto& barrel2 = Entry(*read, "FixtureObject", 2);
  // Brothers refer to each other by the new ids, and neither lists itself.
  EXPECT_EQ(*barrel.brothers, std::vector<int32_t>{104});
  EXPECT_EQ(*barrel2.brothers, std::vector<int32_t>{103});
  EXPECT_EQ(barrel.parentId, -1);
  EXPECT_EQ(barrel.rulesType, static_cast<int32_t>(EGameRules::UNDEFINED));
  EXPECT_EQ(*barrel.pos, Mathv::Vec3(1, 2, 3));
  EXPECT_NEAR(barrel.rot->y, 90.0f, 1e-3f);
  EXPECT_EQ(Entry(*read, "FixtureObject", 3).parentId, 103);
  // An inactive object is still described, with enabled false. The updatable value is separate:
  // the hidden object keeps it, while the static rock does not.
  EXPECT_FALSE(Entry(*read, "FixtureObject", 4).enabled);
  EXPECT_FALSE(Entry(*read, "FixtureObject", 5).updatable);
  EXPECT_TRUE(Entry(*read, "FixtureObject", 4).updatable);
  // Only the marked fields, in field order; absent texts and vectors stand as id -1.
  std::vector<std::string> names;
  for (const auto& p : *barrel.properties) names.push_back(p.get()->name.Value());
  EXPECT_EQ(names, (std::vector<std::string>{"hp", "radius", "isDead", "level", "title", "bound",
                                             "tint"}));
  // An absent value changes its type, not just its content: the title comes back as a
  // SceneObjectId and not as a null text.
  EXPECT_TRUE(SameValue(Value(barrel, "title"), SceneObjectId{-1}));
  EXPECT_TRUE(SameValue(Value(barrel, "bound"), SceneObjectId{-1}));
  EXPECT_TRUE(SameValue(Value(barrel, "level"), uint8_t{0}));
  EXPECT_TRUE(SameValue(Value(Entry(*read, "CTF"), "state"), int32_t{0}));
}

TEST_F(LevelDescription, EveryKindWithEveryValueTypeSurvivesTheRoundTrip) {
  auto host = World::testing::FakeSceneHost::Install();
  auto services = World::testing::FakeSceneObjectServices::Install();
  World::testing::ObjectsMap map;
  map.Register();
  engine::SceneManager::LoadScene("ObjectsMap");
  loop.Frame();
  loop.Frame();
  // Set after the load and before the scene is described: one text that is present but empty, one
  // absent vector and one absent text, so that the checks below can tell the cases apart.
  map.target->successTriger = base::NullableString("");
  map.bunker->bound = {};
  map.target->type = {};

  const base::Ptr<SceneSerializeWrapper> described = map.scene->ToSerialize();
  ASSERT_TRUE(described);
  const std::string xml = World::SceneDescriptionToXml(*described);
  const base::Ptr<SceneSerializeWrapper> read = World::SceneDescriptionFromXml(xml);
  ASSERT_TRUE(read);
  ExpectSameDescription(*described, *read);
  // Writing the read description again must give the same text, which also catches differences in
  // a field that the comparison above does not look at.
  EXPECT_EQ(World::SceneDescriptionToXml(*read), xml);

  const std::vector<std::string> kinds = {
      "TeamDeathmatch", "PlayerSpawnPoint", "ActivationTrigger", "AirDropSpawn", "NpcTarget",
      "BigRoket",       "Destroyable",      "Destroyable",       "StaticCannon", "TeamFlag",
      "BonusGenerator", "BuffArea",         "DominationPoint",   "GameZone"};
  // The types are gathered in order, so this checks the walk order as well as the presence of each
  // kind.
  std::vector<std::string> types;
  for (const auto& o : *read->objects) types.push_back(o->type.Value());
  EXPECT_EQ(types, kinds);

  // A scene-object value stands as its (new) id; texts keep "" apart from absent.
  const auto& target = Entry(*read, "NpcTarget");
  // The reference must equal the id the target got in this same description, so it is compared
  // with target.id and not with a constant; the counter is not reset in this test.
  EXPECT_TRUE(SameValue(Value(Entry(*read, "BigRoket"), "targetObject"), SceneObjectId{target.id}));
  EXPECT_TRUE(SameValue(Value(target, "type"), SceneObjectId{-1}));
  EXPECT_TRUE(SameValue(Value(target, "successTriger"), base::NullableString("")));
  const auto& trigger = Entry(*read, "ActivationTrigger");
  // The rule must come back as its enum type. A plain integer of equal value would fail.
  EXPECT_TRUE(SameValue(Value(trigger, "activationRule"),
                        World::SceneObjectTypes::EActivationRule::PLAYERS));
  // A list of integers keeps the map's own constants, unlike the object reference above, which
  // follows the new number.
  EXPECT_TRUE(SameValue(Value(trigger, "objects"),
                        std::vector<int32_t>{World::testing::ObjectsMap::kAirDrop,
                                             World::testing::ObjectsMap::kBarrel}));
  EXPECT_TRUE(SameValue(Value(Entry(*read, "Destroyable", 1), "bound"), SceneObjectId{-1}));
  // Here -1 is an ordinary integer. It must not be mistaken for the SceneObjectId -1 that marks an
  // absent value, and SameValue tells them apart by type.
  EXPECT_TRUE(SameValue(Value(Entry(*read, "BonusGenerator"), "fixedBonusId"), int32_t{-1}));
  EXPECT_EQ(Entry(*read, "PlayerSpawnPoint").rulesType,
            static_cast<int32_t>(EGameRules::TEAM_DEATHMATCH));

  // The element form: one element per field in declaration order, lists of typed entries.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  pugi::xml_node root = doc.child("SceneSerializeWrapper");
  std::vector<std::string> top, fields;
  for (pugi::xml_node n : root.children()) top.push_back(n.name());
  EXPECT_EQ(top, (std::vector<std::string>{"name", "rulesObjectIds", "objects"}));
  // Entries of a plain list are named after their value type, those of an object list after their
  // class.
  EXPECT_STREQ(root.child("rulesObjectIds").first_child().name(), "int");
  pugi::xml_node first = root.child("objects").first_child();
  EXPECT_STREQ(first.name(), "SceneObjectSerializeWrapper");
  for (pugi::xml_node n : first.children()) fields.push_back(n.name());
  EXPECT_EQ(fields, (std::vector<std::string>{"id", "type", "rulesType", "pos", "rot", "parentId",
                                              "updatable", "enabled", "properties", "brothers"}));
  // In pugixml a missing child gives an empty node, so a broken path ends in an empty string and a
  // failed check, not a crash.
  pugi::xml_node value = first.child("properties").child("SOPropertyWrapper").child("value");
  // pugixml does not resolve namespaces, so the prefix is part of the attribute's name.
  EXPECT_STREQ(value.attribute("xsi:type").value(), "xsd:int");
}

// Separates three outcomes: an exception for a value or text that is unusable, false for a file
// that cannot be written, and null for a scene that has no description.
TEST_F(LevelDescription, FailuresAndEmptyScenes) {
  // A value the description cannot hold is raised before the file is touched.
  SceneSerializeWrapper d;
  d.name = "Odd";
  d.rulesObjectIds = MMO::Common::NewList<int32_t>();
  d.objects = MMO::Common::NewList<base::Ptr<SceneObjectSerializeWrapper>>();
  auto o = base::New<SceneObjectSerializeWrapper>();
  o->properties = MMO::Common::NewList<base::Ptr<SOPropertyWrapper>>();
  auto p = base::New<SOPropertyWrapper>();
  p->name = "speed";
  p->value = 2.5;  // a double
  o->properties->push_back(p);
  d.objects->push_back(o);
  const auto file = dir / "odd.xml";
  // The known content shows afterwards whether the failed write had already opened and emptied the
  // file.
  support::WriteFile(file, "before");
  EXPECT_THROW(World::WriteSceneDescription(d, file.string()), base::InvalidOperation);
  EXPECT_EQ(support::ReadFile(file), "before");

  // A file that cannot be made.
  p->value = 2.5f;
  // The parent directory does not exist. This is reported by the return value, not by an
  // exception.
  EXPECT_FALSE(World::WriteSceneDescription(d, (dir / "missing" / "x.xml").string()));
  EXPECT_TRUE(World::WriteSceneDescription(d, file.string()));
  // The entry was built without position, rotation or brothers, and it still survives the trip.
  EXPECT_EQ(World::ReadSceneDescription(file.string())->objects->size(), 1u);

  struct Bad {
    const char* what;
    const char* text;
  };
  const Bad bad[] = {
      {"not XML", "<SceneSerializeWrapper><name>"},
      {"another root", "<Level/>"},
      {"an unknown value type",
       "<SceneSerializeWrapper xmlns:xsi=\"x\"><objects><SceneObjectSerializeWrapper><id>1</id>"
       "<rulesType>5</rulesType><parentId>-1</parentId><updatable>true</updatable>"
       "<enabled>true</enabled><properties><SOPropertyWrapper><name>a</name>"
       "<value xsi:type=\"xsd:double\">1</value></SOPropertyWrapper></properties>"
       "</SceneObjectSerializeWrapper></objects></SceneSerializeWrapper>"},
      {"an id that is no int",
       "<SceneSerializeWrapper><objects><SceneObjectSerializeWrapper><id>x</id>"
       "</SceneObjectSerializeWrapper></objects></SceneSerializeWrapper>"},
  };
  // Each text fails at a different stage: parsing, the root's name, a value's type and a number.
  // The third fills in the other fields so that the value's type is what gets rejected. All end in
  // the same FormatError.
  for (const Bad& b : bad)
    EXPECT_THROW(World::SceneDescriptionFromXml(b.text), base::FormatError) << b.what;
  // Reading a missing file throws, whereas writing to an impossible path returns false.
  EXPECT_THROW(World::ReadSceneDescription((dir / "none.xml").string()), base::FormatError);

  // A scene without rule objects has no description; Save says so in the file.
  auto host = World::testing::FakeSceneHost::Install();
  // The callback builds the scene when it is loaded: one object with a Scene component and no rule
  // objects.
  engine::SceneManager::Register("Bare", 3, [] {
    auto root = engine::GameObject::Create("Bare");
    root->AddComponent<World::Scene>();
  });
  engine::SceneManager::LoadScene("Bare");
  loop.Frame();
  ASSERT_TRUE(host->activeScene);
  EXPECT_FALSE(host->activeScene->ToSerialize());
  // Saving succeeds although ToSerialize gives null, and the file reads back as null without a
  // FormatError. A caller of ReadSceneDescription must therefore check for null even when nothing
  // was thrown.
  EXPECT_TRUE(host->activeScene->Save((dir / "bare.xml").string()));
  EXPECT_FALSE(World::ReadSceneDescription((dir / "bare.xml").string()));
}

}  // namespace
