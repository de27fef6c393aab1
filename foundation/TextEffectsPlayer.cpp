/*
 * Links one label to its list of effects. Enabling finds the label, so ChangeText must not be
 * called before that.
 */
#include "foundation/TextEffectsPlayer.h"

#include "engine/GameObject.h"

namespace Utils::UiAnim {

void TextEffectsPlayer::OnEnable() {
  m_source = GetComponent<engine::Text>();
}

void TextEffectsPlayer::OnDisable() {
  // With the label emptied, showing the former text again after enabling counts as a change and
  // plays the effects.
  if (m_source) m_source->SetText("");
  for (const engine::Ref<TextChangeEffect>& effect : m_effects) {
    if (effect) effect->Stop();
  }
}

void TextEffectsPlayer::ChangeText(const std::string& text) {
  if (m_source->text() == text) return;
  m_source->SetText(text);
  for (const engine::Ref<TextChangeEffect>& effect : m_effects) {
    if (effect) effect->Play(m_source);
  }
}

}  // namespace Utils::UiAnim
