#pragma once
// The vocabulary of the game-mode rules shared with the battle server: the property names of the
// rules object and of the avatars, and the numbers of the rules events (the m_eventId of a
// SceneObjectEvent sent to the rules object). Each mode numbers its own events from
// Base::EEvents::_CHILDS_EVENTS_BEGIN.

#include <cstdint>
#include <string_view>

#include "base/Enum.h"

namespace World::Rules {

struct Base {
  // Properties of the rules object.
  static constexpr std::string_view SpawnDelay = "spawnDelay";
  static constexpr std::string_view RoundTime = "roundTime";
  static constexpr std::string_view State = "state";
  // Properties of the avatars.
  static constexpr std::string_view Property_ItemTeam = "team";
  static constexpr std::string_view Property_ItemKills = "kills";
  static constexpr std::string_view Property_ItemDeads = "deads";
  static constexpr std::string_view Property_AccountId = "accId";

  BASE_NESTED_ENUM(EStates, int32_t, PRE_BATTLE = 0, BATTLE = 1, _CHILDS_STATES_BEGIN = 2)
  BASE_NESTED_ENUM(EEvents, int32_t, ON_KILL = 0, ON_SYNCH_TIMER = 1, ON_START_GAME = 2,
                   ON_SYNCH_ALIVE = 3, _CHILDS_EVENTS_BEGIN = 4)
  // Events a client sends to the rules; none are defined.
  enum class EClientEvents : int32_t {};
};

struct CTF : Base {
  BASE_NESTED_ENUM(EEvents, int32_t, ON_CHANGE_SCORE = 4)
};

struct Deathmatch : Base {
  BASE_NESTED_ENUM(EEvents, int32_t, ON_CHANGE_RANKS = 4)
};

struct Domination : Base {
  BASE_NESTED_ENUM(EEvents, int32_t, ON_CHANGE_SCORE = 4)
};

struct TeamBattleRoyale : Base {
  BASE_NESTED_ENUM(EEvents, int32_t, ON_SYNCH_ALIVE = 4, ON_SYNCH_SELECT_SPAWN = 5,
                   ON_CHANGE_GAME_STATE = 6)
};

struct TeamDeathmatch : Base {
  BASE_NESTED_ENUM(EEvents, int32_t, ON_CHANGE_SCORE = 4)
};

}  // namespace World::Rules
