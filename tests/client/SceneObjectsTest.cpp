/*
 * Drives a loaded scene with replicated property sets and events and checks how its objects react,
 * with the host and the object services replaced by fakes. The fixture loads a registered map and
 * runs it until its objects have started; Replicate() and Send() then wrap a property table with
 * an object id and pass it to the scene. Reactions are read from the map's own references, from
 * subscribers and from the list of effects kept by the fake services. Scene time matters, because
 * some reactions are silent during the initial window, so the large test works through its early
 * steps before advancing the clock. The remaining tests script the random source for bonus draws
 * and feed the flag malformed event parameters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/objects/ServerWorldObjects.h"
#include "client/objects/WorldObjects.h"
#include "client/testing/SceneFixture.h"
#include "client/testing/SceneObjectsFixture.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "staticdb/rules/BonusDb.h"

namespace {

using engine::Color;
using engine::Vector3;
using engine::Vector4;
using MMO::Common::PropertyTable;
using MMO::Common::PropertyValue;
using World::testing::FakeSceneHost;
using World::testing::FakeSceneObjectServices;
using World::testing::ObjectsMap;
using World::testing::Props;

// Property tables carry vectors as pointers to Mathv::Vec3, not as engine::Vector3, so the values
// sent go through this helper while the expected positions use the engine type.
base::Ptr<Mathv::Vec3> V3(float x, float y, float z) {
  return base::New<Mathv::Vec3>(x, y, z);
}

MMO::Common::SceneObjectReplication Replication(int32_t id, const PropertyTable& table) {
  MMO::Common::SceneObjectReplication r;
  r.m_id = id;
  r.m_properties = base::New<MMO::Common::ItemCustomProperties>(table);
  return r;
}

// An empty table still produces a parameter object, so an event sent without parameters does not
// carry a null pointer.
MMO::Common::SceneObjectEvent Event(int32_t id, int32_t eventId, const PropertyTable& table) {
  MMO::Common::SceneObjectEvent e;
  e.m_id = id;
  e.m_eventId = eventId;
  e.m_params = base::New<MMO::Common::ItemCustomProperties>(table);
  return e;
}

// Compares each axis with a tolerance of 0.001, for positions that come out of float arithmetic,
// such as 2.7 after sinking. The text in what tells apart several checks made in one step.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class SceneObjects : public ::testing::Test {
 protected:
  // The fakes and the map must be in place before LoadScene, which looks the scene up by name. One
  // frame starts the scene and the next its objects; with a single frame the tests would meet
  // objects that have not started. The final assertion guards scene(), which dereferences the
  // pointer: when it fails, gtest skips the test body.
  void SetUp() override {
    host = FakeSceneHost::Install();
    services = FakeSceneObjectServices::Install();
    map.Register();
    engine::SceneManager::LoadScene("ObjectsMap");
    loop.Frame();  // the scene starts
    loop.Frame();  // its objects start
    ASSERT_TRUE(map.scene);
  }

  World::Scene& scene() { return *map.scene; }
  void Replicate(int32_t id, const PropertyTable& table) {
    scene().OnReplicationEvent(Replication(id, table));
  }
  void Send(int32_t id, int32_t eventId, const PropertyTable& params = {}) {
    scene().OnSceneObjectEvent(Event(id, eventId, params));
  }
  // Measured from the scene's own start, not from the start of the loop, because the initial
  // window is counted from there.
  float SinceStart() const { return engine::Time::time() - map.scene->SceneStartTime(); }

  // Members are destroyed in reverse order, so the loop declared first outlives the map, the fakes
  // and the log capture.
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<FakeSceneHost> host;
  base::Ptr<FakeSceneObjectServices> services;
  ObjectsMap map;
};

// One row per kind: steps inside the 5 s initial window, then steps after it. Each step applies
// a replicated property set or sends an event, names how many pooled effects it spawns, and checks
// the kind's reactions.
TEST_F(SceneObjects, EveryKindReactsToItsPropertiesAndEventsInsideAndAfterTheInitialWindow) {
  namespace Sv = MMO::Server::World::Objects;
  struct Step {
    const char* what;
    PropertyTable props;  // replicated when not empty
    // Optional because 0 is a real event id here, used for ON_DROP, ON_DEATH and ON_UPDATE_POS,
    // and so cannot stand for no event.
    std::optional<int32_t> eventId;
    PropertyTable params;
    size_t effects;  // spawned through the pool factory by this step
    // Runs after the properties and the event have been applied. It may also advance the loop or
    // call the scene itself.
    std::function<void()> check;
  };
  struct Row {
    const char* kind;
    int32_t id;
    // Steps of a row run in order on the same object, and later ones rely on the state left by
    // earlier ones, including the step from inside to after.
    std::vector<Step> inside, after;
  };

  // Subscribers, as the rule views and markers make them.
  int flagStateChanges = 0;
  // Holds an entry for each notification, including empty pointers, so a dropped flag can be told
  // from a flag that raised nothing.
  std::vector<base::Ptr<Item>> carriers;
  map.flag->onChangeState.Add([&] { ++flagStateChanges; });
  map.flag->onAttachToItem.Add([&](const base::Ptr<Item>& item) { carriers.push_back(item); });
  std::vector<int32_t> bonuses;
  map.bonus->onChangeBonus.Add([&](int32_t id) { bonuses.push_back(id); });
  std::vector<int32_t> pointTeams;
  std::vector<float> pointProgress;
  map.point->onChangeTeam.Add([&](int32_t team) { pointTeams.push_back(team); });
  map.point->onChangeCaptureProgress.Add([&](float p) { pointProgress.push_back(p); });
  const base::Ptr<Item> carrier = FakeSceneObjectServices::Avatar(31);
  // Makes id 31 resolvable for the flag's events. Id 77 is deliberately left out and serves as the
  // unknown avatar.
  services->avatars.Set(31, carrier);

  auto activeFrames = [&] {
    std::vector<bool> out;
    for (const auto& f : map.frames) out.push_back(f->activeSelf());
    return out;
  };
  // The order is initPoint, frendPoint, enamyPoint. A neutral point therefore gives {true, false,
  // false}, one held by the local team {false, true, false} and one held by another team {false,
  // false, true}.
  auto shownPoints = [&] {
    return std::vector<bool>{map.initPoint->activeSelf(), map.frendPoint->activeSelf(),
                             map.enamyPoint->activeSelf()};
  };
  // The two colours are separate arguments because their alpha can differ: an owned point has an
  // opaque material but particles at 0.15.
  auto pointColours = [&](const Color& material, const Color& particles) {
    EXPECT_EQ(map.point->ColorizeMaterial()->GetColor("_FirstColor"), material);
    for (const auto& ps : map.point->DecorParticles()) EXPECT_EQ(ps->main().startColor, particles);
  };
  auto deadZone = [&] { return map.ground->GetVector("_DeadZoneParams"); };
  // Kept across steps. A reference to a destroyed engine object tests false, which is how later
  // steps see that the copy is really gone and not merely forgotten by its owner.
  engine::Ref<engine::GameObject> wreck, explosion;
  float zoneRadius = 0.0f;

  // The table is only built here; the checks run later and capture the locals above by reference.
  // All inside steps of all rows run before the first after step, so counters and the effects list
  // carry over between the two passes.
  const std::vector<Row> rows = {
      {"ActivationTrigger",
       ObjectsMap::kTrigger,
       {{"bound",
         Props({{"bound", V3(5, 6, 7)}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(*map.trigger->bound, Mathv::Vec3(5, 6, 7)); }}},
       {{"an unknown property",
         Props({{"speed", 1.0f}}),
         {},
         {},
         0,
         [&] { EXPECT_FALSE(map.trigger->IsHaveProperty("speed")); }}}},
      {"AirDropSpawn",
       ObjectsMap::kAirDrop,
       {{"ON_DROP",
         {},
         0,
         {},
         0,
         [&] {
           // The drop becomes a child of the spawn point with no offset and unit scale, so it
           // appears exactly where the point stands.
           ASSERT_TRUE(map.airDrop->DropView());
           engine::Transform& t = map.airDrop->DropView()->transform();
           EXPECT_TRUE(t.parent() == engine::Ref<engine::Transform>(&map.airDrop->transform()));
           EXPECT_EQ(t.localPosition(), Vector3());
           EXPECT_EQ(t.localScale(), Vector3::one());
           EXPECT_TRUE(map.airDrop->DropView()->IsInState("airdrop"));
         }},
        {"another event",
         {},
         1,
         {},
         0,
         [&] { EXPECT_EQ(map.airDrop->transform().childCount(), 1); }}},
       {{"ON_DROP again",
         {},
         0,
         {},
         0,
         [&] {
           // A second drop adds a child instead of replacing the first. DropView() moves on to the
           // newest one, at sibling index 1, while both copies remain in the airdrop state.
           ASSERT_EQ(map.airDrop->transform().childCount(), 2);
           EXPECT_TRUE(map.airDrop->DropView()->gameObject().transform().GetSiblingIndex() == 1);
           for (int i = 0; i < 2; ++i)
             EXPECT_TRUE(map.airDrop->transform()
                             .GetChild(i)
                             .gameObject()
                             .GetComponent<engine::Animator>()
                             ->IsInState("airdrop"));
         }}}},
      {"BigRoket",
       ObjectsMap::kRocket,
       {{"switched off: it explodes where it is and goes back",
         Props({{"$enabled", false}}),
         {},
         {},
         0,
         [&] {
           EXPECT_FALSE(map.rocket->Enabled());
           ExpectNear(map.rocket->transform().position(), Vector3(0, 10, 0), "rocket");
           ASSERT_EQ(map.explosions.size(), 1u);
           // Remembered so that the step after the wait can see that this copy was destroyed.
           explosion = map.explosions[0];
           ASSERT_TRUE(explosion);
           EXPECT_EQ(explosion->transform().rotation(), engine::Quaternion::identity());
         }}},
       {{"the explosion is gone 10 s later; switched on it flies for 10 s",
         Props({{"$enabled", true}}),
         {},
         {},
         0,
         [&] {
           EXPECT_FALSE(explosion) << "explosion copy destroyed after 10 s";
           // 20 frames of 0.25 s make 5 s, half of the 10 s flight. From (0, 10, 0) to (50, 10,
           // -20) the midpoint of x and z is 25 and -10. Height starts and ends at 10 but reads
           // 22.5 here, so the path is an arc rising 12.5 above the straight line.
           loop.RunFrames(20, 0.25f);
           ExpectNear(map.rocket->transform().position(), Vector3(25, 22.5f, -10), "half way");
           loop.RunFrames(20, 0.25f);
           ExpectNear(map.rocket->transform().position(), Vector3(50, 10, -20), "at target");
           // Another 2 s beyond the flight time, to show that the rocket does not overshoot its
           // target.
           loop.RunFrames(8, 0.25f);
           ExpectNear(map.rocket->transform().position(), Vector3(50, 10, -20), "stays there");
         }}}},
      {"Destroyable",
       ObjectsMap::kBarrel,
       {{"hp 1 shows frame 1, silently",
         Props({{"hp", 1}}),
         {},
         {},
         0,
         [&] {
           // hp is used as an index into the frames: 1 shows the second and hides the others. The
           // step expects no effect because it falls inside the initial window.
           EXPECT_EQ(activeFrames(), (std::vector<bool>{false, true, false}));
         }},
        {"ON_DEATH: off, wreck, destroy effect",
         {},
         0,
         {},
         1,
         [&] {
           // Unlike the damage effect, the destroy effect is spawned even inside the initial
           // window, hence the expected count of 1 for this step.
           EXPECT_FALSE(map.barrel->Enabled());
           wreck = map.barrel->Wreck();
           ASSERT_TRUE(wreck);
           EXPECT_EQ(wreck->name(), "Wreck(Clone)");
           EXPECT_TRUE(wreck->isStatic());
           ExpectNear(wreck->transform().position(), Vector3(5, 2, 5), "wreck");
           // Filtered by name because the effects list is shared by all rows and keeps growing
           // through the test.
           const auto blasts = services->EffectsNamed("Blast");
           ASSERT_EQ(blasts.size(), 1u);
           ExpectNear(blasts[0].position, Vector3(5, 2, 5), "blast");
           EXPECT_EQ(blasts[0].rotation, engine::Quaternion::Euler(Vector3(0, 90, 0)));
           EXPECT_EQ(blasts[0].seconds, 4.0f);
         }},
        {"ON_REVIVE does nothing", {}, 1, {}, 0, [&] { EXPECT_FALSE(map.barrel->Enabled()); }}},
       {{"revived by $enabled: the wreck goes",
         Props({{"$enabled", true}}),
         {},
         {},
         0,
         [&] {
           // The barrel lets go of its wreck at once, but the object itself is checked only after
           // one more frame has given the engine time to destroy it.
           EXPECT_TRUE(map.barrel->Enabled());
           EXPECT_FALSE(map.barrel->Wreck());
           loop.Frame();
           EXPECT_FALSE(wreck);
         }},
        {"hp 0 shows frame 0 with a damage effect",
         Props({{"hp", 0}}),
         {},
         {},
         1,
         [&] {
           // After the window the same kind of change also spawns the damage effect, with the same
           // 4 s as the blast.
           EXPECT_EQ(activeFrames(), (std::vector<bool>{true, false, false}));
           ASSERT_EQ(services->EffectsNamed("Sparks").size(), 1u);
           EXPECT_EQ(services->EffectsNamed("Sparks")[0].seconds, 4.0f);
         }},
        {"hp equal to the frame count changes no frame",
         Props({{"hp", 3}}),
         {},
         {},
         1,
         [&] {
           // With three frames the valid indices are 0 to 2, so hp 3 selects none and the frame
           // shown by the previous step stays. The effect is still spawned, which is why the step
           // expects 1.
           EXPECT_EQ(activeFrames(), (std::vector<bool>{true, false, false}));
         }}}},
      {"Destroyable (underground)",
       ObjectsMap::kBunker,
       {{"hp sinks it silently",
         Props({{"hp", 5}}),
         {},
         {},
         0,
         [&] { ExpectNear(map.bunker->transform().position(), Vector3(-5, 2.7f, 0), "sunk"); }}},
       {{"hp sinks it again with dust",
         Props({{"hp", 5}}),
         {},
         {},
         1,
         [&] {
           // The move is relative to the current height: each hp of 5 lowers the bunker by 1.3,
           // from 2.7 to 1.4 here, although the replicated value is the same as before.
           ExpectNear(map.bunker->transform().position(), Vector3(-5, 1.4f, 0), "sunk twice");
           ASSERT_EQ(services->EffectsNamed("Dust").size(), 1u);
           // The dust appears at the height reached after sinking, so the move comes before the
           // spawn.
           ExpectNear(services->EffectsNamed("Dust")[0].position, Vector3(-5, 1.4f, 0), "dust");
         }}}},
      {"NpcTarget",
       ObjectsMap::kTarget,
       {{"type and priority",
         Props({{"type", base::NullableString("tower")}, {"priority", 2.0f}}),
         {},
         {},
         0,
         [&] {
           EXPECT_EQ(map.target->type, base::NullableString("tower"));
           EXPECT_EQ(map.target->priority, 2.0f);
         }}},
       {{"success trigger",
         Props({{"successTriger", base::NullableString("win")}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(map.target->successTriger, base::NullableString("win")); }}}},
      {"PlayerSpawnPoint",
       ObjectsMap::kSpawn,
       {{"team", Props({{"teamId", 2}}), {}, {}, 0, [&] { EXPECT_EQ(map.spawn->teamId, 2); }}},
       {{"point",
         Props({{"pointId", 5}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(std::any_cast<int32_t>(map.spawn->GetProperty("pointId")), 5); }}}},
      {"StaticCannon",
       ObjectsMap::kCannon,
       {{"radius",
         Props({{"radius", 30.0f}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(map.cannon->radius, 30.0f); }}},
       {{"weapon",
         Props({{"weaponId", 58}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(map.cannon->weaponId, 58); }}}},
      {"TeamFlag",
       ObjectsMap::kFlag,
       {{"state", Props({{"state", 2}}), {}, {}, 0, [&] { EXPECT_EQ(flagStateChanges, 1); }},
        {"ON_UPDATE_POS carried by avatar 31",
         {},
         0,
         Props({{"pos", V3(3, 0, 4)}, {"itemid", 31}}),
         0,
         [&] {
           // The event moves the model as well as naming the carrier, and the position is taken
           // over exactly as sent.
           EXPECT_EQ(map.flagModel->position(), Vector3(3, 0, 4));
           ASSERT_EQ(carriers.size(), 1u);
           EXPECT_TRUE(carriers[0] == carrier);
         }}},
       {{"dropped: itemid -1",
         {},
         0,
         Props({{"pos", V3(1, 1, 1)}, {"itemid", -1}}),
         0,
         [&] {
           // An itemid of -1 still notifies the subscribers, with an empty pointer, so that they
           // can detach the flag.
           EXPECT_EQ(map.flagModel->position(), Vector3(1, 1, 1));
           ASSERT_EQ(carriers.size(), 2u);
           EXPECT_FALSE(carriers[1]);
         }},
        {"an avatar the client does not know",
         {},
         0,
         Props({{"pos", V3(2, 2, 2)}, {"itemid", 77}}),
         0,
         [&] {
           // An id that cannot be resolved ends like a drop: a notification with an empty carrier
           // and no failure.
           ASSERT_EQ(carriers.size(), 3u);
           EXPECT_FALSE(carriers[2]);
         }},
        {"another event",
         {},
         1,
         Props({{"pos", V3(9, 9, 9)}, {"itemid", 31}}),
         0,
         [&] {
           // Event id 1 carries valid parameters but is ignored: the model stays at the last
           // position and nobody is notified.
           EXPECT_EQ(map.flagModel->position(), Vector3(2, 2, 2));
           EXPECT_EQ(carriers.size(), 3u);
           // Still 1 from the state property, since position events do not raise onChangeState.
           EXPECT_EQ(flagStateChanges, 1);
         }}}},
      {"BonusGenerator",
       ObjectsMap::kBonus,
       {{"a bonus appears",
         Props({{"bonusId", 57}, {"haveBonus", true}}),
         {},
         {},
         0,
         [&] {
           EXPECT_TRUE(map.bonusView->activeSelf());
           EXPECT_EQ(bonuses, std::vector<int32_t>{57});
           EXPECT_TRUE(map.bonus->GetComponent<engine::BoxCollider>());
         }}},
       {{"taken",
         Props({{"haveBonus", false}}),
         {},
         {},
         0,
         [&] {
           // Only the view changes when the bonus is taken. onChangeBonus is not raised again, so
           // the list keeps its single 57.
           EXPECT_FALSE(map.bonusView->activeSelf());
           EXPECT_EQ(bonuses, std::vector<int32_t>{57});
         }}}},
      {"BuffArea",
       ObjectsMap::kBuff,
       {{"power",
         Props({{"power", 1.5f}, {"teamId", 1}}),
         {},
         {},
         0,
         [&] {
           EXPECT_EQ(map.buff->power, 1.5f);
           EXPECT_EQ(map.buff->teamId, 1);
         }}},
       {{"cooldown",
         Props({{"cooldown", 3.0f}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(map.buff->cooldown, 3.0f); }}}},
      {"DominationPoint",
       ObjectsMap::kPoint,
       {{"team before the local player exists: nothing",
         Props({{"teamId", 2}}),
         {},
         {},
         0,
         [&] {
           // Friend or enemy cannot be decided without a local team. The point keeps its starting
           // look and notifies nobody, but it remembers team 2, which the next step reports.
           EXPECT_TRUE(pointTeams.empty());
           EXPECT_EQ(shownPoints(), (std::vector<bool>{true, true, true}));
           pointColours(Color::white(), Color(1, 1, 1, 0.15f));
           // Below the point's own renderer and the friendly model's: that one twice.
           ASSERT_EQ(map.point->DecorParticles().size(), 6u);
           EXPECT_TRUE(map.point->DecorParticles()[1] == map.frendSparks);
           EXPECT_TRUE(map.point->DecorParticles()[4] == map.frendSparks);
           // Both renderers share one material object, so a single colour change reaches both.
           EXPECT_TRUE(map.pointRenderer->sharedMaterial() == map.point->ColorizeMaterial());
           EXPECT_TRUE(map.frendRenderer->sharedMaterial() == map.point->ColorizeMaterial());
         }},
        {"the local player of team 2 spawns",
         {},
         {},
         {},
         0,
         [&] {
           // The team must be set before the spawn call, which makes the point compare its own
           // team with the local one.
           services->localTeam = 2;
           scene().OnSpawnLocalPlayer(nullptr);
           EXPECT_EQ(pointTeams, std::vector<int32_t>{2});
           EXPECT_EQ(shownPoints(), (std::vector<bool>{false, true, false}));
           pointColours(Color(0, 1, 0, 1), Color(0, 1, 0, 0.15f));
           // The spawn also reports the current progress, 0, even though no progress has been
           // replicated yet.
           EXPECT_EQ(pointProgress, std::vector<float>{0.0f});
           EXPECT_FALSE(map.captureState->activeSelf());
         }},
        {"progress exactly 0.1 hides the indicator",
         Props({{"captureProgress", 0.1f}}),
         {},
         {},
         0,
         [&] { EXPECT_FALSE(map.captureState->activeSelf()); }}},
       {{"neutral",
         Props({{"teamId", 0}}),
         {},
         {},
         0,
         [&] {
           // The neutral material is drawn at alpha 0.15 like its particles, unlike the opaque
           // white it had before the player spawned.
           EXPECT_EQ(shownPoints(), (std::vector<bool>{true, false, false}));
           pointColours(Color(1, 1, 1, 0.15f), Color(1, 1, 1, 0.15f));
         }},
        {"enemy, capturing",
         Props({{"teamId", 1}, {"captureProgress", 0.5f}}),
         {},
         {},
         0,
         [&] {
           // Team 1 differs from local team 2, so the enemy model is shown.
           EXPECT_EQ(shownPoints(), (std::vector<bool>{false, false, true}));
           pointColours(Color(1, 0, 0, 1), Color(1, 0, 0, 0.15f));
           EXPECT_TRUE(map.captureState->activeSelf());
           // Both lists cover the whole test: team 2 at the spawn, then 0 and 1; progress 0 at the
           // spawn, 0.1 from the last inside step, then 0.5.
           EXPECT_EQ(pointTeams, (std::vector<int32_t>{2, 0, 1}));
           EXPECT_EQ(pointProgress, (std::vector<float>{0.0f, 0.1f, 0.5f}));
         }}}},
      {"GameZone",
       ObjectsMap::kZone,
       {{"centre and radius: the border shows and the drawn zone starts to shrink",
         Props({{"radius", 100.0f}, {"centerX", 10.0f}, {"centerY", -20.0f}}),
         {},
         {},
         0,
         [&] {
           EXPECT_TRUE(map.border->gameObject().activeSelf());
           // The zone is described in the ground plane: centerX becomes x and centerY becomes z.
           // The height of 3 does not come from the properties.
           EXPECT_EQ(map.border->transform().position(), Vector3(10, 3, -20));
           EXPECT_EQ(map.border->shape().radius, 100.0f);
           // The border takes the new radius at once, while the drawn zone is still on its way
           // from a larger one. The bounds check that it has left 1000 but not yet reached 100,
           // and the next frame must bring it closer.
           zoneRadius = map.zone->OldRadius();
           EXPECT_LT(zoneRadius, 1000.0f);
           EXPECT_GT(zoneRadius, 100.0f);
           loop.Frame();
           EXPECT_LT(map.zone->OldRadius(), zoneRadius);
           const Vector4 params = deadZone();
           // The shader vector holds the drawn centre in x and z and the drawn radius in w. It
           // follows the animated values, not the replicated ones.
           EXPECT_EQ(params, Vector4(map.zone->OldCenter().x, 0, map.zone->OldCenter().y,
                                     map.zone->OldRadius()));
         }}},
       {{"the drawn zone has reached the server's",
         Props({{"targetRadius", 50.0f}}),
         {},
         {},
         0,
         [&] {
           // The new targetRadius is stored but does not resize the drawn zone, which has settled
           // at the earlier radius of 100 during the wait.
           EXPECT_EQ(map.zone->targetRadius, 50.0f);
           EXPECT_NEAR(map.zone->OldRadius(), 100.0f, 0.01f);
           EXPECT_NEAR(map.zone->OldCenter().x, 10.0f, 0.01f);
           EXPECT_NEAR(map.zone->OldCenter().y, -20.0f, 0.01f);
         }},
        {"switched off: the whole map is open and the animation ends",
         Props({{"$enabled", false}}),
         {},
         {},
         0,
         [&] {
           EXPECT_EQ(deadZone(), Vector4(0, 0, 0, 10000));
           // One more frame shows that no running animation writes the old zone back over the open
           // one.
           loop.Frame();
           EXPECT_EQ(deadZone(), Vector4(0, 0, 0, 10000));
         }},
        {"switched on again",
         Props({{"$enabled", true}}),
         {},
         {},
         0,
         [&] { EXPECT_EQ(deadZone(), Vector4(0, 0, 0, 10000)); }}}},
  };

  auto run = [&](const Row& row, const Step& step) {
    SCOPED_TRACE(std::string(row.kind) + ": " + step.what);
    // Taken for each step, so effects left by earlier steps do not count.
    const size_t before = services->effects.size();
    if (!step.props.empty()) Replicate(row.id, step.props);
    if (step.eventId) Send(row.id, *step.eventId, step.params);
    // Compared before check() runs, so effects spawned by frames or calls inside a check belong to
    // no step's count.
    EXPECT_EQ(services->effects.size() - before, step.effects);
    step.check();
  };

  // The inside steps need room within the 5 s window, so loading must not have used up much of it.
  ASSERT_LT(SinceStart(), 1.0f);
  for (const Row& row : rows)
    for (const Step& step : row.inside) run(row, step);
  // Some checks advance the loop, so the clock is read again to prove that the last inside step
  // still fell within the window.
  ASSERT_LT(SinceStart(), World::Scene::kInitialReplicationTime);
  // Long enough for several things at once: it leaves the initial window, outlasts the explosion's
  // 10 s and lets the drawn zone reach its target.
  loop.RunFor(20.0f);
  for (const Row& row : rows)
    for (const Step& step : row.after) run(row, step);
  // An exception that was logged rather than thrown to the test would otherwise go unnoticed, so
  // the log is counted once at the end.
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0) << log.AllText();
}

}  // namespace

namespace {

// Records the range of each integer draw and answers with a scripted offset from its low end.
class RangeRecorder : public engine::RandomSource {
 public:
  std::vector<std::pair<int, int>> ranges;
  int answer = 0;
  float Value() override { return 0.0f; }
  // The answer is returned as it stands, without adding min or checking it against the range, so a
  // test must script the final value of the draw, negative ones included.
  int Range(int min, int maxExclusive) override {
    ranges.emplace_back(min, maxExclusive);
    return answer;
  }
  float Range(float min, float) override { return min; }
  std::string NewGuid() override { return {}; }
};

// Walks the loot table itself instead of naming tiers, so it follows changes to the data. For the
// HIGHT tier the draw covers -n to n - 1 and negative results give no bonus: with 4 entries there
// are 8 outcomes, of which 0 to 3 pick an entry and -4 to -1 leave bonusId alone.
TEST_F(SceneObjects, GenRandomBonusDrawsFromTheTierAndTheHighTierOnlyHalfTheTime) {
  using StaticData::Bonuses::BonusDb;
  using StaticData::Bonuses::EBonusType;
  auto random = std::make_shared<RangeRecorder>();
  engine::Random::Install(random);
  bool sawFilledTier = false;
  for (const auto& [tier, list] : BonusDb::m_type2bouse()) {
    SCOPED_TRACE(base::EnumName(tier));
    const int n = static_cast<int>(list.size());
    const int low = tier == EBonusType::HIGHT ? -n : 0;
    map.bonus->bonusType = static_cast<int32_t>(tier);
    // Cleared for each tier, so an earlier tier's draws cannot satisfy the checks below.
    random->ranges.clear();
    if (n == 0) {
      // A marker value: if it survives the call, the empty tier has not touched bonusId.
      map.bonus->bonusId = 1234;
      map.bonus->GenRandomBonus();
      EXPECT_EQ(map.bonus->bonusId, 1234);
      EXPECT_TRUE(random->ranges.empty()) << "an empty tier draws nothing";
      continue;
    }
    sawFilledTier = true;
    struct Draw {
      int answer;
      std::optional<int> index;  // of the list; none: bonusId unchanged
    };
    // The first and last valid index, followed for the high tier by both ends of the negative
    // half, -1 and -n.
    std::vector<Draw> draws = {{0, 0}, {n - 1, n - 1}};
    if (low < 0) draws.push_back({-1, std::nullopt});
    if (low < 0) draws.push_back({low, std::nullopt});
    for (const Draw& d : draws) {
      // Reset before each draw, so an unchanged -77 proves that this draw assigned nothing and is
      // not a leftover from the previous one.
      map.bonus->bonusId = -77;
      random->answer = d.answer;
      map.bonus->GenRandomBonus();
      EXPECT_EQ(random->ranges.back(), std::make_pair(low, n));
      EXPECT_EQ(map.bonus->bonusId, d.index ? list[static_cast<size_t>(*d.index)] : -77)
          << "draw " << d.answer;
    }
  }
  // Without this the test would pass on a table whose tiers are all empty, having checked no draw.
  EXPECT_TRUE(sawFilledTier) << "the loot table fills at least one tier";
  // 0 is not a key of the table. A missing tier throws, whereas a tier that exists but is empty is
  // passed over quietly.
  map.bonus->bonusType = 0;
  EXPECT_THROW(map.bonus->GenRandomBonus(), base::KeyNotFound);
  // The random source is global, so the recorder is taken out again before other tests draw from
  // it.
  engine::Random::Install(nullptr);
}

// Covers the failing and silent paths that the table above leaves out: event parameters that are
// missing or of the wrong type, and hp changes with no effect to show.
TEST_F(SceneObjects, BadEventParametersFailAndHpWithoutDamageEffectShowsNothing) {
  struct Case {
    const char* what;
    PropertyTable params;
  };
  // Each case breaks exactly one parameter and keeps the other valid, so a failure points to a
  // single check. The last one shows that a float is not converted to an id.
  const Case cases[] = {
      {"no pos", Props({{"itemid", 31}})},
      {"pos not a vector", Props({{"pos", 3}, {"itemid", 31}})},
      {"no itemid", Props({{"pos", V3(1, 2, 3)}})},
      {"itemid not an int", Props({{"pos", V3(1, 2, 3)}, {"itemid", 31.0f}})},
  };
  int attached = 0;
  map.flag->onAttachToItem.Add([&](const base::Ptr<Item>&) { ++attached; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Event 0 is the one the flag handles. Send() calls the scene directly, so the exception
    // reaches the test instead of the log.
    EXPECT_THROW(Send(ObjectsMap::kFlag, 0, c.params), base::Failure);
  }
  // Holds even where pos was good and only itemid was bad, so itemid is read before the
  // subscribers are notified.
  EXPECT_EQ(attached, 0);

  // Without a damage effect a change of hp shows nothing in either mode; hp below zero changes
  // no frame.
  loop.RunFor(6.0f);
  map.barrel->m_damageEffect = {};
  map.bunker->m_damageEffect = {};
  const Vector3 bunkerAt = map.bunker->transform().position();
  Replicate(ObjectsMap::kBarrel, Props({{"hp", 0}}));
  Replicate(ObjectsMap::kBunker, Props({{"hp", 0}}));
  // Frame 2 is the one shown from the start. With an effect set, hp 0 would have switched to frame
  // 0.
  EXPECT_TRUE(map.frames[2]->activeSelf());
  EXPECT_FALSE(map.frames[0]->activeSelf());
  EXPECT_EQ(map.bunker->transform().position(), bunkerAt);
  // With the effect back, hp -1 spawns sparks although it matches no frame.
  map.barrel->m_damageEffect = map.sparks;
  Replicate(ObjectsMap::kBarrel, Props({{"hp", -1}}));
  EXPECT_TRUE(map.frames[2]->activeSelf());
  EXPECT_EQ(services->EffectsNamed("Sparks").size(), 1u);
  // The total is also 1, so the two hp changes made without an effect spawned nothing under any
  // name.
  EXPECT_TRUE(services->effects.size() == 1u);
}

}  // namespace
