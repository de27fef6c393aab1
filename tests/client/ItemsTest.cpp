// Replicated items: property revisions of the local player's items, the active weapon slot,
// derived values, movement, bullets and their casters, and the local avatar's requests.

#include "client/Item.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/Failure.h"
#include "staticdb/StaticDb.h"
#include "tests/client/BattleTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EAiType;
using MMO::Common::EItemType;
using MMO::Common::PropertyTable;

// The `game` these tests use comes from GameFixture, and the two helpers add only items and
// snapshots. A helper's item is not entered into the game, so a test that needs it found by id
// must call AddItem itself.
class ItemsTest : public GameFixture {
 protected:
  // Each call gets its own blank snapshot, and the avatar id stays -1 unless a test names one.
  base::Ptr<ForeignItem> Foreign(int32_t id, int32_t avatarItemId = -1) {
    return base::New<ForeignItem>(id, EItemType::Avatar, EAiType::None, game, avatarItemId,
                                  base::New<MMO::Common::ItemReplicationSnapshot>());
  }
  base::Ptr<MMO::Common::ItemReplicationSnapshot> BulletSnapshot(int32_t casterId,
                                                                 int32_t targetId) {
    auto r = base::New<MMO::Common::ItemReplicationSnapshot>();
    // The id is taken from the first row of the static bullet table, so the snapshot names a row
    // that exists whatever the table holds. The table must not be empty, since begin() is
    // dereferenced.
    r->m_id = static_cast<int32_t>(StaticDb::Instance().bullet->begin()->first);
    r->m_casterId = casterId;
    r->m_targetId = targetId;
    r->m_weaponId = 3;
    r->m_slotId = 1;
    r->m_forward = base::New<Mathv::Vec3>(0.0f, 0.0f, 1.0f);
    return r;
  }
};

// A foreign item does not compare revisions. It starts at -1, takes 0 and then takes -5, although
// that is lower. The xp value equals the revision, so both checks show which set was applied last.
TEST_F(ItemsTest, ForeignItemsTakeEveryPropertySet) {
  auto item = Foreign(5);
  EXPECT_EQ(item->PropertyRevision(), -1);
  for (int32_t revision : {0, -5}) {
    item->OnSetPropertiesFromSv(PropertyTable{{"xp", int32_t{revision}}}, revision);
    EXPECT_EQ(item->PropertyRevision(), revision);
    EXPECT_EQ(item->Xp(), revision);
  }
}

// For the local player's items a set or a change passes only if its revision is above that of the
// last set. Only sets move that mark, so the sequence here is set 7, refused 7s, changes 9 and 8,
// then set 8.
TEST_F(ItemsTest, LocalPlayerItemsTakeOnlyNewerRevisions) {
  auto mine = base::New<MyItem>(1, EItemType::Avatar, game);
  mine->OnSetPropertiesFromSv(PropertyTable{{"xp", int32_t{7}}}, 7);
  ASSERT_EQ(mine->PropertyRevision(), 7);
  int sets = 0;
  std::vector<std::string> changes;
  // The handlers are added after the first set, so the counts start from zero with revision 7 in
  // place.
  mine->SetProperty.Add([&](Item&) { ++sets; });
  mine->PropertyChanged.Add([&](Item&, const std::string& name, const MMO::Common::PropertyValue&) {
    changes.push_back(name);
  });

  // An equal revision is already too old. Both calls are dropped whole: no event is raised and xp
  // stays 7 instead of becoming 70.
  mine->OnSetPropertiesFromSv(PropertyTable{{"xp", int32_t{70}}}, 7);
  mine->OnChangePropertiesFromSv(PropertyTable{{"kills", int32_t{1}}}, 7);
  EXPECT_EQ(sets, 0);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(mine->Xp(), 7);

  // One event is raised for each property, in the order of the table, and the values are merged
  // into what the item already holds.
  mine->OnChangePropertiesFromSv(PropertyTable{{"kills", int32_t{2}}, {"deads", int32_t{3}}}, 9);
  EXPECT_EQ(changes, (std::vector<std::string>{"kills", "deads"}));
  EXPECT_EQ(mine->PropertyRevision(), 7) << "a change leaves the revision";
  // Revision 8 is below the 9 just applied but above the set's 7, so it passes and kills goes from
  // 2 to 4. The deads value of 3 is not in this table and stays.
  mine->OnChangePropertiesFromSv(PropertyTable{{"kills", int32_t{4}}}, 8);
  EXPECT_EQ(mine->KillsStats(), 4) << "still newer than the last set";
  EXPECT_EQ(mine->DeathStats(), 3);

  // The mark is still 7, so a set with 8 is taken even though a change with 9 came earlier. The
  // new table has no kills, which therefore reads as its default 0.
  mine->OnSetPropertiesFromSv(PropertyTable{{"xp", int32_t{80}}}, 8);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(mine->PropertyRevision(), 8);
  EXPECT_EQ(mine->KillsStats(), 0) << "a set replaces the whole table";
}

// When a set carries an active slot, the slot event comes before SetProperty, so a SetProperty
// handler runs after the slot's subscribers have been told. The key with a leading x still names
// the slot in a set.
TEST_F(ItemsTest, ActiveWeaponSlotIsRaisedBeforeLaterSubscribers) {
  auto item = Foreign(5);
  std::vector<std::string> order;
  item->onChangeActiveWeaponSlot.Add(
      [&](int32_t slot) { order.push_back("slot:" + std::to_string(slot)); });
  item->SetProperty.Add([&](Item&) { order.push_back("set"); });
  item->OnSetPropertiesFromSv(
      PropertyTable{{"name", base::NullableString("a")}, {"x$wpn_atv", int32_t{2}}}, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"slot:2", "set"}));

  order.clear();
  // Both changes pass at revision 1 on a foreign item. The text "2" is not converted to a number,
  // so only the integer 7 raises the slot event, and neither change raises SetProperty.
  item->OnChangePropertiesFromSv(PropertyTable{{"$wpn_atv", base::NullableString("2")}}, 1);
  item->OnChangePropertiesFromSv(PropertyTable{{"$wpn_atv", int32_t{7}}}, 1);
  EXPECT_EQ(order, std::vector<std::string>{"slot:7"}) << "a text names no slot";
}

// Each value is read only from its expected type, and anything else gives the default: team -1, xp
// 0, attack speed 1000. The three flags test for the presence of a 32-bit integer, not its value:
// 0 makes them true, while a bool, a float or a byte leaves them false.
TEST_F(ItemsTest, DerivedValuesUseTheirDefaultsForMissingOrMistypedValues) {
  struct Case {
    const char* what;
    PropertyTable props;
    int32_t team, xp, attackSpeed;
    bool ai, serverAi, staticPos;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"empty", {}, -1, 0, 1000, false, false, false, ""},
      {"byte team", PropertyTable{{"team", uint8_t{1}}}, -1, 0, 1000, false, false, false, ""},
      {"float team", PropertyTable{{"team", 1.0f}}, -1, 0, 1000, false, false, false, ""},
      {"typed",
       PropertyTable{{"team", int32_t{2}},
                     {"xp", int32_t{30}},
                     {"attack_cd", int32_t{250}},
                     {"ai", int32_t{0}},
                     {"svai", int32_t{0}},
                     {"statpos", int32_t{0}},
                     {"name", base::NullableString("Rex")}},
       2, 30, 250, true, true, true, "Rex"},
      {"mistyped flags",
       PropertyTable{{"ai", true}, {"svai", 1.0f}, {"statpos", uint8_t{1}}, {"name", int32_t{3}}},
       -1, 0, 1000, false, false, false, ""},
  };
  for (const auto& c : cases) {
    // A new item for each case keeps values of an earlier table from hiding a missing default.
    auto item = Foreign(5);
    item->OnSetPropertiesFromSv(c.props, 0);
    EXPECT_EQ(item->Team(), c.team) << c.what;
    EXPECT_EQ(item->Xp(), c.xp) << c.what;
    EXPECT_EQ(item->AttackSpeed(), c.attackSpeed) << c.what;
    EXPECT_EQ(item->IsAiUser(), c.ai) << c.what;
    EXPECT_EQ(item->IsServerAiUser(), c.serverAi) << c.what;
    EXPECT_EQ(item->IsStaticPos(), c.staticPos) << c.what;
    EXPECT_EQ(item->Name(), base::NullableString(c.name)) << c.what;
  }
}

// A number property reads as a float from a 32-bit integer or a float, and as none otherwise.
TEST_F(ItemsTest, NumberPropertiesReadIntegersAndFloatsOnly) {
  struct Case {
    const char* what;
    MMO::Common::PropertyValue value;
    std::optional<float> number;
  };
  const std::vector<Case> cases = {
      {"integer", int32_t{-7}, -7.0f},    {"float", 2.5f, 2.5f},
      {"byte", uint8_t{3}, std::nullopt}, {"text", base::NullableString("4"), std::nullopt},
      {"flag", true, std::nullopt},
  };
  for (const auto& c : cases) {
    auto item = Foreign(6);
    PropertyTable props;
    props.Add("hp", c.value);
    item->OnSetPropertiesFromSv(props, 0);
    EXPECT_EQ(item->NumberProperty("hp"), c.number) << c.what;
    EXPECT_EQ(item->NumberProperty("hp.max"), std::nullopt) << c.what << ": absent";
  }
}

// Only Move copies the current position into the previous one. A teleport replaces the position
// alone, so the item's last step is not stretched across the jump.
TEST_F(ItemsTest, MoveKeepsThePreviousPositionAndTeleportDoesNot) {
  auto item = Foreign(5);
  int moved = 0, teleported = 0;
  item->Moved.Add([&](Item&, const base::Ptr<MMO::Common::ItemMoved>&) { ++moved; });
  item->Teleported.Add([&](Item&) { ++teleported; });
  item->Teleport(engine::Vector3(1, 2, 3), 45);
  EXPECT_EQ(item->PreviousPosition(), engine::Vector3());
  auto record = base::New<MMO::Common::ItemMoved>();
  record->m_position = base::New<Mathv::Vec3>(4.0f, 5.0f, 6.0f);
  // The record sets only a position, so the rotation from the teleport, 45, remains.
  item->Move(record);
  EXPECT_EQ(item->PreviousPosition(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(item->Position(), engine::Vector3(4, 5, 6));
  EXPECT_EQ(item->Rotation(), 45);
  // The previous position stays (1, 2, 3), where the move began, and does not become (4, 5, 6).
  item->Teleport(engine::Vector3(7, 8, 9), 10);
  EXPECT_EQ(item->PreviousPosition(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(teleported, 2);
}

// Ownership and team come from the caster named in the snapshot, not from the avatar id given to
// the constructor.
TEST_F(ItemsTest, BulletFollowsItsCaster) {
  game->OnEnterToWorld(1, engine::Vector3(), 0, nullptr);
  auto caster = base::Cast<Item>(game->Avatar());
  caster->OnChangePropertiesFromSv(PropertyTable{{"team", int32_t{1}}}, 0);
  auto target = Foreign(2);
  // The target is entered before the bullet is made, so that id 2 in the snapshot leads to an
  // item.
  game->AddItem(target);

  // The subscription names another avatar, but the caster is the local player.
  auto bullet = base::New<Items::Bullet>(9, EItemType::Avatar, game, 2, BulletSnapshot(1, 2));
  // The bullet was constructed with the Avatar type and still reports Bullet.
  EXPECT_EQ(bullet->Type(), EItemType::Bullet);
  EXPECT_TRUE(bullet->IsMine());
  EXPECT_EQ(bullet->Team(), 1);
  EXPECT_EQ(bullet->Caster(), caster);
  EXPECT_EQ(bullet->TargetItemId, 2);
  EXPECT_EQ(bullet->Target, base::Ptr<Item>(target));
  EXPECT_EQ(bullet->StartForward, engine::Vector3(0, 0, 1));

  // The team is looked up through the caster at each call. Once the caster is removed the answer
  // falls from 1 to -1, with the bullet itself untouched.
  ASSERT_TRUE(game->RemoveItem(caster));
  EXPECT_EQ(bullet->Team(), -1) << "the caster has left";
  EXPECT_EQ(bullet->Caster(), nullptr);

  // Caster 3 is not the local player, and target -1 stands for no target, which gives a null
  // Target.
  auto untargeted = base::New<Items::Bullet>(10, EItemType::Bullet, game, 2, BulletSnapshot(3, -1));
  EXPECT_FALSE(untargeted->IsMine());
  EXPECT_EQ(untargeted->TargetItemId, -1);
  EXPECT_EQ(untargeted->Target, nullptr);
}

// Construction fails by exception in two distinct ways: KeyNotFound when the static row is
// missing, NullReference when there is no snapshot. A bullet looks up its row by m_id, a weapon by
// m_weaponId.
TEST_F(ItemsTest, ItemsWithoutTheirRowOrSnapshotCannotBeMade) {
  auto snapshot = BulletSnapshot(1, -1);
  snapshot->m_id = -12345;
  EXPECT_THROW(base::New<Items::Bullet>(9, EItemType::Bullet, game, 0, snapshot),
               base::KeyNotFound);
  auto weaponSnapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
  weaponSnapshot->m_weaponId = -12345;
  EXPECT_THROW(base::New<Items::Weapon>(9, EItemType::Weapon, game, 0, weaponSnapshot),
               base::KeyNotFound);
  EXPECT_THROW(base::New<Items::Weapon>(9, EItemType::Weapon, game, 0, nullptr),
               base::NullReference);
  EXPECT_THROW(base::New<Items::Bullet>(9, EItemType::Bullet, game, 0, nullptr),
               base::NullReference);
}

// A true result from the local avatar does not mean that the request was carried out. TryAttack is
// the exception here and reports false without a weapon.
TEST_F(ItemsTest, LocalAvatarRequestsAnswerTrueEvenWhenRefused) {
  auto mine = base::New<MyItem>(1, EItemType::Avatar, game);
  EXPECT_TRUE(mine->RequestMove(0.03f, engine::Vector3(1, 0, 1), 3));
  EXPECT_TRUE(mine->RequestLookToPoint(engine::Vector3(0, 0, 5)));
  EXPECT_TRUE(mine->RequestJump());
  EXPECT_TRUE(mine->TryCreateExplosion(engine::Vector3(), 2, 3, 4));
  EXPECT_EQ(game->LostMoveFrame, 1) << "a refused move still counts";
  EXPECT_FALSE(mine->TryAttack(0, engine::Vector3(), engine::Vector3()))
      << "no inventory, no weapon";
  // A foreign item answers false to the same calls, so true marks the local avatar's own handling.
  auto other = Foreign(2);
  EXPECT_FALSE(other->RequestMove(0.03f, engine::Vector3(), 0));
  EXPECT_FALSE(other->RequestJump());
}

// An item does not keep its game alive. After the fixture lets go of it, both reaching the game
// and making a request throw NullReference.
TEST_F(ItemsTest, ItemOfAGoneClientFailsItsRequestsSafely) {
  auto mine = base::New<MyItem>(1, EItemType::Avatar, game);
  game->OnQuit();
  game = nullptr;
  EXPECT_THROW(mine->RequestJump(), base::NullReference);
  EXPECT_THROW(mine->Game(), base::NullReference);
}

}  // namespace
}  // namespace client_test
