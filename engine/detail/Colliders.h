#pragma once
// The live colliders in creation order (internal to the physics queries).

#include <vector>

namespace engine {
class Collider;
}

namespace engine::detail {

std::vector<Collider*>& AllColliders();

}  // namespace engine::detail
