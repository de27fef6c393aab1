// The tile mini-map, the proximity radar, the radar camera and the air-drop spawner's listing.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/Graphic.h"
#include "engine/Time.h"
#include "hud/MiniMapView.h"
#include "hud/RadarObjects.h"
#include "hud/RadarView.h"
#include "tests/hud/HudPlayerFixture.h"
#include "world/Map.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using MMO::Common::EItemStates;
using UI::MiniMap::ETileType;
using UI::MiniMap::SimpleElement;

// The scale of 3 is there to be undone: the mini-map test expects a marker of scale one. The
// colour is captured by value, so the builder does not depend on this function's arguments when it
// runs.
Ref<engine::Template> MarkerTemplate(const char* name, Color color) {
  return engine::Template::Create(name, [color](GameObject& root) {
    root.transform().SetLocalScale(Vector3(3, 3, 3));
    root.AddComponent<engine::Image>()->SetColor(color);
  });
}

class MiniMapTest : public hud_test::HudPlayerFixture {
 protected:
  MiniMapTest() {
    map = GameObject::Create("Map")->AddComponent<Map>();
    // With 20 by 30 cells the last column is 19 and the last row 29, from which the mirrored
    // positions are counted back.
    map->width = 20;
    map->height = 30;
    rules->m_map = map;
    view = GameObject::Create("MiniMap")->AddComponent<UI::MiniMap::View>();
    // Picked by tile kind: an element of eBASE gets the second template, whose colour differs from
    // white so that the choice can be seen.
    view->m_arPrefabs = {MarkerTemplate("Fill", Color::white()),
                         MarkerTemplate("Base", Color(0.5f, 1.0f, 1.0f, 1.0f))};
    for (const char* name : {"Layer0", "Layer1"}) {
      auto layer = GameObject::Create(name);
      layer->transform().SetParent(&view->transform(), false);
      view->m_layers.push_back(Ref<engine::Transform>(layer->transform()));
    }
    // Elements find the mini-map through the rule view, so a view that is not set here would get
    // no markers.
    rules->m_miniMap = Ref<UI::MiniMap::IView>(view.get());
  }

  // The object stays inactive until its fields are set, so that enabling it registers the final
  // kind, layer, colour and position. The marker does not exist yet on return; a frame has to run
  // first.
  Ref<SimpleElement> Element(const Vector3& at, bool moving = false) {
    auto go = GameObject::Create("Element");
    go->SetActive(false);
    go->transform().SetPosition(at);
    auto element = go->AddComponent<SimpleElement>();
    element->m_eType = ETileType::eBASE;
    element->m_iLayerId = 1;
    element->m_color = Color(1.0f, 0.5f, 1.0f, 1.0f);
    element->m_updatePos = moving;
    go->SetActive(true);
    return element;
  }

  static Vector3 At(const Ref<GameObject>& marker) { return marker->transform().localPosition(); }

  Ref<Map> map;
  Ref<UI::MiniMap::View> view;
};

TEST_F(MiniMapTest, ElementsRegisterAFrameAfterEnablingWithTheirKindLayerAndColour) {
  auto element = Element(Vector3(35, 0, 128));
  EXPECT_FALSE(view->Marker(*element));
  loop.Frame();
  Ref<GameObject> marker = view->Marker(*element);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->transform().parent(), view->m_layers[1].get());
  EXPECT_EQ(marker->transform().localScale(), Vector3::one());
  // Template and element colour are multiplied per channel: 0.5 * 1, 1 * 0.5 and 1 * 1.
  EXPECT_EQ(marker->GetComponent<engine::Image>()->color(), Color(0.5f, 0.5f, 1.0f, 1.0f));

  // Disabling hides the marker but keeps it for the next enabling; only destroying the element,
  // further down, removes it.
  element->gameObject().SetActive(false);
  EXPECT_FALSE(marker->activeSelf());
  element->gameObject().SetActive(true);
  loop.RunFrames(2);
  EXPECT_EQ(view->Marker(*element), marker);  // the same marker, shown again
  EXPECT_TRUE(marker->activeSelf());

  engine::Object::Destroy(element->gameObject());
  loop.Frame();
  EXPECT_FALSE(marker);
}

TEST_F(MiniMapTest, PlacementOnTheCellGridCutTowardZeroAndMirroredForTeamOne) {
  struct Case {
    Vector3 world;
    int32_t team;
    Vector3 local;
  };
  // World x and z are divided by 10 and cut to a column and a row, and the marker goes to (row *
  // 10, -column * 10). (35, 128) is column 3, row 12, hence (120, -30). Team 1 counts from the far
  // corner: 19 - 3 = 16 and 29 - 12 = 17 give (170, -160).
  const Case cases[] = {
      {Vector3(35, 0, 128), 2, Vector3(120, -30, 0)},
      {Vector3(35, 0, 128), 0, Vector3(120, -30, 0)},
      {Vector3(35, 0, 128), 1, Vector3(170, -160, 0)},
      {Vector3(-5, 0, -9), 2, Vector3(0, 0, 0)},  // col 0 and row 0, not -1
      {Vector3(-5, 0, -9), 1, Vector3(290, -190, 0)},
      {Vector3(199, 0, 299), 1, Vector3(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.z << " team " << c.team);
    // Set before the element registers, so this checks the first placement; moving existing
    // markers is left to the next test.
    view->SetTeam(c.team);
    auto element = Element(c.world);
    loop.RunFrames(2);
    ASSERT_TRUE(view->Marker(*element));
    EXPECT_EQ(At(view->Marker(*element)), c.local);
    engine::Object::Destroy(element->gameObject());
    loop.Frame();
  }
}

TEST_F(MiniMapTest, SetTeamPlacesEveryMarkerAgainAndOnlyMovingElementsFollow) {
  auto still = Element(Vector3(35, 0, 128));
  auto moving = Element(Vector3(35, 0, 128), true);
  loop.RunFrames(2);
  still->transform().SetPosition(Vector3(55, 0, 10));
  moving->transform().SetPosition(Vector3(55, 0, 10));
  loop.Frame();
  // The still marker keeps the place it registered with. The moving one follows to column 5, row
  // 1, which is (10, -50).
  EXPECT_EQ(At(view->Marker(*still)), Vector3(120, -30, 0));
  EXPECT_EQ(At(view->Marker(*moving)), Vector3(10, -50, 0));

  view->SetTeam(1);  // col 14, row 28 for both
  // SetTeam reads the current world positions, so the still marker catches up with its element
  // here, without a frame in between.
  EXPECT_EQ(At(view->Marker(*still)), Vector3(280, -140, 0));
  EXPECT_EQ(At(view->Marker(*moving)), Vector3(280, -140, 0));
  EXPECT_EQ(view->m_iTeam, 1);

  // The rule view passes a team change on to the mini-map.
  moving->m_updatePos = false;
  loop.Frame();
  // The view is told inside this call, as no frame follows. Unmirrored, (55, 10) is column 5, row
  // 1 again.
  rules->OnCangePlayerTeam(player, 2);
  EXPECT_EQ(view->m_iTeam, 2);
  EXPECT_EQ(At(view->Marker(*still)), Vector3(10, -50, 0));
}

TEST_F(MiniMapTest, WithoutAMiniMapElementsDoNotRegister) {
  rules->m_miniMap = nullptr;
  auto element = Element(Vector3(35, 0, 128));
  loop.RunFrames(3);
  // The mini-map comes back after the element's chance to register has passed, and the element
  // does not try again.
  rules->m_miniMap = Ref<UI::MiniMap::IView>(view.get());
  loop.RunFrames(3);
  EXPECT_FALSE(view->Marker(*element));
}

class RadarViewTest : public hud_test::HudPlayerFixture {
 protected:
  RadarViewTest() {
    auto go = GameObject::Create("Radar");
    // Inactive until Start(), so that a test can place its avatars first and time the passes from
    // the moment the radar is enabled.
    go->SetActive(false);
    radar = go->AddComponent<UI::MiniMap::RadarView>();
    radar->m_friendPref = MarkerTemplate("Friend", Color(0, 1, 0, 1));
    radar->m_enamyPref = MarkerTemplate("Enemy", Color(1, 0, 0, 1));
    radar->m_elementsRoot = Ref<engine::Transform>(go->transform());
    // Against the range of 200 this shrinks world distances to a quarter: 100 units away becomes
    // 25 on the radar.
    radar->m_size = 50.0f;
  }
  void Start() {
    radar->gameObject().SetActive(true);
    started = engine::Time::time();
  }
  // Runs to that time after the radar's start.
  void RunTo(float seconds) {
    // Counts from `started`, so Start() has to be called first.
    loop.RunUntil([&] { return engine::Time::time() - started >= seconds; }, 2000);
  }
  // Gives null for an id the radar does not hold, so a missing entry and a destroyed marker both
  // test as false.
  Ref<GameObject> MarkerOf(int32_t id) const {
    const Ref<GameObject>* marker = radar->m_cash.find(id);
    return marker ? *marker : nullptr;
  }
  static Color ColorOf(const Ref<GameObject>& marker) {
    return marker->GetComponent<engine::Image>()->color();
  }

  Ref<UI::MiniMap::RadarView> radar;
  float started = 0.0f;
};

TEST_F(RadarViewTest, LivingPlayersStrictlyWithinRangeGetAMarkerOfTheirSide) {
  // The local avatar has id 1 and stands at the origin on team 1, so each coordinate is the
  // distance itself and team 1 is the friendly side.
  Avatar(2, Vector3(199.9f, 0, 0), 1);
  Avatar(3, Vector3(0, 0, 200), 2);                          // exactly at the range
  Avatar(4, Vector3(0, 0, -100), 2);                         // an enemy inside
  Avatar(5, Vector3(10, 0, 0), 2, EItemStates::Idle, true);  // run by the server
  Avatar(6, Vector3(10, 0, 0), 0);                           // no team
  Avatar(7, Vector3(10, 0, 0), 2, EItemStates::Death);
  Start();
  RunTo(0.25f);
  EXPECT_EQ(radar->m_cash.size(), 0u);  // the first pass comes after 0.3 s
  RunTo(0.35f);
  ASSERT_TRUE(MarkerOf(1));  // the local player's own avatar at the centre
  EXPECT_EQ(MarkerOf(1)->transform().localPosition(), Vector3());
  ASSERT_TRUE(MarkerOf(2));
  EXPECT_EQ(ColorOf(MarkerOf(2)), Color(0, 1, 0, 1));
  // 199.9 / 4 is about 49.98, just inside the radar's edge at 50.
  EXPECT_NEAR(MarkerOf(2)->transform().localPosition().x, 199.9f * 50.0f / 200.0f, 1e-3f);
  EXPECT_FALSE(MarkerOf(3));
  ASSERT_TRUE(MarkerOf(4));
  EXPECT_EQ(ColorOf(MarkerOf(4)), Color(1, 0, 0, 1));
  // World z becomes the marker's y, so an enemy 100 behind appears 25 below the centre.
  EXPECT_EQ(MarkerOf(4)->transform().localPosition(), Vector3(0, -25, 0));
  for (int32_t id : {5, 6, 7}) EXPECT_FALSE(MarkerOf(id)) << id;
}

TEST_F(RadarViewTest, ADeadPlayerLosesItsMarkerAtTheNextRefreshAndAMarkerKeepsItsSide) {
  auto mate = Avatar(2, Vector3(20, 0, 0), 1);
  auto enemy = Avatar(3, Vector3(0, 0, 20), 2);
  Start();
  RunTo(0.35f);
  Ref<GameObject> mateMarker = MarkerOf(2);
  ASSERT_TRUE(mateMarker);
  ASSERT_TRUE(MarkerOf(3));
  MMO::Common::PropertyTable team;
  team.Add("team", 2);
  mate->OnSetPropertiesFromSv(team, 2);  // changes side, keeps its friend marker
  enemy->SetState(EItemStates::Death);
  mate->SetPosition(Vector3(40, 0, 0));
  // Refreshes come about every 0.3 s, so 0.65 here and 0.95 below each lie shortly after the next
  // one.
  RunTo(0.65f);
  EXPECT_FALSE(MarkerOf(3));
  EXPECT_EQ(MarkerOf(2), mateMarker);
  EXPECT_EQ(ColorOf(mateMarker), Color(0, 1, 0, 1));
  EXPECT_EQ(mateMarker->transform().localPosition(), Vector3(10, 0, 0));

  mate->SetPosition(Vector3(300, 0, 0));  // out of range
  RunTo(0.95f);
  EXPECT_FALSE(MarkerOf(2));
  // The held reference turns false as well: the object is destroyed, not just dropped from the
  // radar's table.
  EXPECT_FALSE(mateMarker);
}

TEST_F(RadarViewTest, PlayersLeavingTheMatchLoseOneMarkerPerSecond) {
  std::vector<base::Ptr<AvatarItem>> leaving;
  // At 10, 15 and 20 units all three are well within range, so leaving the registry is the only
  // reason for them to lose a marker.
  for (int32_t id : {2, 3, 4}) leaving.push_back(Avatar(id, Vector3(5.0f * id, 0, 0), 2));
  Start();
  RunTo(0.4f);
  ASSERT_EQ(radar->m_cash.size(), 4u);
  RunTo(1.5f);
  for (const auto& item : leaving) net->RemoveItem(item);
  // Four markers become 3, 2 and 1, one per second. The repeated 1 checks that a further pass
  // leaves the local player's own marker alone.
  for (size_t left : {3u, 2u, 1u, 1u}) {
    RunTo(engine::Time::time() - started + 1.0f);
    EXPECT_EQ(radar->m_cash.size(), left);
  }
  EXPECT_TRUE(MarkerOf(1));
}

TEST_F(RadarViewTest, TheRadarCameraRendersOneFrameInEachFifthOfASecond) {
  auto camera = GameObject::Create("RadarCamera")->AddComponent<engine::Camera>();
  camera->gameObject().AddComponent<UI::RadarCamera>();
  // Starts disabled, so that every enabled frame counted below is RadarCamera's doing.
  camera->SetEnabled(false);
  std::vector<float> enabledAt;
  const float start = engine::Time::time();
  for (int frame = 0; frame < 60; ++frame) {
    loop.Frame();
    if (camera->enabled()) enabledAt.push_back(engine::Time::time() - start);
  }
  // One second at 60 frames a second: single frames, each 0.2 s after the frame that ended
  // the last one.
  const float frame = 1.0f / 60.0f;
  // A period lasts 0.2 s plus the rendered frame, about 0.217 s. Four periods take 0.87 s and a
  // fifth would end at 1.08 s, so one second holds four frames and not five.
  ASSERT_EQ(enabledAt.size(), 4u);
  EXPECT_NEAR(enabledAt[0], 0.2f, frame + 1e-3f);
  for (size_t i = 1; i < enabledAt.size(); ++i) {
    EXPECT_GE(enabledAt[i] - enabledAt[i - 1], 0.2f + frame - 1e-3f);
    // One frame more than the lower bound, as the end of the 0.2 s can only be noticed at a frame
    // boundary.
    EXPECT_LE(enabledAt[i] - enabledAt[i - 1], 0.2f + 2.0f * frame + 1e-3f);
  }
}

TEST_F(RadarViewTest, AnAirDropSpawnerListsItselfOnceHoweverOftenEnabled) {
  auto spawner = GameObject::Create("Spawner")->AddComponent<UI2::Battle::RadarAerodropSpawner>();
  spawner->transform().SetPosition(Vector3(4, 5, 6));
  spawner->gameObject().SetActive(false);
  // The spawner was enabled once when it was added to an active object; this second enabling must
  // not list it again.
  spawner->gameObject().SetActive(true);
  ASSERT_EQ(rules->m_radarObjects.size(), 1u);
  // A reference into the list itself, so nothing below may add or remove entries while it is used.
  const Ref<UI::IRadarObject>& listed = rules->m_radarObjects[0];
  EXPECT_EQ(listed->GetInstanceTypeName(), "RadarAerodropSpawner");
  EXPECT_EQ(listed->GetPosition(), Vector3(4, 5, 6));
  EXPECT_FALSE(listed->GetRadarObjectViewInstance());

  auto marker = GameObject::Create("Drop")->AddComponent<UI::RadarAerodrop>();
  // Turned by 45 degrees, so that the identity after a frame shows the marker setting itself
  // upright.
  marker->transform().SetRotation(engine::Quaternion::Euler(0, 0, 45));
  listed->SetRadarObjectViewInstance(marker);
  EXPECT_EQ(spawner->m_viewInstance, Ref<engine::MonoBehaviour>(marker));
  loop.Frame();
  EXPECT_EQ(marker->transform().rotation(), engine::Quaternion::identity());
}

}  // namespace
