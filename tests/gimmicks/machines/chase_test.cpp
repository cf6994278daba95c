// The enemy that runs from the aim: it moves away from the aimed point across the ground only while
// the pointer is held on an enemy, and its run and idle clips change once each way.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/enemy/enemy.h"
#include "game/input/input_manager.h"
#include "game/main/main.h"
#include "gimmicks/machines/chase.h"
#include "machine_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;

// The ChaseScene constructor gives this number the name "EnemyBeforePunch". Parts on this layer
// count as a living enemy under the pointer, while the walls on layer 0 do not.
constexpr int kRunnerPartLayer = 9;
// A factor on the distance from the aim, not a fixed pace: a runner 0.3 units from the aim moves
// at 0.6 units per second.
constexpr float kRunSpeed = 2;

// The game's root and touch surface, the main camera at (0, 1, −10) looking along +z, and a runner
// at the origin: a body whose chest (a living part, off to its right) the player can aim at.
struct ChaseScene : machines_test::MachineScene {
  // Declared above resources, which is built from its root folder, and so also destroyed after it.
  testing_support::AssetDir assets;
  engine::Resources& resources = scene.AddSystem<engine::Resources>(assets.root());
  // The object is inactive before Main is added, so Main only serves as the holder of the input
  // and takes no part in the frames.
  engine::GameObject& mainObject = Inactive("Main");
  Main& main = mainObject.AddComponent<Main>();
  InputManager& input = Make("Input").AddComponent<InputManager>();
  engine::GameObject& cameraObject = Make("Main Camera", {0, 1, -10});
  engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
  engine::GameObject& runner = Make("Runner");
  engine::Rigidbody& body = runner.AddComponent<engine::Rigidbody>();
  engine::GameObject& chest = Part("Chest", {0.3f, 1, 0}, &runner.transform());
  engine::Animator& animator = Make("Model").AddComponent<engine::Animator>();
  // A pointer because the component is added last in the constructor, once the body, the animator
  // and the clips are there.
  Chase* chase = nullptr;

  ChaseScene() {
    engine::LayerMask::SetLayerName(kRunnerPartLayer, "EnemyBeforePunch");
    world.setGravity({0, 0, 0});
    Main::instance = &main;
    main.input = engine::Ref<InputManager>(input);
    cameraObject.setTag("MainCamera");
    body.setUseGravity(false);
    body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    animator.transform().SetParent(&runner.transform(), false);
    // The clips have no tracks, so they move nothing; the tests only ask which of them is playing.
    for (const char* clip : {"Idle", "Run"})
      assets.Write(std::string("Animations/") + clip + ".anim", R"({"length": 1, "loop": true, "tracks": []})");
    // The state's name "Default" is also the key under which Playing looks up the clip that Chase
    // put in its place.
    animator.setRuntimeAnimatorController(engine::AnimatorController::Simple({{"Default", nullptr}}));
    chase = &runner.AddComponent<Chase>();
    chase->speed = kRunSpeed;
  }
  // Main::instance and the layer names are global. Left as they are, the next test would find a
  // pointer to a destroyed Main and this scene's layer names.
  ~ChaseScene() {
    Main::instance = nullptr;
    engine::LayerMask::ResetNames();
  }

  engine::GameObject& Inactive(const char* name) {
    engine::GameObject& o = Make(name);
    o.SetActive(false);
    return o;
  }
  // A box collider with its own body, as an enemy's ragdoll part, on `layer`.
  engine::GameObject& Part(const char* name, Vector3 at, engine::Transform* parent = nullptr, int layer = kRunnerPartLayer) {
    engine::GameObject& o = Make(name, at);
    // Attached with its world position kept, so the given point is in world space even under a
    // parent.
    if (parent) o.transform().SetParent(parent, true);
    o.setLayer(layer);
    o.AddComponent<engine::BoxCollider>().setSize({0.4f, 0.4f, 0.4f});
    // Kinematic, so that neither contacts nor forces push the part away from where it was put.
    o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    return o;
  }
  // One frame with the pointer held over `point` (or let go when null).
  void Frame(const engine::Transform* point) {
    input.pointerDown = point != nullptr;
    if (point) input.pointerDownPos = camera.WorldToScreenPoint(point->position());
    scene.Frame();
  }
  std::shared_ptr<engine::AnimationClip> Playing() const {
    // Null until the animator really runs on the controller Chase made, so a clip that was
    // prepared but never installed does not count as playing.
    if (!chase->overrideController || animator.runtimeAnimatorController() != chase->overrideController) return nullptr;
    return chase->overrideController->GetClip("Default");
  }
  std::shared_ptr<engine::AnimationClip> Clip(const char* name) {
    return resources.Load<engine::AnimationClip>(std::string("Animations/") + name);
  }
};

}  // namespace

TEST(ChaseTest, HeldOnAnEnemyItBacksAwayFromTheAimAcrossTheGroundAndStopsWhenLetGo) {
  ChaseScene s;
  s.Frame(nullptr);  // starts
  Vector3 last = s.body.position(), velocity{0, 0, 0};
  for (int frame = 0; frame < 20; ++frame) {
    s.Frame(&s.chest.transform());
    // The run set last frame carried it this frame's physics step.
    machines_test::ExpectVectorNear(s.body.position(), last + velocity * 0.02f, 1e-4f);
    const Vector3 aim = s.chase->sphere1->transform().position();
    const Vector3 from = s.chase->sphere2->transform().position();
    // The runner starts at the origin and the chest is about one unit above it, so an aim that was
    // never placed would fail here.
    ASSERT_GT(engine::Vec3::SqrMagnitude(aim), 0.1f) << "the aim is on the chest";
    machines_test::ExpectVectorNear(from, s.body.position(), 1e-6f);
    velocity = s.body.velocity();
    // The height difference is dropped. At the start the aim is at about (0.29, 1, -0.2) on the
    // chest's front, which gives a velocity of about (-0.59, 0, 0.4).
    machines_test::ExpectVectorNear(velocity, Vector3{from.x - aim.x, 0, from.z - aim.z} * kRunSpeed, 1e-4f);
    last = s.body.position();
  }
  // Aimed at its right side from in front, it has gone left and back, never up or down.
  const Vector3 ran = s.body.position();
  EXPECT_LT(ran.x, -0.05f);
  EXPECT_GT(ran.z, 0.05f);
  EXPECT_FLOAT_EQ(ran.y, 0);
  s.Frame(nullptr);
  // Two frames are needed: the physics step of the first still carries the last run, and only then
  // has the body come to rest.
  s.Frame(nullptr);
  const Vector3 stopped = s.body.position();
  for (int frame = 0; frame < 10; ++frame) s.Frame(nullptr);
  machines_test::ExpectVectorNear(s.body.position(), stopped, 1e-6f);
  // At about 0.7 units per second one physics step covers some 0.014 units, so the limit is about
  // two steps' worth.
  EXPECT_LT(engine::Vec3::Distance(stopped, ran), 0.03f) << "stops within a frame of being let go";
}

TEST(ChaseTest, AKinematicBodyIsSteppedByTheSameRule) {
  ChaseScene s;
  // Set before the first frame, so Chase starts with a body that is already kinematic.
  s.body.setIsKinematic(true);
  s.Frame(nullptr);
  for (int frame = 0; frame < 10; ++frame) {
    const Vector3 before = s.body.position();
    s.Frame(&s.chest.transform());
    const Vector3 aim = s.chase->sphere1->transform().position();
    s.Frame(nullptr);  // the sweep of the move lands in the next physics step
    // One held frame gives one step of the offset times 2 * 0.02 = 0.04. The let-go frame in each
    // pass lets that step land without adding another.
    machines_test::ExpectVectorNear(s.body.position(), before + Vector3{before.x - aim.x, 0, before.z - aim.z} * (kRunSpeed * 0.02f),
                                    1e-4f);
  }
}

TEST(ChaseTest, ItStandsStillUnlessThePointerIsHeldOnALivingEnemy) {
  enum class Under { Nothing, Wall, ChestBehindABodyCollider, Released };
  struct Case {
    const char* name;
    Under under;
    bool runs;
  };
  const Case cases[] = {
      {"the sky", Under::Nothing, false},
      {"a wall", Under::Wall, false},
      {"let go over the chest", Under::Released, false},
      {"the chest behind a body collider", Under::ChestBehindABodyCollider, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChaseScene s;
    engine::GameObject& wall = s.Part("Wall", {-2, 1, 5}, nullptr, 0);
    // Only a point to aim at: it has no collider, so the pointer finds nothing there.
    engine::GameObject& sky = s.Make("Sky", {0, 30, 10});
    // The line from the camera to the chest crosses z = -2 at x = 0.24, inside the shield's 0.1 to
    // 0.5, so the pointer has to see past this layer to reach the chest.
    if (c.under == Under::ChestBehindABodyCollider) s.Part("Shield", {0.3f, 1, -2}, nullptr, Enemy::kBodyColliderLayer);
    const engine::Transform* aimed = c.under == Under::Nothing ? &sky.transform()
                                     : c.under == Under::Wall  ? &wall.transform()
                                     : c.under == Under::Released ? nullptr
                                                                  : &s.chest.transform();
    s.Frame(nullptr);
    for (int frame = 0; frame < 10; ++frame) s.Frame(aimed);
    // The limit is a squared distance, so it stands for 0.01 units, while ten held frames carry a
    // runner more than 0.1.
    EXPECT_EQ(engine::Vec3::SqrMagnitude(s.body.position()) > 1e-4f, c.runs);
    EXPECT_EQ(s.chase->isChase, c.runs);
  }
}

TEST(ChaseTest, RunAndIdleEachStartOnceAWay) {
  ChaseScene s;
  engine::GameObject& wall = s.Part("Wall", {-3, 1, 5}, nullptr, 0);
  s.Frame(nullptr);
  EXPECT_EQ(s.chase->animationChanges(), 0);
  struct Step {
    const char* what;
    const engine::Transform* aimed;
    int frames;
    int changes;
    const char* clip;
  };
  // The changes are a running total. Holding on something that is no enemy brings Idle, but
  // letting go changes nothing, so the last clip plays on.
  const Step steps[] = {
      {"held on the chest", &s.chest.transform(), 10, 1, "Run"},
      {"slid onto the wall", &wall.transform(), 5, 2, "Idle"},
      {"back on the chest", &s.chest.transform(), 5, 3, "Run"},
      {"let go: the run plays on", nullptr, 5, 3, "Run"},
      {"held on the wall", &wall.transform(), 5, 4, "Idle"},
      {"let go again", nullptr, 5, 4, "Idle"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (int frame = 0; frame < step.frames; ++frame) s.Frame(step.aimed);
    EXPECT_EQ(s.chase->animationChanges(), step.changes);
    // Playing can return null as well, and two nulls would compare equal below, so the clip has to
    // be known to exist first.
    ASSERT_NE(s.Clip(step.clip), nullptr);
    // Compares pointers, so it relies on Resources handing out the same clip object for the same
    // path each time.
    EXPECT_EQ(s.Playing(), s.Clip(step.clip));
    EXPECT_FLOAT_EQ(s.animator.speed(), 1);
  }
}

TEST(ChaseTest, AKilledEnemyNoLongerRuns) {
  ChaseScene s;
  // Added before the first frame, so that it is there when Chase starts.
  Enemy& enemy = s.runner.AddComponent<Enemy>();
  s.Frame(nullptr);
  s.Frame(&s.chest.transform());
  enemy.killed = true;
  s.Frame(&s.chest.transform());  // the step of the run already under way
  const Vector3 hit = s.body.position();
  // Shows that it really was running, so that standing still afterwards can be put down to the
  // kill.
  EXPECT_GT(engine::Vec3::SqrMagnitude(hit), 1e-6f);
  for (int frame = 0; frame < 10; ++frame) s.Frame(&s.chest.transform());
  machines_test::ExpectVectorNear(s.body.position(), hit, 1e-6f);
}

TEST(ChaseTest, AMissingClipOrWrongReferenceIsNamed) {
  ChaseScene s;
  // Only Idle and Run were written to the assets, so this name has no file to load. It has to be
  // changed before the first frame, when the clips are looked up.
  s.chase->chaseAnimationName = "Sprint";
  engine::testing::LogRecorder log;
  s.Frame(nullptr);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Runner: Chase: no animation clip 'Animations/Sprint'"));

  // This scene takes over the global Main::instance, so the first one must not be stepped any
  // more.
  ChaseScene wrong;
  wrong.chase->rb = engine::Ref<engine::Object>(wrong.camera);
  engine::testing::LogRecorder log2;
  for (int frame = 0; frame < 5; ++frame) wrong.Frame(&wrong.chest.transform());
  EXPECT_TRUE(log2.contains(engine::LogType::Error, "Runner: Chase.rb: points at 'Main Camera' which has no Rigidbody"));
  // Five held frames on the chest would make a properly wired runner chase, so the wrong body must
  // keep it from starting.
  EXPECT_FALSE(wrong.chase->isChase);
}
