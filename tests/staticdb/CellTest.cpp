/*
 * Pins down the behaviour of a table cell that pairs a value with a null flag, both through its
 * own setters and through the reflected members that a receiver writes. The typed suite repeats
 * its checks for six value types, while the plain tests cover how the two members affect each
 * other, the Id type and the helpers that build shared cells. Order is the central rule: writing a
 * value clears the flag, so the flag has to be written last.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "base/Type.h"
#include "staticdb/Variant.h"

namespace {

using Sql2Cs::Variant;

template <class T>
class EveryCellType : public ::testing::Test {};
using CellValueTypes =
    ::testing::Types<int32_t, float, base::NullableString, uint32_t, base::DateTime, int64_t>;
TYPED_TEST_SUITE(EveryCellType, CellValueTypes);

TYPED_TEST(EveryCellType, DefaultCellIsEmptyWithTheZeroValue) {
  Variant<TypeParam> cell;
  EXPECT_TRUE(cell.IsNull());
  EXPECT_TRUE(cell.Value() == TypeParam{});
}

TYPED_TEST(EveryCellType, WiresAsValueThenIsNullAndNothingElse) {
  const base::TypeDesc& t = base::TypeOf<Variant<TypeParam>>();
  ASSERT_EQ(t.kind, base::TypeKind::Record);
  auto members = t.Members();
  // Fatal on purpose: the indexing below needs two members, and a third reflected member would
  // change what is sent.
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "Value");
  EXPECT_TRUE(members[0].IsProperty());
  EXPECT_TRUE(members[0].Type().Is(typeid(TypeParam)));
  EXPECT_EQ(members[1].name, "IsNull");
  EXPECT_TRUE(members[1].IsProperty());
  EXPECT_EQ(members[1].Type().kind, base::TypeKind::Bool);
}

TEST(Cell, WritingValueMakesAnEmptyCellValuedAndIsNullKeepsTheValue) {
  Variant<int32_t> cell;
  cell.SetValue(7);
  EXPECT_FALSE(cell.IsNull());
  EXPECT_EQ(cell.Value(), 7);
  // Raising the flag leaves the 7 in place, so a null cell may still carry a value and readers
  // have to test IsNull first.
  cell.SetIsNull(true);
  EXPECT_TRUE(cell.IsNull());
  EXPECT_EQ(cell.Value(), 7);
  cell.SetIsNull(false);
  EXPECT_EQ(cell.Value(), 7);
}

TEST(Cell, ConstructorStoresBothValueAndFlag) {
  Variant<float> empty(2.5f, true);
  EXPECT_TRUE(empty.IsNull());
  EXPECT_EQ(empty.Value(), 2.5f);
  // Text has two levels of null: the cell's own flag, and a NullableString that holds no text.
  // Here the cell counts as valued although its text is null.
  Variant<base::NullableString> valuedNoText(base::NullableString(), false);
  EXPECT_FALSE(valuedNoText.IsNull());
  EXPECT_TRUE(valuedNoText.Value().IsNull());
}

// A receiver builds the cell with its default constructor and applies the members in their
// declared order; it must end with exactly the flag that was sent.
TEST(Cell, ApplyingTheMembersInDeclaredOrderKeepsTheSentFlag) {
  struct Case {
    int32_t value;
    bool isNull;
  };
  for (const Case& c : {Case{5, true}, Case{5, false}, Case{0, true}, Case{-3, false}}) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.isNull);
    Variant<int32_t> received;
    const auto members = base::TypeOf<Variant<int32_t>>().Members();
    // With {5, true}, writing 5 clears the flag and the next write sets it back to true. In the
    // reverse order the cell would end up valued.
    members[0].Set(&received, c.value);
    members[1].Set(&received, c.isNull);
    EXPECT_EQ(received.Value(), c.value);
    EXPECT_EQ(received.IsNull(), c.isNull);

    Variant<int32_t> sent(c.value, c.isNull);
    EXPECT_EQ(members[0].Get<int32_t>(&sent), c.value);
    EXPECT_EQ(members[1].Get<bool>(&sent), c.isNull);
  }
}

TEST(Cell, IdIsAValuedLongCell) {
  // The number does not fit in 32 bits, so a narrowing anywhere on the way would show.
  Sql2Cs::Id id(1234567890123LL);
  const Sql2Cs::Variant<int64_t>& asCell = id;
  EXPECT_FALSE(asCell.IsNull());
  EXPECT_EQ(asCell.Value(), 1234567890123LL);
  auto members = base::TypeOf<Sql2Cs::Id>().Members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "Value");
  EXPECT_EQ(members[1].name, "IsNull");
}

TEST(Cell, HelpersMakeValuedCellsOfTheColumnTypes) {
  // The argument type alone selects the column type: 5 and 5u differ only in signedness yet must
  // give different columns. A mismatch stops compilation.
  static_assert(std::is_same_v<decltype(Sql2Cs::Cell(5)), Sql2Cs::IntColumn>);
  static_assert(std::is_same_v<decltype(Sql2Cs::Cell(1.5f)), Sql2Cs::FloatColumn>);
  static_assert(std::is_same_v<decltype(Sql2Cs::Cell(5u)), Sql2Cs::UIntColumn>);
  static_assert(std::is_same_v<decltype(Sql2Cs::Cell("a")), Sql2Cs::TextColumn>);
  static_assert(std::is_same_v<decltype(Sql2Cs::Cell(base::DateTime())), Sql2Cs::DateTimeColumn>);

  auto text = Sql2Cs::Cell("Hands");
  EXPECT_FALSE(text->IsNull());
  EXPECT_EQ(text->Value(), "Hands");
  auto blank = Sql2Cs::Cell("");
  EXPECT_FALSE(blank->Value().IsNull());
  EXPECT_EQ(blank->Value(), "");
  auto number = Sql2Cs::Cell(-1);
  EXPECT_FALSE(number->IsNull());
  EXPECT_EQ(number->Value(), -1);
  auto empty = Sql2Cs::EmptyCell<float>();
  EXPECT_TRUE(empty->IsNull());
  EXPECT_EQ(empty->Value(), 0.0f);
  // Each call makes its own cell.
  EXPECT_NE(Sql2Cs::Cell(1).get(), Sql2Cs::Cell(1).get());
}

}  // namespace
