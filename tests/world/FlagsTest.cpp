// Capture the flag's flags and markers, domination's capture-point markers and the team
// visibility component: placement on a carrier and off it, carriers without a view or mount,
// a carrier that leaves or whose model is rebuilt, markers in order, and the team notices.

#include <string>
#include <vector>

#include "client/objects/ServerWorldObjects.h"
#include "game/TankView.h"
#include "game/WeaponSlot.h"
#include "tests/world/RuleViewsSupport.h"
#include "world/CTFView.h"
#include "world/Domination.h"
#include "world/TeamDeathmatch.h"
#include "world/TeamVisibleChange.h"

namespace worldtest {
namespace {

using engine::Vector3;
using MMO::Common::PropertyTable;
using SlotType = LevelObjects::TankView::EWeaponSlotType;

// Checks each component on its own to within 0.0001, since a world position read back after a
// change of parent has gone through float transforms. The text names the step in a failure
// message.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// A quaternion and its negation describe the same turn, so the size of the dot product is compared
// with 1, not the components: (0,0,0,1) against (0,0,0,-1) gives -1 and passes. Both inputs must
// have unit length. The dot product is the cosine of half the angle between them, so 0.0001 lets
// through a difference of about 1.6 degrees.
void ExpectSameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                        const std::string& what) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4f) << what;
}

// Drives the flag of team 1 through its own event and property entry points and then looks at
// where its model hangs. The flag of team 2 is there for the marker test.
class FlagsTest : public RuleViewsTest {
 protected:
  // The template, the marker root and both flags have to be assigned before the first frame,
  // because that frame runs Init, which makes the markers from them.
  FlagsTest() {
    view = MakeView<Rules::CTFView>();
    labels = engine::GameObject::Create("Labels");
    view->m_lablesRoot = engine::Ref<engine::Transform>(labels->transform());
    view->m_flagViewPref = TemplateWith<RecordingFlagMarker>("FlagMarker");
    view->m_flagTeam1 = MakeFlag("Flag1", 1);
    view->m_flagTeam2 = MakeFlag("Flag2", 2);
    flag = view->m_flagTeam1;
    loop.Frame();
  }
  // The model is a child node apart from the flag's own node, so it can be hung on a carrier while
  // the TeamFlag component stays where it is.
  static engine::Ref<World::Objects::TeamFlag> MakeFlag(const std::string& name, int32_t team) {
    auto go = engine::GameObject::Create(name);
    auto f = go->AddComponent<World::Objects::TeamFlag>();
    f->teamId = team;
    auto model = engine::GameObject::Create(name + "Model");
    model->transform().SetParent(&go->transform(), false);
    f->m_view = engine::Ref<engine::Transform>(model->transform());
    return f;
  }
  // The server's position event: the flag at `pos`, carried by `itemId` (negative: nobody).
  void Move(const Vector3& pos, int32_t itemId) {
    PropertyTable t;
    t.Add("pos", base::New<Mathv::Vec3>(pos.x, pos.y, pos.z));
    t.Add("itemid", itemId);
    // The event is handed over directly, with no frame run, so the tests can check the placement
    // right after the call.
    flag->HandleEvent(0, t);
  }
  void State(int32_t state) { flag->SetProperty("state", std::any(state)); }
  // A carrier avatar with its model.
  base::Ptr<AvatarItem> Carrier(int32_t id) {
    auto item = AddForeign(id);
    // The first full property set gives the avatar its model and with it the mount. After
    // AddForeign alone there is a view but no model.
    SetProperties(*item, 1);
    return item;
  }
  // Looks the slot up afresh on each call, so after a rebuild it gives the mount of the new model.
  // The item must have both a view and a model here; a missing AUTO1 slot comes back as an empty
  // reference.
  static engine::Ref<Core::Weapon::WeaponSlot> MountOf(const Item& item) {
    return ViewOf(item)->View()->GetWeaponSlot(SlotType::AUTO1);
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on. Placement is compared
  // in the mount's local space, so the expected values hold wherever the carrier stands or faces.
  void ExpectOnMount(const Item& item, const std::string& what) {
    auto mount = MountOf(item);
    ASSERT_TRUE(mount) << what;
    ASSERT_TRUE(flag->m_view) << what;
    EXPECT_EQ(flag->m_view->parentRaw(), &mount->transform()) << what;
    ExpectNear(flag->m_view->localPosition(), Rules::CTFView::kFlagLocalPosition, what);
    ExpectSameRotation(flag->m_view->localRotation(),
                       engine::Quaternion::Euler(-25.616f, -123.986f, -55.849f), what);
  }

  engine::Ref<Rules::CTFView> view;
  engine::Ref<engine::GameObject> labels;
  // The flag under test, the same object as the view's m_flagTeam1.
  engine::Ref<World::Objects::TeamFlag> flag;
};

TEST_F(FlagsTest, InitMakesAMarkerPerFlagInOrder) {
  auto markers = labels->GetComponentsInChildren<RecordingFlagMarker>();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]->flag, view->m_flagTeam1);
  EXPECT_EQ(markers[1]->flag, view->m_flagTeam2);
  // A count of 1 shows that the marker was set up once, not again by a later step of the start.
  EXPECT_EQ(markers[0]->inits, 1);
  EXPECT_EQ(markers[0]->transform().parentRaw(), &labels->transform());
  EXPECT_TRUE(view->HaveEnamyTeam());
}

TEST_F(FlagsTest, ACarrierTakesTheFlagOnItsMountAndALostFlagStandsWhereItWas) {
  auto carrier = Carrier(70);
  ViewOf(*carrier)->transform().SetPosition(Vector3(20, 0, 30));
  // The carrier is turned so that the carried flag has a rotation of its own in the world; the
  // reset to identity after the loss can then be told from a rotation that was merely kept.
  ViewOf(*carrier)->transform().SetEulerAngles(Vector3(0, 90, 0));
  State(2);
  Move(Vector3(20, 0, 30), carrier->Id());
  ExpectOnMount(*carrier, "carried");

  // Taken while the flag is on the mount, whose offset makes this differ from the carrier's own
  // position. Losing the flag must keep this point although the parent changes.
  const Vector3 before = flag->m_view->position();
  State(1);
  // A lost flag goes to the scene root, not back under the node of its TeamFlag.
  EXPECT_EQ(flag->m_view->parentRaw(), nullptr);
  ExpectNear(flag->m_view->position(), before, "kept in the world");
  ExpectSameRotation(flag->m_view->localRotation(), engine::Quaternion::identity(), "reset");
  // State 2 alone moves nothing.
  State(2);
  EXPECT_EQ(flag->m_view->parentRaw(), nullptr);
}

TEST_F(FlagsTest, NoCarrierItemViewOrMountLeavesTheFlagAlone) {
  // The parent before any event. The view must not touch it in the cases below, even though the
  // flag still takes the position sent with the event.
  auto* home = flag->m_view->parentRaw();
  Move(Vector3(1, 0, 1), -1);   // nobody
  Move(Vector3(1, 0, 1), 999);  // an unknown avatar
  auto bare = AddForeign(71);   // a view, no model yet
  Move(Vector3(1, 0, 1), bare->Id());
  auto viewless = AddForeign(76);  // no scene view at all
  SetProperties(*viewless, 1);
  // The scene view hangs on the item's user data; emptying it leaves an item that is found by its
  // id but leads to no view.
  viewless->SetUserData(std::any());
  Move(Vector3(1, 0, 1), viewless->Id());
  EXPECT_EQ(flag->m_view->parentRaw(), home);
  ExpectNear(flag->m_view->position(), Vector3(1, 0, 1), "moved by the flag itself");

  auto noMount = Carrier(72);
  // The model stays complete, but with every slot retyped the search for AUTO1 finds nothing. This
  // separates a missing mount from a missing model.
  for (const auto& slot : ViewOf(*noMount)->View()->m_weaponSlots) slot->m_type = SlotType::PISTOL;
  Move(Vector3(2, 0, 2), noMount->Id());
  EXPECT_EQ(flag->m_view->parentRaw(), home);
}

TEST_F(FlagsTest, ACarrierThatLeavesDropsTheFlagInPlace) {
  auto carrier = Carrier(73);
  ViewOf(*carrier)->transform().SetPosition(Vector3(-4, 0, 9));
  Move(Vector3(-4, 0, 9), carrier->Id());
  ExpectOnMount(*carrier, "carried");
  const Vector3 before = flag->m_view->position();
  // Held before the removal, because the item is no guide to its view afterwards. The reference
  // turns false once the object is destroyed.
  auto carrierView = ViewOf(*carrier);
  net->RemoveItem(carrier);
  loop.Frame();
  loop.Frame();
  EXPECT_FALSE(carrierView) << "the carrier's view is gone";
  // The flag's model was a child of the carrier's and would have been destroyed along with it, had
  // it not been taken off first.
  ASSERT_TRUE(flag->m_view) << "the flag is not";
  EXPECT_EQ(flag->m_view->parentRaw(), nullptr);
  ExpectNear(flag->m_view->position(), before, "kept in the world");
  // The model now sits at the scene root, so moving the flag's node alone would not carry it
  // along; the new position has to reach the model itself.
  Move(Vector3(5, 0, 5), -1);
  ExpectNear(flag->m_view->position(), Vector3(5, 0, 5), "later moves work");
}

TEST_F(FlagsTest, ARebuiltCarrierModelGetsTheFlagBackAndANewCarrierTakesOver) {
  auto carrier = Carrier(74);
  Move(Vector3(0, 0, 0), carrier->Id());
  ExpectOnMount(*carrier, "carried");
  // Kept to prove that the rebuild really replaced the model. Without that, the mount check below
  // could pass on the old one.
  auto oldModel = ViewOf(*carrier)->View();
  SetProperties(*carrier, 1);  // a second full set rebuilds the model
  EXPECT_FALSE(oldModel);
  ASSERT_TRUE(flag->m_view) << "the flag outlived the old model";
  ExpectOnMount(*carrier, "on the new model");

  // A new carrier: the old one's rebuild and departure no longer move the flag.
  auto next = Carrier(75);
  ViewOf(*next)->transform().SetPosition(Vector3(8, 0, 8));
  Move(Vector3(8, 0, 8), next->Id());
  ExpectOnMount(*next, "second carrier");
  // Both events moved the flag while this avatar carried it. Now they must be ignored, or the flag
  // would jump back to the first carrier or drop to the ground.
  SetProperties(*carrier, 1);
  net->RemoveItem(carrier);
  loop.Frame();
  ExpectOnMount(*next, "still the second carrier's");
}

class DominationMarkersTest : public RuleViewsTest {};

// B sits in a group between A and C, so the expected order A, B, C is a depth-first walk of the
// hierarchy. Hidden is inactive and Outside is not below the view, which leaves three markers out
// of five points.
TEST_F(DominationMarkersTest, AMarkerPerActivePointBelowTheViewInHierarchyOrder) {
  using MMO::Server::World::Objects::DominationPoint;
  auto view = MakeView<Rules::Domination>();
  auto point = [&](const std::string& name, engine::GameObject* parent) {
    auto go = engine::GameObject::Create(name);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    return go->AddComponent<DominationPoint>();
  };
  auto a = point("A", &view->gameObject());
  auto group = engine::GameObject::Create("Group");
  group->transform().SetParent(&view->transform(), false);
  auto b = point("B", group.get());
  auto hidden = point("Hidden", &view->gameObject());
  hidden->gameObject().SetActive(false);
  auto c = point("C", &view->gameObject());
  auto outside = point("Outside", nullptr);
  auto parent = engine::GameObject::Create("PointsUi");
  // Off the origin on purpose: a marker that kept a world position of zero would end up at local
  // (-100, -50, 0) and fail the placement check.
  parent->transform().SetPosition(Vector3(100, 50, 0));
  view->m_uiLableParant = engine::Ref<engine::Transform>(parent->transform());
  view->m_dominationPointsPref = TemplateWith<RecordingPointMarker>("PointMarker");
  loop.Frame();
  // The start alone makes no markers; they appear once the local player has joined.
  EXPECT_TRUE(parent->GetComponentsInChildren<RecordingPointMarker>().empty());

  auto me = AddLocal(80);
  ASSERT_TRUE(view->LocalPlayer) << "the base part ran";
  auto markers = parent->GetComponentsInChildren<RecordingPointMarker>();
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0]->point, a);
  EXPECT_EQ(markers[1]->point, b);
  EXPECT_EQ(markers[2]->point, c);
  for (const auto& marker : markers) {
    EXPECT_EQ(marker->transform().parentRaw(), &parent->transform());
    ExpectNear(marker->transform().localPosition(), Vector3(0, 0, 0), "local placement");
  }
}

class TeamVisibilityTest : public RuleViewsTest {
 protected:
  // The team and both flags are set before the next frame, so the component starts with its final
  // settings.
  engine::Ref<Rules::TeamVisibleChange> Visibility(int32_t team, bool friendFlag, bool enemyFlag) {
    auto v = engine::GameObject::Create("Shown")->AddComponent<Rules::TeamVisibleChange>();
    v->m_iTeamId = team;
    v->m_bVisibleIfFriend = friendFlag;
    v->m_bVisibleIfEnamy = enemyFlag;
    return v;
  }
};

// Every object belongs to team 1. With both flags set the enemy rule decides: team 1 does not see
// the object and team 2 does. With neither set it stays visible to both.
TEST_F(TeamVisibilityTest, EachFlagFollowsTheLocalTeamFromItsFirstValue) {
  struct Case {
    std::string name;
    bool friendFlag, enemyFlag;
    bool shownToTeam1, shownToTeam2;
  };
  const std::vector<Case> cases = {
      {"friend", true, false, true, false},
      {"enemy", false, true, false, true},
      {"both: the enemy flag first", true, true, false, true},
      {"neither", false, false, true, true},
  };
  auto view = MakeView<Rules::TeamDeathmatch>();
  std::vector<engine::Ref<Rules::TeamVisibleChange>> objects;
  for (const Case& c : cases) objects.push_back(Visibility(1, c.friendFlag, c.enemyFlag));
  // The components need to be following the view before the avatar joins, or they would miss the
  // first team notice.
  loop.Frame();
  loop.Frame();
  auto me = AddLocal(90);
  SetProperties(*me, 2);  // the first full set raises the notice too
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(objects[i]->gameObject().activeSelf(), cases[i].shownToTeam2) << cases[i].name;
  // The object with only the friend flag was switched off for team 2 and has to come back now, so
  // the subscription must keep working while its object is inactive.
  Change(*me, "team", int32_t(1));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(objects[i]->gameObject().activeSelf(), cases[i].shownToTeam1) << cases[i].name;
}

TEST_F(TeamVisibilityTest, ItWaitsForALateViewAndLeavesOnlyItsOwnSubscription) {
  auto v = Visibility(1, false, true);
  loop.RunFrames(5);
  EXPECT_FALSE(v->Followed()) << "no rule view yet";
  auto first = MakeView<Rules::TeamDeathmatch>();
  loop.Frame();
  loop.Frame();
  ASSERT_EQ(v->Followed(), engine::Ref<GameRules>(first.get()));

  // Another view is registered; destroying the component removes its subscription from the
  // view it followed, and leaves the new view's subscribers alone.
  auto second = MakeView<Rules::TeamDeathmatch>();
  loop.Frame();
  // Counts the calls of an unrelated subscriber of the second view.
  int others = 0;
  second->onChangeLocalPlayerTeam.Add([&] { ++others; });
  engine::Destroy(v->gameObject());
  loop.Frame();
  // Raising the first view's event after the component is gone shows that no stale handler is left
  // on it. It does not add to the count, so the 1 below comes from the second view alone.
  first->onChangeLocalPlayerTeam.Raise();
  second->onChangeLocalPlayerTeam.Raise();
  EXPECT_EQ(others, 1);
}

}  // namespace
}  // namespace worldtest
