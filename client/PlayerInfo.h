/*
 * Carries plain values through getters and setters, with no checks and no links between the
 * fields.
 */
#pragma once
// One player's row of the final table of a match.

#include <cstdint>
#include <utility>

#include "base/NullableString.h"

namespace World {

class PlayerInfo {
 public:
  int32_t AvatarId() const { return m_avatarId; }
  void SetAvatarId(int32_t v) { m_avatarId = v; }
  const base::NullableString& Name() const { return m_name; }
  // Takes the string by value and moves it in, so passing a temporary needs no copy of the text.
  void SetName(base::NullableString v) { m_name = std::move(v); }
  int32_t Kills() const { return m_kills; }
  void SetKills(int32_t v) { m_kills = v; }
  int32_t Deads() const { return m_deads; }
  void SetDeads(int32_t v) { m_deads = v; }
  int32_t Golds() const { return m_golds; }
  void SetGolds(int32_t v) { m_golds = v; }
  int32_t Team() const { return m_team; }
  void SetTeam(int32_t v) { m_team = v; }
  int32_t Xp() const { return m_xp; }
  void SetXp(int32_t v) { m_xp = v; }
  // Nothing sets it; it stays 0.
  int32_t Place() const { return m_place; }
  void SetPlace(int32_t v) { m_place = v; }

 private:
  // The numbers start at 0, so a row that was never filled in looks the same as one with real
  // zeros.
  int32_t m_avatarId = 0;
  base::NullableString m_name;
  int32_t m_kills = 0;
  int32_t m_deads = 0;
  int32_t m_golds = 0;
  int32_t m_team = 0;
  int32_t m_xp = 0;
  int32_t m_place = 0;
};

}  // namespace World
