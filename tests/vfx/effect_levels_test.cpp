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
#include "engine/physics/physics_settings.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/register.h"
#include "game/enemy/enemy.h"
#include "game/level/enemy_parent.h"
#include "game/register.h"
#include "tests/game/hand/hand_scene.h"
#include "tests/support/log_recorder.h"
#include "vfx/face/eyes.h"
#include "vfx/register.h"

namespace {

struct EffectLevelScene : hand_testing::HandScene {
  engine::Resources* resources = nullptr;

  EffectLevelScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterVfxTypes();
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
    engine::GameObject* templ = resources->LoadPrefab(levelPath);
    if (!templ) {
      std::vector<std::string> problems;
      resources->ReloadPrefab(levelPath, &problems);
      for (const std::string& p : problems) ADD_FAILURE() << p;
    }
    EXPECT_NE(templ, nullptr) << levelPath;
    engine::Transform* part = templ ? templ->transform().Find(path) : nullptr;
    EXPECT_NE(part, nullptr) << levelPath << ": " << path;
    return scene.Instantiate(part->gameObject(), &level.transform(), false);
  }
  // The level's enemies, initialised as the level would.
  EnemyParent& Enemies(const std::string& levelPath) {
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
  for (const engine::Renderer* r : {cache->LeftEyeWhiteRenderer(), cache->LeftEyeBlackRenderer(),
                                    cache->RightEyeWhiteRenderer(), cache->RightEyeBlackRenderer()})
    out.push_back(r && r->sharedMaterial() ? r->sharedMaterial()->color() : engine::Color::clear());
  return out;
}

std::vector<engine::Color> Colours(engine::Resources& res, std::initializer_list<const char*> materials) {
  std::vector<engine::Color> out;
  for (const char* m : materials) out.push_back(res.Load<engine::Material>(m)->color());
  return out;
}

}  // namespace

TEST(EffectLevelsTest, FaceLevelEyesLookDeadWhileTheStruckEnemyDiesAndTheOthersStayAlive) {
  engine::testing::LogRecorder log;
  EffectLevelScene s;
  EnemyParent& parent = s.Enemies("Levels/level_073");
  std::vector<Enemy*> enemies = parent.gameObject().GetComponentsInChildren<Enemy>();
  ASSERT_EQ(enemies.size(), 3u);
  const auto alive = Colours(*s.resources, {"Materials/EnemyEye", "Materials/EnemyPupil", "Materials/EnemyEye",
                                            "Materials/EnemyPupil"});
  const auto dead = Colours(*s.resources, {"Materials/EnemyEyeDead", "Materials/EnemyPupilDead",
                                           "Materials/EnemyEyeDead", "Materials/EnemyPupilDead"});
  s.scene.RunFrames(10);
  for (Enemy* e : enemies) EXPECT_EQ(EyeColours(*e), alive) << e->name();

  Enemy& struck = *enemies[0];
  struck.KillWithEffect(Enemy::KillType::Punch, struck.head->position(), {0, 0, 1}, 10);
  int deadFrames = 0;
  bool sawDeadThenAlive = false;
  for (int frame = 0; frame < 120 && !sawDeadThenAlive; ++frame) {
    s.scene.Frame();
    const bool dying = struck.killed && struck.enabled();
    EXPECT_EQ(EyeColours(struck), dying ? dead : alive) << "frame " << frame;
    deadFrames += dying;
    sawDeadThenAlive = deadFrames > 0 && !struck.enabled();
    for (Enemy* other : {enemies[1], enemies[2]}) EXPECT_EQ(EyeColours(*other), alive) << other->name();
  }
  EXPECT_GT(deadFrames, 0) << "the dead look is shown while the enemy dies";
  EXPECT_TRUE(sawDeadThenAlive) << "and the eyes come back once its death sequence ended";
  for (const auto& e : log.entries()) ADD_FAILURE() << e.message;
}
