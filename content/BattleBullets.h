#pragma once
// The projectile templates: one per bullet record, each a pooled projectile view with its
// particles, masks and effects; thrown projectiles (grenades) carry a rigid body and a collider.

#include <cstdint>
#include <functional>
#include <string>

namespace content {

// Registers the template of every bullet record at `path(id)`, and the explosion and hit effects
// they spawn.
void RegisterBulletTemplates(const std::function<std::string(int64_t)>& path);

}  // namespace content
