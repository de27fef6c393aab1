#pragma once
// Types and helpers shared by the JSON mapping tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Type.h"
#include "staticdb/Variant.h"
#include "staticdb/json/JSON.h"

namespace jsontest {

BASE_ENUM(Kind, int32_t, PISTOL = 0, RIFLE = 2)

// Fields of every kind the mapping knows, a property declared among them, a static member, a
// member left out of writing and a vector that stands for an array.
struct Sample {
  static int32_t s_shared;

  int32_t count = 9;
  base::NullableString label;
  std::vector<int32_t> values;
  std::vector<int32_t> slots;
  int32_t hidden = 4;
  base::OrderedMap<int64_t, std::string> names;
  std::optional<int32_t> maybe;
  Kind kind = Kind::PISTOL;
  base::DateTime when;
  uint8_t small = 0;
  int64_t big = 0;
  double ratio = 0;
  bool flag = false;
  std::string note;

  float Scale() const { return m_scale; }
  void SetScale(float v) { m_scale = v; }

  BASE_MEMBER_LIST(Sample, BASE_FIELD(count), BASE_PROPERTY(Scale, Scale, SetScale),
                   BASE_FIELD(label), BASE_FIELD(values),
                   BASE_MARKED_FIELD(slots, MMO::DbProxy::JsonArrayAttribute),
                   BASE_MARKED_FIELD(hidden, MMO::DbProxy::JsonIgnoreAttribute),
                   BASE_STATIC(s_shared), BASE_FIELD(names), BASE_FIELD(maybe), BASE_FIELD(kind),
                   BASE_FIELD(when), BASE_FIELD(small), BASE_FIELD(big), BASE_FIELD(ratio),
                   BASE_FIELD(flag), BASE_FIELD(note))

 private:
  float m_scale = 1.0f;
};
inline int32_t Sample::s_shared = 3;

// A small hierarchy reached through references to its root.
struct Shape : base::Object {
  int32_t sides = 0;
  BASE_DERIVED_MEMBERS(Shape, base::Object, sides)
};
struct Square : Shape {
  float size = 0;
  BASE_DERIVED_MEMBERS(Square, Shape, size)
};

// A holder of references, as records hold their cells.
struct Drawing {
  base::Ptr<Shape> shape;
  std::vector<base::Ptr<Shape>> shapes;
  BASE_MEMBERS(Drawing, shape, shapes)
};

inline MMO::DbProxy::JsonTypeRegistry TestRegistry() {
  MMO::DbProxy::JsonTypeRegistry r;
  r.AddModule("Test", {MMO::DbProxy::MakeJsonType<Sample>("Test.Sample"),
                       MMO::DbProxy::MakeJsonType<Shape>("Test.Shape"),
                       MMO::DbProxy::MakeJsonType<Square>("Test.Geometry+Square"),
                       MMO::DbProxy::MakeJsonType<Drawing>("Test.Drawing")});
  return r;
}

// Puts a cell in every column of a record of `type`: distinct values derived from `seed` and the
// column's position, every third cell empty (its value kept), and some text cells valued with no
// text at all. Throws for a record with another kind of member.
void FillCells(const base::TypeDesc& type, void* record, int seed);

}  // namespace jsontest
