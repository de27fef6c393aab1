/*
 * Keeps one process-wide permissions client and makes a headless one on demand. A headless request
 * is only queued; the grant is entered when the platform-service poll runs the queue, so a first
 * HasPermission straight after the request is still false.
 */
#include "platform/permissions/Permissions.h"

#include <utility>

namespace platform::permissions {

namespace {

std::shared_ptr<PermissionsClient>& Installed() {
  static std::shared_ptr<PermissionsClient> client;
  return client;
}

}  // namespace

HeadlessPermissions::HeadlessPermissions()
    : m_poll(engine::PlatformServices::Register([this] { m_due.RunDue(); })) {}

HeadlessPermissions::~HeadlessPermissions() {
  // The registered callback captures this, so it is removed before the members are destroyed.
  engine::PlatformServices::Unregister(m_poll);
}

void HeadlessPermissions::RequestPermission(const std::string& permission) {
  m_due.Later([this, permission] { m_granted.insert(permission); });
}

bool HeadlessPermissions::HasPermission(const std::string& permission) {
  return m_granted.count(permission) > 0;
}

void Permissions::Install(std::shared_ptr<PermissionsClient> client) {
  Installed() = std::move(client);
}

PermissionsClient& Permissions::Current() {
  std::shared_ptr<PermissionsClient>& client = Installed();
  if (!client) client = std::make_shared<HeadlessPermissions>();
  return *client;
}

}  // namespace platform::permissions
