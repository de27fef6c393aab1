/*
 * The two methods share no state: the button only sends the request, and Update polls for the
 * answer, so a permission granted earlier passes without a press.
 */
#include "foundation/PermissionDlg.h"

#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "foundation/AnalyticsManager.h"
#include "platform/permissions/Permissions.h"

void PermissionDlg::OnPressContinue() {
  engine::Debug::Log("Permission continue pressed");
  platform::permissions::Permissions::Current().RequestPermission(kPermission);
}

void PermissionDlg::Update() {
  if (!platform::permissions::Permissions::Current().HasPermission(kPermission)) return;
  AnalyticsManager::Instance().CustomEvent("permission_success", {});
  engine::SceneManager::LoadScene(0);
}
