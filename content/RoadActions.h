#pragma once
// The app's own input-script actions for playing the main road: a named step (logged), and
// waits with a time limit for a scene, a control hidden, a label's text, the battle avatar and
// the rule view's local player. The name of the step that was running when the script failed is
// kept for the exit message.

#include <string>

#include "engine/InputScript.h"

namespace content {

void RegisterRoadActions(engine::InputScript& script);
// The last step named by the script ("" before the first).
const std::string& CurrentRoadStep();

}  // namespace content
