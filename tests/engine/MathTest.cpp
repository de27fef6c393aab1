/*
 * Checks the engine's math types against worked-out values, mostly in tables of inputs and
 * expected results. Rotations are tested by what they do to a vector or by the angle between them,
 * because different Euler triples can mean the same rotation. Many cases pin down the edges: zero
 * vectors, empty ranges, singular matrices, NaN and values too large for an int give fixed
 * results. Note which comparison a check uses, since == on Vector3 allows a small difference while
 * Equals is exact.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "base/Failure.h"
#include "engine/Math.h"

namespace engine {
namespace {

// Wider than the vector tolerance, as going to a quaternion and back in float costs some accuracy.
constexpr float kAngleTolerance = 2e-3f;  // degrees

// fmod keeps the sign of its input: -725 becomes -5 and then 355. The last line is for tiny
// negatives such as -1e-6, where adding 360 rounds to exactly 360 and would fall outside the
// range.
float WrapDegrees(float a) {
  float v = std::fmod(a, 360.0f);
  if (v < 0) v += 360.0f;
  return v >= 360.0f ? v - 360.0f : v;
}

// Smallest difference between two angles in degrees.
float AngleGap(float a, float b) {
  // Takes the short way round, so 359.999 and 0.001 are about 0.002 apart and not almost a full
  // turn.
  return std::fabs(Mathf::DeltaAngle(a, b));
}

// Checks each component, and prints the whole vector when one is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol) << actual.ToString();
  EXPECT_NEAR(actual.y, expected.y, tol) << actual.ToString();
  EXPECT_NEAR(actual.z, expected.z, tol) << actual.ToString();
}

// ---- Euler angles ----------------------------------------------------------------------------

struct EulerCase {
  float x, y, z;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, AnglesComeBackWrappedIntoZeroTo360) {
  const EulerCase& c = GetParam();
  Vector3 back = Quaternion::Euler(c.x, c.y, c.z).eulerAngles();
  for (float v : {back.x, back.y, back.z}) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 360.0f);
  }
  // Compares around the circle, because an input of 0 may well come back as just under 360.
  EXPECT_LT(AngleGap(back.x, WrapDegrees(c.x)), kAngleTolerance) << back.ToString();
  EXPECT_LT(AngleGap(back.y, WrapDegrees(c.y)), kAngleTolerance) << back.ToString();
  EXPECT_LT(AngleGap(back.z, WrapDegrees(c.z)), kAngleTolerance) << back.ToString();
}

// The x angles stay within 89 degrees of level; 271 is the same as -89. Past straight up or down a
// rotation comes back as a different triple with the same effect, and comparing angle by angle
// would fail.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{0, 0, 0}, EulerCase{10, 20, 30},
                                           EulerCase{-10, -20, -30}, EulerCase{45, 90, 135},
                                           EulerCase{89, 179, 1}, EulerCase{-89, 181, 359},
                                           EulerCase{30, 720 + 15, -725}, EulerCase{60, -150, 170},
                                           EulerCase{5, 0.5f, 0.01f}, EulerCase{271, 10, 10}),
                         [](const auto& info) {
                           // Test names may not contain a minus sign or a dot, so a negative gets
                           // an "m" and the fraction is cut off. The index keeps names unique: the
                           // case {5, 0.5, 0.01} becomes "case8_5_0_0".
                           std::string name = "case" + std::to_string(info.index);
                           for (float v : {info.param.x, info.param.y, info.param.z}) {
                             name += v < 0 ? "_m" : "_";
                             name += std::to_string(static_cast<int>(std::fabs(v)));
                           }
                           return name;
                         });

TEST(Euler, GimbalAnglesGiveTheSameRotation) {
  // Straight up or down the Z turn folds into Y; the rotation itself must survive.
  for (EulerCase c : {EulerCase{90, 30, 40}, EulerCase{-90, 30, 40}, EulerCase{90, 0, 0}}) {
    Quaternion q = Quaternion::Euler(c.x, c.y, c.z);
    Quaternion back = Quaternion::Euler(q.eulerAngles());
    // Compares the rotations and not the angles, as y and z are not unique here.
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << q.eulerAngles().ToString();
  }
}

TEST(Euler, RotatesAboutZThenXThenY) {
  const Vector3 v(0.3f, -0.7f, 0.2f);
  for (EulerCase c : {EulerCase{30, 50, 70}, EulerCase{-80, 200, 10}, EulerCase{15, -45, 300}}) {
    // The innermost product is applied first, so this reads from the inside out: Z, X, Y. The test
    // vector lies on no axis, so a wrong order would show.
    Vector3 composed = Quaternion::AngleAxis(c.y, Vector3::up()) *
                       (Quaternion::AngleAxis(c.x, Vector3::right()) *
                        (Quaternion::AngleAxis(c.z, Vector3::forward()) * v));
    ExpectNear(Quaternion::Euler(c.x, c.y, c.z) * v, composed);
  }
}

TEST(Euler, LeftHandedYUpAxes) {
  struct Case {
    Vector3 euler, input, expected;
  } cases[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // yaw right
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // positive pitch looks down
      {{0, 0, 90}, Vector3::right(), Vector3::up()},       // roll
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
  };
  for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
}

// ---- Quaternions -----------------------------------------------------------------------------

TEST(Quaternion, LookRotation) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
  // There is no direction to look in, so the result is the identity.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  Vector3 dir = Vector3(1, 2, -3).normalized();
  Quaternion q = Quaternion::LookRotation(dir);
  ExpectNear(q * Vector3::forward(), dir);
  // The forward check alone would allow any roll about the direction; this one excludes an
  // upside-down result.
  EXPECT_GT((q * Vector3::up()).y, 0.0f);
  // Parallel to the up vector: still looks along the direction.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Quaternion, InverseSlerpAngleAndFromTo) {
  Quaternion a = Quaternion::Euler(10, 20, 30);
  Quaternion b = Quaternion::Euler(-40, 100, 5);
  EXPECT_EQ(Quaternion::Inverse(a) * a, Quaternion::identity());
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.0f), a);
  EXPECT_EQ(Quaternion::Slerp(a, b, 1.0f), b);
  EXPECT_EQ(Quaternion::Slerp(a, b, 7.0f), b);  // clamped
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.eulerAngles().y, 45.0f, 1e-3f);
  // The last pair is opposite, so the cross product is zero and any half turn across the vector
  // would do. Hence only the image of the vector is checked. The middle pair shows that the inputs
  // need not have unit length.
  for (auto [from, to] : {std::pair{Vector3::forward(), Vector3::up()},
                          std::pair{Vector3(1, 1, 0), Vector3(-1, 0.5f, 2)},
                          std::pair{Vector3::forward(), Vector3::back()}}) {
    ExpectNear(Quaternion::FromToRotation(from, to) * from.normalized(), to.normalized());
  }
  // A step larger than the remaining angle must stop at the target.
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 1e6f), b);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 10.0f)), 10.0f, 1e-2f);
}

// ---- Vectors ---------------------------------------------------------------------------------

TEST(Vector3, ZeroSafeNormalizeAngleAndClampedLerp) {
  // Lengths up to at least 9e-6 count as zero and 2e-5 does not, so the cut-off lies between them.
  // Below it the result is the zero vector and not a direction made of rounding noise.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
  EXPECT_EQ(Vector3(9e-6f, 0, 0).normalized(), Vector3::zero());
  EXPECT_EQ(Vector3(2e-5f, 0, 0).normalized(), Vector3::right());
  EXPECT_NEAR(Vector3(3, 4, 0).normalized().magnitude(), 1.0f, 1e-6f);
  // An angle to a zero vector has no meaning, and is fixed at 0 so that no NaN spreads.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
  EXPECT_EQ(Vector3::Angle(Vector3::up(), Vector3::zero()), 0.0f);
  EXPECT_NEAR(Vector3::Angle(Vector3::up(), Vector3::right()), 90.0f, 1e-4f);
  // The sign is taken about the given axis. Forward to right is positive about up, which agrees
  // with a positive yaw turning right.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f,
              1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f,
              1e-4f);
  Vector3 a(0, 0, 0), b(10, -10, 2);
  // Equals is exact, so a clamped Lerp has to return the end points themselves.
  EXPECT_TRUE(Vector3::Lerp(a, b, -1.0f).Equals(a));
  EXPECT_TRUE(Vector3::Lerp(a, b, 2.0f).Equals(b));
  EXPECT_TRUE(Vector3::LerpUnclamped(a, b, 2.0f).Equals(Vector3(20, -20, 4)));
  // Left-handed cross: right x up = forward.
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
}

TEST(Vector3, ApproximateEqualityAndIndexing) {
  // The same 5e-6 difference passes here and fails with Equals below.
  EXPECT_EQ(Vector3(1, 2, 3), Vector3(1 + 5e-6f, 2, 3));
  EXPECT_NE(Vector3(1, 2, 3), Vector3(1 + 1e-4f, 2, 3));
  EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1 + 5e-6f, 2, 3)));
  Vector3 v(1, 2, 3);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_THROW((void)v[3], base::IndexOutOfRange);
  EXPECT_EQ(v.ToString(), "(1.0, 2.0, 3.0)");
}

TEST(Vector3, MoveTowardsClampMagnitudeProjectAndSmoothDamp) {
  EXPECT_TRUE(
      Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3.0f).Equals(Vector3(3, 0, 0)));
  // Only 1 is left to go, less than the step of 3, so it lands on the target.
  EXPECT_TRUE(
      Vector3::MoveTowards(Vector3::zero(), Vector3(1, 0, 0), 3.0f).Equals(Vector3(1, 0, 0)));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2.0f), Vector3(0, 2, 0));
  // Projecting on a zero vector would divide by its squared length of 0, so the result is fixed at
  // zero.
  EXPECT_EQ(Vector3::Project(Vector3(3, 4, 0), Vector3::zero()), Vector3::zero());
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up()), Vector3(3, 0, 5));
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  Vector3 pos, velocity, target(10, 0, 0);
  float lastDistance = 10.0f;
  for (int i = 0; i < 200; ++i) {
    // The velocity is both input and output, so the same variable must be passed on every call.
    // The 200 steps cover 4 s.
    pos = Vector3::SmoothDamp(pos, target, velocity, 0.3f, Mathf::Infinity, 0.02f);
    EXPECT_LE(pos.x, target.x);  // never overshoots
    float distance = Vector3::Distance(pos, target);
    EXPECT_LE(distance, lastDistance);
    lastDistance = distance;
  }
  EXPECT_LT(lastDistance, 1e-3f);
}

TEST(Vector2, NormalizeAngleAndConversions) {
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero());
  EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0.0f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
  // Both conversions are implicit: going up sets z to 0, going down drops it.
  Vector3 v3 = Vector2(1, 2);
  EXPECT_TRUE(v3.Equals(Vector3(1, 2, 0)));
  Vector2 v2 = Vector3(4, 5, 6);
  EXPECT_TRUE(v2.Equals(Vector2(4, 5)));
}

// ---- Mathf -----------------------------------------------------------------------------------

TEST(Mathf, AngleHelpers) {
  // The result is the short way round, above -180 and up to 180. Both half turns therefore give
  // +180, and 720 to 30 loses its two full turns.
  struct Case {
    float current, target, delta;
  } deltas[] = {{0, 90, 90},   {0, 270, -90},  {350, 10, 20}, {10, 350, -20},
                {0, 180, 180}, {0, -180, 180}, {720, 30, 30}, {-30, 30, 60}};
  for (const Case& c : deltas)
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta)
        << c.current << " " << c.target;
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(0, 90, 2.0f), 90.0f);  // clamped
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
}

TEST(Mathf, RepeatPingPongClampLerpMoveTowards) {
  // Repeat stays in the range for negatives too, so -1 over 3 gives 2. PingPong has a period of
  // twice the length: 4 is past the turn at 3 and gives 6 - 4 = 2, and -1 is the same as 5, which
  // gives 1.
  struct Case {
    float t, length, repeat, pingPong;
  } cases[] = {{0, 3, 0, 0},  {1, 3, 1, 1},          {4, 3, 1, 2},
               {-1, 3, 2, 1}, {7.5f, 3, 1.5f, 1.5f}, {6, 3, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << c.t;
  }
  EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-5, 0, 10), 0);
  EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  // An empty range would divide by zero; the result is 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
  // Zero counts as positive, so the result is 1 and not 0.
  EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Sign(-0.1f), -1.0f);
}

TEST(Mathf, ApproximatelyIsRelative) {
  // The tolerance grows with the values: a gap of 0.5 passes at a million, while 0.00001 fails at
  // 1. Close to zero next to nothing is left of it, so even 1e-30 differs from 0.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, RoundingHalfToEvenAndSafeConversions) {
  // A half goes to the even neighbour, so 1.5 and 2.5 both give 2 and 0.5 gives 0.
  struct Case {
    float in;
    int out;
  } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
  for (const Case& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
  // A plain C++ cast of NaN or of a value outside the int range is undefined. The helpers give
  // INT_MIN for both.
  EXPECT_EQ(Mathf::FloorToInt(std::numeric_limits<float>::quiet_NaN()), INT_MIN);
  EXPECT_EQ(Mathf::RoundToInt(3e9f), INT_MIN);
  EXPECT_EQ(Mathf::ToInt(-2147483648.0f), INT_MIN);
  // The largest float below 2^31, so it must still convert exactly.
  EXPECT_EQ(Mathf::ToInt(2147483520.0f), 2147483520);
}

TEST(Mathf, SmoothDampReachesWithoutOvershoot) {
  float value = 0, velocity = 0;
  for (int i = 0; i < 300; ++i) {
    value = Mathf::SmoothDamp(value, 5.0f, velocity, 0.2f, Mathf::Infinity, 0.02f);
    ASSERT_LE(value, 5.0f);
  }
  EXPECT_NEAR(value, 5.0f, 1e-3f);
  // A speed limit bounds each step.
  value = 0;
  // The speed left over from the first run would otherwise carry into this one.
  velocity = 0;
  float next = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 10.0f, 0.1f);
  // The target is 100 away, but at a top speed of 10 one step of 0.1 may cover only 1.
  EXPECT_LE(next, 10.0f * 0.1f + 1e-4f);
}

// ---- Matrices, colours, rectangles ------------------------------------------------------------

TEST(Matrix4x4, TrsMatchesTransformAndInverts) {
  // The scale differs per axis, so applying it after the rotation would give a different point.
  Vector3 t(1, -2, 3), s(2, 3, 0.5f);
  Quaternion q = Quaternion::Euler(20, 40, 60);
  Matrix4x4 m = Matrix4x4::TRS(t, q, s);
  Vector3 p(0.5f, 1.5f, -2);
  ExpectNear(m.MultiplyPoint3x4(p), t + q * Vector3::Scale(s, p));
  ExpectNear(m.MultiplyPoint(p), m.MultiplyPoint3x4(p));
  // A direction takes scale and rotation but no translation.
  ExpectNear(m.MultiplyVector(p), q * Vector3::Scale(s, p));
  EXPECT_TRUE((m * m.inverse()).isIdentity());
  // Two multiplications and an inversion add up their rounding, hence the wider tolerance.
  ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
  // A scale of 0 on y cannot be undone, so the inverse is the zero matrix.
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero());
  // The first index is the row, the second the column; the translation is in column 3, so this is
  // t.x.
  EXPECT_FLOAT_EQ(m(0, 3), 1.0f);
  EXPECT_FLOAT_EQ(m.GetColumn(3).w, 1.0f);
  EXPECT_THROW((void)m(4, 0), base::IndexOutOfRange);
}

TEST(ColorAndRect, Basics) {
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
  EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
  Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(Vector2(0, 0)));
  EXPECT_FALSE(r.Contains(Vector2(10, 2)));  // maximum edge is outside
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
  // Rectangles that only share an edge do not overlap, in line with the outer edge not belonging
  // to them.
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
  // Moves the left edge and keeps the right one, so the width shrinks from 10 to 8.
  r.SetXMin(2);
  EXPECT_FLOAT_EQ(r.width, 8.0f);
  EXPECT_FLOAT_EQ(r.xMax(), 10.0f);
}

TEST(MathTypes, AreWalkableRecords) {
  const auto& t = base::TypeOf<Vector3>();
  ASSERT_EQ(t.kind, base::TypeKind::Record);
  // Stops here on a wrong count, because the next line reads the third member.
  ASSERT_EQ(t.Members().size(), 3u);
  EXPECT_EQ(t.Members()[2].name, "z");
  EXPECT_EQ(base::CheckMemberLayout<Quaternion>(), "");
  EXPECT_EQ(base::CheckMemberLayout<Color>(), "");
}

}  // namespace
}  // namespace engine
