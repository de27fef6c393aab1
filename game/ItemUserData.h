#pragma once
// What the battle context keeps in an item's user-data slot when it makes the item's view: the
// transform of the scene object that shows the item.

#include <any>

#include "engine/Transform.h"

namespace Core {

class ItemUserData {
 public:
  engine::Ref<engine::Transform> transform;

  // The record in `userData`, or null when it holds none.
  static const ItemUserData* From(const std::any& userData) {
    return std::any_cast<ItemUserData>(&userData);
  }
};

}  // namespace Core
