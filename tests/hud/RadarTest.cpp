// The zone radar in both forms: the map image, the play zone's rings, squad mates by member slot
// and air-drop markers, run by its own loop.

#include "hud/Radar.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/Rc.h"
#include "client/objects/ServerWorldObjects.h"
#include "engine/Material.h"
#include "engine/Quaternion.h"
#include "game/Factory.h"
#include "hud/RadarObjects.h"
#include "tests/hud/HudPlayerFixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using MMO::Server::World::Objects::GameZone;

// The expected places are worked out by hand, while the radar's pass through float scaling and
// rotation, so each axis may differ by 0.001.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Wires a radar by hand with round scales, so that marker places can be worked out on paper: in
// the small form a world (x, z) is multiplied by (2, 3) and turned by 90 degrees, which takes (a,
// b) to (-b, a). The player, the rules and the loop come from the base fixture.
class RadarTest : public hud_test::HudPlayerFixture {
 protected:
  RadarTest() {
    auto go = GameObject::Create("Radar");
    // The radar stays inactive until a test switches it on, so its loop does not start before the
    // fields below are filled and the test's world is in place.
    go->SetActive(false);
    radar = go->AddComponent<UI::Radar>();
    radar->m_view = ChildImage(*go, "Map");
    radar->m_safeZone = ChildImage(radar->m_view->gameObject(), "Safe")->gameObject();
    radar->m_deathZone = ChildImage(radar->m_view->gameObject(), "Death")->gameObject();
    // Despite their names these two fields hold images, and `Ring` reaches the material through
    // them. Each image gets a material of its own, so the radii of one ring cannot overwrite those
    // of the other.
    radar->m_safeZoneMaterial = radar->m_safeZone->GetComponent<engine::Image>();
    radar->m_deathZoneMaterial = radar->m_deathZone->GetComponent<engine::Image>();
    radar->m_safeZoneMaterial->SetMaterial(engine::Material::Create("Safe", "Ring"));
    radar->m_deathZoneMaterial->SetMaterial(engine::Material::Create("Death", "Ring"));
    radar->m_squadMemberViewPref = engine::Template::Create(
        "Mate", [](GameObject& root) { root.AddComponent<engine::Image>(); });
    radar->m_aerodropViewPref = engine::Template::Create(
        "Drop", [](GameObject& root) { root.AddComponent<UI::RadarAerodrop>(); });
    radar->m_scaleX = 2.0f;
    radar->m_scaleY = 3.0f;
    radar->m_rotationScale = 90.0f;
    radar->m_scale4Materials = 0.01f;
  }
  ~RadarTest() override {
    // Both objects outlive the test, so a squad or colours left in them would reach the next one.
    Reseption::Rc::SetInstance(nullptr);
    LevelObjects::Factory::Instance()->m_squadColors.clear();
  }

  static Ref<engine::Image> ChildImage(GameObject& parent, const char* name) {
    auto go = GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    return go->AddComponent<engine::Image>();
  }

  // A squad of four with the local account (id 11) in slot 1.
  void SquadOfFour() {
    rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
    rc->AccountId = 11;
    // The leader, id 10, goes to the group itself and the other three slots are filled by hand.
    // The squad test expects 10 first, in the colour of slot 0.
    rc->Group = base::New<Reseption::Group>(10, base::NullableString("Lead"));
    rc->Group->Members()[1] =
        base::New<Reseption::Group::MemberInfo>(11, base::NullableString("Me"));
    rc->Group->Members()[2] =
        base::New<Reseption::Group::MemberInfo>(12, base::NullableString("Two"));
    rc->Group->Members()[3] =
        base::New<Reseption::Group::MemberInfo>(13, base::NullableString("Six"));
    // One colour per slot: red, green, blue, yellow. The green of the local account's slot is
    // expected on no marker, which shows that colours go by slot and not by the order of the
    // markers.
    LevelObjects::Factory::Instance()->m_squadColors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1),
                                                        Color(0, 0, 1, 1), Color(1, 1, 0, 1)};
  }

  float Ring(const Ref<engine::Image>& image, const char* name) {
    return image->material()->GetFloat(name);
  }

  Ref<UI::Radar> radar;
  base::Ptr<Reseption::Rc> rc;
};

TEST_F(RadarTest, BigMapFormAtTheOriginFacingNinetyDegrees) {
  radar->m_bigMapMode = true;
  // A direct call on the inactive radar, so the loop is not involved. At the origin only an offset
  // of -100 remains.
  radar->UpdateView(Vector3(), 90.0f);
  EXPECT_EQ(radar->m_view->transform().localRotation(), Quaternion::Euler(0, 0, -270));
  ExpectNear(radar->m_view->transform().localPosition(), Vector3(-100, 0, 0));
  // Ten units of x add 12.4 to the -100 and fifty units of z give 62. Both axes thus use 1.24 per
  // unit, and the fixture's 2 and 3 have no part in this form.
  radar->UpdateView(Vector3(10, 0, 50), 0.0f);
  ExpectNear(radar->m_view->transform().localPosition(), Vector3(-87.6f, 62, 0));
}

TEST_F(RadarTest, SmallFormTurnsTheMapAndPlacesTheZoneRings) {
  auto zone = GameObject::Create("Zone")->AddComponent<GameZone>();
  // The target fields feed the safe ring and the plain ones the death ring. All six values differ,
  // so a swapped field shows.
  zone->targetCenterX = 5;
  zone->targetCenterY = 7;
  zone->targetRadius = 40;
  zone->centerX = -1;
  zone->centerY = 2;
  zone->radius = 90;
  player->transform().SetPosition(Vector3(10, 0, 20));
  radar->gameObject().SetActive(true);
  loop.RunFor(0.75f);
  ASSERT_TRUE(radar->m_inited);
  // R = 90 + 0 degrees turns (20, 60) to (-60, 20).
  EXPECT_EQ(radar->m_view->transform().localRotation(), Quaternion::Euler(0, 0, 90));
  ExpectNear(radar->m_view->transform().localPosition(), Vector3(-60, 20, 0));
  // (5, 7) scales to (10, 21) and turns to (-21, 10), while (-1, 2) scales to (-2, 6) and turns to
  // (-6, -2). The rings are children of the map image, so the player's own place does not enter
  // these numbers.
  ExpectNear(radar->m_safeZone->transform().localPosition(), Vector3(-21, 10, 0));
  ExpectNear(radar->m_deathZone->transform().localPosition(), Vector3(-6, -2, 0));
  // Radii are multiplied by the material scale of 0.01: 40 gives 0.4 and 90 gives 0.9.
  EXPECT_FLOAT_EQ(Ring(radar->m_safeZoneMaterial, "_Radius"), 0.4f);
  EXPECT_FLOAT_EQ(Ring(radar->m_safeZoneMaterial, "_RadiusSecond"), 0.404f);
  EXPECT_FLOAT_EQ(Ring(radar->m_deathZoneMaterial, "_Radius"), 0.9f);
  EXPECT_FLOAT_EQ(Ring(radar->m_deathZoneMaterial, "_RadiusSecond"), 3.0f);

  // The player turns: the image turns with its yaw.
  player->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  loop.RunFor(0.15f);
  // R is now 90 + 90 = 180 degrees, which turns (20, 60) to (-20, -60).
  EXPECT_EQ(radar->m_view->transform().localRotation(), Quaternion::Euler(0, 0, 180));
  ExpectNear(radar->m_view->transform().localPosition(), Vector3(-20, -60, 0));
}

TEST_F(RadarTest, SquadMatesBySlotShownOnceTheirItemIsFoundAndOneSetPerRadar) {
  SquadOfFour();
  MMO::Common::PropertyTable acc;
  // This ties the avatar to account 12. Accounts 10 and 13 have no item, so their markers exist
  // but stay hidden.
  acc.Add("accId", 12);
  auto mate = Avatar(2, Vector3(4, 0, 1), 1);
  mate->OnSetPropertiesFromSv(acc, 2);
  radar->gameObject().SetActive(true);
  loop.RunFor(0.75f);
  // Four members give three markers, because the local account gets none.
  ASSERT_EQ(radar->m_squad.size(), 3u);
  const int32_t accIds[] = {10, 12, 13};
  const Color colors[] = {Color(1, 0, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const UI::Radar::SquadMemberInfo& info = radar->m_squad[i];
    EXPECT_EQ(info.m_accId, accIds[i]);
    EXPECT_EQ(info.m_radarView->color(), colors[i]);
    EXPECT_EQ(info.m_radarView->transform().parent(), &radar->m_view->transform());
    EXPECT_EQ(info.m_radarView->gameObject().activeSelf(), accIds[i] == 12);
  }
  EXPECT_EQ(radar->m_squad[1].m_item, base::Ptr<Item>(mate));
  // Q = 90 degrees turns (8, 3) to (-3, 8).
  ExpectNear(radar->m_squad[1].m_radarView->transform().localPosition(), Vector3(-3, 8, 0));

  // Hidden and shown again, in both forms: still one loop and one set of markers.
  for (bool bigMap : {false, true, true}) {
    radar->m_bigMapMode = bigMap;
    radar->gameObject().SetActive(false);
    radar->gameObject().SetActive(true);
  }
  loop.RunFor(0.75f);
  EXPECT_EQ(radar->m_squad.size(), 3u);
  // Two rings and three mates; a second set of markers would make it eight.
  EXPECT_EQ(radar->m_view->transform().childCount(), 2 + 3);
}

TEST_F(RadarTest, AnAirDropSpawnerGetsOneMarkerInsideTheMap) {
  auto spawner = GameObject::Create("Spawner")->AddComponent<UI2::Battle::RadarAerodropSpawner>();
  spawner->transform().SetPosition(Vector3(3, 9, -4));
  radar->gameObject().SetActive(true);
  loop.RunFor(0.75f);
  Ref<engine::MonoBehaviour> marker = spawner->m_viewInstance;
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->GetComponent<UI::RadarAerodrop>());
  EXPECT_EQ(marker->transform().parent(), &radar->m_view->transform());
  // The spawner's x and z, 3 and -4, are scaled by 2 and 3, and its height of 9 is ignored.
  ExpectNear(marker->transform().localPosition(), Vector3(12, 6, 0));  // Q applied to (6, -12)
  loop.RunFor(0.3f);
  // Later passes must keep the marker stored in the spawner instead of making another.
  EXPECT_EQ(spawner->m_viewInstance, marker);
}

TEST_F(RadarTest, TheLoopWaitsForALocalPlayer) {
  rules->LocalPlayer.reset();
  radar->gameObject().SetActive(true);
  loop.RunFor(1.0f);
  EXPECT_FALSE(radar->m_inited);
  const Vector3 before = radar->m_view->transform().localPosition();
  // The radar is not activated again: the loop that found no player must still be running and pick
  // this one up.
  rules->LocalPlayer = player;
  // At the origin the scaled position would be (0, 0), which might equal the place the map had
  // before.
  player->transform().SetPosition(Vector3(10, 0, 20));
  loop.RunFor(0.25f);
  EXPECT_TRUE(radar->m_inited);
  EXPECT_NE(radar->m_view->transform().localPosition(), before);
}

}  // namespace
