#pragma once
// The operating system's runtime permissions: ask for one by name, test whether it is granted.
// A request only asks; the answer shows in a later HasPermission.
//
// The headless default grants a permission at the first platform-service poll after its request
// (the next frame); the app installs it.

#include <memory>
#include <set>
#include <string>

#include "engine/PlatformServices.h"

namespace platform::permissions {

class PermissionsClient {
 public:
  virtual ~PermissionsClient() = default;
  virtual void RequestPermission(const std::string& permission) = 0;
  virtual bool HasPermission(const std::string& permission) = 0;
};

class HeadlessPermissions : public PermissionsClient {
 public:
  HeadlessPermissions();
  ~HeadlessPermissions() override;
  HeadlessPermissions(const HeadlessPermissions&) = delete;
  HeadlessPermissions& operator=(const HeadlessPermissions&) = delete;

  void RequestPermission(const std::string& permission) override;
  bool HasPermission(const std::string& permission) override;

 private:
  std::set<std::string> m_granted;
  engine::DueCalls m_due;
  engine::PlatformServices::Token m_poll;
};

class Permissions {
 public:
  static void Install(std::shared_ptr<PermissionsClient> client);  // null: the default
  static PermissionsClient& Current();
};

}  // namespace platform::permissions
