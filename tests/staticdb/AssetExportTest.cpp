/*
 * Tests how the exporters turn a project path into the name used for loading a resource. One table
 * covers paths that convert and paths that are refused, together with the log output of each. A
 * second test feeds in the catalogues' own project paths and compares the results with their
 * resource names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "staticdb/assets/BoxInfoDb.h"
#include "staticdb/assets/Export.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinsDb.h"
#include "staticdb/assets/WeaponsDb.h"

namespace {

using engine::LogType;

// One path with the result and log output expected for it.
struct PathCase {
  std::string path;
  std::string expected;
  bool logged;  // the two error lines, the path unchanged
};

// The name starts after the last folder called Resources, so ".../Old/Resources/Icons/gun.png"
// gives "Icons/gun". Only the final extension of the last part is dropped: "skin.v2.prefab"
// becomes "skin.v2". Either kind of slash is accepted and kept as it was.
TEST(AssetExport, ValidPathGivesTheResourceNameOrLogsTwoErrors) {
  engine::testing::ManualLoop loop;
  const std::vector<PathCase> cases = {
      {"Assets/Resources/Icons/gun.png", "Icons/gun", false},
      {"Assets/Resources/Export/Weapons.asset", "Export/Weapons", false},
      {"Assets/Resources/gun.png", "gun", false},
      {"Assets/Resources/Views/skin.v2.prefab", "Views/skin.v2", false},
      {"Assets/Resources/Old/Resources/Icons/gun.png", "Icons/gun", false},
      // The last part has no extension: kept whole, a dot in a folder is not cut.
      {"Assets/Resources/Views/a.b/file", "Views/a.b/file", false},
      {"Assets/Resources/Views/file", "Views/file", false},
      {"Assets\\Resources\\Export\\BoxInfo.asset", "Export\\BoxInfo", false},
      {"Assets/Art/gun.png", "Assets/Art/gun.png", true},
      {"", "", true},
      // "Resources" without a separator after it is not a resources folder.
      {"Assets/MyResources.png", "Assets/MyResources.png", true},
      {"Assets/Resources", "Assets/Resources", true},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    // A new capture for each case, so messages from an earlier path are not counted against this
    // one.
    engine::testing::LogCapture log;
    EXPECT_EQ(WeaponsExport::ValidPath(c.path), c.expected);
    if (c.logged) {
      // The comparison is exact: the fixed message comes first, then the path alone, and no other
      // error. For the empty path the second message is empty too.
      EXPECT_EQ(log.Messages(LogType::Error),
                (std::vector<std::string>{"Not an object in a resources folder.", c.path}));
    } else {
      EXPECT_TRUE(log.Entries().empty());
    }
  }
}

// Ties two constants of each catalogue together: `Assets\Resources\Export\Vehicle.asset` must
// convert to `Export\Vehicle`. If one is changed without the other, this fails. Each catalogue is
// checked through its own exporter.
TEST(AssetExport, EveryCataloguesProjectPathGivesItsResourceName) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  EXPECT_EQ(WeaponsExport::ValidPath(std::string(WeaponsDb::BASE_PATH)), WeaponsDb::RESOURCE_NAME);
  EXPECT_EQ(WeaponSkinsExport::ValidPath(std::string(WeaponSkinsDb::BASE_PATH)),
            WeaponSkinsDb::RESOURCE_NAME);
  EXPECT_EQ(VehicleExport::ValidPath(std::string(VehicleDb::BASE_PATH)), VehicleDb::RESOURCE_NAME);
  EXPECT_EQ(BoxInfoExport::ValidPath(std::string(BoxInfoDb::BASE_PATH)), BoxInfoDb::RESOURCE_NAME);
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
