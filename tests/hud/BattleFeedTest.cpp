// The kill feed's rows (the own user as a green "You", names kept as text, the weapon's HD sprite
// only for a positive id, the end after 3.5 s) and the scoreboard's rows (filled from the
// connected players, sorted by kills with ties in their order, moved between the two containers
// on team changes, removed for server-controlled players and gone items).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/Rc.h"
#include "content/BattleFeed.h"
#include "engine/SceneManager.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "hud/InGameTeamListElement.h"
#include "hud/KillList.h"
#include "hud/TeamListDlg.h"
#include "tests/hud/HudFixture.h"
#include "world/TeamDeathmatch.h"

namespace hud_test {
namespace {

using UI::InGameTeamListElement;
using UI::KillListElement;

// Adds a scene with team rules to the HUD fixture, and helpers that hand items their properties
// and changes as if they came from the server. A test calls Build() for the plain rule view, where
// the scoreboard has no enemy half, or BuildTeams() for team rules, and then raises the game's own
// events and reads the rows back from the HUD.
class BattleFeedTest : public HudFixture {
 protected:
  static constexpr const char* kTeamScene = "HudTeams";

  // Registering builds nothing yet: the lambda runs when BuildTeams() loads the scene, and it is
  // what fills `rules` and `hud`. The index one above the fixture's own HUD scene keeps the two
  // registrations apart. The user name has to match the "Rook" in the kill cases, or no row would
  // read "You".
  BattleFeedTest() {
    rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
    rc->UserName = base::NullableString("Rook");
    engine::SceneManager::Register(kTeamScene, kHudSceneIndex + 1, [this] {
      rules = engine::GameObject::Create("Rules")->AddComponent<::Rules::TeamDeathmatch>();
      hud = content::AddBattleHud(*rules);
    });
  }

  // The HUD on a team mode's rule view, the local player in `team`.
  void BuildTeams(int32_t team) {
    engine::SceneManager::LoadScene(kTeamScene);
    Frames(2);
    item = base::New<MyItem>(5, MMO::Common::EItemType::Avatar, net);
    // The team is on the item before the player attaches and before a foreign player connects, so
    // the rows can be split by it from the start.
    SetProperties(*item, "Rook", team, 0);
    auto copy = LevelObjects::Factory::Instance()->InstanceObject("Player_Module",
                                                                  engine::Vector3(0, 0, 0));
    player = copy->GetComponent<LevelObjects::Player>();
    player->AttachTo(item);
    player->HpProgress = 1.0f;
    Frames(1);
  }

  // Rows come in sibling order, so back() is the last one in the list. A missing list also gives
  // an empty result, so emptiness alone does not prove that the list is still there.
  std::vector<engine::Ref<KillListElement>> KillRows() const {
    std::vector<engine::Ref<KillListElement>> rows;
    auto list = Find("KillList");
    if (!list) return rows;
    for (int i = 0; i < list->transform().childCount(); ++i)
      if (auto row = list->transform().GetChild(i).gameObject().GetComponent<KillListElement>())
        rows.push_back(row);
    return rows;
  }

  // Sends a full property set. "deads" is fixed at 1, which is the death count the row test
  // expects first, and "svai" is left out altogether for human players instead of being sent as 0.
  void SetProperties(Item& target, const std::string& name, int32_t team, int32_t kills,
                     bool serverAi = false) {
    MMO::Common::PropertyTable t;
    t.Add("name", std::string(name));
    t.Add("team", team);
    t.Add("kills", kills);
    t.Add("deads", 1);
    t.Add("xp", 0);
    if (serverAi) t.Add("svai", 1);
    target.OnSetPropertiesFromSv(t, ++revision);
  }

  // Sends a single property under the next number of the same counter that SetProperties uses, so
  // a later change carries a higher revision than what the item already holds.
  void Change(Item& target, const std::string& name, const MMO::Common::PropertyValue& value) {
    MMO::Common::PropertyTable t;
    t.Add(name, value);
    target.OnChangePropertiesFromSv(t, ++revision);
  }

  // A foreign player, connected to the battle context.
  base::Ptr<AvatarItem> Connect(int32_t id, const std::string& name, int32_t team, int32_t kills,
                                bool serverAi = false) {
    auto avatar =
        base::New<AvatarItem>(id, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net);
    // The properties go in before the event is raised, because the scoreboard reads name, team and
    // kills while it handles the connection.
    SetProperties(*avatar, name, team, kills, serverAi);
    // Keeps a reference for the length of the test, also when the caller drops the returned item,
    // as for "Bot" and "Dax".
    players.push_back(avatar);
    Core::Game::Instance()->OnConnectPlayer.Raise(avatar);
    return avatar;
  }

  // The names of the rows in a scoreboard container, in sibling order.
  std::vector<std::string> Names(const engine::Ref<engine::Transform>& list) const {
    // A null container gives an empty list. Rows that are marked as destroyed but still hang under
    // the container are left out, so a removed player does not count.
    std::vector<std::string> names;
    if (!list) return names;
    for (int i = 0; i < list->childCount(); ++i)
      if (auto row = list->GetChild(i).gameObject().GetComponent<InGameTeamListElement>())
        if (!row->gameObject().IsDestroyed()) names.push_back(row->m_name->text());
    return names;
  }

  base::Ptr<Reseption::Rc> rc;
  std::vector<base::Ptr<AvatarItem>> players;
  // Shared by all items of a test and raised before use, so the first update carries 1.
  int32_t revision = 0;
};

TEST_F(BattleFeedTest, AKillRowNamesTheOwnUserYouAndKeepsOtherNamesAsText) {
  Build();
  auto weapon = LevelObjects::Factory::Instance()->GetWeaponSpriteHd(1);
  ASSERT_TRUE(weapon) << "the battle assets give weapon 1 an HD sprite";
  // The first two cases swap the roles: "Rook" becomes "You" as the killer but keeps the plain
  // name as the target. The weapon ids 1, 0 and -2 cover a positive id, the zero boundary and a
  // negative one. A null casterText marks the case with markup in the names.
  const struct {
    const char* killer;
    const char* target;
    int32_t weaponId;
    const char* casterText;
    const char* casterVisible;
    const char* targetVisible;
    bool weaponSprite;
  } cases[] = {
      {"Rook", "Vex", 1, "<color=green>You</color>", "You", "Vex", true},
      {"Vex", "Rook", 0, "Vex", "Vex", "Rook", false},
      {"<b>Vex</b>", "<color=red>Kai", -2, nullptr, nullptr, nullptr, false},
  };
  // No frame runs between the cases, so earlier rows stay and the expected size goes 1, 2, 3, with
  // the new row last.
  size_t count = 0;
  for (const auto& c : cases) {
    Core::Game::Instance()->GameRules_OnKill.Raise(base::NullableString(c.killer),
                                                   base::NullableString(c.target), c.weaponId);
    auto rows = KillRows();
    ASSERT_EQ(rows.size(), ++count) << c.killer;
    const auto& row = rows.back();
    if (c.casterText) {
      EXPECT_EQ(row->m_caster->text(), c.casterText);
      EXPECT_EQ(row->m_caster->VisibleText(), c.casterVisible);
      EXPECT_EQ(row->m_target->VisibleText(), c.targetVisible);
    } else {
      // Markup in a received name stays visible and styles nothing.
      EXPECT_EQ(engine::Text::StripTags(row->m_caster->text()), row->m_caster->text());
      EXPECT_EQ(engine::Text::StripTags(row->m_target->text()), row->m_target->text());
      // The piece searched for stops right after a "<" and starts right after one, so the name is
      // still found if something has been inserted behind those brackets to break the tags.
      EXPECT_NE(row->m_caster->text().find("b>Vex<"), std::string::npos);
    }
    EXPECT_EQ(row->m_weapon->sprite() == weapon, c.weaponSprite) << c.killer;
    if (!c.weaponSprite) {
      EXPECT_FALSE(row->m_weapon->sprite()) << "the template's image stays";
    }
  }
}

// The first row starts at 0 s and the second at 1 s. At 3.25 s both are below the limit; at 3.75 s
// the first is over it while the second is 2.75 s old; at 4.75 s the second has reached 3.75 s and
// is gone too.
TEST_F(BattleFeedTest, KillRowsEndAfterThreeAndAHalfSecondsAndTheListStopsListeningWhenGone) {
  Build();
  auto& onKill = Core::Game::Instance()->GameRules_OnKill;
  onKill.Raise(base::NullableString("Vex"), base::NullableString("Kai"), 0);
  Seconds(1.0f);
  onKill.Raise(base::NullableString("Kai"), base::NullableString("Vex"), 0);
  Seconds(2.25f);
  EXPECT_EQ(KillRows().size(), 2u);
  Seconds(0.5f);
  auto rows = KillRows();
  ASSERT_EQ(rows.size(), 1u) << "the first row has lived 3.75 s";
  EXPECT_EQ(rows[0]->m_caster->text(), "Kai");
  Seconds(1.0f);
  EXPECT_TRUE(KillRows().empty());

  // The count is compared with its earlier value instead of zero, since other listeners may be on
  // the event. The frame after Destroy lets the removal take effect.
  const size_t before = onKill.Count();
  engine::Destroy(Find("KillList"));
  Frames(1);
  EXPECT_EQ(onKill.Count(), before - 1);
}

TEST_F(BattleFeedTest, WithoutAnEnemyTeamEveryRowGoesToTheFirstContainerSortedByKills) {
  Build();
  auto dlg = hud->m_teamListDlg;
  ASSERT_TRUE(dlg);
  // Bo is in team 2 and still lands in the first container, because this rule view names no enemy
  // team.
  auto a = Connect(11, "Ash", 1, 3);
  auto b = Connect(12, "Bo", 2, 0);
  Connect(13, "Bot", 1, 9, true);  // server-controlled: no row
  auto c = Connect(14, "Cy", 1, 0);
  EXPECT_EQ(Names(dlg->m_myTeamList), (std::vector<std::string>{"Ash", "Bo", "Cy"}));
  EXPECT_TRUE(Names(dlg->m_enamyTeamList).empty());
  Change(*b, "kills", 5);
  Change(*c, "kills", 5);
  EXPECT_EQ(Names(dlg->m_myTeamList), (std::vector<std::string>{"Bo", "Cy", "Ash"}))
      << "kills 3, 5, 5: the two fives in their order, then the three";
  // A player who joins with kills sorts by them at the next sort.
  Connect(15, "Dax", 1, 7);
  // Dax joined with 7 kills, and it is this change that brings the sort. Ash stays last with 4
  // against the two fives, so the visible effect is Dax moving to the top: 7, 5, 5, 4.
  Change(*a, "kills", 4);
  EXPECT_EQ(Names(dlg->m_myTeamList), (std::vector<std::string>{"Dax", "Bo", "Cy", "Ash"}));

  dlg->Show(true);
  Frames(1);
  EXPECT_FALSE(dlg->m_enamyTeam->activeSelf()) << "no enemy half";
  EXPECT_EQ(Names(dlg->m_myTeamList).size(), 4u);
}

TEST_F(BattleFeedTest, RowsFollowTheirItemsTextsTeamsAndEnd) {
  BuildTeams(1);
  auto dlg = hud->m_teamListDlg;
  ASSERT_TRUE(dlg);
  auto a = Connect(11, "Ash", 1, 2);
  auto b = Connect(12, "Bo", 2, 1);
  auto c = Connect(13, "Cy<i>", 2, 0);
  EXPECT_EQ(Names(dlg->m_myTeamList), (std::vector<std::string>{"Ash"}));
  ASSERT_EQ(Names(dlg->m_enamyTeamList).size(), 2u);
  EXPECT_EQ(Names(dlg->m_enamyTeamList)[0], "Bo");
  // These handles are kept on purpose: rows[0] is Bo's and rows[1] is Cy's, and the later checks
  // read them again to show that a change rewrites the existing row. The dialog has not been shown
  // yet, hence the argument that takes in inactive rows.
  auto rows = dlg->m_enamyTeamList->GetComponentsInChildren<InGameTeamListElement>(true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(engine::Text::StripTags(rows[1]->m_name->text()), rows[1]->m_name->text());
  EXPECT_EQ(rows[0]->m_kills->text(), "1");
  EXPECT_EQ(rows[0]->m_death->text(), "1");
  EXPECT_EQ(rows[0]->m_level->text(), Core::Game::Xp2LevelName(0));

  // Texts per property.
  Change(*b, "deads", 4);
  Change(*b, "name", std::string("Bow"));
  Change(*b, "xp", 100000);
  EXPECT_EQ(rows[0]->m_death->text(), "4");
  EXPECT_EQ(rows[0]->m_name->text(), "Bow");
  EXPECT_EQ(rows[0]->m_level->text(), Core::Game::Xp2LevelName(100000));

  // A team change moves the row; so does the local player's.
  Change(*b, "team", 1);
  EXPECT_EQ(Names(dlg->m_myTeamList), (std::vector<std::string>{"Ash", "Bow"}));
  // The property has to change before the event is raised, since the rows are sorted into halves
  // by the local player's team at that moment. With team 2, Cy becomes a team mate and Ash and Bow
  // become enemies.
  Change(*item, "team", 2);
  rules->onChangeLocalPlayerTeam.Raise();
  EXPECT_EQ(Names(dlg->m_myTeamList).size(), 1u) << "only Cy shares team 2";
  EXPECT_EQ(Names(dlg->m_enamyTeamList), (std::vector<std::string>{"Ash", "Bow"}));

  dlg->Show(true);
  Frames(1);
  EXPECT_TRUE(dlg->m_enamyTeam->activeSelf());

  // A row that turns out server-controlled, and one whose item goes.
  Change(*a, "svai", 1);
  c->Destroy();
  Frames(1);
  EXPECT_EQ(Names(dlg->m_enamyTeamList), (std::vector<std::string>{"Bow"}));
  EXPECT_TRUE(Names(dlg->m_myTeamList).empty());
  // An avatar item listens to its own changes; nothing else is left.
  const size_t own =
      base::New<AvatarItem>(99, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net)
          ->PropertyChanged.Count();
  EXPECT_EQ(c->PropertyChanged.Count(), own) << "the row's subscriptions are gone";
  // Bow's row is still alive here, so destroying the dialog must take exactly one listener off the
  // item.
  const size_t left = b->PropertyChanged.Count();
  engine::Destroy(dlg->gameObject());
  Frames(1);
  EXPECT_EQ(b->PropertyChanged.Count(), left - 1);
}

}  // namespace
}  // namespace hud_test
