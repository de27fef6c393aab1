/*
 * Checks the run-time type descriptions behind the BASE_ member macros. A record lists its members
 * once; TypeOf then returns a TypeDesc through which members are found by name, read, written,
 * copied and compared without knowing the record at compile time. The sample records come first,
 * some with faulty member lists that the layout check must report. Settings::s_count is state
 * shared by the whole program, so the test that changes it puts the value back.
 */
#include "base/Type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  BASE_MEMBERS(Vec3, x, y, z)
};

// A cell-like type: private state, reached only through its property pairs.
class Cell {
 public:
  // A default cell is null, with the value 0 underneath.
  Cell() = default;
  Cell(int v, bool isNull) : m_val(v), m_isNull(isNull) {}
  int Value() const { return m_val; }
  void SetValue(int v) {
    m_val = v;
    m_isNull = false;
  }
  bool IsNull() const { return m_isNull; }
  void SetIsNull(bool b) { m_isNull = b; }
  // Value comes before IsNull because SetValue clears the flag. Writing the members of a null cell
  // (5, true) in this order restores it; the reverse order would end with a cell that is not null.
  BASE_MEMBER_LIST(Cell, BASE_PROPERTY(Value, Value, SetValue),
                   BASE_PROPERTY(IsNull, IsNull, SetIsNull))

 private:
  int m_val = 0;
  bool m_isNull = true;
};

struct Replicated {};  // a marker

// Brings together a scalar, a nullable string, references, a list, a map and an optional. The kind
// checks use positions in this member list, so a new member belongs at the end or those indexes
// must move.
struct Record {
  int32_t id = 0;
  base::NullableString name;
  base::Ptr<Vec3> pos;
  base::Ptr<std::vector<base::Ptr<Cell>>> cells;
  base::Ptr<base::OrderedMap<int64_t, base::Ptr<Cell>>> table;
  std::optional<int16_t> maybe;
  BASE_MEMBERS(Record, id, name, pos, cells, table, maybe)
};

struct Settings {
  static int s_count;
  // The only member that carries the Replicated marker.
  int m_level = 1;
  std::string m_token;
  BASE_MEMBER_LIST(Settings, BASE_STATIC(s_count), BASE_MARKED_FIELD(m_level, Replicated),
                   BASE_FIELD(m_token))
};
// StaticFieldsAndMarkers expects this value at its start and restores it at its end.
int Settings::s_count = 7;

struct Message : base::Object {
  int32_t m_code = 0;
  BASE_DERIVED_MEMBERS(Message, base::Object, m_code)
};

// Naming Message as the base puts its members first, so the full list is m_code, m_text,
// m_private.
struct Chat : Message {
  base::NullableString m_text;
  bool m_private = false;
  BASE_DERIVED_MEMBERS(Chat, Message, m_text, m_private)
};

// Declares only two of its three fields.
struct Incomplete {
  int32_t a = 0;
  // Missing from the list, which the layout test relies on. It leaves a gap of four bytes between
  // a and c that the alignment of an int32_t cannot explain.
  int32_t b = 0;
  int32_t c = 0;
  BASE_MEMBERS(Incomplete, a, c)
};

// Lists its fields in another order than they are declared.
struct Misordered {
  int32_t a = 0;
  // Listed first though it lies after a in memory, so the listed offsets go down instead of up.
  double b = 0;
  BASE_MEMBERS(Misordered, b, a)
};

// The missing member is a double at the end.
struct MissingTail {
  int32_t a = 0;
  // With a double aligned to 8 bytes the record takes 16, while the listed member ends at 4: too
  // much to be padding for an int32_t alone.
  double tail = 0;
  BASE_MEMBERS(MissingTail, a)
};

// The gap is in the derived part: m_b is not listed, while the members of Message are complete.
struct MissingDerived : Message {
  int32_t m_a = 0;
  int64_t m_b = 0;
  BASE_DERIVED_MEMBERS(MissingDerived, Message, m_a)
};

// Keeps the description's order, so comparing the result checks the order as well as the names.
std::vector<std::string> Names(const base::TypeDesc& t) {
  std::vector<std::string> out;
  for (const auto& m : t.Members()) out.emplace_back(m.name);
  return out;
}

TEST(MemberDeclaration, ListsMembersInDeclarationOrderWithKinds) {
  const auto& t = base::TypeOf<Record>();
  ASSERT_EQ(t.kind, base::TypeKind::Record);
  EXPECT_EQ(t.name, "Record");
  EXPECT_EQ(Names(t), (std::vector<std::string>{"id", "name", "pos", "cells", "table", "maybe"}));
  auto m = t.Members();
  EXPECT_EQ(m[0].Type().kind, base::TypeKind::Int32);
  EXPECT_EQ(m[1].Type().kind, base::TypeKind::NullableString);
  EXPECT_EQ(m[2].Type().kind, base::TypeKind::Ptr);
  EXPECT_EQ(m[2].Type().element().kind, base::TypeKind::Record);
  EXPECT_EQ(m[3].Type().element().kind, base::TypeKind::List);
  // Three steps down: from the reference to the list, to the reference it holds, to the Cell.
  EXPECT_EQ(m[3].Type().element().element().element().name, "Cell");
  EXPECT_EQ(m[4].Type().element().kind, base::TypeKind::Map);
  // For a map, element() is the key type, here int64_t, and not the Ptr<Cell> it stores as value.
  EXPECT_EQ(m[4].Type().element().element().kind, base::TypeKind::Int64);
  EXPECT_EQ(m[5].Type().kind, base::TypeKind::Optional);
  EXPECT_EQ(m[5].Type().element().kind, base::TypeKind::Int16);
}

TEST(MemberDeclaration, PropertiesAreReadAndWrittenThroughTheirAccessors) {
  const auto& t = base::TypeOf<Cell>();
  ASSERT_EQ(Names(t), (std::vector<std::string>{"Value", "IsNull"}));
  Cell c;
  const base::Member* value = t.Find("Value");
  const base::Member* isNull = t.Find("IsNull");
  ASSERT_TRUE(value && isNull);
  EXPECT_TRUE(value->IsProperty());
  // A property exposes no storage, so it must be used through Get and Set and not through an
  // address.
  EXPECT_EQ(value->address, nullptr);
  value->Set(&c, 5);  // the setter clears the flag
  EXPECT_EQ(c.Value(), 5);
  EXPECT_FALSE(c.IsNull());
  isNull->Set(&c, true);  // and leaves the value as it was
  EXPECT_EQ(value->Get<int>(&c), 5);
  EXPECT_TRUE(isNull->Get<bool>(&c));
}

TEST(MemberDeclaration, StaticFieldsAndMarkers) {
  const auto& t = base::TypeOf<Settings>();
  ASSERT_EQ(Names(t), (std::vector<std::string>{"s_count", "m_level", "m_token"}));
  Settings s;
  const base::Member* count = t.Find("s_count");
  EXPECT_TRUE(count->IsStatic());
  // A static member is reached through the same call; the instance passed in does not hold the
  // value.
  EXPECT_EQ(count->Get<int>(&s), 7);
  count->Set(&s, 9);
  EXPECT_EQ(Settings::s_count, 9);
  // Static state outlives the test, so a later or repeated run would otherwise find 9.
  Settings::s_count = 7;
  EXPECT_TRUE(t.Find("m_level")->HasMarker<Replicated>());
  EXPECT_FALSE(t.Find("m_token")->HasMarker<Replicated>());
  EXPECT_FALSE(count->HasMarker<Replicated>());
}

TEST(MemberDeclaration, LookupByNameChecksTheType) {
  const auto& t = base::TypeOf<Settings>();
  Settings s;
  EXPECT_EQ(t.Find("m_missing"), nullptr);
  const base::Member* level = t.Find("m_level");
  // The type asked for must match exactly: a mismatch throws instead of converting.
  EXPECT_THROW(level->Get<float>(&s), base::InvalidCast);
  EXPECT_THROW(level->Set<std::string>(&s, "x"), base::InvalidCast);
  EXPECT_THROW(level->Set<int64_t>(&s, 1), base::InvalidCast);  // same family, other width
  // Ref gives a writable reference to the field itself, under the same type rule.
  level->Ref<int>(&s) = 4;
  EXPECT_EQ(s.m_level, 4);
}

TEST(MemberDeclaration, DerivedRecordsExtendTheirBaseAndKnowTheirActualType) {
  EXPECT_EQ(Names(base::TypeOf<Chat>()),
            (std::vector<std::string>{"m_code", "m_text", "m_private"}));
  // Reads from base to derived: Message is a base of Chat, not the other way round.
  EXPECT_TRUE(base::TypeOf<Message>().IsBaseOf(base::TypeOf<Chat>()));
  EXPECT_FALSE(base::TypeOf<Chat>().IsBaseOf(base::TypeOf<Message>()));

  Chat chat;
  chat.m_code = 3;
  chat.m_text = "hi";
  const Message& asBase = chat;
  base::ObjectView view = base::Actual(asBase);
  // Descriptions are compared by address, so each type must have just one.
  EXPECT_EQ(view.type, &base::TypeOf<Chat>());
  EXPECT_EQ(view.object, static_cast<const void*>(&chat));
  // Reading a member of the actual type through the whole object works.
  EXPECT_EQ(view.type->Find("m_text")->Get<base::NullableString>(view.object), "hi");
  EXPECT_EQ(view.type->Find("m_code")->Get<int32_t>(view.object), 3);
}

// An empty text means the list accounts for the record's layout; any other text reports a
// mismatch. The first three records must pass, the last four must fail.
TEST(MemberDeclaration, LayoutCheckCatchesAMissingOrMisorderedMember) {
  EXPECT_EQ(base::CheckMemberLayout<Vec3>(), "");
  EXPECT_EQ(base::CheckMemberLayout<Record>(), "");
  EXPECT_EQ(base::CheckMemberLayout<Chat>(), "");
  EXPECT_NE(base::CheckMemberLayout<Incomplete>(), "");
  EXPECT_NE(base::CheckMemberLayout<Misordered>(), "");
  EXPECT_NE(base::CheckMemberLayout<MissingTail>(), "");
  EXPECT_NE(base::CheckMemberLayout<MissingDerived>(), "");
}

TEST(DeepCopy, SharesNothingAndKeepsAbsentValues) {
  Record r;
  r.id = 4;
  r.name = "x";
  r.pos = base::New<Vec3>(Vec3{1, 2, 3});
  r.cells = base::New<std::vector<base::Ptr<Cell>>>();
  r.cells->push_back(base::New<Cell>(5, false));
  // An absent element, unlike the null Cell added next: the copy must keep the first as a null
  // reference and the second as an object whose flag is set.
  r.cells->push_back(nullptr);
  r.cells->push_back(base::New<Cell>(0, true));
  r.table = base::New<base::OrderedMap<int64_t, base::Ptr<Cell>>>();
  r.table->Add(9, base::New<Cell>(1, false));
  // Key 2 follows 9, so the copy must keep insertion order rather than sort, and must keep a key
  // whose value is absent.
  r.table->Add(2, nullptr);

  Record c = base::DeepCopy(r);
  // Equality follows references and compares what they point to, as the checks below show that the
  // objects differ.
  EXPECT_TRUE(base::DeepEquals(r, c));
  EXPECT_NE(c.pos.get(), r.pos.get());
  EXPECT_NE(c.cells.get(), r.cells.get());
  EXPECT_NE((*c.cells)[0].get(), (*r.cells)[0].get());
  EXPECT_EQ((*c.cells)[1], nullptr);
  EXPECT_TRUE((*c.cells)[2]->IsNull());
  EXPECT_EQ(c.table->Keys(), (std::vector<int64_t>{9, 2}));
  EXPECT_NE(c.table->at(9).get(), r.table->at(9).get());
  EXPECT_EQ(c.table->at(2), nullptr);
  EXPECT_FALSE(c.maybe.has_value());

  (*c.cells)[0]->SetValue(77);
  // Changes to the copy must not show in the source; a reference still shared between them would.
  c.pos->x = 10;
  EXPECT_EQ((*r.cells)[0]->Value(), 5);
  EXPECT_EQ(r.pos->x, 1);
  EXPECT_FALSE(base::DeepEquals(r, c));
}

// Copying by the static type Message would lose m_text, so the copy has to be made from the type
// the object has at run time.
TEST(DeepCopy, KeepsTheActualTypeBehindABaseReference) {
  base::Ptr<Message> m = base::New<Chat>();
  static_cast<Chat&>(*m).m_text = "hello";
  base::Ptr<Message> copy = base::DeepCopy(m);
  ASSERT_NE(copy.get(), m.get());
  auto chat = base::As<Chat>(copy);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->m_text, "hello");
}

// A map's entries seen as one array reach every key and value in order, whatever the padding
// between a key and its value.
template <class K, class V>
std::vector<std::pair<K, V>> EntriesOf(const base::OrderedMap<K, V>& map) {
  const base::MapOps& ops = *base::TypeOf<base::OrderedMap<K, V>>().mapOps;
  std::vector<std::pair<K, V>> out;
  const char* entry = static_cast<const char*>(ops.entries(&map));
  // Steps by the described stride and counts by size. An empty map may give a null entries
  // pointer, which is then not stepped or read.
  for (size_t i = 0; i < ops.size(&map); ++i, entry += ops.stride)
    out.emplace_back(*reinterpret_cast<const K*>(entry),
                     *reinterpret_cast<const V*>(entry + ops.valueOffset));
  return out;
}

TEST(Type, MapEntriesAsOneArray) {
  // An int64_t needs stricter alignment than its one-byte key, so the value does not directly
  // follow the key. 1 << 40 does not fit in 32 bits, so a shortened read would show.
  base::OrderedMap<uint8_t, int64_t> narrow{{7, -1}, {2, 1LL << 40}, {9, 3}};
  EXPECT_EQ(EntriesOf(narrow),
            (std::vector<std::pair<uint8_t, int64_t>>{{7, -1}, {2, 1LL << 40}, {9, 3}}));
  base::OrderedMap<base::NullableString, bool> flags{{"b", true}, {"a", false}};
  EXPECT_EQ(EntriesOf(flags),
            (std::vector<std::pair<base::NullableString, bool>>{{"b", true}, {"a", false}}));
  base::OrderedMap<int32_t, std::string> empty;
  EXPECT_EQ(base::TypeOf<decltype(empty)>().mapOps->entries(&empty), nullptr);
}

// A reference to a const object is walked like any reference: described by its object's type,
// targets of their actual type, new objects made for it and copies that share nothing.
TEST(Type, ReferencesToConstObjects) {
  struct Holder {
    base::Ptr<const Vec3> m_point;
    base::Ptr<const Message> m_message;
    BASE_MEMBERS(Holder, m_point, m_message)
  };
  const base::TypeDesc& point = base::TypeOf<base::Ptr<const Vec3>>();
  EXPECT_EQ(point.kind, base::TypeKind::Ptr);
  // The const is dropped from the description: both forms of the reference share the one for Vec3.
  EXPECT_EQ(&point.element(), &base::TypeOf<Vec3>());

  Holder h;
  h.m_point = base::New<const Vec3>(Vec3{1, 2, 3});
  auto chat = base::New<Chat>();
  chat->m_text = "hi";
  h.m_message = chat;
  const base::PtrOps& messages = *base::TypeOf<base::Ptr<const Message>>().ptrOps;
  // These operations take the address of the reference, not of its target, and report the target's
  // run-time type, Chat, although the field is declared as Message.
  EXPECT_EQ(&messages.targetType(&h.m_message), &base::TypeOf<Chat>());
  EXPECT_EQ(messages.target(&h.m_message), static_cast<const void*>(chat.get()));

  Holder copy = base::DeepCopy(h);
  EXPECT_NE(copy.m_point.get(), h.m_point.get());
  EXPECT_NE(copy.m_message.get(), h.m_message.get());
  ASSERT_TRUE(base::As<const Chat>(copy.m_message));
  EXPECT_TRUE(base::DeepEquals(copy, h));

  // A new target is a default object of the element type; a reset one is absent.
  base::Ptr<const Vec3> made;
  // The result is a writable pointer to the object that made now owns, which is how an object
  // behind a const reference can be filled in.
  auto* fresh = static_cast<Vec3*>(point.ptrOps->makeTarget(&made));
  EXPECT_EQ(fresh, made.get());
  fresh->x = 4;
  EXPECT_EQ(made->x, 4);
  point.ptrOps->reset(&made);
  EXPECT_FALSE(made);
}

// The cells a and b hold the same value and differ only in the null flag, so both properties have
// to take part in the comparison.
TEST(DeepEquals, ComparesCellsThroughTheirProperties) {
  Cell a(5, true), b(5, false), c(5, true);
  EXPECT_FALSE(base::DeepEquals(a, b));
  EXPECT_TRUE(base::DeepEquals(a, c));
}

// A record that declares properties whose accessors live on its base class.
class Counter {
 public:
  int Count() const { return m_count; }
  void SetCount(int v) { m_count = v; }

 private:
  int m_count = 0;
};
class NamedCounter : public Counter {
 public:
  // Taking the address of NamedCounter::Count gives a pointer to a member of Counter, so the
  // property must accept accessors that belong to a base class.
  BASE_MEMBER_LIST(NamedCounter, BASE_PROPERTY(Count, Count, SetCount))
};

TEST(Type, PropertiesWithInheritedAccessors) {
  NamedCounter c;
  const base::Member& m = base::TypeOf<NamedCounter>().Members()[0];
  m.Set(&c, 42);
  EXPECT_EQ(c.Count(), 42);
  EXPECT_EQ(m.Get<int>(&c), 42);
}

}  // namespace

// toAny and fromAny work on the address of a field, which the member works out from the object. A
// refused write returns false and does not throw, unlike Member::Set.
TEST(Type, FieldsAreReadAndWrittenThroughAnyOnlyWithTheirOwnType) {
  Settings s;
  s.m_level = 4;
  const base::Member* level = base::TypeOf<Settings>().Find("m_level");
  ASSERT_NE(level, nullptr);
  const base::TypeDesc& type = level->Type();
  std::any read = type.toAny(level->address(&s));
  ASSERT_TRUE(std::any_cast<int>(&read));
  EXPECT_EQ(std::any_cast<int>(read), 4);

  EXPECT_TRUE(type.fromAny(level->address(&s), std::any(9)));
  EXPECT_EQ(s.m_level, 9);
  // No conversion between kinds: a float, a byte or a text leaves the field as it was.
  for (const std::any& other :
       {std::any(2.5f), std::any(uint8_t{3}), std::any(std::string("x")), std::any()}) {
    // The byte is refused although an int could hold its value, and so is an empty any.
    EXPECT_FALSE(type.fromAny(level->address(&s), other)) << other.type().name();
    EXPECT_EQ(s.m_level, 9);
  }

  base::Ptr<Vec3> v = base::New<Vec3>();
  Record r;
  const base::Member* pos = base::TypeOf<Record>().Find("pos");
  // The any must hold exactly the field's reference type, here Ptr<Vec3>.
  EXPECT_TRUE(pos->Type().fromAny(pos->address(&r), std::any(v)));
  EXPECT_EQ(r.pos.get(), v.get());  // a reference is shared, not copied
}
