#pragma once
// What the four asset catalogues share: the held instance, loaded by resource name when none is
// held or the engine has destroyed the held one.

#include <string_view>

#include "engine/Resources.h"

namespace StaticAssets {

// The held catalogue, loaded into `held` first when it is not alive; an empty Ref when the
// resource is missing (the next call tries again).
template <class T>
engine::Ref<T> HeldOrLoaded(engine::Ref<T>& held, std::string_view resourceName) {
  if (!held) held = engine::Resources::Load<T>(resourceName);
  return held;
}

}  // namespace StaticAssets
