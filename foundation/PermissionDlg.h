#pragma once
// The dialog that asks for the storage-writing permission: its button asks the operating system;
// once the permission is granted it reports "permission_success" to analytics and restarts the
// application at the first scene of the build, each frame until that scene loads.

#include "engine/MonoBehaviour.h"

class PermissionDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(PermissionDlg, engine::MonoBehaviour)

  static constexpr const char* kPermission = "android.permission.WRITE_EXTERNAL_STORAGE";

  void OnPressContinue();

 protected:
  void Update() override;
};
