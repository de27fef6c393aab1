/*
 * Checks how a grid is read from and written to its level file. The tests put text in the level
 * file and call Load, or fill a grid with FromGridXml and call Save, then compare cells, both
 * navigation maps and the bytes on disk. A load goes through the parsed document into the cell
 * array and the maps, so a failure at either stage has to leave the grid without cells or maps.
 * The fixture supplies the scratch folder, the level path, the frame loop and ready documents. A
 * parameterised table lists the rejected inputs with the message expected for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "tests/world/HexFixture.h"

namespace worldtest {
namespace {

using Hex::EType;
namespace fs = std::filesystem;

// Plain == would call 0.0f and -0.0f equal and a NaN unequal to itself. Comparing bytes catches a
// lost sign of zero, while any two NaNs count as the same whatever their payload.
bool SameBits(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

class HexGridFileTest : public ::testing::Test, public HexFixture {};

// Cells are listed row by row, so with width 3 the element with index k lands at (k % 3, k / 3):
// the fourth element, k = 3, becomes (0, 1). A missing t reads as free and a missing h as 0.
// Spaces round a number, a leading plus sign, unknown attributes and unknown elements are
// accepted.
TEST_F(HexGridFileTest, LoadsEveryAttributeCaseIntoCellsAndBothMaps) {
  // Another writer's namespaces, attributes in any order, missing ones, spaces, exponents.
  support::WriteFile(LevelFile(), R"(<?xml version="1.0" encoding="utf-8"?>
<GridXml xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" m_fRadius="2.5E0" m_iHeight=" 2 " m_iWidth="+3">
  <m_arCells>
    <CellXml h="1.5" t="1" />
    <CellXml t="0" h="-0.25" />
    <CellXml h="7" />
    <CellXml t="1" />
    <CellXml />
    <CellXml t="0" h="1e-3" unknown="x" />
  </m_arCells>
  <other />
</GridXml>
)");
  auto grid = MakeGrid();
  Hex::GridXml xml = grid->Load();
  // The returned document and the grid's own fields are both checked, since Load has to fill the
  // one and hand back the other.
  EXPECT_EQ(xml.m_iWidth, 3);
  EXPECT_EQ(grid->m_iWidth, 3);
  EXPECT_EQ(grid->m_iHeight, 2);
  EXPECT_EQ(grid->m_fRadius, 2.5f);
  const auto& cells = *grid->Cells();
  struct {
    int x, y;
    EType type;
    float height;
  } expected[] = {{0, 0, EType::NOT_PASS, 1.5f}, {1, 0, EType::FREE, -0.25f},
                  {2, 0, EType::FREE, 7.0f},     {0, 1, EType::NOT_PASS, 0.0f},
                  {1, 1, EType::FREE, 0.0f},     {2, 1, EType::FREE, 1e-3f}};
  for (const auto& e : expected) {
    const Hex::Cell& c = *cells.at(e.x, e.y);
    EXPECT_EQ(c.Type(), e.type) << e.x << "," << e.y;
    EXPECT_EQ(c.Height(), e.height) << e.x << "," << e.y;
    // Both maps must agree with the cell's type straight after a load, because no cell is locked
    // yet.
    bool free = e.type != EType::NOT_PASS;
    EXPECT_EQ(grid->StaticNavMap()->IsFree(e.x, e.y), free) << e.x << "," << e.y;
    EXPECT_EQ(grid->DynamicNavMap()->IsFree(e.x, e.y), free) << e.x << "," << e.y;
  }
  // Columns stand 1.5 radii apart: 1.5 * 2.5 = 3.75.
  EXPECT_NEAR(cells.at(1, 1)->Center().x, 3.75f, 1e-5f);
  // Half a row is 0.8660254 * 2.5 = 2.165. Row 1 lies two halves up and the odd column adds a
  // third, which gives about 6.495.
  EXPECT_NEAR(cells.at(1, 1)->Center().z, 3.0f * 0.8660254f * 2.5f, 1e-5f);
}

TEST_F(HexGridFileTest, StartLoadsTheLevelFile) {
  Hex::GridXml xml = Document(2, 2, 1.0f);
  // Index 3 in a grid two cells wide is column 1, row 1.
  xml.m_arCells[3].t = 1;
  support::WriteFile(LevelFile(), xml.ToText());
  auto grid = MakeGrid();
  // Making the grid does not load it. The cells appear only once the loop has run a frame.
  EXPECT_FALSE(grid->Cells());
  loop.Frame();
  ASSERT_TRUE(grid->Cells());
  EXPECT_FALSE(grid->Cells()->at(1, 1)->IsFree());
  EXPECT_FALSE(grid->StaticNavMap()->IsFree(1, 1));
}

TEST_F(HexGridFileTest, SaveWritesTheFormatAndRoundTripsExactly) {
  const float inf = std::numeric_limits<float>::infinity();
  // Values that a careless text form would lose: 0.1f and 0.3f have no exact binary form, 1e-7f
  // calls for an exponent or many digits, 3.4028235e38f is the largest finite float, and -0.0f
  // carries only a sign. 16777217 is 2^24 + 1, which float cannot hold, so the literal is already
  // 16777216.
  const float heights[] = {0.1f, -2.5f, 1e-7f, 3.4028235e38f, -0.0f, inf, 16777217.0f, 0.3f};
  Hex::GridXml xml = Document(4, 2, 1.1f);
  for (size_t k = 0; k < xml.m_arCells.size(); ++k) {
    xml.m_arCells[k].h = heights[k];
    // Blocks indices 0, 3 and 6, so both types occur and a shift by one cell would show.
    xml.m_arCells[k].t = static_cast<int32_t>(k % 3 == 0);
  }
  auto grid = MakeGrid();
  grid->FromGridXml(xml);
  grid->Save();
  const std::string text = support::ReadFile(LevelFile());
  // With a start position of 0, rfind can match only at the beginning of the text, so a result of
  // 0 means that the file starts with exactly these bytes, including attribute order and
  // indentation.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<GridXml m_iWidth=\"4\" m_iHeight=\"2\" m_fRadius=\"1.1\">\n"
                       "  <m_arCells>\n"
                       "    <CellXml t=\"1\" h=\"0.1\" />\n"
                       "    <CellXml t=\"0\" h=\"-2.5\" />\n",
                       0),
            0u)
      << text;
  // Infinity is written in capitals. The reader turns down the spelling "inf", as the
  // RadiusSpelledInfinity case below shows.
  EXPECT_NE(text.find("<CellXml t=\"0\" h=\"INF\" />"), std::string::npos) << text;

  // A new grid reads the file, so nothing can come from the memory of the grid that saved it.
  auto again = MakeGrid();
  Hex::GridXml back = again->Load();
  ASSERT_EQ(back.m_arCells.size(), xml.m_arCells.size());
  EXPECT_TRUE(SameBits(back.m_fRadius, 1.1f));
  for (size_t k = 0; k < xml.m_arCells.size(); ++k) {
    EXPECT_EQ(back.m_arCells[k].t, xml.m_arCells[k].t) << k;
    EXPECT_TRUE(SameBits(back.m_arCells[k].h, xml.m_arCells[k].h)) << k;
  }
  again->Save();
  EXPECT_EQ(support::ReadFile(LevelFile()), text) << "a second save writes the same file";
}

TEST_F(HexGridFileTest, SaveMakesTheMissingFolder) {
  // The test itself creates neither "data" nor "levels" below the scratch folder, so Save has to
  // make the whole chain and not just the last folder.
  UseDataFolder((dir / "data" / "levels").string());
  auto grid = MakeGrid();
  grid->FromGridXml(Document(1, 1, 1.0f));
  grid->Save();
  EXPECT_TRUE(fs::exists(dir / "data" / "levels" / "Level.xml"));
}

TEST_F(HexGridFileTest, SaveNeverWritesIntoTheOldFile) {
  auto grid = MakeGrid();
  grid->FromGridXml(Document(2, 1, 1.0f));
  grid->Save();
  const std::string before = support::ReadFile(LevelFile());
  // A second name for the old file's contents: a write in place would change it too.
  fs::create_hard_link(LevelFile(), dir / "old.xml");
  // Alters the content, so that the second save has something different to write and the
  // comparison with the old text means something.
  grid->Cells()->at(0, 0)->SetType(EType::NOT_PASS);
  grid->Save();
  // The link still shows the old bytes only if Save put a new file in place of the name and left
  // the old contents alone.
  EXPECT_EQ(support::ReadFile(dir / "old.xml"), before);
  EXPECT_NE(support::ReadFile(LevelFile()), before);
  // The two entries are the level file and old.xml.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
      << "no temporary file is left";
}

TEST_F(HexGridFileTest, AFailedSaveLeavesNoTemporaryFileAndThrows) {
  fs::create_directory(LevelFile());  // the file's name is taken by a folder
  auto grid = MakeGrid();
  grid->FromGridXml(Document(1, 1, 1.0f));
  try {
    grid->Save();
    FAIL() << "a save that cannot replace the file reports it";
  } catch (const base::Failure& e) {
    // The message has to name the level path, which is what a user needs to find the obstacle.
    EXPECT_NE(std::string(e.what()).find(LevelFile()), std::string::npos) << e.what();
  }
  // The one entry left is the folder that takes the file's name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(HexGridFileTest, AGridWithoutCellsDoesNotWriteOverTheFile) {
  support::WriteFile(LevelFile(), Document(1, 1, 1.0f).ToText());
  const std::string before = support::ReadFile(LevelFile());
  auto grid = MakeGrid();
  // The sizes are set by hand to look valid, so the refusal can only come from the absent cells.
  // It must happen before the level file is touched.
  grid->m_iWidth = 4;
  grid->m_iHeight = 4;
  grid->m_fRadius = 1.0f;
  EXPECT_THROW(grid->Save(), base::InvalidOperation);
  EXPECT_EQ(support::ReadFile(LevelFile()), before);
}

TEST_F(HexGridFileTest, ASecondLoadReleasesTheFirstMaps) {
  support::WriteFile(LevelFile(), Document(3, 3, 1.0f).ToText());
  auto grid = MakeGrid();
  grid->Load();
  // Only the ids are kept. Holding the map pointers would keep the first maps alive and the
  // release below could not be seen.
  const int32_t firstStatic = grid->StaticNavMap()->Id();
  const int32_t firstDynamic = grid->DynamicNavMap()->Id();
  grid->Load();
  EXPECT_NE(grid->StaticNavMap()->Id(), firstStatic);
  EXPECT_NE(grid->DynamicNavMap()->Id(), firstDynamic);
  SNodeIndex n{0, 0};
  // The native library is asked directly with the old id. An error shows that the map behind it is
  // gone, not merely that the grid has dropped its pointer.
  EXPECT_EQ(OVYAstarSetCellState(firstStatic, &n, 1), OVYASTAR_ERROR) << "released";
  EXPECT_EQ(OVYAstarSetCellState(firstDynamic, &n, 1), OVYASTAR_ERROR) << "released";
}

// One rejected input. The name becomes the test's suffix, so it has to be unique and made of
// letters, digits or underscores; the reason is a fragment looked for in the exception's message.
struct BadFile {
  const char* name;
  const char* text;  // nullptr: no file
  const char* reason;
};

// Goes before each text, so the "Empty" case is a declaration without a root element and not a
// file of zero bytes.
const char* const kHeader = "<?xml version=\"1.0\"?>";

// HexGridFileTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BadFiles : public HexGridFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, ThrowNamingTheFileAndLeaveTheGridEmpty) {
  const BadFile& c = GetParam();
  auto grid = MakeGrid();
  grid->FromGridXml(Document(2, 2, 1.0f));  // a grid that had loaded before
  if (c.text) support::WriteFile(LevelFile(), std::string(kHeader) + c.text);
  try {
    grid->Load();
    FAIL() << "loaded";
  } catch (const base::Failure& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(LevelFile()), std::string::npos) << what;
    EXPECT_NE(what.find(c.reason), std::string::npos) << what;
  }
  // The 2 x 2 content from before must be gone as well: a failed load does not fall back to the
  // old grid. A lookup on the emptied grid gives null instead of throwing.
  EXPECT_FALSE(grid->Cells());
  EXPECT_FALSE(grid->StaticNavMap());
  EXPECT_FALSE(grid->DynamicNavMap());
  EXPECT_FALSE(grid->GetCell(engine::Vector3::zero()));
}

// Two cells suit the 2 x 1 size used in the number cases, so those fail for their own reason and
// not for the cell count. It is a macro because adjacent string literals join only at compile
// time.
#define CELLS2 "<m_arCells><CellXml/><CellXml/></m_arCells>"

// Parsing comes before range checks: "inf" is a malformed number, while "INF" and "NaN" parse and
// are then refused as a radius. A missing width counts as 0. The width 4294967298 is 2^32 + 2,
// which cut to 32 bits would become 2 and wrongly fit the two cells. The product 2147483647 x
// 2147483647 does not fit in 32 bits either, so the count check must not wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        BadFile{"Missing", nullptr, "cannot be opened"}, BadFile{"Empty", "", "unreadable XML"},
        BadFile{"NotXml", "<GridXml m_iWidth=\"1\"", "unreadable XML"},
        BadFile{"OtherRoot",
                "<Grid m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"1\">" CELLS2 "</Grid>",
                "root element"},
        BadFile{"WidthWithAPoint",
                "<GridXml m_iWidth=\"2.0\" m_iHeight=\"1\" m_fRadius=\"1\">" CELLS2 "</GridXml>",
                "malformed number \"2.0\" in m_iWidth"},
        BadFile{"WidthOverflows",
                "<GridXml m_iWidth=\"4294967298\" m_iHeight=\"1\" m_fRadius=\"1\">" CELLS2
                "</GridXml>",
                "malformed number"},
        BadFile{"RadiusWithAComma",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"1,5\">" CELLS2 "</GridXml>",
                "malformed number \"1,5\" in m_fRadius"},
        BadFile{"RadiusSpelledInfinity",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"inf\">" CELLS2 "</GridXml>",
                "malformed number"},
        BadFile{"TypeNotANumber",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"1\"><m_arCells><CellXml "
                "t=\"x\"/><CellXml/></m_arCells></GridXml>",
                "malformed number \"x\" in t"},
        BadFile{"HeightEmpty",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"1\"><m_arCells><CellXml/>"
                "<CellXml h=\"\"/></m_arCells></GridXml>",
                "malformed number \"\" in h"},
        BadFile{"NoWidth", "<GridXml m_iHeight=\"1\" m_fRadius=\"1\">" CELLS2 "</GridXml>",
                "width 0 is below 1"},
        BadFile{"NegativeHeight",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"-1\" m_fRadius=\"1\">" CELLS2 "</GridXml>",
                "height -1 is below 1"},
        BadFile{"ZeroRadius",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"0\">" CELLS2 "</GridXml>",
                "radius 0 is not a positive number"},
        BadFile{"NegativeRadius",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"-1\">" CELLS2 "</GridXml>",
                "is not a positive number"},
        BadFile{"InfiniteRadius",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"INF\">" CELLS2 "</GridXml>",
                "radius INF is not a positive number"},
        BadFile{"RadiusNotANumber",
                "<GridXml m_iWidth=\"2\" m_iHeight=\"1\" m_fRadius=\"NaN\">" CELLS2 "</GridXml>",
                "radius NaN is not a positive number"},
        BadFile{"TooFewCells",
                "<GridXml m_iWidth=\"3\" m_iHeight=\"1\" m_fRadius=\"1\">" CELLS2 "</GridXml>",
                "2 cells where 3 x 1 are needed"},
        BadFile{"TooManyCells",
                "<GridXml m_iWidth=\"1\" m_iHeight=\"1\" m_fRadius=\"1\">" CELLS2 "</GridXml>",
                "2 cells where 1 x 1 are needed"},
        BadFile{"HugeSizesFewCells",
                "<GridXml m_iWidth=\"2147483647\" m_iHeight=\"2147483647\" m_fRadius=\"1\">" CELLS2
                "</GridXml>",
                "2 cells where 2147483647 x 2147483647 are needed"},
        BadFile{"NoCellList", "<GridXml m_iWidth=\"1\" m_iHeight=\"1\" m_fRadius=\"1\"/>",
                "0 cells where 1 x 1 are needed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HexGridFileTest, AGridTooLargeForTheNativeMapsFailsAndStaysEmpty) {
  Hex::GridXml xml = Document(70000, 1, 1.0f);
  auto grid = MakeGrid();
  // Fills the grid first, so that the checks below show the earlier 1 x 1 content being dropped
  // when the 70000-wide one fails.
  grid->FromGridXml(Document(1, 1, 1.0f));
  EXPECT_THROW(grid->FromGridXml(xml), base::Failure);
  EXPECT_FALSE(grid->Cells());
  EXPECT_FALSE(grid->StaticNavMap());
}

}  // namespace
}  // namespace worldtest
