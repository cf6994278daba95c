#include "engine/tween/path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_testing::TweenTest;

namespace {

float Nearest(const std::vector<Vector3>& track, const Vector3& p) {
  float best = 1e9f;
  for (const Vector3& q : track) best = std::min(best, Vec3::Distance(p, q));
  return best;
}

}  // namespace

TEST(TweenPathTest, ConstantSpeedAndShape) {
  TweenPath path;
  // Segments of length 1 and 3: halfway along is 1 unit into the second one.
  ASSERT_TRUE(path.Build({{0, 0, 0}, {1, 0, 0}, {1, 0, 3}}, PathType::Linear, false, 4));
  EXPECT_FLOAT_EQ(path.length(), 4);
  const Vector3 mid = path.PointAt(0.5f);
  EXPECT_NEAR(mid.x, 1, 1e-5f);
  EXPECT_NEAR(mid.z, 1, 1e-5f);

  ASSERT_TRUE(path.Build({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, PathType::Linear, true, 4));
  EXPECT_NEAR(path.length(), 2 + std::sqrt(2.0f), 1e-5f);
  EXPECT_LT(Vec3::Distance(path.PointAt(1), {0, 0, 0}), 1e-5f);

  // A Bézier segment whose control points sit on its chord is the chord.
  ASSERT_TRUE(path.Build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, PathType::CubicBezier, false, 10));
  EXPECT_NEAR(path.PointAt(0.5f).x, 1.5f, 1e-3f);

  EXPECT_FALSE(path.Build({{0, 0, 0}, {1, 0, 0}}, PathType::CubicBezier, false));
  EXPECT_FALSE(path.Build({{1, 1, 1}, {1, 1, 1}}, PathType::Linear, false));
  EXPECT_TRUE(path.empty());
}

// Each path type passes through its waypoints (Bézier: through its segment ends) and faces along
// the way it goes, with the chosen local axis as forward.
TEST_F(TweenTest, PathTweenPassesThroughWaypointsAndFacesAlongThePath) {
  struct Case {
    const char* name;
    PathType type;
    std::vector<Vector3> waypoints;
    std::vector<Vector3> mustPass;
    bool closed;
  };
  const Case cases[] = {
      {"linear", PathType::Linear, {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, false},
      {"catmull-rom closed", PathType::CatmullRom, {{4, 0, 0}, {4, 2, 4}, {0, 0, 4}}, {{4, 0, 0}, {4, 2, 4}, {0, 0, 4}}, true},
      {"bezier", PathType::CubicBezier, {{1, 0, 0}, {3, 0, 1}, {4, 0, 2}, {5, 0, 3}, {6, 1, 4}, {6, 2, 6}},
       {{4, 0, 2}, {6, 2, 6}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = Make().transform();
    const Vector3 axis = kVectorRight;  // the object's +x is its nose
    Tween::Path(t, c.waypoints, 2, c.type, c.closed, 10)
        .SetEase(Ease::Linear)
        .SetLookAt(0.01f, axis)
        .SetUpdate(UpdateType::Manual);
    std::vector<Vector3> track;
    Vector3 previous = t.position();
    int steps = 0, aligned = 0;
    for (int i = 0; i < 400; ++i) {
      tweens.ManualUpdate(2.0f / 400.0f);
      const Vector3 p = t.position();
      track.push_back(p);
      const Vector3 step = p - previous;
      previous = p;
      if (Vec3::Magnitude(step) < 1e-3f) continue;
      // The look-ahead turns it early at corners, never backwards.
      const float along = Vec3::Dot(Vec3::Normalized(step), t.TransformDirection(axis));
      EXPECT_GT(along, 0.0f) << "step " << i;
      ++steps;
      aligned += along > 0.95f;
    }
    EXPECT_GT(aligned, steps * 9 / 10);
    for (const Vector3& w : c.mustPass) {
      EXPECT_LT(Nearest(track, w), 0.05f) << w.x << "," << w.y << "," << w.z;
    }
    if (c.closed) {
      EXPECT_LT(Vec3::Distance(t.position(), {0, 0, 0}), 1e-3f);
    }
  }
}

TEST_F(TweenTest, PathFromTheFirstWaypointAndBrokenPaths) {
  Transform& t = Make().transform();
  t.setPosition({1, 0, 0});
  // Starting on the first waypoint (as content places it) adds no empty leg.
  Tween::Path(t, {{1, 0, 0}, {3, 0, 0}}, 1).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  tweens.ManualUpdate(0.5f);
  EXPECT_NEAR(t.position().x, 2, 1e-5f);

  Tween broken = Tween::Path(t, {}, 1).SetUpdate(UpdateType::Manual);
  tweens.ManualUpdate(0.1f);
  EXPECT_FALSE(broken.IsActive());
}
