/*
 * Checks how the camera brain picks one live virtual camera, cuts or blends the real camera to its
 * pose, and lets go when there is none. Tests create virtual cameras with a position, priority and
 * field of view, run frames of 1/8 s and compare the real camera with the expected pose. A frame
 * has to run after a change before its effect can be checked. The first frame of a blend still
 * shows the starting pose, so a 1 s blend ends eight frames later.
 */
#include <vector>

#include "tests/engine/camera/camera_fixture.h"

namespace camera_test {
namespace {

TEST_F(CameraTest, BrainCutsToTheHighestPriorityLiveCameraFirst) {
  struct Case {
    const char* name;
    std::vector<int> priorities;
    std::vector<bool> live;  // component enabled and object active
    int expected;            // index, or -1 for none
  };
  const Case cases[] = {
      {"single", {10}, {true}, 0},
      {"highest wins", {10, 30, 20}, {true, true, true}, 1},
      {"switched off is skipped", {10, 30, 20}, {true, false, true}, 2},
      {"equal: last activated", {15, 15, 5}, {true, true, true}, 1},
      {"negative priorities", {-5, -1}, {true, true}, 1},
      {"none live", {10, 20}, {false, false}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = scene;
    std::vector<VirtualCamera*> cams;
    for (std::size_t i = 0; i < c.priorities.size(); ++i) {
      VirtualCamera& vc = MakeVirtualCamera("V" + std::to_string(i), {float(i) + 1, 2, 3}, c.priorities[i],
                                            40 + 5 * float(i));
      if (!c.live[i]) {
        // Alternates the two ways of not being live: even indexes lose the component, odd ones the
        // object, so the "none live" row covers both.
        if (i % 2 == 0) vc.setEnabled(false);
        else vc.gameObject().SetActive(false);
      }
      cams.push_back(&vc);
    }
    // This pose and angle match none of the virtual cameras, so the checks below can tell whether
    // the brain wrote to the camera.
    camera->transform().setPosition({-7, -7, -7});
    camera->fieldOfView = 90;
    Frames(1);
    if (c.expected < 0) {
      EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
      ExpectNear(cameraPosition(), {-7, -7, -7});
      EXPECT_FLOAT_EQ(camera->fieldOfView, 90);
    } else {
      VirtualCamera* want = cams[c.expected];
      EXPECT_EQ(brain->activeVirtualCamera(), want);
      EXPECT_FALSE(brain->isBlending());
      ExpectNear(cameraPosition(), want->transform().position());
      EXPECT_FLOAT_EQ(camera->fieldOfView, want->fieldOfView);
    }
    for (VirtualCamera* vc : cams) s.DestroyImmediate(vc->gameObject());
    // A frame without cameras makes the brain drop the last one, so the next row starts with a cut
    // instead of a blend.
    Frames(1);
  }
}

TEST_F(CameraTest, ReactivatedCameraWinsATie) {
  VirtualCamera& a = MakeVirtualCamera("A", {1, 0, 0});
  VirtualCamera& b = MakeVirtualCamera("B", {2, 0, 0});
  brain->defaultBlend = 0;
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), &b);
  // With equal priorities the later activation decides. Switching A off and on with no frame in
  // between is enough to make it the latest.
  a.setEnabled(false);
  a.setEnabled(true);
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), &a);
  ExpectNear(cameraPosition(), {1, 0, 0});
}

TEST_F(CameraTest, BlendsOverTheDefaultBlendTime) {
  struct Case {
    float blend;
    int framesToEnd;  // frames of 1/8 s
  };
  // Frames are the blend time divided by 1/8 s: 0.5 s takes 4.
  const Case cases[] = {{1.0f, 8}, {0.5f, 4}, {2.0f, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    brain->defaultBlend = c.blend;
    VirtualCamera& a = MakeVirtualCamera("A", {0, 0, 0}, 10, 40);
    a.transform().setRotation(Quat::Euler(0, 0, 0));
    Frames(1);
    ExpectNear(cameraPosition(), {0, 0, 0});

    VirtualCamera& b = MakeVirtualCamera("B", {8, 4, 0}, 20, 80);
    b.transform().setRotation(Quat::Euler(0, 90, 0));
    Frames(1);  // the blend starts where the camera was
    EXPECT_TRUE(brain->isBlending());
    EXPECT_EQ(brain->activeVirtualCamera(), &b);
    ExpectNear(cameraPosition(), {0, 0, 0});

    Frames(c.framesToEnd / 2);  // half way: an ease in and out is at its middle
    const Vector3 half = cameraPosition();
    EXPECT_GT(half.x, 0);
    EXPECT_LT(half.x, 8);
    // The eased weight is 0.5 here: the position is half of (8, 4, 0), the field of view (40 + 80)
    // / 2 = 60 and the turn 45 degrees.
    ExpectNear(half, {4, 2, 0});
    EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f);
    EXPECT_NEAR(Quat::Angle(camera->transform().rotation(), Quat::Euler(0, 45, 0)), 0, 0.1f);
    EXPECT_TRUE(brain->isBlending());

    Frames(c.framesToEnd - c.framesToEnd / 2);
    EXPECT_FALSE(brain->isBlending());
    ExpectNear(cameraPosition(), {8, 4, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);

    scene.DestroyImmediate(a.gameObject());
    scene.DestroyImmediate(b.gameObject());
    Frames(1);
  }
}

TEST_F(CameraTest, SwitchingOffTheActiveCameraHandsOver) {
  enum class How { DisableComponent, DeactivateObject, DestroyObject };
  const How hows[] = {How::DisableComponent, How::DeactivateObject, How::DestroyObject};
  for (How how : hows) {
    SCOPED_TRACE(static_cast<int>(how));
    brain->defaultBlend = 1;
    VirtualCamera& low = MakeVirtualCamera("Low", {0, 0, 10}, 5);
    VirtualCamera& high = MakeVirtualCamera("High", {0, 0, 0}, 50);
    Frames(1);
    ASSERT_EQ(brain->activeVirtualCamera(), &high);

    if (how == How::DisableComponent) high.setEnabled(false);
    if (how == How::DeactivateObject) high.gameObject().SetActive(false);
    // The reference high must not be used after this. The brain has to blend on from the pose it
    // reached, as the camera that gave it is gone.
    if (how == How::DestroyObject) scene.DestroyImmediate(high.gameObject());
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &low);
    EXPECT_TRUE(brain->isBlending());
    Frames(4);
    // Four of eight frames: half way from z = 0 to z = 10.
    EXPECT_NEAR(cameraPosition().z, 5, 1e-4f);
    Frames(4);
    ExpectNear(cameraPosition(), {0, 0, 10});

    // High may be disabled or inactive by now, so the search has to include such cameras or they
    // would leak into the next round.
    for (VirtualCamera* vc : scene.FindObjectsOfType<VirtualCamera>(true)) scene.DestroyImmediate(vc->gameObject());
    Frames(1);
  }
}

TEST_F(CameraTest, ChangeDuringABlendStartsFromThePoseReached) {
  brain->defaultBlend = 1;
  MakeVirtualCamera("A", {0, 0, 0}, 10);
  Frames(1);
  MakeVirtualCamera("B", {8, 0, 0}, 20);
  // The first of these frames just starts the blend, so 3/8 s of it have passed at the end.
  Frames(4);  // part way to B
  const Vector3 reached = cameraPosition();
  ASSERT_GT(reached.x, 0);
  ASSERT_LT(reached.x, 8);

  VirtualCamera& c = MakeVirtualCamera("C", {0, 8, 0}, 30);
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), &c);
  ExpectNear(cameraPosition(), reached);  // no jump
  Frames(8);
  ExpectNear(cameraPosition(), {0, 8, 0});
}

TEST_F(CameraTest, WithNoLiveCameraTheBrainLetsGoAndCutsBackIn) {
  brain->defaultBlend = 1;
  VirtualCamera& vc = MakeVirtualCamera("V", {1, 2, 3});
  Frames(1);
  vc.setEnabled(false);
  camera->transform().setPosition({5, 5, 5});  // someone else drives the camera now
  Frames(3);
  ExpectNear(cameraPosition(), {5, 5, 5});
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr);

  vc.setEnabled(true);
  Frames(1);
  // Coming from no camera at all, the brain cuts even though defaultBlend is 1.
  EXPECT_FALSE(brain->isBlending());
  ExpectNear(cameraPosition(), {1, 2, 3});
}

// Moves its object in LateUpdate, as a level script might.
class LateMover : public Component {
 public:
  Vector3 step{0, 0, 1};

 protected:
  void LateUpdate() override { transform().Translate(step, true); }
};

TEST_F(CameraTest, BrainMovesTheCameraAfterLateUpdateCallbacks) {
  VirtualCamera& vc = MakeVirtualCamera("V", {0, 0, 0});
  vc.gameObject().AddComponent<LateMover>();
  // Three steps of 1 give z = 3; a brain that ran before LateUpdate would leave the camera one
  // step behind, at 2.
  Frames(3);
  ExpectNear(cameraPosition(), vc.transform().position());
  ExpectNear(cameraPosition(), {0, 0, 3});
}

TEST_F(CameraTest, VirtualCameraFollowsAndLooksAt) {
  GameObject& subject = scene.CreateGameObject("Subject");
  subject.transform().setPosition({0, 0, 10});
  VirtualCamera& vc = MakeVirtualCamera("V", {0, 0, 0});
  GameObject& anchor = scene.CreateGameObject("Anchor");
  anchor.transform().setPosition({10, 0, 10});
  vc.follow = &anchor.transform();
  vc.followOffset = {0, 0, -10};
  vc.lookAt = &subject.transform();
  Frames(1);
  // Anchor plus offset is (10, 0, 10) + (0, 0, -10). The aim must use this new position: (0, 0,
  // 10) - (10, 0, 0) = (-10, 0, 10). Aiming before moving would leave forward at (0, 0, 1).
  ExpectNear(vc.transform().position(), {10, 0, 0});
  ExpectNear(camera->transform().forward(), Vec3::Normalized(Vector3{-10, 0, 10}));
}

}  // namespace
}  // namespace camera_test
