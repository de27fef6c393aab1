/*
 * Maps the button's url text to a link when clicked and opens it, or logs a warning when the link
 * is empty.
 */
#include "foundation/OpenUrlBtn.h"

#include "engine/Application.h"
#include "engine/Controls.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "foundation/GameLinks.h"

namespace Utils {

namespace {

void Open(const std::string& link, const char* what) {
  if (link.empty()) {
    engine::Debug::LogWarning(std::string("OpenUrlBtn: no link set for ") + what);
    return;
  }
  engine::Application::OpenURL(link);
}

}  // namespace

void OpenUrlBtn::Awake() {
  // The url is read at each click, so changing it later needs no new listener.
  GetComponent<engine::Button>()->onClick.Add(weak_from_this(), [this] { OnClick(); });
}

void OpenUrlBtn::OnClick() {
  // The keywords match exactly: "Rate" would be opened as a link.
  if (url == "rate") {
    Open(GameLinks::Current().StorePage, "the store page");
  } else if (url == "ovy") {
    Open(GameLinks::Current().DeveloperPage, "the developer page");
  } else if (url == "everyplay") {
    // Kept for the screens that still carry the button; it opens nothing.
  } else {
    Open(url, "the button");
  }
}

}  // namespace Utils
