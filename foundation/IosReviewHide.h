#pragma once
// A marker placed on objects in the editor; its activation does nothing.

#include "engine/MonoBehaviour.h"

namespace Utils {

class IosReviewHide : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(IosReviewHide, engine::MonoBehaviour)
};

}  // namespace Utils
