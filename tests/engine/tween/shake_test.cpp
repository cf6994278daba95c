/*
 * Samples shakes in small steps and checks three things: the offset stays within the given
 * strength, it is large enough to count as movement, and the target returns to its start. The
 * sampling loops stop short of the shake's end, so the return is tested separately, by a final
 * long update or by a kill with completion. The endless shake runs on scene frames instead of
 * manual updates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_testing::TweenTest;

// A shake never leaves its strength on any axis, really moves, and ends where it began.
TEST_F(TweenTest, ShakeStaysWithinStrengthAndEndsWhereItBegan) {
  struct Case {
    const char* name;
    Vector3 strength;
    int vibrato;
    float randomness;
    bool fadeOut;
  };
  const Case cases[] = {
      {"uniform", {1, 1, 1}, 10, 90, true},
      {"per axis", {0.5f, 2, 0.1f}, 30, 90, false},
      {"one axis", {0, 0, 0.25f}, 30, 90, true},
      {"negative strength counts by size", {0, -0.25f, 0}, 10, 0, true},
      {"wild", {1, 1, 1}, 50, 180, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = Make().transform();
    const Vector3 start(3, 4, 5);
    t.setLocalPosition(start);
    Tween::ShakePosition(t, 0.8f, c.strength, c.vibrato, c.randomness, false, c.fadeOut)
        .SetUpdate(UpdateType::Manual);
    Vector3 largest(0);
    for (int i = 0; i < 200; ++i) {
      // The factor 0.999 keeps the total at 0.7992 s of 0.8 s, so all 200 samples are taken while
      // the shake is still running.
      tweens.ManualUpdate(0.8f / 200.0f * 0.999f);
      const Vector3 offset = t.localPosition() - start;
      for (int a = 0; a < 3; ++a) {
        EXPECT_LE(std::abs(offset[a]), std::abs(c.strength[a]) + 1e-5f) << "axis " << a << " step " << i;
        largest[a] = std::max(largest[a], std::abs(offset[a]));
      }
    }
    for (int a = 0; a < 3; ++a) {
      // An axis of zero strength cannot pass a test for movement; the bound above already holds it
      // at its start.
      if (c.strength[a] != 0) {
        EXPECT_GT(largest[a], std::abs(c.strength[a]) * 0.2f) << "axis " << a;
      }
    }
    tweens.ManualUpdate(1);
    EXPECT_EQ(t.localPosition(), start);
    EXPECT_EQ(tweens.activeCount(), 0);
  }
}

TEST_F(TweenTest, SnappedShakeUsesWholeUnitsAndKilledShakeRestoresNothing) {
  Transform& t = Make().transform();
  t.setLocalPosition({1, 1, 1});
  Tween shake = Tween::ShakePosition(t, 1, 3.0f, 10, 90, true).SetUpdate(UpdateType::Manual);
  for (int i = 0; i < 7; ++i) {
    tweens.ManualUpdate(0.05f);
    const Vector3 p = t.localPosition();
    // The start is in whole units, so a whole offset gives a position that rounding leaves
    // unchanged.
    EXPECT_EQ(p, Vector3(std::round(p.x), std::round(p.y), std::round(p.z)));
  }
  shake.Kill(true);  // completion puts it back where it began
  EXPECT_EQ(t.localPosition(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, RotationShakeReturnsToItsStartRotation) {
  Transform& t = Make().transform();
  const Quaternion start = Quat::Euler(10, 20, 30);
  t.setLocalRotation(start);
  float largest = 0;
  Tween::ShakeRotation(t, 0.5f, {0, 30, 0}).SetUpdate(UpdateType::Manual);
  // 50 steps of 0.0099 s make 0.495 s, just short of the 0.5 s end. With one axis shaken, the
  // angle from the start is bounded by that axis's 30 degrees.
  for (int i = 0; i < 50; ++i) {
    tweens.ManualUpdate(0.0099f);
    largest = std::max(largest, Quat::Angle(start, t.localRotation()));
    EXPECT_LE(Quat::Angle(start, t.localRotation()), 30.01f);
  }
  EXPECT_GT(largest, 5.0f);
  tweens.ManualUpdate(1);
  EXPECT_LT(Quat::Angle(start, t.localRotation()), 0.01f);
}

// The hand's tremble: an endless restarting shake, later killed with completion.
TEST_F(TweenTest, EndlessShakeLoopsUntilKilled) {
  Transform& t = Make().transform();
  Tween shake = Tween::ShakePosition(t, 0.1f, 0.1f, 10, 90, false, true).SetLoops(-1);
  // 20 frames of 0.125 s are 2.5 s, or 25 plays of 0.1 s. The bound below is the diagonal of a
  // cube of side 0.1, since each axis may reach its full strength at once.
  Frames(20);
  EXPECT_TRUE(shake.IsActive());
  EXPECT_LE(Vec3::Magnitude(t.localPosition()), std::sqrt(3.0f) * 0.1f + 1e-5f);
  shake.Kill(true);
  EXPECT_EQ(t.localPosition(), kVectorZero);
}
