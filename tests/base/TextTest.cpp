/*
 * Checks the text helpers: UTF-16 lengths and cuts of UTF-8 strings, number and composite
 * formatting, MD5 as hex, and the names of enumerations. Tables of input and expected output drive
 * most checks through parameterized tests, so a new case is one more table entry. Enumerations are
 * declared through macros that also record the names used for printing and parsing.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Enum.h"
#include "base/Format.h"
#include "base/Md5.h"
#include "base/Text.h"

namespace {

// The text is UTF-8, while units counts UTF-16 code units, so neither the byte count nor the
// character count has to match it.
struct Utf16Case {
  const char* text;
  size_t units;
};

class Utf16Count : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Count, CountsUtf16Units) {
  EXPECT_EQ(base::Utf16Length(GetParam().text), GetParam().units);
}

// For example, the text with an emoji between two letters counts 1 + 2 + 1 = 4 units, though it
// has three characters and six bytes.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16Count,
                         ::testing::Values(Utf16Case{"", 0}, Utf16Case{"abc", 3},
                                           Utf16Case{"Привет", 6},     // Cyrillic: 2 bytes, 1 unit
                                           Utf16Case{"😀", 2},          // beyond U+FFFF: 2 units
                                           Utf16Case{"a😀b", 4},        //
                                           Utf16Case{"e\xCC\x81", 2},  // e + combining acute
                                           Utf16Case{"Zażółć", 6},     // Polish letters
                                           Utf16Case{"\xFF", 1}));     // a malformed byte

// The limit counts UTF-16 units, and the result may fall short of it so that no surrogate pair is
// split.
TEST(Utf16Cut, KeepsWholeCharacters) {
  EXPECT_EQ(base::Utf16Cut("Привет", 3), "При");
  EXPECT_EQ(base::Utf16Cut("a😀b", 1), "a");
  EXPECT_EQ(base::Utf16Cut("a😀b", 2), "a");  // the emoji would be split: left out whole
  EXPECT_EQ(base::Utf16Cut("a😀b", 3), "a😀");
  EXPECT_EQ(base::Utf16Cut("e\xCC\x81x", 1), "e");  // the combining mark is a unit of its own
  // A limit beyond the end returns the whole text.
  EXPECT_EQ(base::Utf16Cut("abc", 10), "abc");
  EXPECT_EQ(base::FromUtf16(base::ToUtf16("Zażółć 😀")), "Zażółć 😀");
}

// Holds strings by value because the formatting calls return temporaries.
struct FormatCase {
  std::string expected;
  std::string actual;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

// The actual text was computed while the parameter list was built, so this body only compares.
TEST_P(Formats, MatchTheOriginal) {
  EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// Floats print with the fewest digits that identify them in their own type, so 0.1f gives 0.1 and
// not the digits of its double value. Doubled braces stand for one literal brace: "{{{0}}}" is a
// brace, the argument, and a brace. A negative width pads on the right, and N0 turns 1234.5 into
// 1,235, rounding the half away from zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    ::testing::Values(
        FormatCase{"True", base::ToText(true)}, FormatCase{"False", base::ToText(false)},
        FormatCase{"0.1", base::ToText(0.1f)}, FormatCase{"3.13", base::ToText(3.13f)},
        FormatCase{"0.1", base::ToText(0.1)},
        FormatCase{"0.30000000000000004", base::ToText(0.1 + 0.2)},
        FormatCase{"100", base::ToText(100.0f)}, FormatCase{"-2.5", base::ToText(-2.5f)},
        FormatCase{"1E+15", base::ToText(1e15)}, FormatCase{"1E-05", base::ToText(0.00001)},
        FormatCase{"0.0001", base::ToText(0.0001f)},
        FormatCase{"16777216", base::ToText(16777216.0f)}, FormatCase{"-0", base::ToText(-0.0f)},
        FormatCase{"x of 007", base::Format("{0} of {1:D3}", "x", 7)},
        FormatCase{"{literal} 5", base::Format("{{literal}} {0}", 5)},
        FormatCase{"{5}", base::Format("{{{0}}}", 5)},
        FormatCase{"a,b,a", base::Format("{0},{1},{0}", "a", "b")},
        FormatCase{"[   7]|[7   ]", base::Format("[{0,4}]|[{0,-4}]", 7)},
        FormatCase{"3.14", base::Format("{0:F2}", 3.14159)},
        FormatCase{"1,234,567.00", base::Format("{0:N2}", 1234567)},
        FormatCase{"1,235", base::Format("{0:N0}", 1234.5)},
        FormatCase{"FF", base::Format("{0:X}", 255)},
        FormatCase{"00ff", base::Format("{0:x4}", 255)},
        FormatCase{"05:07", base::Format("{0:00}:{1:00}", 5, 7)},
        FormatCase{"2.5", base::Format("{0:0.##}", 2.5f)},
        FormatCase{"2.50", base::Format("{0:0.00}", 2.5f)},
        FormatCase{"0.1 True", base::Format("{0} {1}", 0.1f, true)},
        FormatCase{"-3", base::Format("{0}", -3)}));

// In turn: an index with no argument, an unclosed item, a lone closing brace, and an index that is
// not a number.
TEST(Format, RejectsMalformedFormats) {
  EXPECT_THROW(base::Format("{1}", 1), base::FormatError);
  EXPECT_THROW(base::Format("{0", 1), base::FormatError);
  EXPECT_THROW(base::Format("}", 1), base::FormatError);
  EXPECT_THROW(base::Format("{a}", 1), base::FormatError);
}

struct Md5Case {
  const char* text;
  const char* hex;
};

class Md5Known : public ::testing::TestWithParam<Md5Case> {};

TEST_P(Md5Known, LowerCaseHex) {
  EXPECT_EQ(base::Md5Hex(GetParam().text), GetParam().hex);
}

// The last input has 80 bytes, more than one 64-byte MD5 block, so it also checks that state
// carries over between blocks.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5Known,
    ::testing::Values(
        Md5Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
        Md5Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
        Md5Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
        Md5Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Md5Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                "57edf4a22be3c955ac49da2e2107b67a"}));

// SECOND has no value of its own and follows FIRST as 2. Second differs from it only in case,
// which the parsing checks below depend on.
BASE_ENUM(ESample, int32_t, FIRST = 1, SECOND, Second = 10, NEG = -2)

TEST(Enum, NamesAndExactParsing) {
  EXPECT_EQ(base::EnumName(ESample::FIRST), "FIRST");
  EXPECT_EQ(static_cast<int>(ESample::SECOND), 2);
  EXPECT_EQ(base::EnumName(ESample::SECOND), "SECOND");
  EXPECT_EQ(base::EnumName(ESample::NEG), "NEG");
  // A value without a name prints as its number.
  EXPECT_EQ(base::EnumName(static_cast<ESample>(200)), "200");
  ESample v = ESample::FIRST;
  EXPECT_TRUE(base::TryParseEnum("Second", v));
  EXPECT_EQ(v, ESample::Second);
  EXPECT_TRUE(base::TryParseEnum("SECOND", v));
  EXPECT_EQ(v, ESample::SECOND);
  EXPECT_FALSE(base::TryParseEnum("second", v));  // names differ only in case: exact match only
  EXPECT_FALSE(base::TryParseEnum("2", v));       // numbers are not names
  // Both failed parses left the earlier result in place.
  EXPECT_EQ(v, ESample::SECOND);
  EXPECT_EQ(base::EnumEntries<ESample>().size(), 4u);
  EXPECT_EQ(base::ToText(ESample::Second), "Second");
}

struct Holder {
  // The underlying type is a byte, yet an unnamed value must still print as the digit 7 and not as
  // a character.
  BASE_NESTED_ENUM(EKind, uint8_t, eNONE = 0, eSOME = 3)
};

TEST(Enum, NestedEnumerationsHaveNames) {
  EXPECT_EQ(base::EnumName(Holder::EKind::eSOME), "eSOME");
  EXPECT_EQ(base::EnumName(static_cast<Holder::EKind>(7)), "7");
}

}  // namespace
