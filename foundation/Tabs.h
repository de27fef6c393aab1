#pragma once
// Tab pages with animated selectors: one page is open at a time; its selector shows and the
// animators of its button and page get the bool "Active".

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/MonoBehaviour.h"
#include "engine/UiEvent.h"

namespace Utils::UiControls {

class Tabs : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Tabs, engine::MonoBehaviour, m_activePage, m_showAnimationIfEnable)

  struct Page {
    engine::Ref<engine::Button> m_button;
    engine::Ref<engine::Transform> m_selector;
    engine::Ref<engine::Transform> m_page;
    // Found on the button and on the page when the tabs first become active.
    engine::Ref<engine::Animator> m_buttonAnimation;
    engine::Ref<engine::Animator> m_pageAnimation;
    std::string m_name;
  };

  int m_activePage = 0;
  // Filled before the tabs first become active and not resized afterwards: pages are referred
  // to by address.
  std::vector<Page> m_pages;
  bool m_showAnimationIfEnable = true;
  engine::UiEvent<Page&> onActivatePage;

  Page* CurrentPage() const { return m_currPage; }
  // The first page of that name; nothing when none has it.
  void OpenPage(const std::string& name);
  Page* GetPage(const std::string& name);
  void ActivatePage(Page& page);
  void DeactivatePage(Page* page);
  void OnClickBtn(Page& page) { ActivatePage(page); }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Page* m_currPage = nullptr;
  bool m_opened = false;
};

}  // namespace Utils::UiControls
