#pragma once
// A scoreboard row: one player's name, kills, deaths and level, kept in the container of the
// local player's team or of the enemy team and sorted there by kills, highest first. The row
// follows its avatar item and removes itself when the item goes or turns out server-controlled.

#include <cstdint>
#include <string>

#include "base/Event.h"
#include "client/Item.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "world/GameRules.h"

namespace UI {

class InGameTeamListElement : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(InGameTeamListElement, engine::MonoBehaviour)

  // Rows sort ascending by this minus the kills.
  static constexpr int32_t kSortBase = 10000;

  engine::Ref<engine::Text> m_name;
  engine::Ref<engine::Text> m_kills;
  engine::Ref<engine::Text> m_death;
  engine::Ref<engine::Text> m_level;
  base::Ptr<Item> m_item;
  engine::Ref<engine::Transform> m_myTeamList;
  engine::Ref<engine::Transform> m_enamyTeamList;
  // The kills last shown: the sort key.
  int32_t Kills = 0;

  void Init(const base::Ptr<Item>& item, const engine::Ref<engine::Transform>& myTeamList,
            const engine::Ref<engine::Transform>& enamyTeamList);
  // Puts the row into the container of its item's team.
  void OnLocalPlayerChangeTeam();

  void OnEnable() override;
  void OnDestroy() override;

 private:
  void UpdateTexts();
  void UpdateLevel();
  void OnPropertyChanged(const std::string& name);
  void OnSetProperty(Item& item);
  void OnItemDestroyed();
  void SortContainer();
  void Unsubscribe();

  base::Ptr<Item> m_subscribedItem;
  uint64_t m_onDestroyed = 0;
  uint64_t m_onPropertyChanged = 0;
  uint64_t m_onSetProperty = 0;
  uint64_t m_onChangeTeam = 0;
  engine::Ref<GameRules> m_teamRules;
};

}  // namespace UI
