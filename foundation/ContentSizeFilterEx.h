#pragma once
// Grows a panel around its children: measures the active children that are not excluded and
// not stretched over the whole panel, adds a margin and keeps a minimum size. It resizes when
// enabled, one frame later and then every second, and at every change of its children.

#include <vector>

#include "engine/Layout.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector2.h"

namespace Utils::UiControls {

class ContentSizeFilterEx : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ContentSizeFilterEx, engine::MonoBehaviour, m_controllX, m_controllY,
                       m_minSize, m_addSize)

  static constexpr float kInterval = 1.0f;

  bool m_controllX = false;
  bool m_controllY = false;
  engine::Vector2 m_minSize;
  engine::Vector2 m_addSize;
  std::vector<engine::Ref<engine::Transform>> m_exclude;
  // The content size fitter on this object or a parent, found when enabled.
  engine::Ref<engine::ContentSizeFitter> m_parentFitter;

  void Resize();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformChildrenChanged() override;

 private:
  engine::Routine Repeat();

  engine::Coroutine m_routine;
};

}  // namespace Utils::UiControls
