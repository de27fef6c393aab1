/*
 * Holds one process-wide camera source and calls it anew at each Get, so no camera is cached here.
 */
#include "foundation/ActiveCamera.h"

#include <utility>

namespace {

ActiveCameraHook::Source& Installed() {
  static ActiveCameraHook::Source source;
  return source;
}

}  // namespace

void ActiveCameraHook::Install(Source source) {
  Installed() = std::move(source);
}

engine::Ref<engine::Camera> ActiveCameraHook::Get() {
  const Source& source = Installed();
  return source ? source() : engine::Ref<engine::Camera>();
}
