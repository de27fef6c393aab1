/*
 * Mirrors the battle client's avatar items into a cache of markers keyed by item id. Two
 * coroutines share that cache while the view is enabled: Refresh creates, moves and removes
 * markers for the avatars it finds, and CleanUp drops markers whose avatar has left the item map,
 * which Refresh would never visit.
 */
#include "hud/RadarView.h"

#include <vector>

#include "client/Item.h"
#include "client/NetGame.h"
#include "game/Game.h"
#include "game/Player.h"

namespace UI::MiniMap {

void RadarView::OnEnable() {
  m_refresh = StartCoroutine(RefreshLoop());
  m_cleanUp = StartCoroutine(CleanUpLoop());
}

void RadarView::OnDisable() {
  StopCoroutine(m_refresh);
  StopCoroutine(m_cleanUp);
}

engine::Routine RadarView::RefreshLoop() {
  while (true) {
    co_await engine::WaitForSeconds(kRefreshSeconds);
    Refresh();
  }
}

engine::Routine RadarView::CleanUpLoop() {
  while (true) {
    co_await engine::WaitForSeconds(kCleanUpSeconds);
    CleanUp();
  }
}

void RadarView::Refresh() {
  if (!Core::Game::Exists()) return;
  auto game = Core::Game::Instance();
  if (!game->Rules || !game->Rules->LocalPlayer) return;
  LevelObjects::Player& local = *game->Rules->LocalPlayer;
  base::Ptr<NetGame> net = NetGame::Instance();
  if (!net) return;
  const NetGame::ItemMap* avatars = net->Items().find(MMO::Common::EItemType::Avatar);
  if (!avatars) return;
  const engine::Vector3 center = local.transform().position();
  // Team 0 matches nobody below, since items with team 0 or less are skipped, so without a local
  // item every marker is an enemy one.
  const int32_t localTeam = local.Item() ? local.Item()->Team() : 0;
  for (const auto& [id, item] : *avatars) {
    if (!item || item->IsServerAiUser() || item->Team() <= 0) continue;
    const engine::Vector3 offset = item->Position() - center;
    engine::Ref<engine::GameObject>* marker = m_cash.find(id);
    if (item->State() == MMO::Common::EItemStates::Idle &&
        offset.sqrMagnitude() < kRange * kRange) {
      // An entry whose object was destroyed elsewhere counts as missing and is made again.
      if (!marker || !*marker) {
        const engine::Ref<engine::Template>& pref =
            item->Team() == localTeam ? m_friendPref : m_enamyPref;
        if (!pref) continue;
        // At the default size of 100, an avatar 100 units away along x sits at 100 * 100 / 200 =
        // 50.
        marker = &m_cash.Set(id, engine::Instantiate(pref, m_elementsRoot, false));
      }
      (*marker)->transform().SetLocalPosition(
          engine::Vector3(offset.x * m_size / kRange, offset.z * m_size / kRange, 0.0f));
    } else if (marker) {
      if (*marker) engine::Object::Destroy(*marker);
      m_cash.Remove(id);
    }
  }
}

void RadarView::CleanUp() {
  base::Ptr<NetGame> net = NetGame::Instance();
  for (const auto& [id, marker] : m_cash) {
    base::Ptr<Item> item;
    if (net && net->TryGetItem(MMO::Common::EItemType::Avatar, id, item)) continue;
    if (marker) engine::Object::Destroy(marker);
    // The id is copied because the reference points into the entry being removed, and the method
    // returns at once because the removal upsets the iteration.
    const int32_t gone = id;
    m_cash.Remove(gone);
    return;
  }
}

}  // namespace UI::MiniMap
