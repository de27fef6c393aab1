#pragma once
// Sets the text of the label on its object and plays its effects whenever the text changes.

#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "foundation/TextChangeEffect.h"

namespace Utils::UiAnim {

class TextEffectsPlayer : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TextEffectsPlayer, engine::MonoBehaviour)

  std::vector<engine::Ref<TextChangeEffect>> m_effects;
  // The label on this object, taken when enabled.
  engine::Ref<engine::Text> m_source;

  // Sets the label's text and plays every effect on it; the same text as now does nothing.
  // Effects that were unloaded (or never set) are passed over.
  void ChangeText(const std::string& text);

 protected:
  void OnEnable() override;
  // Empties the label and stops every effect.
  void OnDisable() override;
};

}  // namespace Utils::UiAnim
