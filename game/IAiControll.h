#pragma once
// The bot controller on a bot avatar's object, as the remote avatar view reaches it. The battle
// world's bot controller implements it and, when it starts, registers itself as its avatar
// view's AiControll.

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"
#include "protocol/ItemCustomProperties.h"

namespace LevelObjects::AI {

class IAiControll : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(IAiControll, engine::MonoBehaviour)

  // True when the controller takes the look request itself.
  virtual bool RequestLoock(const engine::Vector3& point) = 0;
  // The avatar's full property set arrived.
  virtual void OnItemSetProperty() = 0;
  // One property of the avatar changed.
  virtual void OnItemPropertyChanged(const std::string& name,
                                     const MMO::Common::PropertyValue& value) = 0;
};

}  // namespace LevelObjects::AI
