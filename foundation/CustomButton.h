#pragma once
// A marker placed on buttons in the editor; it has no fields and does nothing.

#include "engine/MonoBehaviour.h"

namespace Utils::UiControls {

class CustomButton : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(CustomButton, engine::MonoBehaviour)
};

}  // namespace Utils::UiControls
