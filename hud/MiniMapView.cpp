/*
 * Scene elements report their own life cycle to the mini-map view, which keeps one entry per
 * element with its marker. Enabling registers the element or shows its marker again, disabling
 * hides the marker, and destruction removes marker and entry. Elements look the view up through
 * the current rules at each call, so they do nothing while there is none. Every placement ends in
 * SetPos, which turns a world position into a map cell and then into a marker position.
 */
#include "hud/MiniMapView.h"

#include <algorithm>

#include "engine/Graphic.h"
#include "game/Game.h"
#include "world/GameRules.h"
#include "world/Map.h"

namespace UI::MiniMap {

namespace {

GameRules* CurrentRules() {
  if (!Core::Game::Exists()) return nullptr;
  return dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get());
}

}  // namespace

// ---- SimpleElement ----

View* SimpleElement::CurrentView() {
  GameRules* rules = CurrentRules();
  return rules ? dynamic_cast<View*>(rules->m_miniMap.get()) : nullptr;
}

void SimpleElement::OnEnable() {
  m_register = StartCoroutine(RegisterNextFrame());
}

void SimpleElement::OnDisable() {
  // An element disabled before its one-frame wait is over must not register, or a marker would
  // appear for an inactive object.
  StopCoroutine(m_register);
  StopCoroutine(m_follow);
  if (View* view = CurrentView()) view->OnDisableTile(*this);
}

void SimpleElement::OnDestroy() {
  if (View* view = CurrentView()) view->OnDestroyTile(*this);
}

engine::Routine SimpleElement::RegisterNextFrame() {
  co_await engine::NextFrame();
  if (View* view = CurrentView()) view->OnEnableTile(*this);
  if (m_updatePos) m_follow = StartCoroutine(Follow());
}

engine::Routine SimpleElement::Follow() {
  // Clearing m_updatePos ends the routine; setting it again takes effect when the element is next
  // enabled.
  while (m_updatePos) {
    if (View* view = CurrentView()) view->UpdatePos(*this);
    co_await engine::NextFrame();
  }
}

// ---- View ----

View::Entry* View::Find(const SimpleElement& element) {
  // The address alone is not enough: the reference must still be live, so an entry left by a
  // destroyed element can't match a new one at the same address.
  auto it = std::find_if(m_arTiles.begin(), m_arTiles.end(),
                         [&](const Entry& e) { return e.key == &element && e.element; });
  return it == m_arTiles.end() ? nullptr : &*it;
}

const View::Entry* View::Find(const SimpleElement& element) const {
  return const_cast<View*>(this)->Find(element);
}

engine::Ref<engine::GameObject> View::Marker(const SimpleElement& element) const {
  const Entry* entry = Find(element);
  return entry ? entry->info.m_element : nullptr;
}

void View::OnEnableTile(SimpleElement& element) {
  if (Entry* entry = Find(element)) {
    if (entry->info.m_element) entry->info.m_element->SetActive(true);
    return;
  }
  // Entries of destroyed elements make room first, so a new element at a reused address is new.
  std::erase_if(m_arTiles, [](const Entry& e) { return !e.element; });
  const auto type = static_cast<size_t>(element.m_eType);
  const auto layer = static_cast<size_t>(element.m_iLayerId);
  // A negative kind or layer becomes a huge size_t and fails the same range test as one that is
  // too large. The element then gets no marker and no entry.
  if (type >= m_arPrefabs.size() || !m_arPrefabs[type] || layer >= m_layers.size()) return;
  TileInfo info;
  info.m_element = engine::Instantiate(m_arPrefabs[type], m_layers[layer], false);
  info.m_element->transform().SetLocalScale(engine::Vector3::one());
  if (engine::Ref<engine::Image> image = info.m_element->GetComponent<engine::Image>())
    image->SetColor(image->color() * element.m_color);
  m_arTiles.push_back(Entry{&element, engine::Ref<SimpleElement>(element), info});
  SetPos(element, info);
}

void View::OnDisableTile(SimpleElement& element) {
  if (Entry* entry = Find(element); entry && entry->info.m_element)
    entry->info.m_element->SetActive(false);
}

void View::OnDestroyTile(SimpleElement& element) {
  // Matches by address alone, unlike Find, so the entry is found even if its reference already
  // reads as null.
  auto it = std::find_if(m_arTiles.begin(), m_arTiles.end(),
                         [&](const Entry& e) { return e.key == &element; });
  if (it == m_arTiles.end()) return;
  if (it->info.m_element) engine::Object::Destroy(it->info.m_element);
  m_arTiles.erase(it);
}

void View::UpdatePos(SimpleElement& element) {
  if (Entry* entry = Find(element)) SetPos(element, entry->info);
}

void View::SetTeam(int32_t team) {
  m_iTeam = team;
  RebuildMap();
}

void View::RebuildMap() {
  for (const Entry& entry : m_arTiles)
    if (entry.element) SetPos(*entry.element, entry.info);
}

void View::SetPos(const SimpleElement& element, const TileInfo& info) const {
  GameRules* rules = CurrentRules();
  if (!rules || !rules->m_map || !info.m_element) return;
  const ::Map& map = *rules->m_map;
  int col = 0;
  int row = 0;
  // Off the tile map the marker keeps its last position.
  if (!map.TileIndex(element.transform().position(), col, row)) return;
  // On a map 20 wide and 10 high, column 3 and row 2 become column 16 and row 7. With a cell size
  // of 10 the marker moves from (20, -30) to (70, -160).
  if (m_iTeam == 1) {
    col = map.width - 1 - col;
    row = map.height - 1 - row;
  }
  // World z runs along the mini-map's x axis, world x downward.
  info.m_element->transform().SetLocalPosition(engine::Vector3(
      static_cast<float>(row * m_iCellSize), -static_cast<float>(col * m_iCellSize), 0.0f));
}

}  // namespace UI::MiniMap
