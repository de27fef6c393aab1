#pragma once
// The battle context: the process-wide object through which the game reaches the current match.
// It owns the battle client with its peer and settings from the moment a battle server is named
// until the player leaves the match, and is the battle client's listener. A data asset loaded
// from the resource "Game". Main thread only.

#include "base/Ptr.h"
#include "client/NetGame.h"
#include "engine/Resources.h"

namespace Core {

class Game : public engine::ScriptableObject {
 public:
  BASE_DERIVED_MEMBERS(Game, engine::ScriptableObject)

  Game();
  ~Game() override;

  // The single instance: loads the resource "Game" when none exists (or it was destroyed), an
  // empty instance when that yields nothing of this type. Later reads give the same object.
  static engine::Ref<Game> Instance();
  // Whether an instance is alive (does not make one).
  static bool Exists();

  // Services the battle client when there is one.
  void OnUpdate();
  // Stops the battle client's peer when there is one (the application quits).
  void OnQuit();
  // The battle client; null outside a match.
  base::Ptr<NetGame> GetNetGame() const { return m_netProxy; }

 private:
  base::Ptr<NetGame> m_netProxy;
};

}  // namespace Core
