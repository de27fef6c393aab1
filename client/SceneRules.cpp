/*
 * Passes what happens to a mode's rule object on to the scene host: changed fields, rule events
 * and the match result. A field write arrives in OnPropertyChanged and leaves through
 * OnRulesPropertyChanged, which a mode can override; the other two paths are protected helpers for
 * the modes.
 */
#include "client/SceneRules.h"

#include "client/SceneHost.h"
#include "protocol/WorldRules.h"
#include "protocol/events/BattleEvents.h"

namespace World {

void SceneRules::OnPropertyChanged(const std::string& name) {
  // The field is already stored when this runs, so reading it back by name gives the new value.
  OnRulesPropertyChanged(name, GetProperty(name));
}

void SceneRules::OnRulesPropertyChanged(const std::string& name, const std::any& value) {
  ISceneHost::Instance().OnGameRulesPropertyChanged(name, value);
}

void SceneRules::OnGameEnd(const MMO::Common::GameEnd&) {}

void SceneRules::HandleRulesEvent(int32_t eventId, const MMO::Common::PropertyTable& params) {
  ISceneHost& host = ISceneHost::Instance();
  if (eventId == static_cast<int32_t>(Rules::Base::EEvents::ON_KILL)) {
    const auto* killer = TryEventParam<base::NullableString>(params, "killer");
    const auto* target = TryEventParam<base::NullableString>(params, "target");
    // Throws when "wid" is missing or no integer, and then neither ShowKillInfo nor
    // OnGameRulerEvent is reached.
    const int32_t wid = EventParam<int32_t>(params, "wid");
    host.ShowKillInfo(killer ? *killer : base::NullableString(),
                      target ? *target : base::NullableString(), wid);
  }
  host.OnGameRulerEvent(eventId, params);
}

void SceneRules::ReportGameEnd(const MMO::Common::GameEnd& data) {
  ISceneHost& host = ISceneHost::Instance();
  std::vector<base::Ptr<PlayerInfo>> players;
  for (const base::Ptr<MMO::Common::GameEndPlayerResult>& result : *data.m_results) {
    std::optional<ISceneHost::AvatarInfo> avatar = host.FindAvatarByAccId(result->m_accountId);
    // Results without a known avatar are dropped, so the list can be shorter than m_results or
    // even empty; the winner is still reported.
    if (!avatar) continue;
    auto info = base::New<PlayerInfo>();
    info->SetAvatarId(avatar->id);
    info->SetKills(result->m_kills);
    info->SetDeads(result->m_death);
    info->SetGolds(result->m_golds);
    info->SetXp(result->m_xp);
    info->SetName(avatar->name);
    info->SetTeam(avatar->team);
    players.push_back(std::move(info));
  }
  host.OnGameEnd(data.m_winnerTeamId, players);
}

}  // namespace World
