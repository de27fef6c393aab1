// The shadow-map texture layout of every cascade count and variant, and textures taken over
// when the layout is set up again.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/world/ShadowFixture.h"

namespace {

using engine::Rect;
using engine::Ref;
using engine::RenderTexture;
using engine::Shader;
using engine::Vector4;
using Game::Shadows::ShadowController;
using Game::Shadows::ShadowMapsVariant;
using worldtest::LOD;
using worldtest::Skip;

// Adds nothing to the shared shadow fixture; it only gives the tests below their own suite name.
class ShadowLayout : public ::testing::Test, public worldtest::ShadowFixture {};

// Rects are x, y, width, height as fractions of a texture. Halves and thirds lie side by side at
// full height. The grid runs left to right and then upwards, so kGrid3 is the upper right quarter.
constexpr Rect kFull{0, 0, 1, 1};
constexpr Rect kHalf0{0, 0, 0.5f, 1};
constexpr Rect kHalf1{0.5f, 0, 0.5f, 1};
constexpr Rect kThird0{0, 0, 1.0f / 3.0f, 1};
constexpr Rect kThird1{1.0f / 3.0f, 0, 1.0f / 3.0f, 1};
constexpr Rect kThird2{2.0f / 3.0f, 0, 1.0f / 3.0f, 1};
constexpr Rect kGrid0{0, 0, 0.5f, 0.5f};
constexpr Rect kGrid1{0.5f, 0, 0.5f, 0.5f};
constexpr Rect kGrid2{0, 0.5f, 0.5f, 0.5f};
constexpr Rect kGrid3{0.5f, 0.5f, 0.5f, 0.5f};

// One row of the table: the ranges and skips that go in, then the variant, textures and rects that
// must come out.
struct LayoutCase {
  const char* what;
  // A first range of 0 stands for the default 10, 20, 40, 80. Cascades end where the ranges stop
  // growing: 10, 20, 40, 40 gives three, and 10, 5, 20, 40 gives one although later values rise
  // again.
  float ranges[4];
  // The first three values belong to cascades 1 to 3; cascade 0 counts as 0. In this table
  // neighbours with equal skips share a texture: 1, 2, 2 splits the cascades into 0 | 1 | 2 and 3,
  // which is Three.
  Skip regular;
  ShadowMapsVariant variant;
  // Each cascade takes a 64x32 tile, so three in a row need 192x32. Only four cascades in one
  // texture use two rows, 128x64.
  std::vector<std::pair<int, int>> sizes;    // of T0, T1, ...
  std::vector<int> slots;                    // texture of each cascade in use
  std::vector<Rect> rects;                   // of each cascade in use
  // Rows list a pair only where a texture's size differs from those of the textures before it. In
  // "4 Three" T1 is as large as T0 and has no entry, while the 128x32 T2 gives {2, 2}.
  std::vector<std::pair<int, int>> offsets;  // "_CustomPCFOffsets<n>" from T<t>, besides 0
};

// Two offsets of half a texel packed as xy and zw: one to the left, one to the right, both towards
// lower y. For 128x64 that is (-0.00390625, -0.0078125, 0.00390625, -0.0078125).
Vector4 Offsets(int w, int h) {
  float fw = static_cast<float>(w);
  float fh = static_cast<float>(h);
  return Vector4(-0.5f / fw, -0.5f / fh, 0.5f / fw, -0.5f / fh);
}

// Compares with a tolerance because thirds have no exact float value.
void ExpectRect(const Rect& a, const Rect& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.width, b.width, 1e-6f);
  EXPECT_NEAR(a.height, b.height, 1e-6f);
}

// Runs each row through a fresh controller and checks the variant, the textures, the shader
// globals, the matrices and the cameras in turn. The ASSERTs guard counts that later loops use as
// indices.
TEST_F(ShadowLayout, EveryRowOfTheTable) {
  using V = ShadowMapsVariant;
  const float four[4] = {10, 20, 40, 80};
  const LayoutCase cases[] = {
      {"4 One",
       {},
       {0, 0, 0, 0, 0},
       V::One,
       {{128, 64}},
       {0, 0, 0, 0},
       {kGrid0, kGrid1, kGrid2, kGrid3},
       {}},
      {"4 Two0",
       {},
       {1, 1, 1, 0, 0},
       V::Two0,
       {{64, 32}, {192, 32}},
       {0, 1, 1, 1},
       {kFull, kThird0, kThird1, kThird2},
       {{1, 1}}},
      {"4 Two01",
       {},
       {0, 1, 1, 0, 0},
       V::Two01,
       {{128, 32}, {128, 32}},
       {0, 0, 1, 1},
       {kHalf0, kHalf1, kHalf0, kHalf1},
       {}},
      {"4 Two012",
       {},
       {0, 0, 1, 0, 0},
       V::Two012,
       {{192, 32}, {64, 32}},
       {0, 0, 0, 1},
       {kThird0, kThird1, kThird2, kFull},
       {{1, 1}}},
      {"4 Three",
       {},
       {1, 2, 2, 1, 1},
       V::Three,
       {{64, 32}, {64, 32}, {128, 32}},
       {0, 1, 2, 2},
       {kFull, kFull, kHalf0, kHalf1},
       {{2, 2}}},
      {"4 Three01",
       {},
       {0, 1, 2, 0, 0},
       V::Three01,
       {{128, 32}, {64, 32}, {64, 32}},
       {0, 0, 1, 2},
       {kHalf0, kHalf1, kFull, kFull},
       {{1, 1}}},
      {"4 Three12",
       {},
       {1, 1, 2, 0, 0},
       V::Three12,
       {{64, 32}, {128, 32}, {64, 32}},
       {0, 1, 1, 2},
       {kFull, kHalf0, kHalf1, kFull},
       {{1, 1}}},
      {"4 Four",
       {},
       {1, 2, 3, 0, 0},
       V::Four,
       {{64, 32}, {64, 32}, {64, 32}, {64, 32}},
       {0, 1, 2, 3},
       {kFull, kFull, kFull, kFull},
       {}},
      {"3 Three",
       {10, 20, 40, 40},
       {2, 3, 0, 0, 0},
       V::Three,
       {{64, 32}, {64, 32}, {64, 32}},
       {0, 1, 2},
       {kFull, kFull, kFull},
       {}},
      {"3 Two01",
       {10, 20, 40, 40},
       {0, 1, 0, 0, 0},
       V::Two01,
       {{128, 32}, {64, 32}},
       {0, 0, 1},
       {kHalf0, kHalf1, kFull},
       {{1, 1}}},
      {"3 Two0",
       {10, 20, 40, 40},
       {2, 2, 0, 0, 0},
       V::Two0,
       {{64, 32}, {128, 32}},
       {0, 1, 1},
       {kFull, kHalf0, kHalf1},
       {{1, 1}}},
      {"3 One",
       {10, 20, 40, 40},
       {0, 0, 0, 0, 0},
       V::One,
       {{192, 32}},
       {0, 0, 0},
       {kThird0, kThird1, kThird2},
       {}},
      {"2 One",
       {10, 20, 20, 20},
       {0, 0, 0, 0, 0},
       V::One,
       {{128, 32}},
       {0, 0},
       {kHalf0, kHalf1},
       {}},
      {"2 Two0",
       {10, 20, 20, 20},
       {1, 0, 0, 0, 0},
       V::Two0,
       {{64, 32}, {64, 32}},
       {0, 1},
       {kFull, kFull},
       {}},
      {"1", {10, 5, 20, 40}, {1, 2, 3, 0, 0}, V::One, {{64, 32}}, {0}, {kFull}, {}},
  };
  // A value that Offsets cannot produce, so a global that still holds it was not written.
  const Vector4 untouched(9, 9, 9, 9);
  for (const LayoutCase& lc : cases) {
    SCOPED_TRACE(lc.what);
    const float* r = lc.ranges[0] == 0 ? four : lc.ranges;
    LOD lod = MakeLOD(r[0], r[1], r[2], r[3], 64, 32);
    lod.cascadeRegularSkipParams = lc.regular;
    collector->_lods = {lod};
    // Shader globals outlive a controller, so both are reset for each row; otherwise offsets from
    // the row before could pass for new ones.
    Shader::SetGlobalVector("_CustomPCFOffsets1", untouched);
    Shader::SetGlobalVector("_CustomPCFOffsets2", untouched);
    // The counter runs on over the rows, so only the difference says how many textures this row
    // made.
    const int createdBefore = RenderTexture::createdCount();

    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    ASSERT_EQ(c.lods()[0].shadowMapsVariant, lc.variant);
    const int cascades = static_cast<int>(lc.slots.size());
    ASSERT_EQ(c.lods()[0].cascadeCount, cascades);
    EXPECT_EQ(RenderTexture::createdCount() - createdBefore, static_cast<int>(lc.sizes.size()));

    // Distinct textures in slot order are T0, T1, ...
    std::vector<Ref<RenderTexture>> textures;
    for (int k = 0; k < cascades; ++k) {
      Ref<RenderTexture> t = c.shadowMapTexture(k);
      ASSERT_TRUE(t);
      // A slot number equal to the count so far marks a texture's first cascade. With slots 0, 1,
      // 1, 1, cascades 0 and 1 add T0 and T1, and cascades 2 and 3 must then return T1 again.
      if (lc.slots[k] == static_cast<int>(textures.size())) textures.push_back(t);
      EXPECT_EQ(t, textures.at(lc.slots[k])) << "cascade " << k;
    }
    for (int k = cascades; k < 4; ++k) EXPECT_FALSE(c.shadowMapTexture(k));
    ASSERT_EQ(textures.size(), lc.sizes.size());
    for (size_t t = 0; t < textures.size(); ++t) {
      SCOPED_TRACE("texture " + std::to_string(t));
      EXPECT_EQ(textures[t]->width(), lc.sizes[t].first);
      EXPECT_EQ(textures[t]->height(), lc.sizes[t].second);
      EXPECT_EQ(textures[t]->depth(), 16);
      EXPECT_EQ(textures[t]->format(), engine::RenderTextureFormat::Depth);
      EXPECT_EQ(textures[t]->filterMode(), engine::FilterMode::Bilinear);
      EXPECT_EQ(textures[t]->wrapMode(), engine::TextureWrapMode::Clamp);
      // Compares with the earlier textures, so two slots of equal size must still hold different
      // textures.
      for (size_t u = 0; u < t; ++u) EXPECT_FALSE(textures[t] == textures[u]);
    }
    // Slots past the last texture must be empty, which also shows that the row before left no map
    // behind.
    for (size_t t = 0; t < 4; ++t) {
      Ref<engine::Texture> map = Shader::GetGlobalTexture("_CustomShadowMap" + std::to_string(t));
      if (t < textures.size())
        EXPECT_EQ(map, textures[t]) << t;
      else
        EXPECT_FALSE(map) << t;
    }

    EXPECT_EQ(Shader::GetGlobalVector("_CustomPCFOffsets0"),
              Offsets(lc.sizes[0].first, lc.sizes[0].second));
    for (int n = 1; n <= 2; ++n) {
      Vector4 expected = untouched;
      for (const auto& [offsets, from] : lc.offsets)
        if (offsets == n) expected = Offsets(lc.sizes[from].first, lc.sizes[from].second);
      EXPECT_EQ(Shader::GetGlobalVector("_CustomPCFOffsets" + std::to_string(n)), expected) << n;
    }

    for (int k = 0; k < cascades; ++k) {
      SCOPED_TRACE("cascade " + std::to_string(k));
      ExpectRect(c.shadowMapRect(k), lc.rects[k]);
      const Rect& rect = lc.rects[k];
      const engine::Matrix4x4& m = c.projectionToShadowMatrix(k);
      // Maps -1..1 on each axis into the cascade's rect and depth to 0..1. For kThird1, m00 is 1/6
      // and m03 is 1/2, so x = -1 lands on 1/3 and x = 1 on 2/3.
      engine::Matrix4x4 expected;
      expected.m00 = rect.width / 2;
      expected.m11 = rect.height / 2;
      expected.m22 = 0.5f;
      expected.m03 = rect.x + rect.width / 2;
      expected.m13 = rect.y + rect.height / 2;
      expected.m23 = 0.5f;
      expected.m33 = 1;
      for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
      Ref<engine::Camera> camera = c.shadowMapCamera(k);
      ASSERT_TRUE(camera);
      EXPECT_EQ(camera, worldtest::CameraNamed("ShadowMapCamera" + std::to_string(k)));
      EXPECT_EQ(camera->targetTexture(), textures[lc.slots[k]]);
      ExpectRect(camera->rect(), lc.rects[k]);
      // Depths run from -5 for cascade 0 to -2 for cascade 3, below the -1 that ShadowLifeTest
      // expects of the screen-shadow camera.
      EXPECT_EQ(camera->depth(), static_cast<float>(k - 5));
      EXPECT_TRUE(camera->enabled());
    }
    for (int k = cascades; k < 4; ++k)
      EXPECT_FALSE(worldtest::CameraNamed("ShadowMapCamera" + std::to_string(k)));
    // Camera nodes go only at the end of a frame. Without the extra frame, ShadowMapCamera3 of a
    // four-cascade row would still be found by name in a row with three.
    c.Destroy();
    loop.Frame();
  }
}

// Checks one matrix against literal numbers, so a mistake in the formula that the table test uses
// cannot hide here.
TEST_F(ShadowLayout, GridCornerMatrixByHand) {
  collector->_lods = {FourCascades()};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  // Cascade 3 in the upper right quarter: half size 0.25, centre (0.75, 0.75).
  const engine::Matrix4x4& m = c.projectionToShadowMatrix(3);
  EXPECT_FLOAT_EQ(m.m00, 0.25f);
  EXPECT_FLOAT_EQ(m.m11, 0.25f);
  EXPECT_FLOAT_EQ(m.m03, 0.75f);
  EXPECT_FLOAT_EQ(m.m13, 0.75f);
  EXPECT_FLOAT_EQ(m.m22, 0.5f);
  EXPECT_FLOAT_EQ(m.m23, 0.5f);
  EXPECT_FLOAT_EQ(m.m33, 1.0f);
  EXPECT_EQ(m.m01, 0.0f);
  EXPECT_EQ(m.m30, 0.0f);
  c.Destroy();
}

// Steps through four layouts with one controller and counts new textures. The refs do not keep a
// texture alive: they turn false once it is destroyed, which is how the test sees what was
// dropped.
TEST_F(ShadowLayout, TexturesOfTheSameSizeAreTakenOver) {
  // Two0: T0 64x32, T1 192x32. Two012: T0 192x32, T1 64x32. Three: 64x32, 64x32, 128x32.
  collector->_lods = {FourCascades({1, 1, 1, 0, 0}), FourCascades({0, 0, 1, 0, 0}),
                      FourCascades({1, 2, 2, 1, 1}), FourCascades({1, 1, 1, 0, 0})};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  Ref<RenderTexture> small = c.shadowMapTexture(0);
  Ref<RenderTexture> wide = c.shadowMapTexture(1);
  int created = RenderTexture::createdCount();

  c.SetLOD(1);  // both sizes exist already, in the other slots
  EXPECT_EQ(RenderTexture::createdCount(), created);
  // Slots 0 and 1 have swapped: cascades 0 to 2 now share the 192x32 texture and cascade 3 has the
  // 64x32 one. Camera targets and globals must follow the swap.
  EXPECT_EQ(c.shadowMapTexture(0), wide);
  EXPECT_EQ(c.shadowMapTexture(2), wide);
  EXPECT_EQ(c.shadowMapTexture(3), small);
  EXPECT_EQ(c.shadowMapCamera(3)->targetTexture(), small);
  EXPECT_EQ(Shader::GetGlobalTexture("_CustomShadowMap0"), wide);
  EXPECT_EQ(Shader::GetGlobalTexture("_CustomShadowMap1"), small);

  c.SetLOD(2);  // one 64x32 is taken over, the second and the 128x32 are new; 192x32 goes
  EXPECT_EQ(RenderTexture::createdCount(), created + 2);
  EXPECT_EQ(c.shadowMapTexture(0), small);
  EXPECT_FALSE(c.shadowMapTexture(1) == small);
  EXPECT_EQ(c.shadowMapTexture(2)->width(), 128);
  EXPECT_FALSE(wide);
  EXPECT_FALSE(Shader::GetGlobalTexture("_CustomShadowMap3"));
  created = RenderTexture::createdCount();
  // Held before the next switch so that their destruction can be seen afterwards.
  Ref<RenderTexture> t1 = c.shadowMapTexture(1);
  Ref<RenderTexture> t2 = c.shadowMapTexture(2);

  c.SetLOD(3);  // 64x32 from slot 0, 192x32 new; slot 1's 64x32 and the 128x32 go
  EXPECT_EQ(RenderTexture::createdCount(), created + 1);
  EXPECT_EQ(c.shadowMapTexture(0), small);
  EXPECT_FALSE(t1);
  EXPECT_FALSE(t2);

  created = RenderTexture::createdCount();
  // LOD 0 has the same skips as LOD 3, so both textures already sit in the right slots.
  c.SetLOD(0);  // the same layout again: nothing made
  EXPECT_EQ(RenderTexture::createdCount(), created);
  EXPECT_EQ(c.shadowMapTexture(0), small);
  c.Destroy();
}

}  // namespace
