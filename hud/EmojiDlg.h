#pragma once
// The emoji picker of the battle screen: its button opens and closes the list of entries; an
// entry sends its emoji to the other players and the button shows it during a 4 s lock, in
// which the button does nothing.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"

namespace UI {

class EmojiDlg;

// One entry of the picker; its button's click sends the emoji.
class EmojiItemView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EmojiItemView, engine::MonoBehaviour, m_name)

  // The emoji's tag.
  std::string m_name;
  engine::Ref<engine::Image> m_emoji;
  engine::Ref<EmojiDlg> Owner;

  const std::string& Emoji() const { return m_name; }
  void OnPress();

 protected:
  void Start() override;
};

class EmojiDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EmojiDlg, engine::MonoBehaviour, m_openBtnColor, m_closeBtnColor,
                       m_lockBtnColor, m_lock)

  static constexpr float kLockSeconds = 4.0f;

  engine::Ref<engine::GameObject> m_content;      // read by nothing
  engine::Ref<engine::Template> m_emojiItemPref;  // read by nothing
  engine::Ref<engine::GameObject> m_dialogView;
  engine::Ref<engine::Image> m_btnImage;
  engine::Color m_openBtnColor = engine::Color::white();
  engine::Color m_closeBtnColor = engine::Color::white();
  engine::Color m_lockBtnColor = engine::Color::white();
  engine::Ref<engine::Image> m_emojiView;
  bool m_lock = false;

  void OnPressOpenDlg();
  void CloseDlg();
  void Lock(EmojiItemView& selected);
  void UnLock();

 protected:
  void Start() override;

 private:
  void SetButtonColor(const engine::Color& color);
};

}  // namespace UI
