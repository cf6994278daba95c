// The slow-motion follow camera: time scale and physics step are back to normal on every way out
// of the follow, and the camera follows the hand only while the follow runs.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "gimmicks/machines/homing_camera.h"
#include "gimmicks/machines/register_machines.h"
#include "machine_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;

// A level holding the follow camera, the camera at (0, 5, −10) and the default hand at the path the
// follow looks for, flying along +z at 10 units a second.
struct FollowScene {
  // The references below are built from the scene in declaration order, so it has to stay first.
  // The follow comes last because the constructor binds it to a component added to the level.
  engine::Scene scene;
  engine::Input& input = scene.AddSystem<engine::Input>();
  engine::GameObject& level = scene.CreateGameObject("level_033");
  engine::GameObject& camera = scene.CreateGameObject("Main Camera");
  engine::GameObject* hand = nullptr;
  HomingCamera& follow;

  explicit FollowScene(bool withHand = true) : follow(level.AddComponent<HomingCamera>()) {
    RegisterMachinesTypes();
    // A frame and a physics step both last 0.02 s at normal speed. At a time scale of 0.3 the step
    // should therefore shrink to 0.3 × 0.02 = 0.006.
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    scene.time().setFixedDeltaTime(0.02f);
    camera.transform().setPosition({0, 5, -10});
    follow.camera = engine::Ref<engine::GameObject>(camera);
    follow.offset = {0, 1, -3};
    if (withHand) {
      // The nesting spells HandPunch(Clone)/Hand/hand, the path the warning names when the hand is
      // absent. The last two names differ only in case.
      engine::GameObject& punch = scene.CreateGameObject("HandPunch(Clone)");
      engine::GameObject& arm = scene.CreateGameObject("Hand", &punch.transform());
      hand = &scene.CreateGameObject("hand", &arm.transform());
    }
    scene.Frame();  // start
  }
  // The event is queued first and the frame then consumes it, so its effect can be checked on
  // return. Each call also costs one frame of the follow's time.
  void Pointer(engine::PointerEvent::Type type) {
    input.QueuePointer({type, 0, {100, 100}});
    Frame();
  }
  void Frame() {
    // The hand moves before the scene's frame, so the camera sees this frame's position. Its step
    // follows the time scale: 0.2 units at normal speed, 0.06 at 0.3.
    if (hand) hand->transform().setPosition(hand->transform().position() + Vector3{0, 0, 10 * scene.time().timeScale() * 0.02f});
    scene.Frame();
  }
  void Release() {
    Pointer(engine::PointerEvent::Type::Down);
    Pointer(engine::PointerEvent::Type::Up);
  }
  float scale() { return scene.time().timeScale(); }
  float step() { return scene.time().fixedDeltaTime(); }
};

}  // namespace

TEST(HomingCameraTest, AReleaseSlowsTimeAndTheCameraRidesBehindTheHandForItsRealTime) {
  FollowScene s;
  s.Release();
  EXPECT_FLOAT_EQ(s.scale(), 0.3f);
  EXPECT_NEAR(s.step(), 0.006f, 1e-7f);
  int followed = 0;
  // The camera is compared before each further frame, while the hand still stands where the last
  // frame saw it. The limit of 500 ends the loop if the follow never does, and the count below
  // then fails.
  while (s.follow.following() && followed < 500) {
    machines_test::ExpectVectorNear(s.camera.transform().position(), s.hand->transform().position() + Vector3{0, 1, -3}, 1e-4f);
    s.Frame();
    ++followed;
  }
  // 2 × 0.3 scaled seconds at 0.3 × 0.02 per frame: 100 frames, 2 s of real time.
  EXPECT_NEAR(followed, 100, 1);
  EXPECT_FLOAT_EQ(s.scale(), 1);
  EXPECT_FLOAT_EQ(s.step(), 0.02f);
  // The camera must return to where it stood before the follow, not stay at the hand's last place.
  machines_test::ExpectVectorNear(s.camera.transform().position(), {0, 5, -10}, 1e-6f);
}

TEST(HomingCameraTest, EveryWayOutOfTheFollowRestoresTimeAndStep) {
  enum class Way { TimeUp, PressAgain, Disabled, LevelDestroyed, CameraDestroyed };
  const Way ways[] = {Way::TimeUp, Way::PressAgain, Way::Disabled, Way::LevelDestroyed, Way::CameraDestroyed};
  for (Way way : ways) {
    SCOPED_TRACE(static_cast<int>(way));
    // Each way out gets a new scene, so a time scale left over from one case can't reach the next.
    FollowScene s;
    s.Release();
    // Ten frames use 10 × 0.006 = 0.06 of the 0.6 scaled seconds, so the follow is still running.
    // The assertion after them proves there is something to restore.
    for (int i = 0; i < 10; ++i) s.Frame();
    ASSERT_FLOAT_EQ(s.scale(), 0.3f);
    switch (way) {
      case Way::TimeUp:
        // Twice the 100 frames a full follow takes.
        for (int i = 0; i < 200; ++i) s.Frame();
        break;
      case Way::PressAgain:
        s.Pointer(engine::PointerEvent::Type::Down);
        break;
      case Way::Disabled:
        s.follow.setEnabled(false);
        s.Frame();
        break;
      case Way::LevelDestroyed:
        // The follow goes with its level, so from here on only the scene's clock may be read.
        s.scene.Destroy(s.level);
        s.Frame();
        break;
      case Way::CameraDestroyed:
        s.scene.Destroy(s.camera);
        s.Frame();
        s.Frame();
        break;
    }
    EXPECT_FLOAT_EQ(s.scale(), 1);
    EXPECT_FLOAT_EQ(s.step(), 0.02f);
  }
}

TEST(HomingCameraTest, APressDuringTheFollowRestoresAtOnceAndTheFollowRunsOutItsTime) {
  FollowScene s;
  s.Release();
  for (int i = 0; i < 10; ++i) s.Frame();
  s.Pointer(engine::PointerEvent::Type::Down);
  EXPECT_FLOAT_EQ(s.scale(), 1);
  EXPECT_FLOAT_EQ(s.step(), 0.02f);
  EXPECT_TRUE(s.follow.following()) << "the follow keeps its time";
  // About 0.6 − 0.07 scaled seconds are left, now at full speed: some 27 frames.
  int more = 0;
  // Ten frames and the press frame use 11 × 0.006 = 0.066 scaled seconds. The other 0.534 at 0.02
  // a frame take 26.7 frames.
  while (s.follow.following() && more < 100) {
    s.Frame();
    ++more;
  }
  EXPECT_NEAR(more, 27, 2);
  EXPECT_FLOAT_EQ(s.scale(), 1);
  machines_test::ExpectVectorNear(s.camera.transform().position(), {0, 5, -10}, 1e-6f);
}

TEST(HomingCameraTest, WithoutTheDefaultHandThePunchPlaysAtNormalSpeedWithOneWarning) {
  FollowScene s(false);
  // Recording begins after the scene has started, so the count covers the two releases alone. The
  // second release shows that the warning isn't repeated.
  engine::testing::LogRecorder log;
  s.Release();
  s.Release();
  EXPECT_FLOAT_EQ(s.scale(), 1);
  EXPECT_FALSE(s.follow.following());
  EXPECT_EQ(log.count(engine::LogType::Warning), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Warning, "HandPunch(Clone)/Hand/hand"));
  machines_test::ExpectVectorNear(s.camera.transform().position(), {0, 5, -10}, 1e-6f);
}

TEST(HomingCameraTest, AnEmptyCameraIsReportedByPathAndFieldAndTimeIsNeverTouched) {
  engine::testing::LogRecorder log;
  FollowScene s;
  // This follow loses its camera after it has started, while the one on Other never has one. The
  // same release reaches both, and neither may slow time.
  s.follow.camera = engine::Ref<engine::GameObject>();
  engine::GameObject& other = s.scene.CreateGameObject("Other");
  auto& broken = other.AddComponent<HomingCamera>();
  s.Frame();
  s.Release();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Other: HomingCamera.camera: is not set"));
  EXPECT_FALSE(broken.slowed());
  EXPECT_FLOAT_EQ(s.scale(), 1);
}
