/*
 * Picks a tile's shape from its neighbours and swaps the displayed view to match. UpdateTile packs
 * the four side neighbours into a table index, and the resulting state goes to Show, as do the
 * states of the named shape methods. Show skips a state that is already set; otherwise it calls
 * the virtual FlipView to replace the view and then turns the new one. TileBrushEx overrides
 * FlipView to substitute a variant template, so the state and the turn are handled the same way
 * for both brushes.
 */
#include "world/TileBrush.h"

#include <optional>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "world/Map.h"

namespace World {

namespace {

using TemplateField = engine::Ref<engine::Template> TileBrush::*;

// The template is a pointer to member, so one shared table serves every brush while each brush
// supplies its own templates.
struct Look {
  TemplateField view;
  // The view's local turn about the vertical axis; none keeps the rotation it was made with.
  std::optional<float> turn;
};

// By state value, NONE to TURN_DOWN.
const Look kLooks[] = {
    {&TileBrush::m_hole, std::nullopt},    // NONE (never shown)
    {&TileBrush::m_hole, std::nullopt},    // HOLE
    {&TileBrush::m_straight, 90.0f},       // STRAIGHT_UP
    {&TileBrush::m_straight, 0.0f},        // STRAIGHT_LEFT
    {&TileBrush::m_cross, std::nullopt},   // CROSS
    {&TileBrush::m_crossT, 180.0f},        // CROSS_T_UP
    {&TileBrush::m_crossT, std::nullopt},  // CROSS_T_DOWN
    {&TileBrush::m_crossT, 90.0f},         // CROSS_T_LEFT
    {&TileBrush::m_crossT, -90.0f},        // CROSS_T_RIGHT
    {&TileBrush::m_fill, std::nullopt},    // FILL
    {&TileBrush::m_end, 90.0f},            // END_UP
    {&TileBrush::m_end, std::nullopt},     // END_LEFT
    {&TileBrush::m_end, 180.0f},           // END_RIGHT
    {&TileBrush::m_end, -90.0f},           // END_DOWN
    {&TileBrush::m_turn, 180.0f},          // TURN_UP
    {&TileBrush::m_turn, std::nullopt},    // TURN_LEFT
    {&TileBrush::m_turn, -90.0f},          // TURN_RIGHT
    {&TileBrush::m_turn, 90.0f},           // TURN_DOWN
};

// By the neighbours present: up (8), down (4), left (2), right (1). All four give CROSS or FILL
// by the diagonals.
const ETileState kStates[16] = {
    ETileState::HOLE,          ETileState::END_RIGHT,     ETileState::END_LEFT,
    ETileState::STRAIGHT_LEFT, ETileState::END_DOWN,      ETileState::TURN_RIGHT,
    ETileState::TURN_LEFT,     ETileState::CROSS_T_DOWN,  ETileState::END_UP,
    ETileState::TURN_UP,       ETileState::TURN_DOWN,     ETileState::CROSS_T_UP,
    ETileState::STRAIGHT_UP,   ETileState::CROSS_T_RIGHT, ETileState::CROSS_T_LEFT,
    ETileState::CROSS,
};

const Look& LookOf(ETileState state) {
  const auto i = static_cast<size_t>(state);
  // A negative state becomes a huge unsigned index, so this one test covers both ends of the
  // table; such states get the NONE entry.
  if (i >= std::size(kLooks)) return kLooks[0];
  return kLooks[i];
}

}  // namespace

// Only this tile's view is updated; its neighbours are read but not refreshed. Indexes are offset
// by one, so present[1][2] is the tile at (x, y + 1).
bool TileBrush::UpdateTile(int x, int y, Map& map) {
  // The eight neighbours, column by column from the lower left.
  bool present[3][3] = {};
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      if (i == 0 && j == 0) continue;
      present[i + 1][j + 1] = static_cast<bool>(map.GetTileBrush(x + i, y + j, m_name));
    }
  }
  const bool up = present[1][2], down = present[1][0], left = present[0][1], right = present[2][1];
  // The bit weights must match the order of kStates. Neighbours up and left give 8 + 2 = 10, which
  // is TURN_DOWN, shown as m_turn at 90 degrees.
  const int row = (up ? 8 : 0) | (down ? 4 : 0) | (left ? 2 : 0) | (right ? 1 : 0);
  ETileState state = kStates[row];
  // Diagonals matter only when all four sides are present, and a single one is enough for FILL.
  // With just up, right and the upper right present, the row is 9 and the state stays TURN_UP.
  if (state == ETileState::CROSS &&
      (present[0][0] || present[0][2] || present[2][0] || present[2][2]))
    state = ETileState::FILL;
  return Show(state);
}

// This and the named methods after it set a shape without looking at the neighbours; a later
// UpdateTile can replace it.
bool TileBrush::Hole() {
  return Show(ETileState::HOLE);
}
bool TileBrush::EndUp() {
  return Show(ETileState::END_UP);
}
bool TileBrush::EndDown() {
  return Show(ETileState::END_DOWN);
}
bool TileBrush::EndLeft() {
  return Show(ETileState::END_LEFT);
}
bool TileBrush::EndRight() {
  return Show(ETileState::END_RIGHT);
}
bool TileBrush::StraightUp() {
  return Show(ETileState::STRAIGHT_UP);
}
bool TileBrush::StraightLeft() {
  return Show(ETileState::STRAIGHT_LEFT);
}
bool TileBrush::Cross() {
  return Show(ETileState::CROSS);
}
bool TileBrush::CrossTUp() {
  return Show(ETileState::CROSS_T_UP);
}
bool TileBrush::CrossTDown() {
  return Show(ETileState::CROSS_T_DOWN);
}
bool TileBrush::CrossTLeft() {
  return Show(ETileState::CROSS_T_LEFT);
}
bool TileBrush::CrossTRight() {
  return Show(ETileState::CROSS_T_RIGHT);
}
bool TileBrush::TurnUp() {
  return Show(ETileState::TURN_UP);
}
bool TileBrush::TurnDown() {
  return Show(ETileState::TURN_DOWN);
}
bool TileBrush::TurnLeft() {
  return Show(ETileState::TURN_LEFT);
}
bool TileBrush::TurnRight() {
  return Show(ETileState::TURN_RIGHT);
}
bool TileBrush::Fill() {
  return Show(ETileState::FILL);
}

const engine::Ref<engine::Template>& TileBrush::TemplateOf(ETileState state) const {
  return this->*LookOf(state).view;
}

bool TileBrush::Show(ETileState state) {
  if (State == state) return false;
  FlipView(TemplateOf(state), state);
  const Look& look = LookOf(state);
  // The turn must follow FlipView, which replaces the object it applies to. It belongs to the
  // state, so a variant gets the same turn as the state's own template and has to be modelled in
  // the same orientation.
  if (look.turn && m_currView)
    m_currView->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, *look.turn, 0.0f));
  return true;
}

void TileBrush::FlipView(const engine::Ref<engine::Template>& view, ETileState state) {
  // Recorded even when the template is empty, so asking Show for the same state again answers
  // false and doesn't retry.
  State = state;
  if (m_currView) engine::DestroyImmediate(m_currView);
  m_currView = nullptr;
  if (!view) return;
  engine::Ref<engine::GameObject> copy = engine::Instantiate(view);
  m_currView = copy;
  copy->transform().SetParent(&transform(), true);
  copy->transform().SetPosition(transform().position());
}

bool TileBrushEx::s_bNoRandomTile = false;

ETileVariantType TileBrushEx::VariantTypeOf(ETileState state) {
  switch (state) {
    case ETileState::HOLE:
      return ETileVariantType::HOLE;
    case ETileState::STRAIGHT_UP:
    case ETileState::STRAIGHT_LEFT:
      return ETileVariantType::STRAIGHT;
    case ETileState::CROSS:
      return ETileVariantType::CROSS;
    case ETileState::CROSS_T_UP:
    case ETileState::CROSS_T_DOWN:
    case ETileState::CROSS_T_LEFT:
    case ETileState::CROSS_T_RIGHT:
      return ETileVariantType::CROSS_T;
    case ETileState::END_UP:
    case ETileState::END_LEFT:
    case ETileState::END_RIGHT:
    case ETileState::END_DOWN:
      return ETileVariantType::END;
    case ETileState::TURN_UP:
    case ETileState::TURN_LEFT:
    case ETileState::TURN_RIGHT:
    case ETileState::TURN_DOWN:
      return ETileVariantType::TURN;
    // FILL ends up here along with NONE, so a variant typed NONE, the default of VariantTile, is a
    // candidate for filled tiles.
    default:
      return ETileVariantType::NONE;
  }
}

void TileBrushEx::FlipView(const engine::Ref<engine::Template>& view, ETileState state) {
  const ETileVariantType kind = VariantTypeOf(state);
  // The state's own template is at index 0, which makes 0 a valid fallback even when no variant
  // matches.
  std::vector<engine::Ref<engine::Template>> candidates{view};
  for (const VariantTile& variant : m_arVariants)
    if (variant.type == kind) candidates.push_back(variant.tile);
  const int count = static_cast<int>(candidates.size());
  // The stored index isn't tied to a kind. With redrawing off, index 2 chosen among three straight
  // candidates is kept when the tile becomes an end; if that kind has only two candidates, the
  // check below resets it to 0.
  if (!s_bNoRandomTile || m_iVariantId == -1) m_iVariantId = engine::Random::Range(0, count);
  // A stored index may come from another brush (a replaced tile's template): one outside the
  // candidates falls back to the state's own view.
  if (m_iVariantId < 0 || m_iVariantId >= count) {
    engine::Debug::LogWarning("Varian random ID=" + std::to_string(m_iVariantId) +
                              ", out of bound");
    m_iVariantId = 0;
  }
  TileBrush::FlipView(candidates[static_cast<size_t>(m_iVariantId)], state);
}

}  // namespace World
