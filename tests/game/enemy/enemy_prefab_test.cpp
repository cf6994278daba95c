// The shipped enemy template in a headless scene with physics, animation and the project's layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/register.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/register.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/enemy/enemy.h"
#include "game/enemy/register_enemy.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "game/register.h"
#include "tests/support/log_recorder.h"

namespace {

// Builds the surroundings of a shipped enemy in order of need: types, then systems, then camera,
// ground and level objects. No enemy exists at the end of the constructor; a test adds one with
// Place and then initialises it.
struct EnemyPrefabTest : ::testing::Test {
  engine::Scene scene;
  engine::Resources* resources = nullptr;
  engine::PhysicsWorld* physics = nullptr;
  Main* main = nullptr;
  Level* level = nullptr;
  EnemyParent* parent = nullptr;

  EnemyPrefabTest() {
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimTypes();
    RegisterGameTypes();
    RegisterEnemyTypes();
    // These are static and outlive a fixture; a kill counted by an earlier test would break the
    // expectation of exactly one kill.
    Main::user = UserData{};
    Main::game = GameData{};
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    resources = &scene.AddSystem<engine::Resources>(std::string(STRETCHY_SOURCE_DIR) + "/assets");
    physics = &scene.AddSystem<engine::PhysicsWorld>(scene);
    // The settings are read from the asset folder and applied to the world, so both systems must
    // exist by now.
    engine::LoadPhysicsSettings(*resources, physics);
    scene.AddSystem<engine::AnimationSystem>(scene);
    scene.AddSystem<engine::AudioSystem>(scene, std::make_unique<engine::NullAudioBackend>());
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.transform().setPosition({0, 3, -6});
    engine::GameObject& ground = scene.CreateGameObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().setSize({200, 1, 200});
    main = &scene.CreateGameObject("Main").AddComponent<Main>();
    main->setEnabled(false);  // only its effect pool is wanted, not the game loop
    engine::GameObject& root = scene.CreateGameObject("Level");
    level = &root.AddComponent<Level>();
    parent = &scene.CreateGameObject("Enemies", &root.transform()).AddComponent<EnemyParent>();
    level->enemyParent = engine::Ref<EnemyParent>(*parent);
  }

  // Sets the pose and the animation name but does not initialise the enemy. The name takes effect
  // in Init, so the caller has to follow up with Level::Init or Enemy::Init.
  Enemy& Place(const std::string& animation, engine::Vector3 at) {
    engine::GameObject* go = resources->InstantiatePrefab("Enemies/Enemy", scene, &parent->transform());
    EXPECT_NE(go, nullptr);
    go->transform().setPosition(at);
    // Half a turn about y makes the enemy face -z, towards the camera at z = -6.
    go->transform().setRotation(engine::Quat::Euler(0, 180, 0));
    Enemy& e = *go->GetComponent<Enemy>();
    e.animationName = animation;
    return e;
  }
};

// The fastest part decides, so one moving limb is enough to keep the figure from counting as at
// rest. An empty list gives 0.
float MaxPartSpeed(const Enemy& e) {
  float v = 0;
  for (const auto& rb : e.ragdollRigidbodies) v = std::max(v, engine::Vec3::Magnitude(rb->velocity()));
  return v;
}

TEST_F(EnemyPrefabTest, TheEnemyContentLoadsWithoutProblems) {
  std::vector<std::string> mine;
  for (const std::string& line : resources->ValidateAll()) {
    // Validation covers the whole asset folder; the filter keeps problems in other content, sample
    // animations included, from failing this test.
    const bool animation = line.starts_with("Animations/") && !line.starts_with("Animations/Samples/");
    if (animation || line.starts_with("Enemies/") || line.starts_with("Materials/Enemy") || line.starts_with("Sounds/enemy_"))
      mine.push_back(line);
  }
  // The streamed text is evaluated only when the expectation fails, and then the list has a first
  // element.
  EXPECT_TRUE(mine.empty()) << mine.front();
}

TEST_F(EnemyPrefabTest, TheTemplateStandsWhileAliveAndFallsAsARagdollThatComesToRest) {
  engine::testing::LogRecorder log;
  Enemy& e = Place("Walk", {0, 0.05f, 0});
  // Level::Init initialises the enemies already placed, so it has to come after Place.
  level->Init(*main);
  ASSERT_EQ(e.ragdollRigidbodies.size(), 11u);
  ASSERT_FALSE(e.eyes.empty());
  ASSERT_FALSE(e.deadSEs.empty());
  ASSERT_TRUE(e.Mesh() && e.Mesh()->sharedMesh);
  EXPECT_EQ(e.Mesh()->bones.size(), 11u) << "one figure segment set per part";
  EXPECT_EQ(e.gameObject().layer(), 10);
  for (const auto& part : e.ragdollParts) EXPECT_EQ(part->gameObject().layer(), 9);

  scene.RunFrames(120);  // two seconds of walking on the spot
  EXPECT_NEAR(e.transform().position().y, 0, 0.03f) << "stands on the ground";
  EXPECT_GT(e.head->position().y, 1.3f);
  EXPECT_LT(MaxPartSpeed(e), 1.0f) << "the living parts follow the pose without gathering speed";
  // Taken just before the kill, in the parent part's space. A jointed part may swing about its
  // joint, but its offset should hardly change, so the comparison after the fall shows whether the
  // joints held.
  std::vector<engine::Vector3> offsets;  // each part from its parent part
  for (const auto& rb : e.ragdollRigidbodies) offsets.push_back(rb->transform().localPosition());

  e.KillWithEffect(Enemy::KillType::Punch, e.ragdollRigidbodies[1]->position(), {0, 0.3f, 1}, 10);
  // Rest means 30 frames in a row, 0.6 s, with the fastest part below 0.05. One faster frame sets
  // the count back to 0, so the turning point of a bounce is not taken for rest. The limit of 1500
  // frames is 30 s.
  int frames = 0, still = 0;
  while (still < 30 && frames < 1500) {
    scene.Frame();
    ++frames;
    still = MaxPartSpeed(e) < 0.05f ? still + 1 : 0;
  }
  EXPECT_LT(frames, 1500) << "comes to rest";
  EXPECT_EQ(Main::user.killCount, 1);
  EXPECT_FALSE(e.Animator()) << "the animator is gone";
  EXPECT_LT(e.head->position().y, 0.8f) << "fallen";
  for (std::size_t i = 0; i < e.ragdollRigidbodies.size(); ++i) {
    const auto& rb = e.ragdollRigidbodies[i];
    SCOPED_TRACE(rb->name());
    EXPECT_EQ(rb->gameObject().layer(), 6);
    EXPECT_GT(rb->position().y, -0.05f) << "on the ground";
    // Part 0 is left out: it is not held to another part and travels with the fall.
    if (i > 0) {
      EXPECT_LT(engine::Vec3::Distance(rb->transform().localPosition(), offsets[i]), 0.06f) << "still jointed";
    }
  }
  for (const auto& entry : log.entries())
    if (entry.type == engine::LogType::Error) ADD_FAILURE() << entry.message;
  EXPECT_EQ(log.count(engine::LogType::Error) + log.count(engine::LogType::Exception), 0);
}

TEST_F(EnemyPrefabTest, EveryShippedAnimationPlaysOnTheTemplate) {
  const char* names[] = {"Walk", "Idle", "SittingIdle", "Fight", "Dance", "Wave", "Cheer"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    engine::testing::LogRecorder log;
    Enemy& e = Place(name, {0, 0.05f, 0});
    e.Init(*level, *parent);
    auto* over = dynamic_cast<engine::AnimatorOverrideController*>(e.Animator()->runtimeAnimatorController().get());
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(over->GetClip("Default"));
    // A clip that cannot be found is replaced by Walk, so the name is compared and not just the
    // presence of a clip. For "Walk" itself, the log check below is what would show the
    // replacement.
    EXPECT_EQ(over->GetClip("Default")->name, name);
    scene.RunFrames(60);
    EXPECT_LT(MaxPartSpeed(e), 1.0f);
    EXPECT_GT(e.head->position().y, 0.6f) << "upright or sitting";
    EXPECT_EQ(log.problems(), 0);
    for (const auto& entry : log.entries()) if (entry.type != engine::LogType::Log) ADD_FAILURE() << entry.message;
    // Clears the spot, since the next animation's enemy is placed at the same position.
    scene.DestroyImmediate(e.gameObject());
  }
}

}  // namespace
