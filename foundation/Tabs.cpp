/*
 * Keeps track of the open page through m_currPage, which ActivatePage and DeactivatePage update
 * together with the selector and the animators. Awake finds the animators first, because opening
 * the initial page already uses them, and connects the buttons last. Clicks and OpenPage both end
 * in ActivatePage.
 */
#include "foundation/Tabs.h"

#include "base/Failure.h"

namespace Utils::UiControls {

namespace {

void SetActive(const engine::Ref<engine::Animator>& animator, bool value) {
  if (animator) animator->SetBool("Active", value);
}

}  // namespace

void Tabs::Awake() {
  for (Page& page : m_pages) {
    if (page.m_button) page.m_buttonAnimation = page.m_button->GetComponent<engine::Animator>();
    if (page.m_page) page.m_pageAnimation = page.m_page->GetComponent<engine::Animator>();
  }
  const int count = static_cast<int>(m_pages.size());
  // An empty page list fails here too, since no index is below 0 pages.
  if (m_activePage < 0 || m_activePage >= count) {
    throw base::IndexOutOfRange("Tabs: page " + std::to_string(m_activePage) + " of " +
                                std::to_string(count));
  }
  ActivatePage(m_pages[static_cast<size_t>(m_activePage)]);
  for (Page& page : m_pages) {
    if (!page.m_button) continue;
    // The handler keeps this address for later clicks, so the page must not move in memory.
    Page* target = &page;
    page.m_button->onClick.Add(weak_from_this(), [this, target] { OnClickBtn(*target); });
  }
}

void Tabs::OnEnable() {
  // The first enable follows Awake, which opened the first page.
  if (!m_opened) {
    m_opened = true;
    return;
  }
  if (m_showAnimationIfEnable) {
    if (Page* page = m_currPage) {
      // Closing clears m_currPage; otherwise ActivatePage would take the page as already open and
      // return. The reopening raises onActivatePage again.
      DeactivatePage(page);
      ActivatePage(*page);
    }
    return;
  }
  if (!m_currPage) return;
  // This path restores the animators of all pages to match m_currPage without raising
  // onActivatePage.
  for (Page& page : m_pages) {
    const bool open = &page == m_currPage;
    if (page.m_pageAnimation) {
      page.m_pageAnimation->SetBool("Active", open);
      page.m_pageAnimation->Play(open ? "Show" : "Hide");
    }
    SetActive(page.m_buttonAnimation, open);
  }
}

void Tabs::OpenPage(const std::string& name) {
  if (Page* page = GetPage(name)) ActivatePage(*page);
}

Tabs::Page* Tabs::GetPage(const std::string& name) {
  for (Page& page : m_pages) {
    if (page.m_name == name) return &page;
  }
  return nullptr;
}

void Tabs::ActivatePage(Page& page) {
  // Opening the page that is already open changes nothing and raises no event.
  if (m_currPage == &page) return;
  DeactivatePage(m_currPage);
  m_currPage = &page;
  if (page.m_selector) page.m_selector->gameObject().SetActive(true);
  SetActive(page.m_buttonAnimation, true);
  SetActive(page.m_pageAnimation, true);
  // Raised last, so listeners already see the new page as CurrentPage().
  onActivatePage.Raise(page);
}

void Tabs::DeactivatePage(Page* page) {
  // No page is open at the first activation, so null is normal here.
  if (!page) return;
  if (page->m_selector) page->m_selector->gameObject().SetActive(false);
  SetActive(page->m_buttonAnimation, false);
  SetActive(page->m_pageAnimation, false);
  // Closing a page other than the open one leaves the open one recorded.
  if (m_currPage == page) m_currPage = nullptr;
}

}  // namespace Utils::UiControls
