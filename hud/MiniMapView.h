#pragma once
// The tile mini-map of the battle screen: one marker per scene object that carries a mini-map
// element, placed on the arena tile map's cell grid and turned by half a circle for team 1, so
// each team sees its own side at the same place. Elements register one frame after they are
// enabled while the rule view has a mini-map; moving ones follow every frame. Main thread only.

#include <cstdint>
#include <vector>

#include "base/Enum.h"
#include "base/Type.h"
#include "engine/Canvas.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "world/IMiniMapView.h"

class Map;

namespace UI::MiniMap {

// The marker kind: the index of the marker template; the code gives it no other meaning.
BASE_ENUM(ETileType, int32_t, eCOLOR_FILL = 0, eBASE = 1, eLOCAL_PLAYER = 2, eENAMY_PLAYER = 3,
          eFRIEND_PLAYER = 4, eWEAPON_BONUS = 5, eALTWEAPON_BONUS = 6, eHEAL_BONUS = 7)

class View;

// On a scene object that appears on the mini-map.
class SimpleElement : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(SimpleElement, engine::MonoBehaviour, m_eType, m_color, m_iLayerId,
                       m_updatePos)

  ETileType m_eType = ETileType::eCOLOR_FILL;
  // Multiplied into the marker image's colour.
  engine::Color m_color = engine::Color::white();
  // The mini-map layer the marker goes into.
  int32_t m_iLayerId = 0;
  // The object moves: its marker follows every frame.
  bool m_updatePos = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The registered rule view's mini-map; null without one.
  static View* CurrentView();
  engine::Routine RegisterNextFrame();
  engine::Routine Follow();

  engine::Coroutine m_register;
  engine::Coroutine m_follow;
};

// The marker made for one element.
struct TileInfo {
  engine::Ref<engine::GameObject> m_element;
};

class View : public engine::MonoBehaviour, public IView {
 public:
  BASE_DERIVED_MEMBERS(View, engine::MonoBehaviour, m_iCellSize, m_iTeam)

  // ---- Set by the scene ----
  // Marker template per tile kind.
  std::vector<engine::Ref<engine::Template>> m_arPrefabs;
  // Marker layers by layer id.
  std::vector<engine::Ref<engine::Transform>> m_layers;
  // One cell on the mini-map, in UI units.
  int32_t m_iCellSize = 10;
  engine::Ref<engine::CanvasScaler> m_scaler;

  // ---- State ----
  int32_t m_iTeam = 0;

  // ---- Called by the elements ----
  // First time: makes the element's marker (scale 1, image colour times the element's colour)
  // and places it; afterwards shows it again.
  void OnEnableTile(SimpleElement& element);
  void OnDisableTile(SimpleElement& element);
  void OnDestroyTile(SimpleElement& element);
  void UpdatePos(SimpleElement& element);

  // Stores the local player's team and places every marker again.
  void SetTeam(int32_t team) override;
  void RebuildMap();

  // The marker of a registered element; null otherwise.
  engine::Ref<engine::GameObject> Marker(const SimpleElement& element) const;

 private:
  struct Entry {
    const SimpleElement* key = nullptr;
    engine::Ref<SimpleElement> element;
    TileInfo info;
  };
  Entry* Find(const SimpleElement& element);
  const Entry* Find(const SimpleElement& element) const;
  // Puts the marker on the element's cell of the rule view's tile map.
  void SetPos(const SimpleElement& element, const TileInfo& info) const;

  std::vector<Entry> m_arTiles;
};

}  // namespace UI::MiniMap
