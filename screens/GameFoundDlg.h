#pragma once
// The hangar's "game found" dialog: shows the loading panel and loads the battle scene one
// second after it starts; its exit button hides it and ends the search.

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "screens/ModalDlg.h"

namespace UI2::Angar {

class GameFoundDlg : public ModalDlg {
 public:
  BASE_DERIVED_MEMBERS(GameFoundDlg, ModalDlg)

  engine::Ref<engine::GameObject> m_buttonView;
  engine::Ref<engine::GameObject> m_loadLevelView;
  engine::Ref<engine::Text> m_loadProgress;
  engine::Ref<engine::Image> m_waitProgress;

  void OnPressAccept();
  void OnPressExit();

 protected:
  void Start() override;
};

}  // namespace UI2::Angar
