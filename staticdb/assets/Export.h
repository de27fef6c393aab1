#pragma once
// The editor side's export of the four catalogues. In the client `Export` does nothing; only the
// rule that turns an asset's project path into the resource name its entries hold is kept.

#include <string>

namespace StaticAssets {

// The text after the last "Resources/" (or "Resources\"), without the file's extension: so
// "Assets/Resources/Icons/gun.png" gives "Icons/gun". A path outside a resources folder logs the
// error "Not an object in a resources folder." and then the path as a second error, and is
// returned unchanged. A last part without "." is kept whole.
std::string ValidResourcePath(const std::string& path);

}  // namespace StaticAssets

class WeaponsExport {
 public:
  static void Export() {}
  static std::string ValidPath(const std::string& path) {
    return StaticAssets::ValidResourcePath(path);
  }
};

class WeaponSkinsExport {
 public:
  static void Export() {}
  static std::string ValidPath(const std::string& path) {
    return StaticAssets::ValidResourcePath(path);
  }
};

class VehicleExport {
 public:
  static void Export() {}
  static std::string ValidPath(const std::string& path) {
    return StaticAssets::ValidResourcePath(path);
  }
};

class BoxInfoExport {
 public:
  static void Export() {}
  static std::string ValidPath(const std::string& path) {
    return StaticAssets::ValidResourcePath(path);
  }
};
