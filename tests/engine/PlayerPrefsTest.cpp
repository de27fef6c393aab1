/*
 * Checks typed preferences and the JSON file that keeps them, with most of the weight on never
 * losing saved data. The tests write through one store and read back through a new one on the same
 * path, so a value counts only if it reached the disk. Saving goes through a ".tmp" file that is
 * then renamed over the real one, and a hook just before the rename lets tests stop the process or
 * throw at that point. Other tests start from damaged or unreadable files and check that their
 * content survives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/PlayerPrefs.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "tests/support/TempDir.h"

namespace {

using engine::JsonPreferenceStore;
using engine::LogType;
using engine::PlayerPrefs;
namespace fs = std::filesystem;

// Index 0 gives "f0". The saving and loading loops both use it, so their keys match.
std::string FloatKey(size_t i) {
  std::string key = "f";
  key += std::to_string(i);
  return key;
}

class Prefs : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  support::TempDir dir;
  // Initialised from dir, so it must be declared after it. The "data" folder does not exist yet,
  // and saving has to create it.
  fs::path file = dir / "data" / "prefs.json";

  // Keeps only the permission bits, dropping the file type, so the result compares directly with
  // values like 0600. If stat fails, the expectation is reported and the zeroed struct gives 0.
  int Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return static_cast<int>(st.st_mode & 0777);
  }
};

TEST_F(Prefs, TypedValuesWithDefaults) {
  PlayerPrefs::SetInt("first_start", 1);
  PlayerPrefs::SetFloat("Op2.Sens", 49.5f);
  PlayerPrefs::SetString("language", "EN");
  EXPECT_EQ(PlayerPrefs::GetInt("first_start"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("Op2.Sens"), 49.5f);
  EXPECT_EQ(PlayerPrefs::GetString("language"), "EN");
  // Missing keys and keys of another type read as the default.
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
  // Types are not converted: the int 1 read as a float gives the default 2.5, not 1.0.
  EXPECT_EQ(PlayerPrefs::GetInt("language", 3), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("first_start", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("first_start", "d"), "d");
  EXPECT_TRUE(PlayerPrefs::HasKey("language"));
  PlayerPrefs::SetInt("language", 5);  // a key changes type when set again
  EXPECT_EQ(PlayerPrefs::GetInt("language"), 5);
  PlayerPrefs::DeleteKey("language");
  EXPECT_FALSE(PlayerPrefs::HasKey("language"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("first_start"));
  PlayerPrefs::Save();  // the default store has no file: nothing to do
}

TEST_F(Prefs, SaveAndLoadKeepEveryValueExactly) {
  // Values that a careless text round trip would change: a fraction with no exact binary form,
  // negative zero, the largest and the smallest normal float, a denormal, and the infinities, for
  // which JSON has no number.
  const float floats[] = {0.1f,
                          -0.0f,
                          3.4028235e38f,
                          1.17549435e-38f,
                          1e-45f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  {
    // The inner scope ends this store before the next one opens, so everything read below comes
    // from the file.
    JsonPreferenceStore store(file);
    store.SetInt("max", INT32_MAX);
    store.SetInt("min", INT32_MIN);
    for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat(FloatKey(i), floats[i]);
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.SetString("m_accessToken", "2f1c3a5e-aaaa-4bbb-8ccc-0123456789ab");
    store.SetString("text", "quote \" slash \\ newline \n Привет ✓");
    ASSERT_TRUE(store.SaveToFile());
  }
  // Only the owner may read the file or enter its folder, since preferences can hold access
  // tokens.
  EXPECT_EQ(Mode(file), 0600);
  EXPECT_EQ(Mode(file.parent_path()), 0700);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  JsonPreferenceStore loaded(file);
  EXPECT_EQ(loaded.GetInt("max", 0), INT32_MAX);
  EXPECT_EQ(loaded.GetInt("min", 0), INT32_MIN);
  for (size_t i = 0; i < std::size(floats); ++i) {
    // 99 is not among the saved values, so a missing key cannot pass for a match.
    float back = loaded.GetFloat(FloatKey(i), 99.0f);
    EXPECT_EQ(back, floats[i]) << i;
    // -0.0 == 0.0 is true, so only the sign bit shows that negative zero survived.
    EXPECT_EQ(std::signbit(back), std::signbit(floats[i])) << i;
  }
  // NaN equals nothing, itself included, so it needs its own check. The default of 0 would fail
  // it.
  EXPECT_TRUE(std::isnan(loaded.GetFloat("nan", 0.0f)));
  EXPECT_EQ(loaded.GetString("m_accessToken", ""), "2f1c3a5e-aaaa-4bbb-8ccc-0123456789ab");
  EXPECT_EQ(loaded.GetString("text", ""), "quote \" slash \\ newline \n Привет ✓");
}

TEST_F(Prefs, SaveMakesAnExistingFileOwnerOnly) {
  fs::create_directories(file.parent_path());
  support::WriteFile(file, "{}");
  // Starts at 0604, readable by others. Saving must tighten the mode and not carry over that of
  // the old file.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  JsonPreferenceStore store(file);
  store.SetInt("a", 1);
  ASSERT_TRUE(store.SaveToFile());
  EXPECT_EQ(Mode(file), 0600);
}

TEST_F(Prefs, ASaveCutBetweenWriteAndRenameLeavesTheOldFileWhole) {
  {
    JsonPreferenceStore store(file);
    store.SetString("m_accessToken", "old-token");
    ASSERT_TRUE(store.SaveToFile());
  }
  const std::string before = support::ReadFile(file);
  // The block runs in a child process, so its death leaves this test alive while its files stay on
  // disk. _exit skips destructors, which keeps the child from cleaning up the temporary folder.
  // Code 3 proves the hook was reached; a save that never called it would end with 0.
  EXPECT_EXIT(
      {
        JsonPreferenceStore store(file);
        store.SetString("m_accessToken", "new-token");
        store.SetInt("more", 5);
        store.SetBeforeRename([] { ::_exit(3); });  // the process dies right there
        store.SaveToFile();
        ::_exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(support::ReadFile(file), before);
  ASSERT_TRUE(fs::exists(file.string() + ".tmp"));  // the new data was written, not renamed
  EXPECT_NE(support::ReadFile(file.string() + ".tmp").find("new-token"), std::string::npos);
  engine::testing::LogCapture log;
  // Opening the store must ignore the ".tmp" file and read the old one. The leftover is removed
  // without an error, since a cut save is not damage.
  JsonPreferenceStore after(file);
  EXPECT_EQ(after.GetString("m_accessToken", ""), "old-token");
  EXPECT_FALSE(after.HasKey("more"));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));  // the cut save's leftover is cleared
  EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(Prefs, AFailedSaveIsReportedAndKeepsTheOldFile) {
  JsonPreferenceStore store(file);
  store.SetInt("a", 1);
  ASSERT_TRUE(store.SaveToFile());
  const std::string before = support::ReadFile(file);
  store.SetInt("a", 2);
  // Unlike the crash above, the process lives on here, so SaveToFile itself must catch the
  // exception, log it, remove the ".tmp" file and return false.
  store.SetBeforeRename([] { throw std::runtime_error("disk unplugged"); });
  engine::testing::LogCapture log;
  EXPECT_FALSE(store.SaveToFile());
  EXPECT_TRUE(log.Contains("disk unplugged"));
  EXPECT_EQ(support::ReadFile(file), before);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  // An empty function clears the hook. The value 2 is still held in memory, so the same store can
  // save it on a second try.
  store.SetBeforeRename({});
  EXPECT_TRUE(store.SaveToFile());
  EXPECT_EQ(JsonPreferenceStore(file).GetInt("a", 0), 2);
}

struct DamagedCase {
  const char* name;
  const char* content;
};

class DamagedFile : public Prefs, public ::testing::WithParamInterface<DamagedCase> {};

// Loading moves damaged content to another path before anything can be saved, so a later save
// cannot destroy what might still be recovered.
TEST_P(DamagedFile, IsReportedAndSetAsideNeverEmptiedOver) {
  fs::create_directories(file.parent_path());
  const std::string damaged = GetParam().content;
  support::WriteFile(file, damaged);
  engine::testing::LogCapture log;
  JsonPreferenceStore store(file);
  ASSERT_EQ(log.Count(LogType::Error), 1);
  EXPECT_TRUE(log.Contains("is damaged"));
  ASSERT_FALSE(store.setAside().empty());
  EXPECT_EQ(support::ReadFile(store.setAside()), damaged);  // kept byte for byte
  EXPECT_FALSE(store.HasKey("a"));
  // The file was moved, not copied, which leaves the path free for the save below.
  EXPECT_FALSE(fs::exists(file));

  store.SetInt("fresh", 1);
  ASSERT_TRUE(store.SaveToFile());
  EXPECT_EQ(support::ReadFile(store.setAside()), damaged);
  EXPECT_EQ(JsonPreferenceStore(file).GetInt("fresh", 0), 1);

  // A second damaged file does not replace the first one set aside.
  support::WriteFile(file, damaged);
  // The name for the first copy is taken, so ".1" is appended and both copies are kept.
  JsonPreferenceStore again(file);
  EXPECT_EQ(again.setAside().string(), store.setAside().string() + ".1");
  EXPECT_EQ(support::ReadFile(store.setAside()), damaged);
}

// One bad entry condemns the whole file, even if it parses as JSON. An empty file counts as
// damaged, not as a store without keys. 2147483648 is one above INT32_MAX and must be rejected,
// not wrapped to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedFile,
    ::testing::Values(DamagedCase{"Garbage", "\x01\x02not json"}, DamagedCase{"Empty", ""},
                      DamagedCase{"Truncated", "{\"a\": {\"int\": 1}, \"b\": {\"str"},
                      DamagedCase{"NotAnObject", "[1, 2, 3]"},
                      DamagedCase{"UnknownKind", "{\"a\": {\"long\": 1}}"},
                      DamagedCase{"WrongType", "{\"a\": {\"int\": \"1\"}}"},
                      DamagedCase{"IntOutOfRange", "{\"a\": {\"int\": 2147483648}}"},
                      DamagedCase{"TwoKinds", "{\"a\": {\"int\": 1, \"float\": 1.0}}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Prefs, AFileThatCannotBeReadIsNeverWrittenOver) {
  // Reading a folder as a file fails even for a user with full rights, which permission bits would
  // not ensure.
  fs::create_directories(file);  // a folder where the file should be
  support::WriteFile(file / "keep", "precious");
  engine::testing::LogCapture log;
  JsonPreferenceStore store(file);
  // Unreadable differs from damaged: the content is unknown, so the store refuses to save at all.
  // Loading logs the first error and the refused save logs the second.
  EXPECT_FALSE(store.canSave());
  EXPECT_EQ(log.Count(LogType::Error), 1);
  store.SetInt("a", 1);
  EXPECT_FALSE(store.SaveToFile());
  EXPECT_EQ(log.Count(LogType::Error), 2);
  EXPECT_EQ(support::ReadFile(file / "keep"), "precious");
}

TEST_F(Prefs, TheInstalledStoreIsWhatGameCodeReaches) {
  auto store = std::make_shared<JsonPreferenceStore>(file);
  PlayerPrefs::Install(store);
  PlayerPrefs::SetInt("first_start", 1);
  PlayerPrefs::Save();
  // A separate store reads the file, which shows that the static calls went to the installed store
  // and that Save wrote it out.
  EXPECT_EQ(JsonPreferenceStore(file).GetInt("first_start", 0), 1);
}

}  // namespace
