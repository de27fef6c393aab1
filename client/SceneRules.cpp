#include "client/SceneRules.h"

#include "client/SceneHost.h"
#include "protocol/events/BattleEvents.h"

namespace World {

void SceneRules::OnPropertyChanged(const std::string& name) {
  OnRulesPropertyChanged(name, GetProperty(name));
}

void SceneRules::OnRulesPropertyChanged(const std::string& name, const std::any& value) {
  ISceneHost::Instance().OnGameRulesPropertyChanged(name, value);
}

void SceneRules::OnGameEnd(const MMO::Common::GameEnd&) {}

}  // namespace World
