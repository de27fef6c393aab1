// Cascade parameters, the texture variant and keywords by cascade count and skip schedule, the
// rotation thresholds and the skip state.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/ShadowFixture.h"

namespace {

using engine::Matrix4x4;
using Game::Shadows::CascadeSkipMode;
using Game::Shadows::PCFMode;
using Game::Shadows::ShadowController;
using Game::Shadows::ShadowMapsVariant;
using worldtest::LOD;
using worldtest::Skip;

// Checks what a ShadowController works out as soon as it is given a view camera and a light,
// before anything is rendered. A test builds LODs, puts them in the fixture's collector,
// constructs a controller over that collector and calls SetViewCamera. Results are then read from
// the controller's own LOD list, from its skip counters and from the engine's global shader state.
// That global state outlives a single controller, so the table-driven tests build and destroy one
// per row and compare complete keyword lists. The two plain TESTs at the top call static functions
// only and need no scene.
class ShadowCascades : public ::testing::Test, public worldtest::ShadowFixture {};

TEST(ShadowPerspective, IsOpenGLStyle) {
  // Depth to [-1, 1]: m22 = -(f + n) / (f - n), m23 = -2fn / (f - n), m32 = -1.
  Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 9);
  // The field of view of 90 gives 1 / tan(45) = 1 for m11, and the aspect of 2 halves that for
  // m00. With near 1 and far 9, m22 is -(10 / 8) and m23 is -(18 / 8).
  EXPECT_FLOAT_EQ(p.m00, 0.5f);
  EXPECT_FLOAT_EQ(p.m11, 1.0f);
  EXPECT_FLOAT_EQ(p.m22, -1.25f);
  EXPECT_FLOAT_EQ(p.m23, -2.25f);
  // With m32 at -1 and m33 at 0, w comes out as the distance in front of the camera, which makes
  // the projection divide by depth.
  EXPECT_FLOAT_EQ(p.m32, -1.0f);
  EXPECT_FLOAT_EQ(p.m33, 0.0f);
}

// A single projection from the near plane to the last counted range serves all the cascades, so
// their centres and sizes lie on one common scale. Each centre is the midpoint of the negated z
// values at the two ends of a slice, and each size is half their difference, squared.
TEST(ShadowCascadeParams, CentresAndSizesFromTheDepthOverAllCascades) {
  // Three cascades (2, 4, 8; range 3 does not increase) seen from near plane 1. With P over
  // 1..8, z(d) = -9d/7 - 16/7: z(1) = -25/7, z(2) = -34/7, z(4) = -52/7, z(8) = -88/7.
  LOD lod = worldtest::ShadowFixture::MakeLOD(2, 4, 8, 8);
  // Marker values in the slots of the unused fourth cascade. They must come through unchanged,
  // which shows that set-up writes only the slots of cascades that are counted.
  lod.shadowCascadeCenters.w = 7;
  lod.shadowCascadeSqHalfSizes.w = 7;
  lod.cameraShadowsRangeProjectionMatrix3.m00 = 5;
  ShadowController::SetupViewCameraShadowsParams(lod, 90, 1, 1);
  // Slice 1..2 has its ends at 25/7 and 34/7, so the midpoint is 59/14. The last slice gives (52/7
  // + 88/7) / 2 = 10.
  EXPECT_NEAR(lod.shadowCascadeCenters.x, 59.0f / 14.0f, 1e-5f);
  EXPECT_NEAR(lod.shadowCascadeCenters.y, 86.0f / 14.0f, 1e-5f);
  EXPECT_NEAR(lod.shadowCascadeCenters.z, 10.0f, 1e-5f);
  // Half of 34/7 - 25/7 is 9/14, and its square is 81/196. The next slices are two and four times
  // as long, so their squares grow by 4 and 16.
  EXPECT_NEAR(lod.shadowCascadeSqHalfSizes.x, 81.0f / 196.0f, 1e-5f);
  EXPECT_NEAR(lod.shadowCascadeSqHalfSizes.y, 324.0f / 196.0f, 1e-5f);
  EXPECT_NEAR(lod.shadowCascadeSqHalfSizes.z, 1296.0f / 196.0f, 1e-5f);
  EXPECT_EQ(lod.shadowCascadeCenters.w, 7.0f);
  EXPECT_EQ(lod.shadowCascadeSqHalfSizes.w, 7.0f);
  // Each range matrix covers its own slice: 1..2, 2..4, 4..8; the fourth is left alone.
  EXPECT_NEAR(lod.cameraShadowsRangeProjectionMatrix0.m22, -3.0f, 1e-5f);
  // For near n and far f this entry is -2fn / (f - n): 4 / 1 for slice 1..2, 16 / 2 for 2..4 and
  // 64 / 4 for 4..8. Since f is 2n in each slice, m22 stays at -3 and only this entry tells the
  // slices apart.
  EXPECT_NEAR(lod.cameraShadowsRangeProjectionMatrix0.m23, -4.0f, 1e-5f);
  EXPECT_NEAR(lod.cameraShadowsRangeProjectionMatrix1.m22, -3.0f, 1e-5f);
  EXPECT_NEAR(lod.cameraShadowsRangeProjectionMatrix1.m23, -8.0f, 1e-5f);
  EXPECT_NEAR(lod.cameraShadowsRangeProjectionMatrix2.m22, -3.0f, 1e-5f);
  EXPECT_NEAR(lod.cameraShadowsRangeProjectionMatrix2.m23, -16.0f, 1e-5f);
  EXPECT_EQ(lod.cameraShadowsRangeProjectionMatrix3.m00, 5.0f);

  // A single cascade gets its matrix and nothing else.
  LOD one = worldtest::ShadowFixture::MakeLOD(2, 2, 8, 9);
  // Counting stops at the first range that does not increase: 2, 2 ends it at one cascade,
  // although 8 and 9 increase again after that.
  one.shadowCascadeCenters = engine::Vector4(1, 2, 3, 4);
  one.cameraShadowsRangeProjectionMatrix1.m00 = 5;
  ShadowController::SetupViewCameraShadowsParams(one, 90, 1, 1);
  EXPECT_NEAR(one.cameraShadowsRangeProjectionMatrix0.m22, -3.0f, 1e-5f);
  EXPECT_EQ(one.shadowCascadeCenters, engine::Vector4(1, 2, 3, 4));
  EXPECT_EQ(one.cameraShadowsRangeProjectionMatrix1.m00, 5.0f);
}

// The lens matches the one passed by hand in the test above, so the same fractions must come out
// when the values are read from the camera.
TEST_F(ShadowCascades, SetViewCameraUsesTheCamerasLens) {
  view->SetFieldOfView(90);
  view->SetAspect(1);
  view->SetNearClipPlane(1);
  collector->_lods = {MakeLOD(2, 4, 8, 8)};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  const LOD& lod = c.lods()[0];
  EXPECT_NEAR(lod.shadowCascadeCenters.x, 59.0f / 14.0f, 1e-5f);
  EXPECT_NEAR(lod.shadowCascadeSqHalfSizes.z, 1296.0f / 196.0f, 1e-5f);
  EXPECT_EQ(lod.cascadeCount, 3);
  EXPECT_EQ(lod.maxShadowRange, 8.0f);
  // The collector's own list is not touched.
  EXPECT_EQ(collector->_lods[0].cascadeCount, 0);
  c.Destroy();
}

struct VariantCase {
  const char* what;
  float ranges[4];
  // Counts for cascades 1, 2 and 3, then the offsets of cascades 2 and 3. A count of n means
  // fitted once, then skipped n times, so 0 is drawn every frame and 2 every third frame.
  Skip regular;
  int cascades;
  float maxRange;
  ShadowMapsVariant variant;
  const char* cascadeKeyword;  // "" for none
  const char* mapsKeyword;     // "" for none
};

// Cascades drawn on the same frames can share a texture, and the variant records that grouping. A
// cascade 1 with count 0 joins cascade 0, and neighbours with equal counts and phase join each
// other. For example, counts 1, 1, 2 without offsets give Three12: cascade 0 alone, 1 with 2, and
// 3 alone. Offsets are treated differently by cascade count: with three cascades, offset 2 is
// ignored when counts 1 and 2 are both 0, while with four cascades equal offsets alone are enough
// to split 2 and 3 from the first pair.
TEST_F(ShadowCascades, VariantAndKeywordsByCascadesAndSchedule) {
  using V = ShadowMapsVariant;
  const VariantCase cases[] = {
      {"one cascade", {10, 10, 20, 30}, {1, 2, 3, 1, 1}, 1, 10, V::One, "", ""},
      {"two, c1 0",
       {10, 20, 20, 30},
       {0, 2, 3, 1, 1},
       2,
       20,
       V::One,
       "CUSTOM_SHADOWS_CASCADES_2",
       ""},
      {"two, c1 set",
       {10, 20, 20, 30},
       {1, 0, 0, 0, 0},
       2,
       20,
       V::Two0,
       "CUSTOM_SHADOWS_CASCADES_2",
       "CUSTOM_SHADOW_MAPS_2_0"},
      {"three, c1 0, c2 set",
       {10, 20, 40, 40},
       {0, 1, 0, 0, 0},
       3,
       40,
       V::Two01,
       "CUSTOM_SHADOWS_CASCADES_3",
       "CUSTOM_SHADOW_MAPS_2_01"},
      {"three, c1 0, c2 0, o2 ignored",
       {10, 20, 40, 40},
       {0, 0, 0, 5, 0},
       3,
       40,
       V::One,
       "CUSTOM_SHADOWS_CASCADES_3",
       ""},
      {"three, c1 = c2, o2 0",
       {10, 20, 40, 40},
       {2, 2, 0, 0, 0},
       3,
       40,
       V::Two0,
       "CUSTOM_SHADOWS_CASCADES_3",
       "CUSTOM_SHADOW_MAPS_2_0"},
      {"three, c1 = c2, o2 set",
       {10, 20, 40, 40},
       {2, 2, 0, 1, 0},
       3,
       40,
       V::Three,
       "CUSTOM_SHADOWS_CASCADES_3",
       "CUSTOM_SHADOW_MAPS_3"},
      {"three, c1 != c2",
       {10, 20, 40, 40},
       {2, 3, 0, 0, 0},
       3,
       40,
       V::Three,
       "CUSTOM_SHADOWS_CASCADES_3",
       "CUSTOM_SHADOW_MAPS_3"},
      {"four, c1 0, c2 = c3",
       {10, 20, 40, 80},
       {0, 1, 1, 0, 0},
       4,
       80,
       V::Two01,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_2_01"},
      {"four, c1 0, only offsets, equal",
       {10, 20, 40, 80},
       {0, 0, 0, 1, 1},
       4,
       80,
       V::Two01,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_2_01"},
      {"four, c1 0, c2 != c3",
       {10, 20, 40, 80},
       {0, 1, 2, 0, 0},
       4,
       80,
       V::Three01,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_3_01"},
      {"four, c1 0, c2 = c3, o3 != o2",
       {10, 20, 40, 80},
       {0, 1, 1, 0, 1},
       4,
       80,
       V::Three01,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_3_01"},
      {"four, only c3",
       {10, 20, 40, 80},
       {0, 0, 1, 0, 0},
       4,
       80,
       V::Two012,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_2_012"},
      {"four, all 0",
       {10, 20, 40, 80},
       {0, 0, 0, 0, 0},
       4,
       80,
       V::One,
       "CUSTOM_SHADOWS_CASCADES_4",
       ""},
      {"four, all 1",
       {10, 20, 40, 80},
       {1, 1, 1, 0, 0},
       4,
       80,
       V::Two0,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_2_0"},
      {"four, c1 = c2, c3 differs",
       {10, 20, 40, 80},
       {1, 1, 2, 0, 0},
       4,
       80,
       V::Three12,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_3_12"},
      {"four, c1 = c2 = c3, o3 set",
       {10, 20, 40, 80},
       {1, 1, 1, 0, 1},
       4,
       80,
       V::Three12,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_3_12"},
      {"four, c2 = c3 in phase",
       {10, 20, 40, 80},
       {1, 2, 2, 1, 1},
       4,
       80,
       V::Three,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_3"},
      {"four, c1 = c2, o2 set, c2 = c3 in phase",
       {10, 20, 40, 80},
       {1, 1, 1, 1, 1},
       4,
       80,
       V::Three,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_3"},
      {"four, all differ",
       {10, 20, 40, 80},
       {1, 2, 3, 0, 0},
       4,
       80,
       V::Four,
       "CUSTOM_SHADOWS_CASCADES_4",
       "CUSTOM_SHADOW_MAPS_4"},
  };
  for (const VariantCase& vc : cases) {
    SCOPED_TRACE(vc.what);
    LOD lod = MakeLOD(vc.ranges[0], vc.ranges[1], vc.ranges[2], vc.ranges[3]);
    lod.cascadeRegularSkipParams = vc.regular;
    lod.pcfMode = PCFMode::PCF4;
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    ASSERT_EQ(c.currentLODIndex(), 0);
    EXPECT_EQ(c.lods()[0].cascadeCount, vc.cascades);
    EXPECT_EQ(c.lods()[0].maxShadowRange, vc.maxRange);
    EXPECT_EQ(c.lods()[0].shadowMapsVariant, vc.variant);
    // EnabledShadowKeywords reports in the fixture's fixed order, so the expected list must be
    // built in that order too: screen, cascades, maps, PCF. Comparing whole lists also catches a
    // keyword left on by an earlier row.
    std::vector<std::string> expected = {"CUSTOM_SHADOWS_SCREEN"};
    if (*vc.cascadeKeyword) expected.push_back(vc.cascadeKeyword);
    if (*vc.mapsKeyword) expected.push_back(vc.mapsKeyword);
    expected.push_back("CUSTOM_SHADOWS_PCF4");
    EXPECT_EQ(worldtest::EnabledShadowKeywords(), expected);
    // Deactivate comes before Destroy so that the keyword check sees the effect of deactivation
    // alone.
    c.Deactivate();
    EXPECT_EQ(engine::Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"), false);
    c.Destroy();
  }
}

TEST_F(ShadowCascades, PCFKeywordsAndShaderParameters) {
  struct {
    PCFMode mode;
    std::vector<std::string> keywords;
  } cases[] = {
      {PCFMode::Off, {"CUSTOM_SHADOWS_SCREEN"}},
      {PCFMode::PCF4, {"CUSTOM_SHADOWS_SCREEN", "CUSTOM_SHADOWS_PCF4"}},
      {PCFMode::PCF4Far, {"CUSTOM_SHADOWS_SCREEN", "CUSTOM_SHADOWS_PCF4_FAR"}},
  };
  // Stale keywords from three families, switched on by hand. The first row expects only the screen
  // keyword, so SetViewCamera has to switch off those that do not apply as well as enable its own.
  engine::Shader::EnableKeyword("CUSTOM_SHADOWS_PCF4");
  engine::Shader::EnableKeyword("CUSTOM_SHADOWS_PCF4_FAR");
  engine::Shader::EnableKeyword("CUSTOM_SHADOW_MAPS_4");
  engine::Shader::EnableKeyword("CUSTOM_SHADOWS_CASCADES_3");
  for (const auto& pc : cases) {
    SCOPED_TRACE(base::EnumName(pc.mode));
    // Four equal ranges make one cascade, which has no cascade or maps keyword, leaving the PCF
    // keyword as the only difference between rows.
    LOD lod = MakeLOD(10, 10, 10, 10);
    lod.pcfMode = pc.mode;
    lod.shadowBias = 0.25f;
    lod.shadowColor = engine::Color(0.1f, 0.2f, 0.3f, 0.4f);
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    EXPECT_EQ(worldtest::EnabledShadowKeywords(), pc.keywords);
    EXPECT_EQ(engine::Shader::GetGlobalFloat("_CustomShadowBias"), 0.25f);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_ShadowColor0"),
              engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    c.Destroy();
  }
}

struct ThresholdCase {
  const char* what;
  float ranges[4];
  float fast;
  float ultraFast;
  Skip regular, fastSkip, ultraSkip;
  // Either the cosine of the angle or -1 for off. The dot product of two unit directions cannot
  // fall below -1, so no turn can trigger the mode.
  float fastAfter;
  float ultraAfter;
};

// SetViewCamera replaces the speeds in the controller's copy with cosines, but only where changing
// mode could matter. The fast threshold becomes -1 when its speed is zero or less, or when the
// three schedules agree in the fields the cascade count uses: count 1 for two cascades, counts 1
// and 2 with offset 2 for three, all five for four. The ultra-fast value then stays in degrees, so
// it means a cosine only while the fast one is not -1.
TEST_F(ShadowCascades, RotationThresholds) {
  // About 0.87 and 0.5: a larger turn has a smaller cosine, so thresholds that rise in degrees
  // fall once converted.
  const float cos30 = std::cos(30.0f * (3.14159265f / 180.0f));
  const float cos60 = std::cos(60.0f * (3.14159265f / 180.0f));
  const ThresholdCase cases[] = {
      {"speed 0 turns them off",
       {10, 20, 40, 80},
       0,
       60,
       {1, 2, 3, 0, 0},
       {2, 2, 3, 0, 0},
       {3, 2, 3, 0, 0},
       -1,
       60},
      {"negative speed",
       {10, 20, 40, 80},
       -5,
       60,
       {1, 2, 3, 0, 0},
       {2, 2, 3, 0, 0},
       {3, 2, 3, 0, 0},
       -1,
       60},
      {"schedules differ",
       {10, 20, 40, 80},
       30,
       60,
       {1, 2, 3, 0, 0},
       {2, 2, 3, 0, 0},
       {3, 2, 3, 0, 0},
       cos30,
       cos60},
      {"all three agree",
       {10, 20, 40, 80},
       30,
       60,
       {1, 2, 3, 1, 2},
       {1, 2, 3, 1, 2},
       {1, 2, 3, 1, 2},
       -1,
       60},
      {"four: only offset 3 differs",
       {10, 20, 40, 80},
       30,
       60,
       {1, 2, 3, 1, 2},
       {1, 2, 3, 1, 2},
       {1, 2, 3, 1, 0},
       cos30,
       cos60},
      {"two: only count 1 matters",
       {10, 20, 20, 80},
       30,
       60,
       {1, 2, 3, 1, 2},
       {1, 5, 6, 0, 0},
       {1, 7, 8, 3, 3},
       -1,
       60},
      {"three: count 3 and offset 3 unused",
       {10, 20, 40, 40},
       30,
       60,
       {1, 2, 3, 1, 2},
       {1, 2, 5, 1, 0},
       {1, 2, 7, 1, 4},
       -1,
       60},
      {"three: offset 2 differs",
       {10, 20, 40, 40},
       30,
       60,
       {1, 2, 3, 1, 2},
       {1, 2, 3, 0, 2},
       {1, 2, 3, 1, 2},
       cos30,
       cos60},
      {"one cascade compares every field",
       {10, 10, 40, 80},
       30,
       60,
       {1, 2, 3, 1, 2},
       {1, 2, 3, 1, 2},
       {1, 2, 4, 1, 2},
       cos30,
       cos60},
  };
  for (const ThresholdCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    LOD lod = MakeLOD(tc.ranges[0], tc.ranges[1], tc.ranges[2], tc.ranges[3]);
    lod.fastCameraRotationSpeed = tc.fast;
    lod.ultraFastCameraRotationSpeed = tc.ultraFast;
    lod.cascadeRegularSkipParams = tc.regular;
    lod.cascadeFastSkipParams = tc.fastSkip;
    lod.cascadeUltraFastSkipParams = tc.ultraSkip;
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    // Read from the controller's list, since the collector's LOD keeps the degrees it was given.
    EXPECT_FLOAT_EQ(c.lods()[0].fastCameraRotationSpeed, tc.fastAfter);
    EXPECT_FLOAT_EQ(c.lods()[0].ultraFastCameraRotationSpeed, tc.ultraAfter);
    c.Destroy();
  }
}

TEST_F(ShadowCascades, SkipStateResetsFromCountOneAsItStands) {
  LOD lod = FourCascades({2, 3, 4, 1, 2});
  // Two identical LODs, so any change in the counters after the switch comes from entering an LOD
  // and not from a different schedule.
  collector->_lods = {lod, lod};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  // Fresh: counter 1 = 0 - 0 - 1 - 2; counters 2 and 3 follow by their offsets.
  EXPECT_EQ(c.currentCascadeSkipMode(), CascadeSkipMode::Regular);
  // A fresh controller has counter 1 and count 1 at 0, so only the two offsets are subtracted.
  // Cascades 2 and 3 then sit at -3 + 1 and -3 + 2.
  EXPECT_EQ(c.cascadeSkipCounter(1), -3);
  EXPECT_EQ(c.cascadeSkipCounter(2), -2);
  EXPECT_EQ(c.cascadeSkipCounter(3), -1);
  EXPECT_EQ(c.cascadeSkipCount(1), 2);
  EXPECT_EQ(c.cascadeSkipCount(2), 3);
  EXPECT_EQ(c.cascadeSkipCount(3), 4);
  // Entering the other LOD subtracts the count 1 now in force: -3 - 2 - 1 - 2.
  c.SetLOD(1);
  // Counter 1 carries on from -3 instead of starting again at 0, and the other two are rebuilt
  // from it: -8 + 1 and -8 + 2.
  EXPECT_EQ(c.cascadeSkipCounter(1), -8);
  EXPECT_EQ(c.cascadeSkipCounter(2), -7);
  EXPECT_EQ(c.cascadeSkipCounter(3), -6);
  c.Destroy();
}

TEST_F(ShadowCascades, SkipModeWrapsCountersThatPassTheirCount) {
  // A negative offset 2 puts counter 1 at 4 on entry: 0 - 0 + 4 - 0.
  collector->_lods = {FourCascades({1, 2, 3, -4, 0})};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  // Counter 1 is not wrapped, although 4 is above its count of 1. Only counters 2 and 3 are held
  // against their counts.
  EXPECT_EQ(c.cascadeSkipCounter(1), 4);
  EXPECT_EQ(c.cascadeSkipCounter(2), 0);
  EXPECT_EQ(c.cascadeSkipCounter(3), 1);  // 4 + 0 passes 3: minus 3
  // A mode change leaves counter 1 alone, unlike entering an LOD, and places counters 2 and 3
  // again from it with the new offsets. Their old values, 0 and 1, play no part.
  c.SetCascadeSkipMode(CascadeSkipMode::Fast, {5, 1, 1, 2, 0});
  EXPECT_EQ(c.currentCascadeSkipMode(), CascadeSkipMode::Fast);
  EXPECT_EQ(c.cascadeSkipCount(1), 5);
  EXPECT_EQ(c.cascadeSkipCounter(1), 4);
  // The count is taken off once, not until the counter fits: 6 - 1 = 5 is still above 1.
  EXPECT_EQ(c.cascadeSkipCounter(2), 5);  // 4 + 2 = 6 passes 1
  EXPECT_EQ(c.cascadeSkipCounter(3), 3);  // 4 passes 1
  // A counter equal to its count is kept.
  c.SetCascadeSkipMode(CascadeSkipMode::Regular, {1, 6, 4, 2, 0});
  // 4 + 2 equals the new count of 6, and counter 3 at 4 + 0 equals its count of 4. Wrapping them
  // would give 0 in both places.
  EXPECT_EQ(c.cascadeSkipCounter(2), 6);
  EXPECT_EQ(c.cascadeSkipCounter(3), 4);
  c.Destroy();
}

}  // namespace
