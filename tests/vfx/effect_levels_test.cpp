// Parts of the shipped effect levels, copied into a headless scene with the project's physics,
// the shipped enemy template and a real hand, and played on the fixed clock: what a player sees
// happen to the faces when an enemy is struck.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/resources.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/physics_settings.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/register.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/register.h"
#include "gimmicks/register.h"
#include "tests/game/hand/hand_scene.h"
#include "tests/support/log_recorder.h"
#include "vfx/face/eyes.h"
#include "vfx/shatter/ice_controller.h"
#include "vfx/shatter/window_wall_controller.h"
#include "vfx/register.h"

namespace {

// Loads real level prefabs into a hand scene, strikes an enemy, a window or an ice block, and then
// reads renderer materials, body positions and active flags. Piece puts its copies under the
// shared level object; tests with enemies must set the level's enemy parent before Init, which
// Enemies does for them. A few frames are run before a blow so that checks start from a running
// scene. A log recorder created ahead of the scene turns anything logged, setup included, into a
// failure at the end of the test.
struct EffectLevelScene : hand_testing::HandScene {
  engine::Resources* resources = nullptr;

  EffectLevelScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterGimmickTypes();
    RegisterVfxTypes();
    // One frame is 0.02 s, so the frame counts in the tests are times: 10 frames make 0.2 s and
    // 150 make 3 s.
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    resources = &scene.AddSystem<engine::Resources>(std::string(STRETCHY_SOURCE_DIR) + "/assets");
    engine::LoadPhysicsSettings(*resources, &physics);
    scene.AddSystem<engine::AnimationSystem>(scene);
    scene.AddSystem<engine::AudioSystem>(scene, std::make_unique<engine::NullAudioBackend>());
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.transform().setPosition({0, 2.6f, -4.2f});
  }

  // A copy of the object at `path` in the shipped level template, under the test's level.
  engine::GameObject& Piece(const std::string& levelPath, const std::string& path) {
    // The reload on failure is made only for its list of problems. Its result is not used, so the
    // test still fails even if the second load works.
    engine::GameObject* templ = resources->LoadPrefab(levelPath);
    if (!templ) {
      std::vector<std::string> problems;
      resources->ReloadPrefab(levelPath, &problems);
      for (const std::string& p : problems) ADD_FAILURE() << p;
    }
    EXPECT_NE(templ, nullptr) << levelPath;
    engine::Transform* part = templ ? templ->transform().Find(path) : nullptr;
    // The function returns a reference, so a failed lookup still has to give back an object. The
    // bare one made here carries none of the components a caller asks for.
    if (!part) {
      ADD_FAILURE() << levelPath << ": no " << path;
      return scene.CreateGameObject("missing");
    }
    return scene.Instantiate(part->gameObject(), &level.transform(), false);
  }
  // The level's enemies, initialised as the level would.
  EnemyParent& Enemies(const std::string& levelPath) {
    // The copied object must itself carry the EnemyParent, because the result of GetComponent is
    // dereferenced at once. Init comes last so that the level already has its enemy parent by
    // then.
    EnemyParent& parent = *Piece(levelPath, "Enemies").GetComponent<EnemyParent>();
    level.enemyParent = engine::Ref<EnemyParent>(parent);
    level.Init(main);
    return parent;
  }
};

// The colour each eye part of an enemy is drawn with: left white, left black, right white, right black.
std::vector<engine::Color> EyeColours(const Enemy& e) {
  const EnemyEyeRenderersCache* cache = e.GetComponent<EnemyEyeRenderersCache>();
  std::vector<engine::Color> out;
  // A missing renderer or material gives the clear colour instead of being skipped. The result
  // therefore has four entries in a fixed order and can be compared directly with the lists from
  // Colours.
  for (const engine::Renderer* r : {cache->LeftEyeWhiteRenderer(), cache->LeftEyeBlackRenderer(),
                                    cache->RightEyeWhiteRenderer(), cache->RightEyeBlackRenderer()})
    out.push_back(r && r->sharedMaterial() ? r->sharedMaterial()->color() : engine::Color::clear());
  return out;
}

// Keeps the order of the given paths, and a path may be repeated, as the tests do for the left and
// right eye. Each path must name a material that loads.
std::vector<engine::Color> Colours(engine::Resources& res, std::initializer_list<const char*> materials) {
  std::vector<engine::Color> out;
  for (const char* m : materials) out.push_back(res.Load<engine::Material>(m)->color());
  return out;
}

}  // namespace

TEST(EffectLevelsTest, FaceLevelEyesLookDeadWhileTheStruckEnemyDiesAndTheOthersShrinkTheirsToLook) {
  engine::testing::LogRecorder log;
  EffectLevelScene s;
  EnemyParent& parent = s.Enemies("Levels/level_073");
  std::vector<Enemy*> enemies = parent.gameObject().GetComponentsInChildren<Enemy>();
  // An assertion, because the code below indexes enemies 0 to 2.
  ASSERT_EQ(enemies.size(), 3u);
  // White then black for the left eye, then the same for the right, matching the order of
  // EyeColours.
  const auto alive = Colours(*s.resources, {"Materials/EnemyEye", "Materials/EnemyPupil", "Materials/EnemyEye",
                                            "Materials/EnemyPupil"});
  const auto dead = Colours(*s.resources, {"Materials/EnemyEyeDead", "Materials/EnemyPupilDead",
                                           "Materials/EnemyEyeDead", "Materials/EnemyPupilDead"});
  s.scene.RunFrames(10);
  for (Enemy* e : enemies) EXPECT_EQ(EyeColours(*e), alive) << e->name();

  Enemy& struck = *enemies[0];
  // Killed by a direct call, so this test needs no hand.
  struck.KillWithEffect(Enemy::KillType::Punch, struck.head->position(), {0, 0, 1}, 10);
  int deadFrames = 0;
  bool sawDeadThenAlive = false;
  bool othersLookedWithSmallEyes = false;  // the living ones turn to the struck one, eyes shrunk
  // Gives the death sequence at most 120 frames, or 2.4 s, and stops early once the struck enemy's
  // component is disabled after a dying frame.
  for (int frame = 0; frame < 120 && !sawDeadThenAlive; ++frame) {
    s.scene.Frame();
    // The killed flag alone does not mean dying: the component stays enabled during the death
    // sequence and is disabled when it ends. Killed and disabled therefore expects the live
    // colours again.
    const bool dying = struck.killed && struck.enabled();
    EXPECT_EQ(EyeColours(struck), dying ? dead : alive) << "frame " << frame;
    deadFrames += dying;
    // At least one dying frame must have been counted, so a component disabled without a visible
    // death does not end the loop as a success.
    sawDeadThenAlive = deadFrames > 0 && !struck.enabled();
    for (Enemy* other : {enemies[1], enemies[2]}) EXPECT_EQ(EyeColours(*other), alive) << other->name();
    // Both survivors must have a first eye below 0.5 scale in the same frame. Once that has been
    // seen the flag stays set, even if the eyes grow back.
    othersLookedWithSmallEyes |= enemies[1]->eyes[0]->transform().localScale().x < 0.5f &&
                                 enemies[2]->eyes[0]->transform().localScale().x < 0.5f;
  }
  EXPECT_TRUE(othersLookedWithSmallEyes) << "on the hit the others' eyes shrink as they look";
  EXPECT_GT(deadFrames, 0) << "the dead look is shown while the enemy dies";
  EXPECT_TRUE(sawDeadThenAlive) << "and the eyes come back once its death sequence ended";
  for (const auto& e : log.entries()) ADD_FAILURE() << e.message;
}

TEST(EffectLevelsTest, WindowLevelAPunchBreaksTheStruckWindowIntoFlyingShardsAndLeavesTheOthers) {
  engine::testing::LogRecorder log;
  EffectLevelScene s;
  engine::GameObject& wall = s.Piece("Levels/level_074", "WindowWall");
  Hand& hand = s.BuildHand();
  s.scene.RunFrames(3);
  auto window = [&](const char* name) { return wall.transform().Find(name)->GetComponent<WindowWallController>(); };
  WindowWallController& middle = *window("WindowM");
  // Guards the front() calls and the count below, since with no shards the flying check would pass
  // as zero equals zero.
  ASSERT_GE(middle._fracturesRigidbodies.size(), 12u);
  const engine::Vector3 centre = middle._fracturesRootObjects.front()->transform().position();

  // Shards start at different distances from the centre, so each is measured against its own
  // start. One that began 0.5 away must end up more than 0.8 away.
  std::vector<float> before;
  for (const auto& body : middle._fracturesRigidbodies) before.push_back(engine::Vec3::Distance(body->position(), centre));
  // The offset is towards negative z, the side where the camera stands.
  hand.JustPointerUp(centre - engine::Vector3(0, 0, 0.15f));  // the pane's face, where the aim lands
  ASSERT_TRUE(s.RunUntil([&] { return middle.Broken(); }, 30));
  s.scene.RunFrames(10);
  int flying = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const engine::Rigidbody& body = *middle._fracturesRigidbodies[i];
    // Distance shows that the shard has left its place, and speed that it is still moving 0.2 s
    // after the break.
    flying += engine::Vec3::Distance(body.position(), centre) > before[i] + 0.3f && engine::Vec3::Magnitude(body.velocity()) > 1;
  }
  EXPECT_EQ(flying, static_cast<int>(middle._fracturesRigidbodies.size())) << "every shard flies clear of the frame";
  EXPECT_FALSE(middle._defaultVisibleObjects.front()->activeSelf());
  for (const char* other : {"WindowL", "WindowR"}) {
    EXPECT_FALSE(window(other)->Broken()) << other;
    EXPECT_TRUE(window(other)->_defaultVisibleObjects.front()->activeSelf()) << other;
  }
  // Adds 3 s to the 0.2 s already run since the break, time enough for the shards' root to be
  // switched off.
  s.scene.RunFrames(150);
  EXPECT_FALSE(middle._fracturesRootObjects.front()->activeSelf()) << "the shards are put away";
  for (const auto& e : log.entries()) ADD_FAILURE() << e.message;
}

TEST(EffectLevelsTest, IceLevelTheHandShattersABlockAndAKillInsideTheOtherShattersIt) {
  engine::testing::LogRecorder log;
  EffectLevelScene s;
  // The whole level, as the ice refers to its enemies; its enemies join the test's level.
  engine::GameObject& copy = s.Piece("Levels/level_075", "");
  // The enemies are taken from this same copy. Calling Enemies would make a second copy, which the
  // ice here does not refer to.
  EnemyParent& parent = *copy.transform().Find("Enemies")->GetComponent<EnemyParent>();
  s.level.enemyParent = engine::Ref<EnemyParent>(parent);
  s.level.Init(s.main);
  IceController& single = *copy.transform().Find("IceBlock")->GetComponent<IceController>();
  IceController& pair = *copy.transform().Find("IcePair")->GetComponent<IceController>();
  Hand& hand = s.BuildHand();
  s.scene.RunFrames(10);
  auto breath = [&](const char* enemy) {
    return parent.transform().Find(std::string(enemy) + "/Model/Pelvis/Spine/Head/Breath");
  };
  // Checked before any blow, as otherwise a breath that was never active would satisfy the checks
  // below.
  for (const char* e : {"Frozen", "PairLeft", "PairRight"}) ASSERT_TRUE(breath(e)->gameObject().activeSelf()) << e;

  const engine::Vector3 front = single.exploderTarget->transform().position() - engine::Vector3(0, 0, 0.4f);
  hand.JustPointerUp(front);
  ASSERT_TRUE(s.RunUntil([&] { return single.exploded; }, 30)) << "the fist entering the ice shatters it";
  EXPECT_FALSE(single.exploderTarget->activeSelf());
  // Counted while the pair is still whole, so all 16 fragments come from the single block.
  EXPECT_EQ(engine::FracturePool::Of(s.scene).activeFragmentCount(), 16u);
  EXPECT_FALSE(breath("Frozen")->gameObject().activeSelf()) << "the breath goes with the ice";
  EXPECT_FALSE(pair.exploded);

  Enemy& right = *parent.transform().Find("PairRight")->GetComponent<Enemy>();
  right.KillWithEffect(Enemy::KillType::Punch, right.head->position(), {0, 0, 1}, 10);
  s.scene.Frame();
  EXPECT_TRUE(pair.exploded) << "a related enemy's death shatters the pair's ice";
  // PairLeft was not struck, so its breath can only have gone with the shattered block.
  EXPECT_FALSE(breath("PairLeft")->gameObject().activeSelf()) << "hidden through the ice";
  // PairRight's breath is given three more frames, because it goes by another route than
  // PairLeft's.
  s.scene.RunFrames(3);
  EXPECT_FALSE(breath("PairRight")->gameObject().activeSelf()) << "hidden by its own controller";
  for (const auto& e : log.entries()) ADD_FAILURE() << e.message;
}
