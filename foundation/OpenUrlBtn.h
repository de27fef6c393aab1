#pragma once
// A button that opens a link: "rate" the game's page in the store, "ovy" the maker's developer
// page, "everyplay" nothing, any other text as a link of its own. It listens to the button on
// its object from its first activation.

#include <string>

#include "engine/MonoBehaviour.h"

namespace Utils {

class OpenUrlBtn : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(OpenUrlBtn, engine::MonoBehaviour)

  std::string url;

  void OnClick();

 protected:
  void Awake() override;
};

}  // namespace Utils
