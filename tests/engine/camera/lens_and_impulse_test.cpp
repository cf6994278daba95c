/*
 * Checks the zoom that keeps a subject's width on screen and the impulses that shake the main
 * camera. The scene tests set up a subject or an emitter, step whole frames and then read the
 * result from the virtual camera or the real one. The shake tests count frames against the impulse
 * duration, so the frame length and the durations must change together. The last test calls the
 * shape function directly, with no scene.
 */
#include <cmath>
#include <vector>

#include "tests/engine/camera/camera_fixture.h"

namespace camera_test {
namespace {

TEST_F(CameraTest, FollowZoomKeepsTheTargetWidthWithinItsRange) {
  VirtualCamera& vc = MakeVirtualCamera("V", {0, 0, 0});
  GameObject& subject = scene.CreateGameObject("Subject");
  vc.lookAt = &subject.transform();
  auto& zoom = vc.gameObject().AddComponent<FollowZoom>();
  zoom.width = 2;
  zoom.minFieldOfView = 10;
  zoom.maxFieldOfView = 50;
  // Without damping each case lands on its value in one frame, so earlier cases leave no trace in
  // later ones.
  zoom.damping = 0;

  struct Case {
    float distance;
    float expected;
  };
  // The angle is 2 * atan(width / 2 / distance). With width 2 at distance 4 that is 2 *
  // atan(0.25), about 28.07 degrees; at distance 2 it is 53.13, which the check below cuts to 50.
  const Case cases[] = {
      {2.0f, 2 * std::atan(0.5f) * Mathf::Rad2Deg},   // 53.1 clamped below
      {1.0f, 50},                                     // very near: the maximum
      {4.0f, 2 * std::atan(0.25f) * Mathf::Rad2Deg},  // 28.07 inside
      {6.0f, 2 * std::atan(1.0f / 6) * Mathf::Rad2Deg},
      {100.0f, 10},  // far: the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    subject.transform().setPosition({0, 0, c.distance});
    Frames(1);
    EXPECT_NEAR(vc.fieldOfView, std::min(50.0f, std::max(10.0f, c.expected)), 1e-3f);
    EXPECT_NEAR(camera->fieldOfView, vc.fieldOfView, 1e-4f);
  }
}

TEST_F(CameraTest, FollowZoomDampsTowardsTheTargetWithoutLeavingItsRange) {
  VirtualCamera& vc = MakeVirtualCamera("V", {0, 0, 0});
  GameObject& subject = scene.CreateGameObject("Subject");
  subject.transform().setPosition({0, 0, 100});
  vc.follow = nullptr;
  auto& zoom = vc.gameObject().AddComponent<FollowZoom>();
  zoom.target = &subject.transform();
  zoom.minFieldOfView = 10;
  zoom.maxFieldOfView = 50;
  zoom.damping = 1;
  Frames(1);
  EXPECT_FLOAT_EQ(vc.fieldOfView, 10);  // the first update snaps

  subject.transform().setPosition({0, 0, 1});  // wants the maximum now
  float previous = vc.fieldOfView;
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    EXPECT_GT(vc.fieldOfView, previous);
    EXPECT_LE(vc.fieldOfView, 50);
    previous = vc.fieldOfView;
  }
  // Eight frames of 0.125 s make the 1 s of damping. The gap was 50 - 10 = 40 degrees, so 1% of it
  // is 0.4 and the tolerance is 0.44.
  EXPECT_NEAR(vc.fieldOfView, 50, 40 * 0.011f);  // 99% of the gap after `damping` seconds
}

// Records the camera position each Update, which gameplay would read.
class PoseReader : public Component {
 public:
  std::vector<Vector3> seen;

 protected:
  void Update() override { seen.push_back(transform().position()); }
};

TEST_F(CameraTest, ImpulseShakesTheMainCameraAndDecaysToTheBrainPose) {
  const ImpulseShape shapes[] = {ImpulseShape::Bump, ImpulseShape::Recoil, ImpulseShape::Rumble,
                                 ImpulseShape::Explosion};
  auto& listener = camera->gameObject().AddComponent<ImpulseListener>();
  auto& reader = camera->gameObject().AddComponent<PoseReader>();
  VirtualCamera& vc = MakeVirtualCamera("V", {1, 2, 3});
  GameObject& emitter = scene.CreateGameObject("Emitter");
  auto& source = emitter.AddComponent<ImpulseSource>();
  source.duration = 1;
  source.amplitude = 2;
  // Lets the brain place the camera at (1, 2, 3) first, so the distances below measure the shake
  // alone.
  Frames(1);

  for (ImpulseShape shape : shapes) {
    SCOPED_TRACE(static_cast<int>(shape));
    source.shape = shape;
    source.GenerateImpulse({0.3f, 0, 0});
    reader.seen.clear();
    float largest = 0;
    for (int i = 0; i < 7; ++i) {  // inside the 1 s duration
      Frames(1);
      largest = std::max(largest, Vec3::Distance(cameraPosition(), {1, 2, 3}));
      ExpectNear(vc.transform().position(), {1, 2, 3});  // the virtual camera never moves
    }
    EXPECT_GT(largest, 0.05f);
    // The impulse is 0.3 * 2 = 0.6 long, and the factor leaves room for shapes that overshoot: at
    // most 0.9.
    EXPECT_LE(largest, 0.6f * 1.5f);
    // The shake shows after a frame but not inside Update, so the offset has to be taken off again
    // before the next Update runs.
    for (const Vector3& p : reader.seen) ExpectNear(p, {1, 2, 3});  // gameplay reads the steady pose

    Frames(1);  // the duration is over
    EXPECT_EQ(CameraSystem::Of(scene).impulseCount(), 0u);
    ExpectNear(cameraPosition(), {1, 2, 3}, 1e-6f);
    ExpectNear(listener.appliedOffset(), {0, 0, 0}, 0);
  }
}

TEST_F(CameraTest, ImpulseWithoutABrainPoseLeavesTheCameraWhereItWas) {
  // The camera is driven by someone else (its virtual camera off): the shake must not accumulate.
  camera->gameObject().AddComponent<ImpulseListener>();
  camera->transform().setPosition({4, 0, 0});
  auto& source = scene.CreateGameObject("Emitter").AddComponent<ImpulseSource>();
  source.shape = ImpulseShape::Rumble;
  source.duration = 0.5f;
  source.GenerateImpulse({0, 1, 0});
  Frames(1);  // a quarter in: the rumble is at a crest
  EXPECT_NEAR(cameraPosition().y, 0.75f, 1e-4f);
  // Five frames make 0.625 s, past the 0.5 s duration. An offset added without being removed would
  // leave the camera away from (4, 0, 0).
  Frames(4);
  ExpectNear(cameraPosition(), {4, 0, 0}, 1e-6f);
}

TEST(ImpulseShapes, StartStillOrKickAndEndAtZero) {
  const ImpulseShape shapes[] = {ImpulseShape::Bump, ImpulseShape::Recoil, ImpulseShape::Rumble,
                                 ImpulseShape::Explosion};
  const Vector3 v{0, 0, 1};
  for (ImpulseShape shape : shapes) {
    SCOPED_TRACE(static_cast<int>(shape));
    EXPECT_EQ(EvaluateImpulse(shape, 1, v), kVectorZero);
    EXPECT_EQ(EvaluateImpulse(shape, 2, v), kVectorZero);
    // Just before the end the offset must already be tiny, or the camera would visibly jump when
    // the impulse is dropped.
    EXPECT_LT(Vec3::Magnitude(EvaluateImpulse(shape, 0.999f, v)), 0.02f);
    EXPECT_EQ(EvaluateImpulse(shape, 0.3f, {0, 0, 0}), kVectorZero);
  }
}

}  // namespace
}  // namespace camera_test
