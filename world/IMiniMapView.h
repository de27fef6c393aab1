#pragma once
// What the rule view calls on the battle mini-map: the local player's team changed, so every
// marker is placed again for that team. The mini-map implements it.

#include <cstdint>

namespace UI::MiniMap {

class IView {
 public:
  virtual ~IView() = default;

  virtual void SetTeam(int32_t team) = 0;
};

}  // namespace UI::MiniMap
