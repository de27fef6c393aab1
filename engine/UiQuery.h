#pragma once
// Finding and reading UI objects by path, for the test driver and the input-script player.
//
// A path is names separated by '/', from a root object ("Canvas/Shop/Buy"); inactive objects
// are found too. A control's screen point is the centre of its rectangle (screen canvases: world
// units are pixels) or, for an object without one, the main camera's view of its position.

#include <optional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Vector2.h"

namespace engine::ui {

Ref<GameObject> FindPath(std::string_view path);
std::optional<Vector2> ScreenPoint(const GameObject& go);
// Active in the hierarchy, with a visible (non-zero) effective alpha.
bool IsShown(const GameObject& go);
// The canvas groups' alpha product times its graphic's colour alpha (1 without a graphic).
float EffectiveAlpha(const GameObject& go);
// The text of the Text on the object or, failing that, the first below it.
std::optional<std::string> ReadText(const GameObject& go);
// Whether the topmost ray target at the point is the object or below it.
bool IsTopmostAt(const GameObject& go, const Vector2& point);
// The current event system, made on its own object when there is none.
void EnsureEventSystem();

}  // namespace engine::ui
