#include "content/RoadActions.h"

#include <cctype>

#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/UiQuery.h"
#include "engine/Vector4.h"
#include "foundation/Joystick.h"
#include "game/Game.h"
#include "game/Player.h"

namespace content {

namespace {

std::string g_step;

std::string Join(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

// "m:ss" or "h:mm:ss": digits, then one or two groups of ":" and two digits.
bool IsTimeText(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  if (at == 0) return false;
  int groups = 0;
  while (at < text.size()) {
    if (text.size() - at < 3 || text[at] != ':' ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 2])))
      return false;
    at += 3;
    ++groups;
  }
  return groups == 1 || groups == 2;
}

}  // namespace

const std::string& CurrentRoadStep() {
  return g_step;
}

void RegisterRoadActions(engine::InputScript& script) {
  // step TEXT: names the next part of the road.
  script.Register("step", 1, 64, [](const std::vector<std::string>& args) {
    g_step = Join(args, 0);
    engine::Debug::Log("Road step: " + g_step);
  });
  // wait-scene SECONDS NAME
  script.RegisterWait("wait-scene", 1, 1, [](const std::vector<std::string>& args) {
    return engine::SceneManager::GetActiveScene().name == args[0] &&
           !engine::SceneManager::IsLoadPending();
  });
  // wait-hidden SECONDS PATH: the control is missing or not shown.
  script.RegisterWait("wait-hidden", 1, 1, [](const std::vector<std::string>& args) {
    auto go = engine::ui::FindPath(args[0]);
    return !go || !engine::ui::IsShown(*go);
  });
  // wait-text SECONDS PATH TEXT
  script.RegisterWait("wait-text", 2, 64, [](const std::vector<std::string>& args) {
    auto go = engine::ui::FindPath(args[0]);
    if (!go) return false;
    auto text = engine::ui::ReadText(*go);
    return text && *text == Join(args, 1);
  });
  // wait-avatar SECONDS: the battle client holds the local avatar and a rule view is registered.
  script.RegisterWait("wait-avatar", 0, 0, [](const std::vector<std::string>&) {
    if (!Core::Game::Exists()) return false;
    auto game = Core::Game::Instance();
    auto net = game->GetNetGame();
    return game->Rules && net && net->Avatar();
  });
  // wait-time-text SECONDS PATH: the label shows a round time ("m:ss" or "h:mm:ss").
  script.RegisterWait("wait-time-text", 1, 1, [](const std::vector<std::string>& args) {
    auto go = engine::ui::FindPath(args[0]);
    if (!go) return false;
    auto text = engine::ui::ReadText(*go);
    return text && IsTimeText(*text);
  });
  // wait-input SECONDS NAME 0|1: the control value NAME is all zero (0) or not (1).
  script.RegisterWait("wait-input", 2, 2, [](const std::vector<std::string>& args) {
    const bool zero = Utils::Joystick::Joystick::GetValue(args[0]) == engine::Vector4::zero();
    return args[1] == "0" ? zero : !zero;
  });
  // wait-local-player SECONDS: the registered rule view holds the local player's view, and that
  // view shows the battle client's own avatar.
  script.RegisterWait("wait-local-player", 0, 0, [](const std::vector<std::string>&) {
    if (!Core::Game::Exists()) return false;
    auto game = Core::Game::Instance();
    if (!game->Rules) return false;
    const LevelObjects::Player* player = game->Rules->LocalPlayer.get();
    auto net = game->GetNetGame();
    return player && net && net->Avatar() && player->Item() == net->Avatar();
  });
}

}  // namespace content
