// Global shadow zones over real triggers: the zone entered last is applied to the receivers on
// the root of the body that moves through them; the render's matrix into its baked texture.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/Material.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/Rigidbody.h"
#include "engine/Texture.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "world/GlobalShadow.h"

namespace worldtest {
namespace {

using engine::Matrix4x4;
using engine::Ref;
using engine::Vector3;

// The trigger zones act on a tank whose kinematic body and receiver sit on the root, while its
// collider and renderers are on children. Tests lay zones along x with MakeZone, drive the tank
// through them with MoveTo and read the result back from the materials with Applied.
class GlobalShadowTest : public ::testing::Test {
 protected:
  // The shared pointer holds the texture, as the render is only given a Ref made from its raw
  // pointer. The copy stored in `zones` therefore has to outlive any material that shows the
  // texture.
  struct Zone {
    Ref<GlobalShadowTrigger> trigger;
    std::shared_ptr<engine::Texture2D> texture;  // none without a render
    Matrix4x4 matrix = Matrix4x4::identity();
  };

  // The tank starts at x = -30, outside all the zones the tests make. Hull and turret have their
  // materials before the receiver is added, and the turret is already inactive by then, so
  // reaching its material means that inactive children are searched too.
  GlobalShadowTest() {
    tank = engine::GameObject::Create("Tank");
    tank->transform().SetPosition(Vector3(-30, 0, 0));
    auto body = tank->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto hull = Child(*tank, "Hull");
    hull->AddComponent<engine::SphereCollider>();
    hullMaterial = MakeMaterial("hull", true);
    hull->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({hullMaterial, plainMaterial});
    auto turret = Child(*hull, "Turret");
    turretMaterial = MakeMaterial("turret", true);
    turret->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(turretMaterial);
    turret->SetActive(false);
    receiver = tank->AddComponent<GlobalShadowReceiver>();
  }

  static Ref<engine::GameObject> Child(engine::GameObject& parent, const std::string& name) {
    auto go = engine::GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    return go;
  }

  // A material, with the shadow map property (empty) when `receives`.
  Ref<engine::Material> MakeMaterial(const std::string& name, bool receives) {
    // The vector holds the material and callers get a Ref to it. The empty texture set below makes
    // the property present without a value, which marks the material as one that takes the shadow.
    materials.push_back(engine::Material::Create(name, "Mobile/Diffuse"));
    if (receives) materials.back()->SetTexture("_GlobalShadowMap", {});
    return Ref<engine::Material>(materials.back().get());
  }

  // A trigger box from x = `from` to `to`, with a render camera and its texture unless
  // `withRender` is false.
  Zone MakeZone(const std::string& name, float from, float to, bool withRender = true) {
    Zone zone;
    auto go = engine::GameObject::Create(name);
    // The box is centred between the two ends: from -10 to 2 gives a centre at -4 and a width of
    // 12. In y and z it reaches 5 units to either side of the tank's line.
    go->transform().SetPosition(Vector3((from + to) / 2, 0, 0));
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(to - from, 10, 10));
    box->SetIsTrigger(true);
    zone.trigger = go->AddComponent<GlobalShadowTrigger>();
    if (withRender) {
      auto eye = engine::GameObject::Create(name + " Shadow Camera");
      eye->transform().SetPosition(Vector3((from + to) / 2, 50, 0));
      eye->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
      auto camera = eye->AddComponent<engine::Camera>();
      camera->SetOrthographic(true);
      camera->SetOrthographicSize((to - from) / 2);
      camera->SetNearClipPlane(1);
      camera->SetFarClipPlane(101);
      // The render takes its matrix when it is created, so the camera's position, rotation, size
      // and clip planes must be set before this line. Set afterwards, they would not show in
      // shadowMatrix(), and the zone would keep a wrong matrix.
      auto render = eye->AddComponent<GlobalShadowRender>();
      zone.texture = engine::Texture2D::Create(name, 16, 16);
      render->SetShadowTexture(Ref<engine::Texture>(zone.texture.get()));
      zone.trigger->m_shadowRender = render;
      zone.matrix = render->shadowMatrix();
    }
    // Applied searches this map, so a zone has to be stored here to be recognised by name. A
    // second zone of the same name replaces the first entry.
    zones[name] = zone;
    return zone;
  }

  // Moves the tank to x and runs one physics step.
  void MoveTo(float x) {
    tank->transform().SetPosition(Vector3(x, 0, 0));
    loop.Frame(0.02f);
  }

  // The zone whose texture and matrix the material holds: a zone's name, "none" for the identity
  // and no texture, "?" for anything else.
  std::string Applied(const engine::Material& material) const {
    const auto texture = material.GetTexture("_GlobalShadowMap");
    const Matrix4x4 matrix = material.GetMatrix("_GlobalShadowMtx");
    if (!texture && matrix == Matrix4x4::identity()) return "none";
    // Texture and matrix must come from the same zone. A's texture beside B's matrix matches no
    // entry and ends as "?", so an update that writes only one of the two fails the test.
    for (const auto& [name, zone] : zones)
      if (zone.texture && texture.get() == zone.texture.get() && matrix == zone.matrix) return name;
    return "?";
  }

  // Members are built in the order of declaration and destroyed in reverse, so the loop is there
  // before the objects below are made and goes after them.
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::vector<std::shared_ptr<engine::Material>> materials;
  std::map<std::string, Zone> zones;
  Ref<engine::GameObject> tank;
  // This initialiser pushes into `materials`, so it must stay declared after that vector. It runs
  // before the constructor's body, which already uses plainMaterial for the hull.
  Ref<engine::Material> plainMaterial = MakeMaterial("plain", false);
  Ref<engine::Material> hullMaterial, turretMaterial;
  Ref<GlobalShadowReceiver> receiver;
};

// Each scenario drives the tank through overlapping zones and compares both the applied zone and
// the receiver's list after each step. The last entry of the list is the one applied, and an empty
// list gives "none".
TEST_F(GlobalShadowTest, TheZoneEnteredLastIsApplied) {
  struct Step {
    float x;
    std::string applied;
    std::vector<std::string> inside;  // the receiver's list, oldest first
  };
  struct Scenario {
    std::string name;
    std::vector<std::pair<std::string, std::pair<float, float>>> zones;
    std::vector<Step> path;
  };
  // Each pair is a zone's start and end in x, and each step's x is at least one unit away from the
  // edges. In "back the way in", going from 0 to -5 leaves B, which starts at -2. A is applied
  // again although the tank never left it, so the fallback comes from the list and not from a new
  // enter.
  const Scenario scenarios[] = {
      {"two",
       {{"A", {-10, 2}}, {"B", {-2, 10}}},
       {{-5, "A", {"A"}}, {0, "B", {"A", "B"}}, {5, "B", {"B"}}, {15, "none", {}}}},
      {"three",
       {{"A", {-10, 20}}, {"B", {-5, 3}}, {"C", {-2, 10}}},
       {{-7, "A", {"A"}},
        {-4, "B", {"A", "B"}},
        {0, "C", {"A", "B", "C"}},
        {5, "C", {"A", "C"}},  // leaving an older zone only drops it
        {15, "A", {"A"}},
        {25, "none", {}}}},
      {"back the way in",
       {{"A", {-10, 2}}, {"B", {-2, 10}}},
       {{-5, "A", {"A"}}, {0, "B", {"A", "B"}}, {-5, "A", {"A"}}, {-15, "none", {}}}},
  };
  for (const Scenario& s : scenarios) {
    for (const auto& [name, range] : s.zones) MakeZone(name, range.first, range.second);
    loop.Frame(0.02f);  // the zones start
    for (const Step& step : s.path) {
      MoveTo(step.x);
      const std::string at = s.name + " at " + std::to_string(step.x);
      EXPECT_EQ(Applied(*hullMaterial), step.applied) << at;
      EXPECT_EQ(Applied(*turretMaterial), step.applied) << at;  // inactive, collected too
      std::vector<std::string> inside;
      for (const auto& zone : receiver->m_shadowTriggers) inside.push_back(zone->name());
      EXPECT_EQ(inside, step.inside) << at;
    }
    // The plain material shares the hull's renderer but lacks the shadow map property, so it must
    // not be given the matrix either.
    EXPECT_FALSE(plainMaterial->HasProperty("_GlobalShadowMtx")) << s.name;
    // Each path ends outside its zones, so the materials hold no zone texture when the triggers
    // are destroyed and the map lets the textures go. The map must be emptied because the next
    // scenario uses the same names, and the tank goes back to -30 before new zones exist.
    for (auto& [name, zone] : zones) engine::DestroyImmediate(zone.trigger->gameObject());
    zones.clear();
    MoveTo(-30);
  }
  EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
}

// Bare lies inside A. At 0 the tank is in both, and the newer Bare wins with its identity matrix,
// which reads as "none". At 5 it has left Bare, which ends at 2, and A comes back.
TEST_F(GlobalShadowTest, AZoneWithoutARenderGivesTheIdentityAndNoTexture) {
  MakeZone("A", -10, 10);
  const Zone bare = MakeZone("Bare", -2, 2, false);
  EXPECT_EQ(bare.trigger->GetShadowMatrix(), Matrix4x4::identity());
  EXPECT_FALSE(bare.trigger->GetShadowTexture());
  loop.Frame(0.02f);
  MoveTo(-5);
  EXPECT_EQ(Applied(*hullMaterial), "A");
  MoveTo(0);
  EXPECT_EQ(Applied(*hullMaterial), "none");
  MoveTo(5);
  EXPECT_EQ(Applied(*hullMaterial), "A");
}

TEST_F(GlobalShadowTest, EveryReceiverOnTheRootHearsAndARootWithoutOneIsNoError) {
  // A projector receiver beside the renderers' one, writing into its own copy of the material.
  auto shadow = Child(*tank, "Blob Shadow");
  auto projector = shadow->AddComponent<engine::Projector>();
  const auto projectorMaterial = MakeMaterial("blob", false);
  projector->SetMaterial(projectorMaterial);
  // Both receivers sit on the same root, so one trigger event has to reach the two of them. The
  // blob material has no shadow map property, yet its copy is written, so this receiver does not
  // depend on the property being there.
  auto projected = tank->AddComponent<GlobalShadowProjectorReceiver>();

  auto crate = engine::GameObject::Create("Crate");
  crate->transform().SetPosition(Vector3(-30, 0, 5));
  crate->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  Child(*crate, "Lid")->AddComponent<engine::SphereCollider>();

  MakeZone("A", -10, 2);
  MakeZone("B", -2, 10);
  loop.Frame(0.02f);
  MoveTo(-5);
  const Ref<engine::Material> copy = projector->material();
  EXPECT_NE(copy, projectorMaterial);
  EXPECT_EQ(projected->m_material, copy);
  EXPECT_EQ(Applied(*copy), "A");
  EXPECT_FALSE(projectorMaterial->HasProperty("_GlobalShadowMap"));  // the original untouched

  // Materials are collected once: a renderer added later is not written.
  const auto late = MakeMaterial("late", true);
  // The late material has the shadow map property, so a missing matrix can only mean that it was
  // not collected, not that it was passed over as unsuitable.
  Child(*tank, "Flag")->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(late);
  MoveTo(0);
  EXPECT_EQ(projector->material(), copy);  // copied once
  EXPECT_EQ(Applied(*copy), "B");
  EXPECT_EQ(Applied(*hullMaterial), "B");
  EXPECT_FALSE(late->HasProperty("_GlobalShadowMtx"));

  // At x = 0 the crate lies in both zones. Its root has a body but no receiver, and the next step
  // delivers its enters along with the tank's exits; neither may log an error.
  crate->transform().SetPosition(Vector3(0, 0, 0));
  MoveTo(15);
  EXPECT_EQ(Applied(*copy), "none");
  EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
}

// The handlers are called directly, without a physics step, to produce an exit with no enter
// before it. The tank stays at -30, outside both boxes.
TEST_F(GlobalShadowTest, LeavingAZoneNotListedChangesNothing) {
  const Zone a = MakeZone("A", -10, 10);
  const Zone b = MakeZone("B", 20, 30);
  receiver->OnShadowTriggerEnter(*a.trigger);
  receiver->OnShadowTriggerExit(*b.trigger);
  EXPECT_EQ(Applied(*hullMaterial), "A");
  EXPECT_EQ(receiver->m_shadowTriggers.size(), 1u);
}

TEST_F(GlobalShadowTest, TheRenderMapsItsViewOntoTheTextureSquare) {
  auto eye = engine::GameObject::Create("Shadow Camera");
  eye->transform().SetPosition(Vector3(0, 50, 0));
  eye->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  auto camera = eye->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(20);
  camera->SetNearClipPlane(1);
  camera->SetFarClipPlane(101);

  const Matrix4x4 uv = GlobalShadowRender::CalculateUVProjectionMatrix(*camera);
  Matrix4x4 expected = Matrix4x4::zero();
  // The camera sees 20 units to each side, so x and y scale by 1/20, then by 0.5 to fit a square
  // of side 1. Depth scales by -2 / (101 - 1), also halved, which gives -0.01.
  expected.m00 = 0.5f * (1.0f / 20.0f);
  expected.m11 = 0.5f * (1.0f / 20.0f);
  expected.m22 = 0.5f * (-2.0f / 100.0f);
  expected.m03 = expected.m13 = expected.m23 = 0.5f;  // the texture offset only: no depth term
  expected.m33 = 1.0f;
  EXPECT_EQ(uv, expected) << uv.ToString();

  auto render = eye->AddComponent<GlobalShadowRender>();
  EXPECT_EQ(render->shadowSize(), 1024);
  EXPECT_EQ(render->m_shadowColor, engine::Color::black());
  const Matrix4x4 atCreation = render->shadowMatrix();
  struct Case {
    Vector3 world;
    Vector3 texture;
  };
  // The point (20, 0, 0) gives 20 * 0.025 + 0.5 = 1, the right edge. The ground is 50 units below
  // the camera, at view z = -50, so its depth is 0.5 + 0.5 = 1. At a height of 25 the view z is
  // -25 and the depth 0.75.
  const Case cases[] = {{{0, 0, 0}, {0.5f, 0.5f, 1.0f}},
                        {{20, 0, 0}, {1.0f, 0.5f, 1.0f}},
                        {{-20, 0, 20}, {0.0f, 1.0f, 1.0f}},
                        {{0, 0, -20}, {0.5f, 0.0f, 1.0f}},
                        {{0, 25, 0}, {0.5f, 0.5f, 0.75f}}};
  for (const Case& c : cases) {
    const Vector3 at = atCreation.MultiplyPoint(c.world);
    EXPECT_LT(Vector3::Distance(at, c.texture), 1e-5f) << c.world.ToString() << at.ToString();
  }
  // Kept from creation: moving the camera afterwards changes only a new calculation.
  eye->transform().SetPosition(Vector3(10, 50, 0));
  EXPECT_EQ(render->shadowMatrix(), atCreation);
  // The camera now stands above x = 10, so a fresh calculation puts that ground point in the
  // middle of the texture.
  EXPECT_LT(Vector3::Distance(render->CalcShadowMatrix().MultiplyPoint(Vector3(10, 0, 0)),
                              Vector3(0.5f, 0.5f, 1.0f)),
            1e-5f);
}

}  // namespace
}  // namespace worldtest
