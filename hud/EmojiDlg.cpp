/*
 * Runs the emoji picker on three things kept in step: the list's visibility, the lock flag and the
 * button colour. An entry's press closes the list, sends the entry's tag if a net game exists and
 * then locks the picker, and a delayed call unlocks it. Entries know their picker through the
 * Owner reference handed out in its Start.
 */
#include "hud/EmojiDlg.h"

#include "client/BattleOperations.h"
#include "client/NetGame.h"
#include "engine/Controls.h"
#include "game/Factory.h"
#include "game/Game.h"

namespace UI {

void EmojiItemView::Start() {
  auto button = gameObject().GetComponent<engine::Button>();
  if (!button) return;
  engine::Ref<EmojiItemView> self(this);
  button->onClick.Add([self] {
    if (self) self->OnPress();
  });
}

void EmojiItemView::OnPress() {
  if (!Owner) return;
  // This local reference is tested again after the send, in case the dialog has gone by then.
  engine::Ref<EmojiDlg> owner = Owner;
  owner->CloseDlg();
  if (auto net = Core::Game::Instance()->GetNetGame())
    Operations::Cl2Sv_SendEmojiMessage::SendRequest(*net, base::NullableString(m_name));
  if (owner) owner->Lock(*this);
}

void EmojiDlg::Start() {
  if (m_emojiView) m_emojiView->gameObject().SetActive(false);
  if (m_dialogView) {
    m_dialogView->SetActive(false);
    // Passing true includes inactive children, which matters because the list was switched off
    // just above.
    for (const auto& item : m_dialogView->GetComponentsInChildren<EmojiItemView>(true))
      item->Owner = engine::Ref<EmojiDlg>(this);
  }
  SetButtonColor(m_closeBtnColor);
}

void EmojiDlg::SetButtonColor(const engine::Color& color) {
  if (m_btnImage) m_btnImage->SetColor(color);
}

void EmojiDlg::OnPressOpenDlg() {
  if (m_lock) return;
  if (m_emojiView) m_emojiView->gameObject().SetActive(false);
  if (!m_dialogView) return;
  const bool open = !m_dialogView->activeSelf();
  m_dialogView->SetActive(open);
  SetButtonColor(open ? m_openBtnColor : m_closeBtnColor);
}

void EmojiDlg::CloseDlg() {
  if (m_dialogView) m_dialogView->SetActive(false);
  SetButtonColor(m_closeBtnColor);
}

void EmojiDlg::Lock(EmojiItemView& selected) {
  SetButtonColor(m_lockBtnColor);
  m_lock = true;
  engine::Ref<EmojiDlg> self(this);
  Invoke(
      "UnLock",
      [self] {
        if (self) self->UnLock();
      },
      kLockSeconds);
  // A missing factory or an unknown tag still locks the button for 4 s, only without a sprite.
  const auto factory = LevelObjects::Factory::Instance();
  const auto* emoji = factory ? factory->FindEmoji(selected.Emoji()) : nullptr;
  if (emoji && m_emojiView) {
    m_emojiView->SetSprite(emoji->m_sprite);
    m_emojiView->gameObject().SetActive(true);
  }
}

void EmojiDlg::UnLock() {
  m_lock = false;
  // The closed colour fits here because the lock kept the list from being opened.
  SetButtonColor(m_closeBtnColor);
  if (m_emojiView) m_emojiView->gameObject().SetActive(false);
}

}  // namespace UI
