/*
 * Keeps one scoreboard row in step with its item and with the local player's team. Init drops
 * earlier subscriptions, stores the item and both containers, then listens to the item and to the
 * rules' team change. Item events refresh single labels, re-sort the container, move the row to
 * the other container or destroy it. Unsubscribe clears what it has released, so Init, the item's
 * end and OnDestroy can each call it in any order.
 */
#include "hud/InGameTeamListElement.h"

#include <algorithm>
#include <vector>

#include "game/Game.h"
#include "game/Player.h"
#include "hud/RowText.h"
#include "world/GameRules.h"

namespace UI {

namespace {

// Null without a game or when its rules are not a GameRules; callers then skip the team placement.
GameRules* Rules() {
  if (!Core::Game::Exists()) return nullptr;
  return dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get());
}

}  // namespace

void InGameTeamListElement::Init(const base::Ptr<Item>& item,
                                 const engine::Ref<engine::Transform>& myTeamList,
                                 const engine::Ref<engine::Transform>& enamyTeamList) {
  Unsubscribe();
  m_item = item;
  m_myTeamList = myTeamList;
  m_enamyTeamList = enamyTeamList;
  engine::Ref<InGameTeamListElement> self(this);
  if (item) {
    // Kept apart from the public m_item, so the tokens are removed from the very item that issued
    // them.
    m_subscribedItem = item;
    m_onDestroyed = item->OnDestroyed.Add([self](Item&) {
      if (self) self->OnItemDestroyed();
    });
    m_onPropertyChanged = item->PropertyChanged.Add(
        [self](Item&, const std::string& name, const Item::PropertyValue&) {
          if (self) self->OnPropertyChanged(name);
        });
    m_onSetProperty = item->SetProperty.Add([self](Item& changed) {
      if (self) self->OnSetProperty(changed);
    });
    // A player who joins with kills sorts by them at once.
    if (auto* avatar = dynamic_cast<AvatarItem*>(item.get())) Kills = avatar->KillsStats();
  }
  UpdateTexts();
  if (GameRules* rules = Rules()) {
    m_onChangeTeam = rules->onChangeLocalPlayerTeam.Add([self] {
      if (self) self->OnLocalPlayerChangeTeam();
    });
    m_teamRules = engine::Ref<GameRules>(rules);
    // Until the local player has an item there is no team to compare with, so placement waits for
    // a later team event.
    if (rules->LocalPlayer && rules->LocalPlayer->Item()) OnLocalPlayerChangeTeam();
  }
}

void InGameTeamListElement::OnEnable() {
  UpdateTexts();
}

void InGameTeamListElement::UpdateTexts() {
  auto* avatar = dynamic_cast<AvatarItem*>(m_item.get());
  // Also covers OnEnable running before Init, when there is no item yet; the labels then keep
  // their text.
  if (!avatar) return;
  if (m_name) m_name->SetText(PlainRowText(avatar->Name().ValueOrEmpty()));
  if (m_kills) m_kills->SetText(std::to_string(avatar->KillsStats()));
  if (m_death) m_death->SetText(std::to_string(avatar->DeathStats()));
  UpdateLevel();
}

void InGameTeamListElement::UpdateLevel() {
  if (m_level && m_item) m_level->SetText(Core::Game::Xp2LevelName(m_item->Xp()));
}

void InGameTeamListElement::OnPropertyChanged(const std::string& name) {
  if (!m_item) return;
  auto* avatar = dynamic_cast<AvatarItem*>(m_item.get());
  if (name == "xp") {
    UpdateLevel();
  } else if (name == "name") {
    if (m_name) m_name->SetText(PlainRowText(m_item->Name().ValueOrEmpty()));
  } else if (name == "deads") {
    if (m_death && avatar) m_death->SetText(std::to_string(avatar->DeathStats()));
  } else if (name == "team") {
    OnLocalPlayerChangeTeam();
  } else if (name == "kills") {
    if (!avatar) return;
    // The key must be refreshed before sorting, because the comparator reads Kills and not the
    // item.
    Kills = avatar->KillsStats();
    if (m_kills) m_kills->SetText(std::to_string(Kills));
    SortContainer();
  } else if (name == "svai") {
    engine::Destroy(gameObject());
  }
}

void InGameTeamListElement::OnSetProperty(Item& item) {
  if (item.IsServerAiUser()) engine::Destroy(gameObject());
}

void InGameTeamListElement::OnItemDestroyed() {
  Unsubscribe();
  // Together with Unsubscribe this lets go of the item at once instead of waiting for the row's
  // destruction.
  m_item.reset();
  engine::Destroy(gameObject());
}

void InGameTeamListElement::SortContainer() {
  engine::Ref<engine::Transform> container = transform().parent();
  if (!container) return;
  std::vector<engine::Ref<InGameTeamListElement>> rows;
  // Children without this component are not sorted; they end up behind the rows, which take the
  // indices from 0.
  for (int i = 0; i < container->childCount(); ++i)
    if (auto row = container->GetChild(i).gameObject().GetComponent<InGameTeamListElement>())
      rows.push_back(row);
  // Seven kills give 9993 and three give 9997, so the row with seven comes first. The stable sort
  // keeps rows with equal kills in their present order, so they don't swap places on an update.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return kSortBase - a->Kills < kSortBase - b->Kills;
  });
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i]->transform().SetSiblingIndex(static_cast<int>(i));
}

void InGameTeamListElement::OnLocalPlayerChangeTeam() {
  GameRules* rules = Rules();
  if (!rules || !m_item) return;
  // With no enemy team every row belongs in the one list, whatever its item's team, and the local
  // player isn't needed.
  if (!rules->HaveEnamyTeam()) {
    if (m_myTeamList) transform().SetParent(m_myTeamList, false);
    return;
  }
  if (!rules->LocalPlayer || !rules->LocalPlayer->Item()) return;
  const bool mine = m_item->Team() == rules->LocalPlayer->Item()->Team();
  const auto& target = mine ? m_myTeamList : m_enamyTeamList;
  // False keeps the row's local layout values, so the new container places it instead of its old
  // world position being preserved.
  if (target) transform().SetParent(target, false);
}

void InGameTeamListElement::Unsubscribe() {
  if (m_subscribedItem) {
    m_subscribedItem->OnDestroyed.Remove(m_onDestroyed);
    m_subscribedItem->PropertyChanged.Remove(m_onPropertyChanged);
    m_subscribedItem->SetProperty.Remove(m_onSetProperty);
    m_subscribedItem.reset();
  }
  if (m_teamRules) m_teamRules->onChangeLocalPlayerTeam.Remove(m_onChangeTeam);
  m_teamRules = {};
}

void InGameTeamListElement::OnDestroy() {
  Unsubscribe();
}

}  // namespace UI
