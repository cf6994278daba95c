// The prop kit's little moving props and pointer stand-ins: the drill's swinging spin, the
// wobbling figure's blend shapes, the head that peeks at the camera, the fishing line, and the
// cut-out and the scope that follow the held pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/follow_zoom.h"
#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "gimmicks/props/mini_games.h"
#include "gimmicks/props/props.h"
#include "prop_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using props_test::ExpectVectorNear;
using props_test::PropScene;

engine::Camera& MakeMainCamera(PropScene& s, Vector3 at) {
  engine::GameObject& o = s.Make("Main Camera", at);
  o.setTag("MainCamera");
  return o.AddComponent<engine::Camera>();
}

// Compares where the two rotations face, in radians; a roll about the facing direction does not
// count. The clamp matters because rounding can push the dot product just past 1, where acos gives
// NaN.
float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
  const Vector3 fa = a * Vector3{0, 0, 1};
  const Vector3 fb = b * Vector3{0, 0, 1};
  return std::acos(std::clamp(engine::Vec3::Dot(fa, fb), -1.0f, 1.0f));
}

// A queued event takes effect in the next frame, so the result can be read on return. After a Down
// the pointer stays held until an Up is sent.
void Press(PropScene& s, engine::PointerEvent::Type type) {
  s.input.QueuePointer({type, 0, {100, 100}});
  s.scene.Frame();
}

}  // namespace

// Walks one scene through the whole swing, so the cases must be in ascending order of time: a case
// earlier than the clock would run no frames.
TEST(DrillTest, ItsSpinAboutItsOwnUpSwingsBetweenTheTwoSpeedsAndBack) {
  struct Case {
    float at;  // seconds after start
    float speed;
  };
  // Defaults: 10 to 20 rad/s over 1 s, in-out circ, back and forth; halfway is the mean.
  const Case cases[] = {{0.02f, 10}, {0.5f, 15}, {1.0f, 20}, {1.5f, 15}, {2.0f, 10}};
  PropScene s;
  engine::GameObject& drill = s.Make("Drill", {1, 2, 3});
  // A quarter turn about z takes up from +y to -x, so a spin about the drill's own up appears as a
  // negative x angular velocity and one about the world's up would fail.
  drill.transform().setRotation(engine::Quat::Euler({0, 0, 90}));  // its up is world -x
  auto& body = drill.AddComponent<engine::Rigidbody>();
  body.setMaxAngularVelocity(100);  // above the common cap of 7 rad/s, so the swing shows whole
  drill.AddComponent<vesolo_mi::Drill>();
  float lowest = 100, highest = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // The small margin keeps rounding in the clock from adding an extra frame when it has
    // practically reached the target time.
    while (s.Now() < c.at - 1e-4) {
      s.scene.Frame();
      const float w = engine::Vec3::Magnitude(body.angularVelocity());
      lowest = std::min(lowest, w);
      highest = std::max(highest, w);
    }
    ExpectVectorNear(body.angularVelocity(), {-c.speed, 0, 0}, 0.35f);
  }
  // Taken over every frame up to 2 s, so an overshoot between two cases is caught as well.
  EXPECT_GE(lowest, 10 - 1e-3f);
  EXPECT_LE(highest, 20 + 1e-3f);
  ExpectVectorNear(drill.transform().position(), {1, 2, 3}, 1e-4f);
}

// A missing body is reported in the log and the object keeps its rotation, even after 0.5 s of
// frames.
TEST(DrillTest, WithoutABodyItSaysSoAndTurnsNothing) {
  PropScene s;
  engine::testing::LogRecorder log;
  engine::GameObject& drill = s.Make("Drill");
  drill.AddComponent<vesolo_mi::Drill>();
  s.Seconds(0.5f);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Drill: Drill: no Rigidbody on the object; it does not turn"));
  EXPECT_EQ(engine::Vec3::Magnitude(drill.transform().eulerAngles()), 0.0f);
}

// Records the lowest and highest weight of each shape over 2 s, and the moment it first reaches
// 50.
TEST(DragonTest, EveryBlendShapeSwingsUpAndDownAtItsOwnPaceOfATenthToAHalfSecond) {
  PropScene s;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  constexpr int kShapes = 3;
  // One offset for each of the three vertices, as a blend shape needs.
  for (int i = 0; i < kShapes; ++i) mesh->AddBlendShape({"Shape" + std::to_string(i), {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {}});
  engine::GameObject& figure = s.Make("Figure");
  engine::GameObject& body = s.Make("Body", {0, 0, 0}, &figure);
  // The renderer sits on a child of the object that gets the Dragon, so the Dragon has to look
  // below itself. The mesh is in place first, so its shapes are there to be found.
  auto& skin = body.AddComponent<engine::SkinnedMeshRenderer>();
  skin.sharedMesh = mesh;
  figure.AddComponent<vesolo_mi::Dragon>();

  // -1 marks a shape that has not reached 50 yet; the loop then stores the first time only.
  std::vector<double> firstHalf(kShapes, -1);
  std::vector<float> lowest(kShapes, 100), highest(kShapes, 0);
  while (s.Now() < 2.0) {
    s.scene.Frame();
    for (int i = 0; i < kShapes; ++i) {
      const float w = skin.GetBlendShapeWeight(i);
      lowest[i] = std::min(lowest[i], w);
      highest[i] = std::max(highest[i], w);
      if (w >= 50 && firstHalf[i] < 0) firstHalf[i] = s.Now();
    }
  }
  for (int i = 0; i < kShapes; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(lowest[i], 0.0f);
    // Weights are seen only once per 0.02 s frame. At the fastest pace a swing is just five frames
    // and the ends can fall between them, hence 20 and 80 instead of 0 and 100.
    EXPECT_LT(lowest[i], 20.0f) << "back down";
    EXPECT_LE(highest[i], 100.0f);
    EXPECT_GT(highest[i], 80.0f);
    // Halfway up at half its period.
    EXPECT_GT(firstHalf[i], 0.05 - 0.021);
    // The pace lies between 0.1 and 0.5 s, so half of it lies between 0.05 and 0.25 s; 0.021
    // allows for one frame of sampling.
    EXPECT_LT(firstHalf[i], 0.25 + 0.021);
  }
  // Fails only when all three agree, since two different paces can still land on the same frame.
  EXPECT_FALSE(firstHalf[0] == firstHalf[1] && firstHalf[1] == firstHalf[2]) << "each shape keeps its own pace";
}

// Runs both settings of isLooking, each in its own scene. With false the head must face the
// camera, with true it must return to the rotation it had when the component woke.
TEST(ChiraTest, PeeksAtTheCameraOrBackToItsRestAtOnePeriodDrawnOnce) {
  struct Case {
    bool isLooking;
  };
  const Case cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isLooking);
    PropScene s;
    MakeMainCamera(s, {0, 1, -6});
    engine::GameObject& head = s.Make("Head", {3, 1, 0});
    const engine::Quaternion rest = engine::Quat::Euler({0, 90, 0});
    head.transform().setRotation(rest);
    engine::GameObject& peeker = s.Make("Peeker");
    peeker.SetActive(false);  // it wakes with its fields set, as from a level's file
    auto& chira = peeker.AddComponent<vesolo_mi::Chira>();
    chira.head = engine::Ref<engine::GameObject>(head);
    chira.isLooking = c.isLooking;
    // The rest rotation has to be taken here, because the head is turned away before the first
    // frame runs.
    peeker.SetActive(true);
    const engine::Quaternion turned = engine::Quat::Euler({40, -70, 0});
    // The direction from the head to the camera is (-3, 0, -6).
    const engine::Quaternion wanted =
        c.isLooking ? rest : engine::Quat::LookRotation(Vector3{0, 1, -6} - Vector3{3, 1, 0});
    // Each time it turns the head, turn it away again and note when.
    head.transform().setRotation(turned);
    s.scene.Frame();  // awake and start: nothing turns yet
    std::vector<double> turns;
    while (s.Now() < 5.0) {
      s.scene.Frame();
      // A head that differs from the turned pose was moved by the component. Putting it back
      // afterwards makes the next turn visible too.
      if (AngleBetween(head.transform().rotation(), turned) > 1e-3f) {
        EXPECT_LT(AngleBetween(head.transform().rotation(), wanted), 1e-3f);
        turns.push_back(s.Now());
        head.transform().setRotation(turned);
      }
    }
    // Even the longest period, 1.5 s, fits three turns into 5 s. The assertion also guards the
    // indexing below.
    ASSERT_GE(turns.size(), 3u);
    const double period = turns[1] - turns[0];
    EXPECT_GE(period, 0.5 - 0.03);
    EXPECT_LE(period, 1.5 + 0.03);
    // Later gaps must match the first, which a period drawn afresh for each turn would not do.
    for (std::size_t i = 2; i < turns.size(); ++i) EXPECT_NEAR(turns[i] - turns[i - 1], period, 0.03);
  }
}

// Two seconds is longer than the longest period, so an error repeated at each turn would raise the
// count above one.
TEST(ChiraTest, WithoutAHeadItSaysSoOnce) {
  PropScene s;
  engine::testing::LogRecorder log;
  s.Make("Peeker").AddComponent<vesolo_mi::Chira>();
  s.Seconds(2);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Peeker: vesolo_mi.Chira.head: is not set"));
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
}

// Both ends are read again in each frame, so moving the hook shows on the line after one frame.
TEST(FishingTest, TheLineRunsBetweenItsTwoEndsWhereverTheyMove) {
  PropScene s;
  engine::GameObject& rod = s.Make("Rod");
  auto& line = rod.AddComponent<engine::LineRenderer>();
  auto& fishing = rod.AddComponent<vesolo_mi::Fishing>();
  engine::GameObject& tip = s.Make("Tip", {0, 3, 1});
  engine::GameObject& hook = s.Make("Hook", {1, 0, 2});
  fishing.startPoint = engine::Ref<engine::GameObject>(tip);
  fishing.endPoint = engine::Ref<engine::GameObject>(hook);
  s.scene.Frame();
  // Checked first, because the two points are read by index below.
  ASSERT_EQ(line.positionCount(), 2);
  ExpectVectorNear(line.GetPosition(0), {0, 3, 1}, 1e-5f);
  ExpectVectorNear(line.GetPosition(1), {1, 0, 2}, 1e-5f);
  hook.transform().setPosition({-2, 0.5f, 4});
  s.scene.Frame();
  ExpectVectorNear(line.GetPosition(1), {-2, 0.5f, 4}, 1e-5f);
  // A hook gone leaves the line where it was; nothing breaks.
  s.scene.Destroy(hook);
  s.Seconds(0.1f);
  ExpectVectorNear(line.GetPosition(1), {-2, 0.5f, 4}, 1e-5f);
}

TEST(PointerStandInTest, TheDummyStandsAtTheSpotWhileHeldAndGoesBackToWhereItWasMade) {
  PropScene s;
  engine::GameObject& dummy = s.Make("Dummy", {5, 0, 0});
  engine::GameObject& spot = s.Make("Spot", {0, 2, 3});
  spot.SetActive(false);  // it wakes with its fields set, as from a level's file
  auto& image = spot.AddComponent<vesolo_mi::DummyImage>();
  image.dummy = engine::Ref<engine::GameObject>(dummy);
  spot.SetActive(true);
  s.scene.Frame();
  // The release must bring the dummy to (5, 0, 0) and not here, which proves that its home is
  // recorded before the press and not at it.
  dummy.transform().setPosition({6, 0, 0});  // pushed aside before any press
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Press(s, engine::PointerEvent::Type::Down);
    ExpectVectorNear(dummy.transform().position(), {0, 2, 3}, 1e-5f);
    // The dummy is placed once, when the press begins; moving it during the hold tells that apart
    // from being placed again in each frame.
    dummy.transform().setPosition({0, 2.5f, 3});  // a press held on does not pull it back again
    s.Seconds(0.2f);
    ExpectVectorNear(dummy.transform().position(), {0, 2.5f, 3}, 1e-5f);
    Press(s, engine::PointerEvent::Type::Up);
    ExpectVectorNear(dummy.transform().position(), {5, 0, 0}, 1e-5f);
  }
}

// Plays press and release for three mixes of SetZoom calls, watching the zoom's lower limit and
// the crosshair.
TEST(PointerStandInTest, TheScopeNarrowsTheZoomOnlyWhileHeldAndSetZoomWaitsForTheRelease) {
  struct Case {
    float setZoomBefore;  // 0: no call
    float setZoomWhileHeld;
    float minAfterRelease;
  };
  // The follow zoom opens at 3 to 45 degrees; the scope holds 10 while pressed and gives back the
  // widest on release, whatever SetZoom said before.
  const Case cases[] = {{0, 0, 45}, {20, 0, 45}, {0, 25, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setZoomBefore);
    PropScene s;
    // The scope is given no reference to the zoom, so it has to find it; the zoom and its upper
    // limit are therefore set up before the scope wakes.
    auto& zoom = s.Make("VirtualCamera").AddComponent<engine::FollowZoom>();
    zoom.maxFieldOfView = 45;
    engine::GameObject& cross = s.Make("Crosshair", {4, 0, 0});
    engine::GameObject& spot = s.Make("Scope", {0, 1, 2});
    spot.SetActive(false);
    auto& sniper = spot.AddComponent<vesolo_mi::Sniper>();
    sniper.target = engine::Ref<engine::GameObject>(cross);
    spot.SetActive(true);
    s.scene.Frame();
    EXPECT_FLOAT_EQ(sniper.defaultScale, 45);
    if (c.setZoomBefore > 0) {
      sniper.SetZoom(c.setZoomBefore);
      EXPECT_FLOAT_EQ(zoom.minFieldOfView, c.setZoomBefore);
    }
    Press(s, engine::PointerEvent::Type::Down);
    EXPECT_FLOAT_EQ(zoom.minFieldOfView, 10);
    ExpectVectorNear(cross.transform().position(), {0, 1, 2}, 1e-5f);
    // In the third case 25 is asked for during the hold: the limit stays at 10, and after the
    // release it is 45.
    if (c.setZoomWhileHeld > 0) sniper.SetZoom(c.setZoomWhileHeld);
    EXPECT_FLOAT_EQ(zoom.minFieldOfView, 10) << "no change while held";
    Press(s, engine::PointerEvent::Type::Up);
    EXPECT_FLOAT_EQ(zoom.minFieldOfView, c.minAfterRelease);
    ExpectVectorNear(cross.transform().position(), {4, 0, 0}, 1e-5f);
  }
}
