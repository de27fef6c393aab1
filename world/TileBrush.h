#pragma once
// Auto-tiling brushes: a brush on a tile object chooses its look (a view made from one of its
// templates, turned about the vertical axis) from which of its eight neighbours on the map are
// tiles it joins to. TileBrushEx also picks among variant views of the same shape.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"

class Map;

namespace World {

BASE_ENUM(ETileState, int32_t, NONE = 0, HOLE = 1, STRAIGHT_UP = 2, STRAIGHT_LEFT = 3, CROSS = 4,
          CROSS_T_UP = 5, CROSS_T_DOWN = 6, CROSS_T_LEFT = 7, CROSS_T_RIGHT = 8, FILL = 9,
          END_UP = 10, END_LEFT = 11, END_RIGHT = 12, END_DOWN = 13, TURN_UP = 14, TURN_LEFT = 15,
          TURN_RIGHT = 16, TURN_DOWN = 17)

BASE_ENUM(ETileVariantType, int32_t, NONE = 0, HOLE = 1, STRAIGHT = 2, CROSS = 3, END = 4, TURN = 5,
          CROSS_T = 6)

class TileBrush : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TileBrush, engine::MonoBehaviour, m_name, State)

  // The kind of tile this brush joins to.
  std::string m_name;
  // The view templates of the shapes.
  engine::Ref<engine::Template> m_hole;
  engine::Ref<engine::Template> m_straight;
  engine::Ref<engine::Template> m_cross;
  engine::Ref<engine::Template> m_crossT;
  engine::Ref<engine::Template> m_fill;
  engine::Ref<engine::Template> m_end;
  engine::Ref<engine::Template> m_turn;
  // Other kinds this tile joins to: a brush of kind K sees this tile as its neighbour when the
  // tile is named K or K is listed here.
  std::vector<std::string> Neighbors;
  ETileState State = ETileState::NONE;
  // The view shown now (a child of this object), or none.
  engine::Ref<engine::GameObject> m_currView;

  // Chooses the state from the neighbours of tile (x, y) on the map and shows it; true when the
  // state (and so the view) changed.
  bool UpdateTile(int x, int y, Map& map);

  // Each shows its state's view and answers true, or answers false when the brush is in that
  // state already.
  bool Hole();
  bool EndUp();
  bool EndDown();
  bool EndLeft();
  bool EndRight();
  bool StraightUp();
  bool StraightLeft();
  bool Cross();
  bool CrossTUp();
  bool CrossTDown();
  bool CrossTLeft();
  bool CrossTRight();
  bool TurnUp();
  bool TurnDown();
  bool TurnLeft();
  bool TurnRight();
  bool Fill();

  // Sets the state and replaces the current view (destroyed at once) by a copy of `view`, put
  // under this object at its position with the rotation it was made with. An empty template
  // leaves the tile without a view.
  virtual void FlipView(const engine::Ref<engine::Template>& view, ETileState state);

 protected:
  // The template each state shows.
  const engine::Ref<engine::Template>& TemplateOf(ETileState state) const;

 private:
  bool Show(ETileState state);
};

struct VariantTile {
  ETileVariantType type = ETileVariantType::NONE;
  engine::Ref<engine::Template> tile;
};

class TileBrushEx : public TileBrush {
 public:
  BASE_DERIVED_MEMBERS(TileBrushEx, TileBrush, m_iVariantId)

  std::vector<VariantTile> m_arVariants;
  // The candidate shown (-1 until one is chosen).
  int m_iVariantId = -1;
  // When set, a brush keeps a variant it has chosen already instead of drawing a new one.
  static bool s_bNoRandomTile;

  // The variant kind of a state.
  static ETileVariantType VariantTypeOf(ETileState state);

  // Candidates: the state's template, then every variant of the state's kind in array order.
  // Draws the index among them (engine::Random) unless s_bNoRandomTile is set and one is chosen;
  // an index outside the candidates is reported and reset to 0.
  void FlipView(const engine::Ref<engine::Template>& view, ETileState state) override;
};

}  // namespace World
