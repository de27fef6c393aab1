/*
 * Builds the kill feed, the team score strip and the scoreboard's row containers, and registers
 * the two row templates they are filled from. AddBattleFeed registers each template before loading
 * it into the list that clones it. It reads the scoreboard from the root, so the root's
 * m_teamListDlg has to be set before the call.
 */
#include "content/BattleFeed.h"

#include <string>

#include "content/UiBuild.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "hud/BattleUi.h"
#include "hud/InGameTeamListElement.h"
#include "hud/KillList.h"
#include "hud/RulesInfoView.h"
#include "hud/TeamListDlg.h"

namespace content {

namespace {

using engine::Rect;
using RT = engine::Ref<engine::RectTransform>;

// Anchors and pivot all at (0, 0) make the size delta the actual size and the anchored position
// the offset from the parent's lower-left corner, so `r` can be applied as it stands.
RT Root(engine::GameObject& root, const Rect& r) {
  RT rt(&engine::RectTransform::Of(root));
  rt->SetAnchorMin(engine::Vector2(0, 0));
  rt->SetAnchorMax(engine::Vector2(0, 0));
  rt->SetPivot(engine::Vector2(0, 0));
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(r.position());
  return rt;
}

// The columns fill the 360 width with gaps of 5: caster 0 to 150, weapon 155 to 205, target 210 to
// 360.
void BuildKillRow(engine::GameObject& root) {
  RT rt = Root(root, Rect(0, 0, 360, 28));
  auto row = root.AddComponent<UI::KillListElement>();
  row->m_caster = ui::MakeLabel("Caster", rt, Rect(0, 0, 150, 28));
  row->m_weapon =
      ui::MakeRect("Weapon", rt, Rect(155, 0, 50, 28))->gameObject().AddComponent<engine::Image>();
  row->m_target = ui::MakeLabel("Target", rt, Rect(210, 0, 150, 28));
}

// The four columns end at 325 + 75 = 400, the width of each row container made in AddBattleFeed.
void BuildScoreRow(engine::GameObject& root) {
  RT rt = Root(root, Rect(0, 0, 400, 30));
  auto row = root.AddComponent<UI::InGameTeamListElement>();
  row->m_name = ui::MakeLabel("Name", rt, Rect(0, 0, 190, 30));
  row->m_kills = ui::MakeLabel("Kills", rt, Rect(195, 0, 60, 30));
  row->m_death = ui::MakeLabel("Death", rt, Rect(260, 0, 60, 30));
  row->m_level = ui::MakeLabel("Level", rt, Rect(325, 0, 75, 30));
}

// A label with a text-effects player on it.
engine::Ref<Utils::UiAnim::TextEffectsPlayer> EffectLabel(const std::string& name, const RT& parent,
                                                          const Rect& r) {
  auto label = ui::MakeLabel(name, parent, r);
  return label->gameObject().AddComponent<Utils::UiAnim::TextEffectsPlayer>();
}

// The team modes' round time and scores.
void AddTeamInfo(const RT& canvas, UI::Battle::BattleUi& root) {
  // Centred on a 1280 wide canvas: 480 + 320 / 2 = 640.
  RT info = ui::MakeRect("TeamInfo", canvas, Rect(480, 600, 320, 50));
  auto view = info->gameObject().AddComponent<UI::Battle::TeamDM::RulesInfoView>();
  view->m_owner = engine::Ref<UI::Battle::BattleUi>(&root);
  view->m_myScore = EffectLabel("MyScore", info, Rect(0, 0, 80, 50));
  view->m_roundTime = ui::MakeLabel("RoundTime", info, Rect(100, 0, 120, 50));
  view->m_enamyScore = EffectLabel("EnemyScore", info, Rect(240, 0, 80, 50));
}

}  // namespace

void AddBattleFeed(const RT& canvas, UI::Battle::BattleUi& root) {
  engine::Resources::Register(
      kKillRowTemplate, [] { return engine::Template::Make("KillListElement", BuildKillRow); });
  engine::Resources::Register(kScoreRowTemplate, [] {
    return engine::Template::Make("InGameTeamListElement", BuildScoreRow);
  });

  // As wide as a kill row; on a 1280 by 720 canvas it leaves 20 at the right and at the top.
  RT feed = ui::MakeRect("KillList", canvas, Rect(900, 480, 360, 220));
  feed->gameObject().AddComponent<UI::KillList>()->m_cellPref =
      engine::Resources::Load<engine::Template>(kKillRowTemplate);

  AddTeamInfo(canvas, root);

  engine::Ref<UI::TeamListDlg> scores = root.m_teamListDlg;
  // Without a scoreboard the kill feed and team info are still in place; only the row containers
  // and the connector are skipped.
  if (!scores) return;
  RT dialog(&engine::RectTransform::Of(scores->gameObject()));
  scores->m_myTeamList = engine::Ref<engine::Transform>(
      &ui::MakeRect("MyTeam", dialog, Rect(0, 0, 400, 400))->transform());
  // Enemy rows go into the enemy half when the dialog has one, otherwise straight into the dialog.
  RT enemyHalf =
      scores->m_enamyTeam ? RT(&engine::RectTransform::Of(*scores->m_enamyTeam)) : dialog;
  scores->m_enamyTeamList = engine::Ref<engine::Transform>(
      &ui::MakeRect("EnemyTeamRows", enemyHalf, Rect(0, 0, 400, 400))->transform());
  scores->m_elementPref = engine::Resources::Load<engine::Template>(kScoreRowTemplate);
  // The connector sits on the canvas, not on the dialog, because AddBattleHud has already made the
  // dialog inactive by this point.
  canvas->gameObject().AddComponent<UI::TeamListConnector>()->m_dlg = scores;
}

}  // namespace content
