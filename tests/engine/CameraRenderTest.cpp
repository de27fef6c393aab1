/*
 * Checks cameras from projection arithmetic through to pixels in a file. Projection tests send
 * points through the matrices and back. Rendering tests let a frame or a direct Render call run
 * the hooks and clear a target, then read the order of calls or the pixels. The last test follows
 * a screenshot to a PNG on disk. Static camera handlers are removed again by the tests that add
 * them, and the shared log is cleared before use, since neither belongs to a single fixture.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/ScreenCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Ref;
using engine::Vector3;

constexpr float kTolerance = 1e-3f;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = kTolerance) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class Cameras : public ::testing::Test {
 protected:
  Ref<Camera> MakeCamera(const std::string& name, float depth = 0.0f) {
    Ref<GameObject> go = GameObject::Create(name);
    Ref<Camera> c = go->AddComponent<Camera>();
    c->SetDepth(depth);
    return c;
  }
  engine::testing::ManualLoop loop;
};

TEST_F(Cameras, ProjectionsMapDepthToMinusOneOneLookingDownMinusZ) {
  engine::Matrix4x4 p = engine::Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000);
  ExpectNear(p.MultiplyPoint(Vector3(0, 0, -0.3f)), Vector3(0, 0, -1));
  ExpectNear(p.MultiplyPoint(Vector3(0, 0, -1000)), Vector3(0, 0, 1));
  float top = std::tan(30.0f * 3.14159265f / 180.0f) * 10.0f;
  // At 10 units the upper edge of a 60 degree view is tan(30) * 10, about 5.77 high, which maps to
  // y = 1.
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0, top, -10)).y, 1.0f, kTolerance);
  engine::Matrix4x4 o = engine::Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
  ExpectNear(o.MultiplyPoint(Vector3(4, 2, -1)), Vector3(1, 1, -1));
  ExpectNear(o.MultiplyPoint(Vector3(-4, -2, -11)), Vector3(-1, -1, 1));
}

// One world point and where it must appear. The z of the screen point is the distance in front of
// the camera, not a depth from 0 to 1.
struct ProjectionCase {
  const char* what;
  bool orthographic;
  Rect viewport;
  Vector3 world;
  Vector3 screen;
};

TEST_F(Cameras, WorldToScreenToRayRoundTrips) {
  float top = std::tan(30.0f * 3.14159265f / 180.0f) * 10.0f;  // 60 degrees, 10 units away
  // The expected pixels are those of a 1920 by 1080 screen. The orthographic row reaches the
  // corner with a half height of 5 and so a half width of 5 * 16 / 9, about 8.89. In the last row
  // the viewport starts at pixel 960 and is 960 wide, so its middle is 960 + 480 = 1440.
  const ProjectionCase cases[] = {
      {"perspective centre", false, {0, 0, 1, 1}, {0, 0, 10}, {960, 540, 10}},
      {"perspective top edge", false, {0, 0, 1, 1}, {0, top, 10}, {960, 1080, 10}},
      {"orthographic corner", true, {0, 0, 1, 1}, {5.0f * 16 / 9, 5, 3}, {1920, 1080, 3}},
      {"right half viewport", false, {0.5f, 0, 0.5f, 1}, {0, 0, 10}, {1440, 540, 10}},
  };
  Ref<Camera> cam = MakeCamera("Camera");
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    cam->SetOrthographic(c.orthographic);
    cam->SetRect(c.viewport);
    Vector3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 0.05f);
    EXPECT_NEAR(s.y, c.screen.y, 0.05f);
    EXPECT_NEAR(s.z, c.screen.z, kTolerance);
    ExpectNear(cam->ScreenToWorldPoint(s), c.world, 2e-3f);
    engine::Ray ray = cam->ScreenPointToRay(s);
    Vector3 toPoint = c.world - ray.origin();
    // Where the ray starts is not prescribed, so the point is projected onto the ray and must fall
    // on itself. The dot product is a distance along the ray only if the direction has unit
    // length.
    float along = Vector3::Dot(toPoint, ray.direction());
    ExpectNear(ray.GetPoint(along), c.world, 2e-3f);
  }
  // A turned and moved camera: the view looks along its forward axis.
  cam->SetOrthographic(false);
  cam->SetRect({0, 0, 1, 1});
  cam->transform().SetPosition(Vector3(5, 0, 0));
  cam->transform().SetEulerAngles(Vector3(0, 90, 0));  // looking along +x
  // The point lies 15 - 5 = 10 units ahead on the axis: the viewport gives the centre and +10,
  // while camera space looks down minus z and gives -10.
  ExpectNear(cam->WorldToViewportPoint(Vector3(15, 0, 0)), Vector3(0.5f, 0.5f, 10));
  ExpectNear(cam->worldToCameraMatrix().MultiplyPoint(Vector3(15, 0, 0)), Vector3(0, 0, -10));
  cam->SetWorldToCameraMatrix(engine::Matrix4x4::identity());
  EXPECT_TRUE(cam->worldToCameraMatrix().isIdentity());
  cam->ResetWorldToCameraMatrix();
  // The identity was an override; once it is dropped the matrix follows the transform again, which
  // is moved and turned.
  EXPECT_FALSE(cam->worldToCameraMatrix().isIdentity());
}

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Logs the camera callbacks of its own object and, on request, renders that object's camera from
// Update. Setting renderInUpdate requires a Camera on the same object.
class Hooks : public engine::MonoBehaviour, public engine::ICameraCallbacks {
 public:
  bool renderInUpdate = false;
  void OnPreCull() override { Log().push_back("pre " + name()); }
  void OnPostRender() override { Log().push_back("post " + name()); }

 protected:
  void Update() override {
    if (!renderInUpdate) return;
    Log().push_back("update");
    GetComponent<Camera>()->Render();
  }
};

TEST_F(Cameras, CamerasRenderByDepthAndRenderCallsFireTheHooks) {
  Log().clear();
  for (auto [name, depth] : {std::pair{"Main", 0.0f}, {"Late", 2.0f}, {"Early", -1.0f}}) {
    Ref<Camera> c = MakeCamera(name, depth);
    c->gameObject().AddComponent<Hooks>();
  }
  // Its depth of -5 would put it first, so if it rendered although disabled, the static handler
  // would log it at the front.
  Ref<Camera> off = MakeCamera("Off", -5);
  off->SetEnabled(false);
  auto t1 = Camera::onPostRender().Add([](Camera& c) { Log().push_back("static " + c.name()); });
  loop.Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"pre Early", "post Early", "static Early", "pre Main",
                                             "post Main", "static Main", "pre Late", "post Late",
                                             "static Late"}));
  Camera::onPostRender().Remove(t1);
  EXPECT_EQ(off->renderCount(), 0);

  Log().clear();
  Ref<Camera> explicitCam = MakeCamera("Explicit", 10);
  explicitCam->SetEnabled(false);
  Ref<Hooks> h = explicitCam->gameObject().AddComponent<Hooks>();
  h->renderInUpdate = true;
  loop.Frame();
  // The three enabled cameras from above still render in this frame and add to the log, so just
  // the first three entries are compared.
  ASSERT_GE(Log().size(), 3u);
  EXPECT_EQ(Log()[0], "update");
  EXPECT_EQ(Log()[1], "pre Explicit");
  EXPECT_EQ(Log()[2], "post Explicit");
  // The single render is the one asked for in Update; the loop itself skips the disabled camera.
  EXPECT_EQ(explicitCam->renderCount(), 1);
}

TEST_F(Cameras, ARenderDrawsWithTheTargetAndShaderItsPreCullHooksSet) {
  auto target = engine::RenderTexture::Create("Target", 4, 4, 16);
  Ref<engine::Shader> replacement = engine::Shader::Register("Replacement");
  Ref<Camera> cam = MakeCamera("Cam");
  cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
  cam->SetBackgroundColor(Color(1, 0, 0, 1));
  // The hook sets target and shader after Render was called, so the render has to read both after
  // the pre-cull callbacks. The lambda refers to locals of this test, so the handler must not
  // outlive it.
  auto token = Camera::onPreCull().Add([&](Camera& c) {
    c.SetTargetTexture(Ref<engine::RenderTexture>(target.get()));
    c.SetReplacementShader(replacement, "RenderType");
  });
  cam->Render();
  Camera::onPreCull().Remove(token);
  EXPECT_EQ(cam->lastRenderShader(), replacement);
  EXPECT_EQ(target->GetPixel(3, 3), Color(1, 0, 0, 1));
  // RenderWithShader draws with its own shader and puts the camera's back afterwards.
  Ref<engine::Shader> once = engine::Shader::Register("Once");
  // The handler is gone by now, but the replacement shader it set stays on the camera and must
  // survive this call.
  cam->RenderWithShader(once, "");
  EXPECT_EQ(cam->lastRenderShader(), once);
  EXPECT_EQ(cam->replacementShader(), replacement);
}

TEST_F(Cameras, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Ref<Camera> a = MakeCamera("A");
  Ref<Camera> b = MakeCamera("B");
  EXPECT_EQ(Camera::main(), nullptr);
  b->gameObject().SetTag("MainCamera");
  // B was tagged before A, yet A becomes main: creation order counts, not the order of tagging.
  a->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  b->SetFieldOfView(35);
  b->transform().SetPosition(Vector3(1, 2, 3));
  a->CopyFrom(*b);
  EXPECT_EQ(a->fieldOfView(), 35);
  EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
}

TEST_F(Cameras, TemporariesAreReusedAfterRelease) {
  int created = engine::RenderTexture::createdCount();
  Ref<engine::RenderTexture> t = engine::RenderTexture::GetTemporary(64, 32, 16);
  Ref<engine::RenderTexture> u = engine::RenderTexture::GetTemporary(64, 32, 16);
  EXPECT_NE(t, u);
  engine::RenderTexture::ReleaseTemporary(t);
  EXPECT_EQ(engine::RenderTexture::GetTemporary(64, 32, 16), t);
  EXPECT_NE(engine::RenderTexture::GetTemporary(64, 32, 16, engine::RenderTextureFormat::RHalf), t);
  // Four requests created three textures: t, u and the RHalf one, since the third request got the
  // released t back. In use are u, t again and the RHalf one.
  EXPECT_EQ(engine::RenderTexture::createdCount(), created + 3);
  EXPECT_EQ(engine::RenderTexture::temporaryInUseCount(), 3);
}

TEST_F(Cameras, ReadPixelsCopiesWhatACameraDrewClippedToBothTextures) {
  auto target = engine::RenderTexture::Create("Target", 8, 8, 16);
  Ref<Camera> cam = MakeCamera("Cam");
  cam->SetTargetTexture(Ref<engine::RenderTexture>(target.get()));
  cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
  cam->SetBackgroundColor(Color(0, 1, 0, 1));
  cam->SetRect({0, 0, 0.5f, 1});  // the left half only
  loop.Frame();
  engine::RenderTexture::SetActive(Ref<engine::RenderTexture>(target.get()));
  auto tex = engine::Texture2D::Create("Copy", 6, 6);
  // ReadPixels takes its source from the active render texture, so that is set first. The 8 by 8
  // request from (2, 2) reaches past the target's edge and is cut to 6 by 6; copy pixel (x, y)
  // then holds target pixel (x + 2, y + 2).
  tex->ReadPixels(Rect(2, 2, 8, 8), 0, 0);
  tex->Apply();
  engine::RenderTexture::SetActive(nullptr);
  EXPECT_EQ(tex->GetPixel(0, 0), Color(0, 1, 0, 1));  // target (2, 2): drawn
  EXPECT_EQ(tex->GetPixel(2, 0), Color(0, 0, 0, 0));  // target (4, 2): right half, not drawn
  EXPECT_EQ(tex->GetPixel(0, 5), Color(0, 1, 0, 1));  // target (2, 7)
  EXPECT_EQ(tex->GetPixel(1, 5), Color(0, 1, 0, 1));  // target (3, 7)
  EXPECT_EQ(tex->applyCount(), 1);
}

TEST_F(Cameras, ShaderGlobalsAndKeywords) {
  EXPECT_EQ(engine::Shader::Find("Hidden/Blur"), nullptr);
  Ref<engine::Shader> s = engine::Shader::Register("Hidden/Blur");
  EXPECT_EQ(engine::Shader::Find("Hidden/Blur"), s);
  int id = engine::Shader::PropertyToID("_CustomShadowBias");
  EXPECT_EQ(engine::Shader::PropertyToID("_CustomShadowBias"), id);
  engine::Shader::SetGlobalFloat(id, 0.25f);
  EXPECT_EQ(engine::Shader::GetGlobalFloat("_CustomShadowBias"), 0.25f);
  engine::Shader::EnableKeyword("CUSTOM_SHADOWS_SCREEN");
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"));
  engine::Shader::DisableKeyword("CUSTOM_SHADOWS_SCREEN");
  EXPECT_FALSE(engine::Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"));
  auto m = engine::Material::Create("M", "Hidden/Blur");
  m->SetMatrix("_World2CustomShadow0", engine::Matrix4x4::Scale(Vector3(2, 2, 2)));
  EXPECT_EQ(m->GetMatrix("_World2CustomShadow0").m11, 2.0f);
  EXPECT_TRUE(m->HasProperty("_World2CustomShadow0"));
}

// Reads a PNG file with libpng: width, height and RGBA rows, top row first.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
  // The simplified libpng API wants the struct zeroed and its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format has to be chosen between the two libpng calls: it makes the read convert to four
  // bytes per pixel, and PNG_IMAGE_SIZE depends on it. A 40 by 24 image needs 40 * 24 * 4 = 3840
  // bytes.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return true;
}

TEST_F(Cameras, CaptureWritesAPngOfTheScreenInTheDataFolder) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ferro-capture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::DeviceProfile profile;
  profile.screenWidth = 40;
  profile.screenHeight = 24;
  profile.persistentDataPath = dir.string();
  engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
  Ref<Camera> cam = MakeCamera("Main");
  cam->gameObject().SetTag("MainCamera");
  cam->SetBackgroundColor(Color(1, 0.5f, 0, 1));
  engine::ScreenCapture::CaptureScreenshot("shots/first.png");
  // The request alone writes nothing; the file is there after the next frame.
  EXPECT_FALSE(std::filesystem::exists(dir / "shots/first.png"));
  loop.Frame();
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(ReadPng((dir / "shots/first.png").string(), w, h, px));
  EXPECT_FALSE(std::filesystem::exists(dir / "shots/first.png.tmp"));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 24);
  // The first and the last pixel, at bytes 0 and 3836. A green of 0.5 is 127.5 of 255 and is
  // stored as 128.
  for (size_t i : {size_t{0}, px.size() - 4}) {
    EXPECT_EQ(px[i], 255);
    EXPECT_EQ(px[i + 1], 128);
    EXPECT_EQ(px[i + 2], 0);
    EXPECT_EQ(px[i + 3], 255);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
