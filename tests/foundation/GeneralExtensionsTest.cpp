/*
 * Pins down the behaviour of GeneralExtensions: collection helpers, enum parsing, guarded
 * callbacks, shallow cloning, stream reading and time arithmetic. Most tests walk a table of
 * cases, each with its input and the expected result, log line or error text. The types in exttest
 * supply an enum with a gap and a small class hierarchy with declared members, which the enum and
 * clone tests work on. Where the way to a result matters, the tests count calls or record
 * requests, for instance to see that a search stops early or that a stream is left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/Failure.h"
#include "base/Format.h"
#include "base/Ptr.h"
#include "base/Stream.h"
#include "base/Type.h"
#include "engine/Clock.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/GeneralExtensions.h"

namespace exttest {

// The gap up to 7 keeps a member's value apart from its position, and Sunny, the zero value,
// serves as the fallback in the parsing table.
BASE_ENUM(EWeather, int32_t, Sunny = 0, Rainy = 1, SnowStorm = 7)

struct Item : base::Object {
  int id = 0;
  std::string title;
  base::Ptr<std::vector<int>> shared;
  static int s_made;

  int Weight() const { return m_weight; }
  // Counts its calls, so the clone test can tell a copy made through the setter from a direct one.
  void SetWeight(int w) {
    m_weight = w;
    ++weightSets;
  }
  int weightSets = 0;  // not declared: not copied

  // This list decides what a clone carries over. m_weight is not in it and travels through the
  // Weight property instead.
  BASE_MEMBER_LIST(Item, BASE_FIELD(id), BASE_FIELD(title), BASE_FIELD(shared),
                   BASE_PROPERTY(Weight, Weight, SetWeight), BASE_STATIC(s_made))

 private:
  int m_weight = 0;
};
int Item::s_made = 0;

// Declares just its own field and names Item as its base, so a clone covers the members of both.
struct Sword : Item {
  int edge = 0;
  BASE_DERIVED_MEMBERS(Sword, Item, edge)
};

}  // namespace exttest

namespace {

using engine::LogType;
using engine::testing::LogCapture;
using exttest::EWeather;
using GE = GeneralExtensions;
using Bytes = std::vector<uint8_t>;

TEST(CollectionsTest, HasAnyStopsAtTheFirstMatch) {
  struct Case {
    std::vector<int> items;
    bool result;
    int visited;
  };
  const Case cases[] = {
      {{}, false, 0},
      {{1, 3, 5}, false, 3},
      {{1, 4, 6, 8}, true, 2},
      {{2}, true, 1},
  };
  for (const Case& c : cases) {
    int visited = 0;
    // Visits are counted in the predicate itself. In {1, 4, 6, 8} the 4 matches, so the count
    // stays at 2.
    bool any = GE::HasAny(c.items, [&](int v) {
      ++visited;
      return v % 2 == 0;
    });
    EXPECT_EQ(any, c.result);
    EXPECT_EQ(visited, c.visited);
  }
}

TEST(CollectionsTest, UnsetFunctionsAreArgumentErrorsNamingTheParameter) {
  std::vector<int> items{1, 2};
  std::function<bool(int)> noPredicate;
  std::function<int(int)> noProvider;
  std::function<int(int, int)> noReducer;
  struct Case {
    std::function<void()> call;
    const char* param;
  };
  // The last row passes an empty list and still expects the error, so the function is checked
  // before the walk and not when it is first needed.
  const Case cases[] = {
      {[&] { GE::HasAny(items, noPredicate); }, "func"},
      {[&] { GE::Map(items, noProvider); }, "provider"},
      {[&] { GE::Reduce(items, 0, noReducer); }, "func"},
      {[&] { GE::HasAny(std::vector<int>{}, noPredicate); }, "func"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call did not throw.
      ADD_FAILURE() << "no error for " << c.param;
    } catch (const base::ArgumentError& e) {
      EXPECT_EQ(e.ParamName(), c.param);
    }
  }
}

TEST(CollectionsTest, MapKeepsTheOrder) {
  std::vector<int> items{3, 1, 2};
  std::vector<std::string> out = GE::Map(items, [](int v) { return std::string(v, '*'); });
  EXPECT_EQ(out, (std::vector<std::string>{"***", "*", "**"}));
  // std::map iterates by key, so the keys 2 and 1 are visited as 1 and 2, and the result is 1, 4.
  std::map<int, int> squares{{2, 0}, {1, 0}};
  EXPECT_EQ(GE::Map(squares, [](const auto& kv) { return kv.first * kv.first; }),
            (std::vector<int>{1, 4}));
}

TEST(CollectionsTest, ReducePassesTheElementFirstAndTheRunningValueSecond) {
  std::vector<std::string> items{"a", "b", "c"};
  // The steps are "a>", then "ba>", then "cba>". With the arguments swapped the result would be
  // ">abc".
  EXPECT_EQ(GE::Reduce(items, std::string(">"),
                       [](const std::string& e, const std::string& run) { return e + run; }),
            "cba>");
  int calls = 0;
  // On an empty list the start value comes back and the function is not called.
  EXPECT_EQ(GE::Reduce(std::vector<std::string>{}, std::string("start"),
                       [&](const std::string&, const std::string& run) {
                         ++calls;
                         return run;
                       }),
            "start");
  EXPECT_EQ(calls, 0);
}

TEST(CollectionsTest, LastAndPopLastGiveTheDefaultOnAnEmptyList) {
  std::vector<int> empty;
  EXPECT_EQ(GE::Last(empty), 0);
  EXPECT_EQ(GE::PopLast(empty), 0);
  EXPECT_TRUE(empty.empty());
  // The default of a pointer type is null, so popping from this empty list gives a null pointer.
  std::vector<base::Ptr<int>> none;
  EXPECT_FALSE(GE::PopLast(none));

  std::vector<int> items{4, 5, 6};
  EXPECT_EQ(GE::Last(items), 6);
  EXPECT_EQ(GE::PopLast(items), 6);
  EXPECT_EQ(GE::PopLast(items), 5);
  EXPECT_EQ(items, (std::vector<int>{4}));
}

TEST(CollectionsTest, WithCallsTheSelectorOnlyOnASetValue) {
  auto name = base::New<std::string>("shop");
  int calls = 0;
  // The selector returns a pointer, which lets With answer null for an unset value without calling
  // it.
  auto length = [&](const base::Ptr<std::string>& s) {
    ++calls;
    return base::New<size_t>(s->size());
  };
  base::Ptr<size_t> got = GE::With(name, length);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 4u);
  EXPECT_FALSE(GE::With(base::Ptr<std::string>(), length));
  EXPECT_EQ(calls, 1);
}

TEST(EnumTest, TryParseEnumTakesExactMemberNamesOnly) {
  struct Case {
    const char* text;
    EWeather result;
  };
  // Numbers, other letter case, surrounding spaces and comma lists all count as no match, even
  // where the number is a member's value.
  const Case cases[] = {
      {"Rainy", EWeather::Rainy},
      {"SnowStorm", EWeather::SnowStorm},
      {"rainy", EWeather::Sunny},
      {"RAINY", EWeather::Sunny},
      {"snowstorm", EWeather::Sunny},
      {"1", EWeather::Sunny},
      {"7", EWeather::Sunny},
      {"", EWeather::Sunny},
      {" Rainy", EWeather::Sunny},
      {"Rainy ", EWeather::Sunny},
      {"Rainy,SnowStorm", EWeather::Sunny},
  };
  LogCapture log;
  for (const Case& c : cases)
    EXPECT_EQ(GE::TryParseEnum(c.text, EWeather::Sunny), c.result) << '"' << c.text << '"';
  // The other default shows that a miss returns what the caller passed and not the zero member.
  EXPECT_EQ(GE::TryParseEnum("nothing", EWeather::SnowStorm), EWeather::SnowStorm);
  // A text that matches no member is not logged; the error line is kept for types that are not
  // enums.
  EXPECT_TRUE(log.Entries().empty());
}

TEST(EnumTest, TryParseEnumOfANonEnumLogsAndGivesTheDefault) {
  LogCapture log;
  // The text "5" is not read as a number: the default 9 comes back.
  EXPECT_EQ(GE::TryParseEnum("5", 9), 9);
  EXPECT_EQ(GE::TryParseEnum("x", exttest::Item::s_made), 0);
  EXPECT_EQ(log.Messages(LogType::Error),
            (std::vector<std::string>{"Trying to parse enum to NOT a enum type int",
                                      "Trying to parse enum to NOT a enum type int"}));
}

TEST(CallbacksTest, CallPassesArgumentsAndLetsExceptionsThrough) {
  std::vector<std::string> calls;
  std::function<void()> none;
  std::function<void(int)> one = [&](int a) { calls.push_back(std::to_string(a)); };
  std::function<void(int, const std::string&)> two = [&](int a, const std::string& b) {
    calls.push_back(std::to_string(a) + b);
  };
  // Unset functions are skipped without an error, with or without arguments.
  GE::Call(none);
  GE::Call(std::function<void(int)>(), 1);
  GE::Call(one, 3);
  GE::Call(two, 4, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"3", "4x"}));
  EXPECT_THROW(GE::Call([] { throw base::InvalidOperation("out"); }), base::InvalidOperation);
}

TEST(CallbacksTest, SafeCallLogsWhatGoesWrongAndReturns) {
  std::function<void()> none0;
  std::function<void(int)> none1;
  std::function<void(int, int)> none2;
  auto boom = [] { throw base::InvalidOperation("oops"); };
  auto boom1 = [](int) { throw base::KeyNotFound(); };
  // An int is not a std::exception and has no message, so this row expects the text "Unknown
  // exception".
  auto boom2 = [](int, int) { throw 5; };
  struct Case {
    const char* name;
    std::function<void()> call;
    LogType type;
    const char* line;  // "" for no line
  };
  // An unset callback is reported only by SafeCall without arguments. The forms with arguments and
  // SafeCallMethod stay silent.
  const Case cases[] = {
      {"UnsetWithoutArguments", [&] { GE::SafeCall(none0); }, LogType::Warning, "Null callback"},
      {"UnsetWithOneArgument", [&] { GE::SafeCall(none1, 1); }, LogType::Log, ""},
      {"UnsetWithTwoArguments", [&] { GE::SafeCall(none2, 1, 2); }, LogType::Log, ""},
      {"UnsetMethod", [&] { GE::SafeCallMethod(none0); }, LogType::Log, ""},
      {"Throws", [&] { GE::SafeCall(boom); }, LogType::Error,
       "Exception in callback: base::InvalidOperation: oops"},
      {"ThrowsWithOneArgument", [&] { GE::SafeCall(boom1, 1); }, LogType::Error,
       "Exception in callback: base::KeyNotFound: The given key was not present in the "
       "dictionary."},
      {"ThrowsWithTwoArguments", [&] { GE::SafeCall(boom2, 1, 2); }, LogType::Error,
       "Exception in callback: Unknown exception"},
      {"MethodThrows", [&] { GE::SafeCallMethod(boom); }, LogType::Error,
       "Exception in callback: base::InvalidOperation: oops"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the entry count belongs to that case alone.
    LogCapture log;
    EXPECT_NO_THROW(c.call()) << c.name;
    if (std::string(c.line).empty()) {
      EXPECT_TRUE(log.Entries().empty()) << c.name;
      // Rows without a line expect an empty log, so their type column is never looked at.
      continue;
    }
    ASSERT_EQ(log.Entries().size(), 1u) << c.name;
    EXPECT_EQ(log.Entries()[0].type, c.type) << c.name;
    EXPECT_EQ(log.Entries()[0].message, c.line) << c.name;
  }
  int ran = 0;
  GE::SafeCall([&](int a, int b) { ran = a + b; }, 2, 3);
  EXPECT_EQ(ran, 5);
}

TEST(ObjectsTest, MemberwiseCloneCopiesDeclaredFieldsThenPropertiesShallowly) {
  auto sword = base::New<exttest::Sword>();
  sword->id = 7;
  sword->title = "Edge";
  sword->shared = base::New<std::vector<int>>(std::vector<int>{1, 2});
  sword->SetWeight(30);
  sword->edge = 4;
  exttest::Item::s_made = 11;

  // The clone is asked for through the base pointer, so the copy's type has to come from the
  // object itself.
  base::Ptr<exttest::Item> asItem = sword;
  base::Ptr<exttest::Item> copy = GE::MemberwiseClone(asItem);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), sword.get());
  auto copiedSword = base::As<exttest::Sword>(copy);
  ASSERT_TRUE(copiedSword) << "the copy has the actual type";
  EXPECT_EQ(copiedSword->id, 7);
  EXPECT_EQ(copiedSword->title, "Edge");
  EXPECT_EQ(copiedSword->edge, 4);
  EXPECT_EQ(copiedSword->Weight(), 30);
  // The counter is not in the member list, so it starts at 0 in the copy, and 1 stands for a
  // single setter call.
  EXPECT_EQ(copiedSword->weightSets, 1) << "the property was copied through its setter";
  EXPECT_EQ(copiedSword->shared.get(), sword->shared.get()) << "referenced objects are shared";
  EXPECT_EQ(exttest::Item::s_made, 11);

  // A null pointer clones to null, and a plain value such as 42 comes back as itself.
  EXPECT_FALSE(GE::MemberwiseClone(base::Ptr<exttest::Item>()));
  EXPECT_EQ(GE::MemberwiseClone(42), 42);
}

// A stream that is not a memory stream: gives at most `chunk` bytes per read and notes every
// request.
class ChunkStream : public base::Stream {
 public:
  ChunkStream(size_t length, size_t chunk) : m_length(length), m_chunk(chunk) {}
  size_t Read(std::span<uint8_t> buffer) override {
    requests.push_back(buffer.size());
    // The smallest of the space offered, the chunk size and what is left. At the end this is 0,
    // which tells the reader that no more will come.
    size_t n = std::min({buffer.size(), m_chunk, m_length - m_position});
    // The value depends on the position in the whole stream, not in the chunk. As 4096 is no
    // multiple of 251, byte 4096 is 80 and not 0, so a repeated or misplaced 4096-byte block would
    // show.
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>((m_position + i) % 251);
    m_position += n;
    return n;
  }
  // Holds the sizes asked for, which can be larger than what was given.
  std::vector<size_t> requests;

 private:
  size_t m_length, m_chunk, m_position = 0;
};

// Builds the bytes a ChunkStream gives from its start, for comparison with what was read.
Bytes Pattern(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i % 251);
  return out;
}

TEST(StreamsTest, ReadFullyTakesMemoryStreamsOnly) {
  EXPECT_TRUE(GE::ReadFully(nullptr).empty());
  base::MemoryStream memory(Bytes{1, 2, 3});
  // The position is moved to 2 and all three bytes are still expected, so the read does not depend
  // on where the stream stands.
  memory.SetPosition(2);
  EXPECT_EQ(GE::ReadFully(&memory), (Bytes{1, 2, 3}));
  ChunkStream other(10, 10);
  try {
    GE::ReadFully(&other);
    ADD_FAILURE() << "no error";
  } catch (const base::Failure& e) {
    EXPECT_STREQ(e.what(),
                 "You can remove this exception, but BEWARE: this code branch was not tested");
  }
}

TEST(StreamsTest, ForcedReadBytesReadsExactlyTheCountInChunks) {
  struct Case {
    const char* name;
    size_t length, chunk;
    int32_t count;
    size_t largestRequest;
  };
  // No request may exceed 4096 bytes or the count itself. ShortReads needs at least 1429 reads of
  // 7 bytes to reach 10000, and LessThanAvailable must not ask for more than its 10.
  const Case cases[] = {
      {"OneRead", 100, 100, 100, 100},
      {"ShortReads", 12000, 7, 10000, 4096},
      {"ExactlyAll", 8192, 5000, 8192, 4096},
      {"LessThanAvailable", 5000, 5000, 10, 10},
  };
  for (const Case& c : cases) {
    ChunkStream s(c.length, c.chunk);
    EXPECT_EQ(GE::ForcedReadBytes(&s, c.count), Pattern(static_cast<size_t>(c.count))) << c.name;
    EXPECT_EQ(*std::max_element(s.requests.begin(), s.requests.end()), c.largestRequest) << c.name;
    size_t asked = 0;
    // A read gives at most the chunk size, so this sum is the most the requests could have
    // delivered, and it must cover the count.
    for (size_t r : s.requests) asked += std::min(r, c.chunk);
    EXPECT_GE(asked, static_cast<size_t>(c.count)) << c.name;
  }
}

TEST(StreamsTest, ForcedReadBytesFailures) {
  struct Case {
    const char* name;
    std::unique_ptr<base::Stream> stream;
    int32_t count;
    const char* message;  // "" when it returns an empty array
  };
  // Filled by push_back because the cases own their streams, and a unique_ptr cannot be copied out
  // of an initializer list.
  std::vector<Case> cases;
  cases.push_back({"Zero", std::make_unique<ChunkStream>(10, 10), 0, ""});
  cases.push_back({"Negative", std::make_unique<ChunkStream>(10, 10), -3, ""});
  // The count is looked at before the stream: zero bytes from null give an empty array, while 5
  // bytes from null are an error.
  cases.push_back({"ZeroFromNull", nullptr, 0, ""});
  cases.push_back({"Null", nullptr, 5, "Null stream to read 5 bytes from"});
  cases.push_back({"TooShort", std::make_unique<base::MemoryStream>(Bytes(6000, 1)), 10000,
                   "Not enough data in stream to read. Required 10000, available 6000"});
  cases.push_back({"TooShortInChunks", std::make_unique<ChunkStream>(6000, 333), 10000,
                   "Not enough data in stream to read. Required 10000, available 6000"});
  cases.push_back({"Empty", std::make_unique<base::MemoryStream>(), 1,
                   "Not enough data in stream to read. Required 1, available 0"});
  for (Case& c : cases) {
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(GE::ForcedReadBytes(c.stream.get(), c.count).empty()) << c.name;
      // The cast gives null for a null stream, so this check applies to the rows that have a
      // ChunkStream.
      if (auto* chunks = dynamic_cast<ChunkStream*>(c.stream.get())) {
        EXPECT_TRUE(chunks->requests.empty()) << c.name << ": the stream was touched";
      }
      continue;
    }
    try {
      GE::ForcedReadBytes(c.stream.get(), c.count);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const base::Failure& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(TimesTest, MultiplayerDayNumberCountsWholeDaysFromTheEpochTowardZero) {
  using base::DateTime;
  using base::DateTimeKind;
  struct Case {
    DateTime at;
    int32_t day;
  };
  // Day 0 starts on 2015-01-01 at 05:00. Rounding toward zero also gives 0 for the day before it,
  // so the value turns to -1 at exactly 24 hours earlier. The time's kind plays no part: 1 March
  // at noon is 31 + 28 = 59 days on as UTC and as local time.
  const Case cases[] = {
      {DateTime(2015, 1, 1, 5, 0, 0), 0},
      {DateTime(2015, 1, 2, 4, 59, 59), 0},
      {DateTime(2015, 1, 2, 5, 0, 0), 1},
      {DateTime(2015, 1, 2, 5, 0, 0).Add(base::TimeSpan(-1)), 0},
      {DateTime(2015, 1, 1, 4, 59, 59), 0},
      {DateTime(2014, 12, 31, 5, 0, 1), 0},
      {DateTime(2014, 12, 31, 5, 0, 0), -1},
      {DateTime(2014, 12, 31, 4, 59, 59), -1},
      {DateTime(2014, 12, 30, 5, 0, 0), -2},
      {DateTime(2016, 1, 1, 5, 0, 0), 365},
      {DateTime(2015, 3, 1, 12, 0, 0, 0, DateTimeKind::Utc), 59},
      {DateTime(2015, 3, 1, 12, 0, 0, 0, DateTimeKind::Local), 59},
      {DateTime(9999, 12, 31, 23, 59, 59), 2916460},
      {DateTime(1, 1, 1), -735598},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GE::GetMultiplayerDayNumber(c.at), c.day) << base::ToText(c.at);
}

TEST(TimesTest, MakeTimeIsLocalNowPlusTheSeconds) {
  engine::testing::ManualLoop loop;
  // 22:00 UTC with an offset of three hours is 01:00 local time on the next day, 2 May.
  engine::Clock::Install(std::make_shared<engine::ManualClock>(base::DateTime(2020, 5, 1, 22, 0, 0),
                                                               base::TimeSpan(3, 0, 0)));
  // 7290 s are 2 h 1 min 30 s, which takes 01:00:00 to 03:01:30.
  base::DateTime t = GE::MakeTime(7290);
  EXPECT_EQ(t, base::DateTime(2020, 5, 2, 3, 1, 30));
  EXPECT_EQ(t.Kind(), base::DateTimeKind::Local);
  // A negative number of seconds goes back in time, here to 00:59.
  EXPECT_EQ(GE::MakeTime(-60), base::DateTime(2020, 5, 2, 0, 59, 0));
}

}  // namespace
