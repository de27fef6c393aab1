#pragma once
// Runtime permissions for tests: requests are recorded, and a permission is granted only when
// the test grants it.

#include <set>
#include <string>
#include <vector>

#include "platform/permissions/Permissions.h"

namespace platform::permissions::testing {

class FakePermissions : public PermissionsClient {
 public:
  void RequestPermission(const std::string& permission) override {
    m_requests.push_back(permission);
  }
  bool HasPermission(const std::string& permission) override {
    return m_granted.count(permission) > 0;
  }

  void Grant(const std::string& permission) { m_granted.insert(permission); }
  const std::vector<std::string>& requests() const { return m_requests; }

 private:
  std::vector<std::string> m_requests;
  std::set<std::string> m_granted;
};

}  // namespace platform::permissions::testing
