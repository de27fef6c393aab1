/*
 * Pins down the world vocabulary and the behaviour of observable properties and scene records.
 * Property keys and enum numbers are compared with literal values, so a rename or a reordered
 * enumerator fails here. The property test follows one value through its listeners, first by the
 * typed interface and then by the generic one that takes std::any. The scene test reads the member
 * tables of the description records and checks their names and order.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/WorldObjects.h"
#include "protocol/WorldRules.h"
#include "protocol/WorldScene.h"

namespace {

namespace Rules = World::Rules;
namespace Types = World::SceneObjectTypes;

// Modes number their own events from _CHILDS_EVENTS_BEGIN, which is 4, so the same number means
// different things in different modes: 4 is ON_CHANGE_SCORE in CTF but ON_CHANGE_RANKS in
// Deathmatch. A number can only be read together with its mode.
TEST(WorldVocabulary, RulesNamesAndEventNumbers) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {Rules::Base::SpawnDelay, "spawnDelay"},
      {Rules::Base::RoundTime, "roundTime"},
      {Rules::Base::State, "state"},
      {Rules::Base::Property_ItemTeam, "team"},
      {Rules::Base::Property_ItemKills, "kills"},
      {Rules::Base::Property_ItemDeads, "deads"},
      {Rules::Base::Property_AccountId, "accId"},
      {Rules::CTF::State, "state"},
      {Types::ActivationTrigger::activationRule, "activationRule"},
      {Types::ActivationTrigger::bound, "bound"},
      {Types::ActivationTrigger::objects, "objects"},
      {Types::Destroyable::hp, "hp"},
      {Types::Destroyable::teamId, "teamId"},
      {Types::Destroyable::isDead, "isDead"},
      {Types::Destroyable::bound, "bound"},
      {Types::DominationPoint::TeamId, "teamId"},
      {Types::DominationPoint::CaptureProgress, "captureProgress"},
      {Types::DominationPoint::Radius, "radius"},
      {Types::DominationPoint::CaptureSpeed, "captureSpeed"},
      {Types::DominationPoint::CaptureTeam, "captureTeam"},
      {Types::PlayerSpawnPoint::TeamId, "teamId"},
      {Types::SpawnPoint::Prototype, "prototype"},
      {Types::SpawnPoint::MaxCount, "max_count"},
      {Types::SpawnPoint::Delay, "delay"},
      {Types::TeamFlag::Pos, "pos"},
      {Types::TeamFlag::Owner, "itemid"},
  };
  // Both sides are string views, so the text is compared and not the pointers.
  for (const auto& [got, want] : names) EXPECT_EQ(got, want);

  const std::pair<int, int> numbers[] = {
      {static_cast<int>(Rules::Base::EStates::PRE_BATTLE), 0},
      {static_cast<int>(Rules::Base::EStates::_CHILDS_STATES_BEGIN), 2},
      {static_cast<int>(Rules::Base::EEvents::ON_SYNCH_ALIVE), 3},
      {static_cast<int>(Rules::Base::EEvents::_CHILDS_EVENTS_BEGIN), 4},
      {static_cast<int>(Rules::CTF::EEvents::ON_CHANGE_SCORE), 4},
      {static_cast<int>(Rules::Deathmatch::EEvents::ON_CHANGE_RANKS), 4},
      {static_cast<int>(Rules::Domination::EEvents::ON_CHANGE_SCORE), 4},
      {static_cast<int>(Rules::TeamBattleRoyale::EEvents::ON_SYNCH_ALIVE), 4},
      {static_cast<int>(Rules::TeamBattleRoyale::EEvents::ON_SYNCH_SELECT_SPAWN), 5},
      {static_cast<int>(Rules::TeamBattleRoyale::EEvents::ON_CHANGE_GAME_STATE), 6},
      {static_cast<int>(Rules::TeamDeathmatch::EEvents::ON_CHANGE_SCORE), 4},
      {static_cast<int>(Types::EActivationRule::PLAYERS), 1},
      {static_cast<int>(Types::Destroyable::Events::ON_REVIVE), 1},
      {static_cast<int>(Types::TeamFlag::EFlagState::eIN_PLAYER), 2},
      {static_cast<int>(Types::TeamFlag::Events::ON_UPDATE_POS), 0},
      {static_cast<int>(Types::AirDropSpawn::Events::ON_DROP), 0},
  };
  for (const auto& [got, want] : numbers) EXPECT_EQ(got, want);
  // The enumerator's name is available as text too, spelled as in the code.
  EXPECT_EQ(base::EnumName(Rules::TeamBattleRoyale::EEvents::ON_SYNCH_SELECT_SPAWN),
            "ON_SYNCH_SELECT_SPAWN");
}

// One call a listener received, kept so that the count and the arguments can be checked
// afterwards.
struct Call {
  std::string name;
  int value;
};

// Listener a is added plainly and b with the flag that calls it at once with the current value.
// That is why b stays one call ahead until a is removed.
TEST(WorldProperty, ListenersHearChangesOnly) {
  World::Property<int> p("hp", 10);
  std::vector<Call> a, b;
  // The returned token is what RemoveListener needs later; b is never removed, so its token is
  // dropped.
  auto ta = p.AddListener([&](const std::string& n, const int& v) { a.push_back({n, v}); });
  p.AddListener([&](const std::string& n, const int& v) { b.push_back({n, v}); }, true);
  ASSERT_EQ(b.size(), 1u);  // the initial call
  EXPECT_EQ(b[0].value, 10);
  EXPECT_TRUE(a.empty());

  p.SetValue(10);  // unchanged: nobody is called
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 1u);
  p.SetValue(7);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].name, "hp");
  EXPECT_EQ(a[0].value, 7);
  EXPECT_EQ(b.size(), 2u);

  // After this only b hears the change to 3: a stays at one call and b goes from two to three.
  EXPECT_TRUE(p.RemoveListener(ta));
  World::IProperty& generic = p;
  // Through the base interface the value arrives as std::any and must hold exactly the property's
  // type. A float is not converted to int, and an empty any is refused as well; both throw and
  // leave the value at 3.
  generic.SetValue(std::any(3));
  EXPECT_EQ(p.Value(), 3);
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(b.size(), 3u);
  EXPECT_THROW(generic.SetValue(std::any(3.0f)), base::InvalidCast);
  EXPECT_THROW(generic.SetValue(std::any()), base::InvalidCast);
  EXPECT_EQ(p.Value(), 3);

  World::Property<std::string> s("name", "");
  // Listeners are given the name the property has when it changes, not the one it was built with.
  s.SetName("title");
  std::string heard;
  s.AddListener([&](const std::string& n, const std::string&) { heard = n; });
  s.SetValue(std::string("x"));
  EXPECT_EQ(heard, "title");
}

// Lists the members of T in the order of its reflection table. The result holds views and copies
// no text.
template <class T>
std::vector<std::string_view> MemberNames() {
  std::vector<std::string_view> out;
  for (const base::Member& m : base::TypeOf<T>().Members()) out.push_back(m.name);
  return out;
}

// Order matters as much as spelling here, since the vectors are compared element by element.
TEST(WorldScene, DescriptionRecordsKeepTheirFieldOrder) {
  // The level description is written one element per field, in this order.
  using V = std::vector<std::string_view>;
  EXPECT_EQ(MemberNames<World::SceneSerializeWrapper>(), (V{"name", "rulesObjectIds", "objects"}));
  EXPECT_EQ(MemberNames<World::SceneObjectSerializeWrapper>(),
            (V{"id", "type", "rulesType", "pos", "rot", "parentId", "updatable", "enabled",
               "properties", "brothers"}));
  EXPECT_EQ(MemberNames<World::SOPropertyWrapper>(), (V{"name", "value"}));
  EXPECT_EQ(MemberNames<World::SceneObjectId>(), (V{"id"}));
  // An empty string is the passing result.
  EXPECT_EQ(base::CheckMemberLayout<World::SceneObjectSerializeWrapper>(), "");
  EXPECT_EQ(base::CheckMemberLayout<World::SceneSerializeWrapper>(), "");

  World::SOPropertyWrapper prop;
  prop.name = "target";
  World::SceneObjectId none;
  none.id = -1;
  // The value is a std::any, so it can carry an object id as well as plain values. Reading it back
  // needs the exact type, or any_cast throws.
  prop.value = none;
  EXPECT_EQ(std::any_cast<World::SceneObjectId>(prop.value).id, -1);
}

}  // namespace
