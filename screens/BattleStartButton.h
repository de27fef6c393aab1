#pragma once
// The hangar's battle button: idle, or searching with a lobby made from its template and the
// search time shown; a found battle opens the hangar's "game_found" dialog.

#include <string>

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"
#include "screens/Lobby.h"

namespace UI2::Angar::Main {

class BattleStartButton : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(BattleStartButton, engine::MonoBehaviour)

  engine::Ref<engine::GameObject> m_stateIdle;
  engine::Ref<engine::GameObject> m_stateSearchGame;
  engine::Ref<engine::Template> m_lobbyPref;
  engine::Ref<engine::Text> m_searchingTime;

  engine::Ref<Lobby> m_currLobby;
  float m_startSearchTime = 0.0f;

  bool IsSearching() const { return m_stateSearchGame && m_stateSearchGame->activeSelf(); }

  void OnPress();
  // Starts a search with a new lobby. `announceToSquad` false: the search was begun by the
  // squad's start, which must not be announced back to the squad.
  void OnBeginSearch(bool announceToSquad = true);
  void OnEndSearch();
  void OnSuccessGameFound(const std::string& levelName);
  void OnAcceptPressed() {}
  void OnCancelPressed() { OnEndSearch(); }

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace UI2::Angar::Main
