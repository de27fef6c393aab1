#pragma once
// The fixed seven-point damage curve carried beside the bullet table: x rises from 0 to 1 while
// y falls from 1 to 0.2. The client carries it for the servers and never evaluates it.

#include <array>

namespace MMO::DbProxy::StaticData {

class DamageFunc {
 public:
  struct Point {
    float x;
    float y;
  };

  DamageFunc() = default;

  static constexpr std::array<Point, 7> DEFAULT_POINTS = {{
      {0.f, 1.f},
      {0.25f, 0.95f},
      {0.4f, 0.85f},
      {0.5f, 0.7f},
      {0.6f, 0.4f},
      {0.75f, 0.3f},
      {1.f, 0.2f},
  }};
};

}  // namespace MMO::DbProxy::StaticData
