/*
 * Checks how the player turns touches into aiming and punches, shakes the camera, places its hand
 * and swaps it for another, and how the sky material follows the level. PlayerScene wires a player
 * to a camera, a marker, a virtual camera and a hand. The aiming tests write touch flags into the
 * shared input, step a frame, and then read the marker's transform and the hand's punchId. Walls
 * are followed by a frame before the first touch on them. The remaining tests call the player, the
 * hand or the scene setting directly.
 */
#include "game/player/player.h"

#include <gtest/gtest.h>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "game/player/scene_setting.h"

#include <filesystem>

#include "engine/anim/register.h"
#include "engine/audio/register.h"
#include "engine/camera/register.h"
#include "engine/core/resources.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "game/register.h"
#include "game/register.h"
#include "tests/support/log_recorder.h"
#include "tests/game/hand/hand_scene.h"

using engine::Vector3;
using hand_testing::HandScene;

namespace {

// The hand scene with a player: the main camera at the origin looking along +z, the hand's rest
// point at the camera, the aim marker and a virtual camera that the brain follows.
struct PlayerScene : HandScene {
  engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
  engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
  Player& player = scene.CreateGameObject("Player", &level.transform()).AddComponent<Player>();
  engine::GameObject& marker = scene.CreateGameObject("Target");
  engine::VirtualCamera& vcam = scene.CreateGameObject("VirtualCamera", &player.transform())
                                    .AddComponent<engine::VirtualCamera>();

  // The marker and the virtual camera are assigned before Init runs, and the hand is built after
  // it, as a child of the player.
  PlayerScene() {
    cameraObject.setTag("MainCamera");
    // With a blend time of zero the camera takes over the virtual camera's pose without a
    // transition, so a test can compare poses after a single frame.
    cameraObject.AddComponent<engine::CameraBrain>().defaultBlend = 0;
    level.player = engine::Ref<Player>(player);
    player.target = engine::Ref<engine::Transform>(marker.transform());
    player.virtualCamera = engine::Ref<engine::VirtualCamera>(vcam);
    player.Init(main, level);
    player.hand = engine::Ref<Hand>(BuildHand(&player.transform()));
  }

  // A wall whose face towards the camera is at z = `face`, on `layer`.
  engine::GameObject& Wall(float face, int layer = 0) {
    engine::GameObject& wall = scene.CreateGameObject("Wall");
    wall.setLayer(layer);
    // The box is 1 deep and centred on its object, so its centre lies half a unit behind the face:
    // for face = 5 the centre is at 5.5 and the near side at 5.
    wall.transform().setPosition({0, 0, face + 0.5f});
    wall.AddComponent<engine::BoxCollider>().setSize({4, 4, 1});
    return wall;
  }
  // One frame with the given touch flags at the screen's centre, as the touch surface would
  // have them while the level steps the player.
  void Touch(bool down, bool justDown, bool justUp) {
    // The flags are written before the frame is stepped, so the player's update in that same frame
    // reads them.
    input.pointerDown = down;
    input.justPointerDown = justDown;
    input.justPointerUp = justUp;
    // The middle of the screen in pixels; with the camera at the origin looking along +z, the ray
    // through it meets a wall's face at x = y = 0.
    input.pointerDownPos = Vector3(camera.pixelWidth() / 2.0f, camera.pixelHeight() / 2.0f, 0);
    scene.Frame();
  }
};

}  // namespace

TEST(PlayerAim, TouchesOverTheIgnoredLayerNeitherAimNorMoveTheMarker) {
  PlayerScene s;
  s.Wall(5);
  s.scene.Frame();
  s.Touch(true, true, false);
  EXPECT_NEAR(s.marker.transform().position().z, 5, 1e-3f) << "an ordinary surface takes the marker";
  s.Touch(false, false, true);
  ASSERT_EQ(s.hand->punchId, 1);
  // The first punch has to be over before the next press, so that the hand is free to be grabbed
  // again.
  ASSERT_TRUE(s.RunUntilEvent("complete"));

  // This wall stands at z = 2, in front of the one at 5, so an aim that did not respect the layer
  // would pull the marker from 5 to 2.
  engine::GameObject& ignored = s.Wall(2, Player::kIgnoreTouchLayer);
  s.scene.Frame();
  const Vector3 before = s.marker.transform().position();
  s.Touch(true, true, false);
  // A second frame with the finger held and no new press, so both the press and the hold are shown
  // to leave the marker alone.
  s.Touch(true, false, false);
  EXPECT_TRUE(s.hand->shakeTween.IsActive()) << "the press still grabs: the hand trembles";
  EXPECT_EQ(s.marker.transform().position(), before) << "the marker stays";
  s.Touch(false, false, true);
  EXPECT_EQ(s.hand->punchId, 2) << "the release frame does not sweep, so it punches";
  ASSERT_TRUE(s.RunUntilEvent("extended"));
  EXPECT_NEAR(s.FistPosition().z, before.z, 1e-3f) << "to the marker's last position";
  ASSERT_TRUE(s.RunUntilEvent("complete"));

  // Down is already false while both edge flags are set: the finger touched and left within one
  // frame. The count has to stay at 2 over the next ten frames.
  s.Touch(false, true, true);
  s.scene.RunFrames(10);
  EXPECT_EQ(s.hand->punchId, 2) << "a press and release in one frame over the layer does not punch";
  (void)ignored;
}

TEST(PlayerAim, TheMarkerScalesWithItsDistanceFromTheFist) {
  struct Case {
    float distance;
    float scale;
  };
  // The scale is half the distance, held between 0.5 and 1.5. At 0.8 the half is 0.4 and is raised
  // to 0.5; 1.6 gives 0.8 and 2.5 gives 1.25; at 4 the half is 2 and is cut to 1.5.
  for (const Case c : {Case{0.8f, 0.5f}, Case{1.6f, 0.8f}, Case{2.5f, 1.25f}, Case{4, 1.5f}}) {
    SCOPED_TRACE(c.distance);
    // A new scene for each distance, so no wall or marker scale is left over from the previous
    // case.
    PlayerScene s;
    s.Wall(c.distance);
    s.scene.Frame();
    s.Touch(true, true, false);
    ASSERT_NEAR(s.marker.transform().position().z, c.distance, 1e-3f);
    EXPECT_NEAR(s.marker.transform().localScale().x, c.scale, 1e-3f);
    EXPECT_EQ(s.marker.transform().localScale().x, s.marker.transform().localScale().z) << "uniform";
  }
}

TEST(PlayerCamera, ASecondShakeRestoresTheCameraAndKeepsTheVirtualCameraOffUntilItEnds) {
  PlayerScene s;
  s.vcam.transform().setLocalPosition({0, 1, -3});
  s.scene.Frame();
  // The pose that the brain has copied from the virtual camera, (0, 1, -3). Later checks compare
  // with it exactly, so the shake has to put back the stored value and not undo its offsets by
  // arithmetic.
  const Vector3 rest = s.camera.transform().localPosition();
  ASSERT_NEAR(rest.y, 1, 1e-4f) << "the brain follows the virtual camera";
  s.scene.time().setTimeScale(0.1f);  // a hit stop does not slow the shake

  // Converts seconds to frames at 60 a second. Adding 0.5 before the cast rounds to the nearest
  // count, so 0.3 s is 18 frames even if the product falls just under 18.
  auto runSeconds = [&](float seconds) { s.scene.RunFrames(static_cast<int>(seconds * 60 + 0.5f)); };
  s.player.ShakeCamera(0.8f, 0.25f);
  EXPECT_FALSE(s.vcam.enabled());
  runSeconds(0.3f);
  EXPECT_NE(s.camera.transform().localPosition(), rest) << "shaking";
  // The position is checked without a frame in between, so the restoring has to happen inside this
  // call. If the second shake took the displaced position as its rest, the camera would end up
  // shifted.
  s.player.ShakeCamera(0.8f, 0.25f);
  EXPECT_EQ(s.camera.transform().localPosition(), rest) << "the second shake starts from the restored camera";
  // The shakes start at 0 s and 0.3 s and last 0.8 s each. This brings the time to 0.9 s, past the
  // first one's end at 0.8 s; the next 0.25 s leads to 1.15 s, past the second one's end at 1.1 s.
  runSeconds(0.6f);
  EXPECT_FALSE(s.vcam.enabled()) << "0.9 s after the first shake, the second still runs";
  runSeconds(0.25f);
  EXPECT_TRUE(s.vcam.enabled()) << "0.8 s after the second shake";
  EXPECT_EQ(s.camera.transform().localPosition(), rest);
}

TEST(PlayerHand, FollowsTheVirtualCameraAtRestOnlyWithoutARewardOnOffer) {
  struct Case {
    bool reward;
    bool punching;
    bool follows;
  };
  // The hand follows when there is neither a reward nor a punch; each of the other two cases sets
  // one of them, to show that it is enough to stop the following.
  for (const Case c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "reward " << c.reward << " punching " << c.punching);
    PlayerScene s;
    if (c.reward) Main::game.rewardData = std::make_shared<RewardHandData>();
    // Releasing starts a punch towards z = 5, so the hand is under way when the virtual camera
    // moves and the frame runs.
    if (c.punching) s.hand->JustPointerUp({0, 0, 5});
    s.vcam.transform().setLocalPosition({1, 2, 3});
    s.scene.Frame();
    // The comparison is reduced to a bool, so one line covers both the hand that reached the
    // virtual camera and the one that must not have.
    EXPECT_EQ(engine::Vec3::Distance(s.hand->transform().position(), Vector3(1, 2, 3)) < 1e-4f, c.follows);
  }
}

TEST(SceneSetting, LevelsUseTheSkyMaterialsInTurn) {
  engine::Scene scene;
  engine::Skybox& sky = scene.CreateGameObject("Camera").AddComponent<engine::Skybox>();
  SceneSetting& setting = scene.CreateGameObject("SceneSetting").AddComponent<SceneSetting>();
  setting.skybox = engine::Ref<engine::Skybox>(sky);
  for (int i = 0; i < 4; ++i)
    setting.skyBoxMaterials.push_back(engine::CreateSkyMaterial(engine::Color(0.1f * i, 0, 0, 1), {}, {}));
  // With four materials the index is the remainder of level / 4: level 6 takes 2, level 3 takes 3,
  // and level 9 wraps round twice to 1.
  for (const auto& [level, index] : {std::pair{0, 0}, {6, 2}, {3, 3}, {9, 1}}) {
    SCOPED_TRACE(level);
    setting.ChangeColor(level);
    EXPECT_EQ(sky.material, setting.skyBoxMaterials[static_cast<std::size_t>(index)]);
  }
  setting.challengeMaterial = engine::CreateSkyMaterial({}, {}, {});
  // The challenge has a material of its own, outside the list that the levels cycle through.
  setting.Challenge();
  EXPECT_EQ(sky.material, setting.challengeMaterial);
}

TEST(PlayerHand, WearsEveryCatalogueHandFromItsTemplate) {
  // The types are registered before any hand is worn, because the hands are built from template
  // files whose components are looked up among the registered types.
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterAudioTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
  RegisterGameTypes();
  RegisterGameTypes();
  PlayerScene s;
  // Three directories up from this source file's own, so the real assets are used and not test
  // copies.
  const auto assetRoot = std::filesystem::path(__FILE__).parent_path() / "../../../assets";
  s.scene.AddSystem<engine::Resources>(assetRoot);
  engine::testing::LogRecorder log;
  // Drops the hand that the fixture built, so the first SetHand starts with none worn.
  s.player.hand = nullptr;
  engine::Ref<engine::GameObject> previous;
  bool first = true;
  for (const char* name : {"HandPunch", "HandToy", "HandCat", "HandSpike", "HandGorilla", "HandKnuckle", "HandBoxer",
                           "HandSuperman", "HandDevil", "HandPoop", "HandTattoo"}) {
    SCOPED_TRACE(name);
    s.player.SetHand(name, s.level);
    Hand* hand = s.player.hand.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->gameObject().name(), std::string(name) + "(Clone)");
    EXPECT_EQ(hand->transform().parent(), &s.player.transform());
    EXPECT_TRUE(hand->MissingTemplateFields().empty());
    EXPECT_GT(hand->defaultArmLength, 0);
    EXPECT_FALSE(hand->HandRenderers().empty());
    EXPECT_EQ(hand->Rigidbody()->gameObject().layer(), engine::LayerMask::NameToLayer("Player"));
    EXPECT_FALSE(hand->collider->enabled()) << "off until a release";
    s.scene.Frame();
    // The reference tests false once its object is destroyed. From the second name on, the hand of
    // the previous round has to be gone after the frame just run; in the first round there is
    // nothing to check.
    EXPECT_TRUE(first || !previous) << "the worn hand was destroyed";
    first = false;
    previous = engine::Ref<engine::GameObject>(hand->gameObject());
    hand->Grap();
    hand->JustPointerUp({0, 0, 4});
    // Each hand goes through a whole punch before it is replaced, so a template that loads but
    // fails in use is caught too.
    EXPECT_TRUE(s.RunUntil([&] { return !hand->Punching(); }));
  }
  // The recorder has listened since before the first SetHand, so an error logged while loading,
  // wearing or punching with one of the hands fails the test here.
  EXPECT_EQ(log.count(engine::LogType::Error), 0);
  EXPECT_EQ(log.count(engine::LogType::Exception), 0);
}
