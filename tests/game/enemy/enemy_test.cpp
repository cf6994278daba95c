// Enemy on a small figure built in code: three sphere parts on a line above a body capsule, in a
// world without gravity so that pushes can be read off the parts' velocities.
#include "game/enemy/enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/register.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/level/level.h"
#include "game/main/main.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;

// Counts physics steps (FixedUpdate runs once before each).
class StepCounter : public engine::Component {
 public:
  int steps = 0;

 protected:
  void FixedUpdate() override { ++steps; }
};

// Members are initialised in declaration order, so the systems exist before the objects and
// `levelObject` before its child. The constructor then links them and counts kills through the
// level's event. Tests make their enemies first and call level.Init afterwards, or call Init on
// each enemy made later.
struct EnemyTest : ::testing::Test {
  engine::Scene scene;
  engine::PhysicsWorld& world = scene.AddSystem<engine::PhysicsWorld>(scene);
  engine::AudioSystem& audio =
      scene.AddSystem<engine::AudioSystem>(scene, std::make_unique<engine::NullAudioBackend>());
  Main& main = scene.CreateGameObject("Main").AddComponent<Main>();
  engine::GameObject& levelObject = scene.CreateGameObject("Level");
  Level& level = levelObject.AddComponent<Level>();
  EnemyParent& parent = scene.CreateGameObject("Enemies", &levelObject.transform()).AddComponent<EnemyParent>();
  EffectManager& effects = scene.CreateGameObject("Effects").AddComponent<EffectManager>();
  engine::GameObject& camera = scene.CreateGameObject("Main Camera");
  StepCounter& counter = scene.CreateGameObject("Counter").AddComponent<StepCounter>();
  std::shared_ptr<engine::Material> bodyMaterial = engine::CreateLitMaterial(engine::Color::white());
  std::shared_ptr<engine::Material> deadMaterial = engine::CreateLitMaterial(engine::Color::red());
  std::shared_ptr<engine::AudioClip> clip =
      std::make_shared<engine::AudioClip>("beep", 1, 1000, std::vector<float>(1000, 0.1f));
  int kills = 0;

  EnemyTest() {
    // Both are static, so values left by an earlier test have to be cleared before kills are
    // counted.
    Main::user = UserData{};
    Main::game = GameData{};
    main.setEnabled(false);  // only its effect pool is wanted, not the game loop
    // The flag is global and suppresses vibration. It is switched off here and again in the
    // destructor, because one test turns it on.
    engine::Debug::SetDevelopment(false);
    scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.02));
    world.setGravity({0, 0, 0});
    camera.setTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.transform().setPosition({0, 1.5f, -10});
    engine::GameObject& hit = scene.CreateGameObject("HitEffect_A");
    hit.SetActive(false);
    // The template has to be in the list before Init, so that a pool can be found under its name.
    // It stays inactive itself.
    effects.effectTemplates.emplace_back(hit);
    effects.Init();
    main.effect = engine::Ref<EffectManager>(effects);
    level.enemyParent = engine::Ref<EnemyParent>(parent);
    level.OnIncrementKillCount.Add([this] { ++kills; });
  }
  ~EnemyTest() override { engine::Debug::SetDevelopment(false); }

  // Body capsule 1.8 high at `at`; parts at heights 0.5, 1.0 and 1.5 (the last is the head).
  Enemy& MakeEnemy(const std::string& name, Vector3 at = {0, 0, 0}) {
    engine::GameObject& root = scene.CreateGameObject(name, &parent.transform());
    root.transform().setPosition(at);
    Enemy& e = root.AddComponent<Enemy>();
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.setMass(10);
    // Keeps the capsule upright, so that a contact cannot tip the body and carry the parts
    // attached to it along.
    body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    auto& capsule = root.AddComponent<engine::CapsuleCollider>();
    capsule.setRadius(0.3f);
    capsule.setHeight(1.8f);
    capsule.setCenter({0, 0.9f, 0});
    e.collider = engine::Ref<engine::Collider>(capsule);
    e.rigidBody = engine::Ref<engine::Rigidbody>(body);
    // The enemy has a gravity of its own besides the world's. With both at zero, a part's velocity
    // comes from the push alone.
    e.gravity = 0;
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& part = scene.CreateGameObject("Part" + std::to_string(i), &root.transform());
      part.transform().setLocalPosition({0, 0.5f * (i + 1), 0});
      auto& c = part.AddComponent<engine::SphereCollider>();
      c.setRadius(0.1f);
      auto& rb = part.AddComponent<engine::Rigidbody>();
      rb.setMass(1);
      e.ragdollParts.emplace_back(c);
      e.ragdollRigidbodies.emplace_back(rb);
    }
    // The head is the last part, which is why the tests read it with back().
    e.head = engine::Ref<engine::Transform>(e.ragdollParts.back()->transform());
    engine::GameObject& eye = scene.CreateGameObject("Eye", e.head.get());
    e.eyes.emplace_back(eye.AddComponent<engine::MeshRenderer>());
    auto& skin = root.AddComponent<engine::SkinnedMeshRenderer>();
    skin.setSharedMaterial(bodyMaterial);
    e.mesh = engine::Ref<engine::SkinnedMeshRenderer>(skin);
    e.bodyMaterial = bodyMaterial;
    e.deadMaterial = deadMaterial;
    auto& hitSource = root.AddComponent<engine::AudioSource>();
    hitSource.clip = clip;
    e.audioSource = engine::Ref<engine::AudioSource>(hitSource);
    e.deadAudioSource =
        engine::Ref<engine::AudioSource>(scene.CreateGameObject("DeadVoice", &root.transform()).AddComponent<engine::AudioSource>());
    e.deadSEs = {clip};
    // The collision speed that has to be exceeded for a kill: 4 leaves the enemy alive, 4.01 kills
    // it.
    e.deadPower = 4;
    return e;
  }

  // Frames until the kill count reaches `count`, at most `limit`; the frames taken.
  int FramesUntilKills(int count, int limit = 200) {
    // `count` is the total since the fixture was built, so a test with several kills passes `kills
    // + 1`. A count already reached gives 0 frames, and running into the limit returns the limit
    // without failing, so callers check the effects of the kill themselves.
    int frames = 0;
    while (kills < count && frames < limit) {
      scene.Frame();
      ++frames;
    }
    return frames;
  }

  int ActiveHitEffects() const {
    int n = 0;
    // Effects stay in the pool after they have played, so its size says nothing about how many are
    // showing. Null and inactive entries are skipped.
    for (const auto& go : *effects.Pool("HitEffect_A"))
      if (go && go->activeSelf()) ++n;
    return n;
  }
};

TEST_F(EnemyTest, InitPutsBodyAndPartsOnTheirLayersAndLooksAtTheCamera) {
  Enemy& e = MakeEnemy("Enemy");
  EXPECT_FALSE(e.Initialized());
  level.Init(main);
  EXPECT_TRUE(e.Initialized());
  EXPECT_EQ(e.gameObject().layer(), 10);
  for (auto& part : e.ragdollParts) EXPECT_EQ(part->gameObject().layer(), 9);
  EXPECT_EQ(e.activeBodyMaterial, bodyMaterial);
  scene.Frame();
  const Vector3 toCamera = engine::Vec3::Normalized(camera.transform().position() - e.head->position());
  // A dot product above 0.999 allows the head to be about 2.6 degrees off.
  EXPECT_GT(engine::Vec3::Dot(e.head->forward(), toCamera), 0.999f);
}

TEST_F(EnemyTest, AMaterialVariantChosenInTheTemplateIsTheOneRestoredAfterTheFlash) {
  Enemy& e = MakeEnemy("Enemy");
  auto variant = engine::CreateLitMaterial(engine::Color::green());
  // Replaced before Init, because Init takes the material the mesh wears at that moment as the one
  // to restore. `bodyMaterial` still holds the old one, so restoring from that field would fail
  // the last line.
  e.mesh->setSharedMaterial(variant);
  level.Init(main);
  EXPECT_EQ(e.activeBodyMaterial, variant);
  e.Kill(Enemy::KillType::Punch, {0, 1, 0}, {0, 0, 1}, 0);
  EXPECT_EQ(e.mesh->sharedMaterial(), deadMaterial);
  FramesUntilKills(1);
  EXPECT_EQ(e.mesh->sharedMaterial(), variant);
}

TEST_F(EnemyTest, TheKillIsCountedOnTheThirdPhysicsStepAfterTheHit) {
  Enemy& e = MakeEnemy("Enemy");
  level.Init(main);
  int stepsAtCount = -1;
  // The step number is read inside the event. Reading it after the frame could be too late, since
  // one frame may run more than one physics step.
  level.OnIncrementKillCount.Add([&] { stepsAtCount = counter.steps; });
  const int stepsBefore = counter.steps;
  e.Kill(Enemy::KillType::Punch, {0, 1, 0}, {0, 0, 1}, 0);

  // At once: marked, body collider off, body kinematic, dead flash, shrunken eyes.
  EXPECT_TRUE(e.killed);
  EXPECT_FALSE(e.collider->enabled());
  EXPECT_TRUE(e.rigidBody->isKinematic());
  EXPECT_EQ(e.mesh->sharedMaterial(), deadMaterial);
  EXPECT_EQ(e.eyes[0]->transform().localScale(), Vector3(0.45f));
  for (auto& part : e.ragdollParts) EXPECT_EQ(part->gameObject().layer(), 9) << "parts stay living until a step";

  FramesUntilKills(1);
  EXPECT_EQ(stepsAtCount - stepsBefore, 3) << "counted in the step after the third wait, not before";
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(Main::user.killCount, 1);
  EXPECT_TRUE(parent.IsAllKilled());
  for (auto& part : e.ragdollParts) EXPECT_EQ(part->gameObject().layer(), 6);
  EXPECT_EQ(e.mesh->sharedMaterial(), bodyMaterial) << "the flash lasts the routine only";
  EXPECT_FALSE(e.enabled());
}

TEST_F(EnemyTest, KillingAKilledEnemyOnlyPlaysAnotherDeathSound) {
  Enemy& e = MakeEnemy("Enemy");
  Enemy& other = MakeEnemy("Other", {3, 0, 0});
  level.Init(main);
  // A punch without a direction gives no push, so the parts are still at rest when the kill after
  // death is tried and their zero velocity can be checked at the end.
  e.Kill(Enemy::KillType::Punch, {0, 1, 0}, {0, 0, 0}, 0);
  // The first kill has already made this enemy look at the victim. Dropping that routine makes a
  // new look started by the second kill visible.
  other.coForceLookAt.reset();
  e.Kill(Enemy::KillType::Punch, {0, 1, 0}, {0, 0, 1}, 0);  // while dying
  EXPECT_FALSE(other.coForceLookAt) << "the second kill does not draw the looks again";
  FramesUntilKills(1);
  // Leaves time for a second count that must not arrive.
  scene.RunFrames(10);
  EXPECT_EQ(kills, 1);

  // Read directly before the kill and compared directly after it, with no frame in between, so an
  // older voice cannot end and hide the new one.
  const int voices = audio.mixer().voiceCount();
  e.Kill(Enemy::KillType::Power, {0, 1, 0}, {0, 0, 0}, -10);  // after death
  EXPECT_EQ(audio.mixer().voiceCount(), voices + 1) << "one more death sound";
  scene.RunFrames(10);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(e.enabled());
  EXPECT_EQ(e.mesh->sharedMaterial(), bodyMaterial);
  for (auto& rb : e.ragdollRigidbodies) EXPECT_EQ(engine::Vec3::Magnitude(rb->velocity()), 0.0f) << "no push";
}

TEST_F(EnemyTest, KillWithEffectVibratesStopsTimeAndPlaysTheHitEffectOnce) {
  engine::RecordingHaptics haptics;
  scene.SetService<engine::Haptics>(&haptics);
  Enemy& e = MakeEnemy("Enemy");
  level.Init(main);
  const Vector3 hit{0.1f, 1.2f, 0};
  e.KillWithEffect(Enemy::KillType::Punch, hit, {0, 0, 1}, 10);
  EXPECT_TRUE(e.killed);
  ASSERT_EQ(haptics.requests().size(), 1u);
  EXPECT_EQ(haptics.requests()[0].kind, engine::RecordingHaptics::Request::Kind::Emphasis);
  EXPECT_FLOAT_EQ(haptics.requests()[0].amplitude, 0.5f);
  EXPECT_FLOAT_EQ(haptics.requests()[0].frequency, 0);
  ASSERT_EQ(effects.Pool("HitEffect_A")->size(), 1u);
  EXPECT_EQ(ActiveHitEffects(), 1);
  EXPECT_EQ((*effects.Pool("HitEffect_A"))[0]->transform().position(), hit);
  // The stop lasts 0.21 s of real time: 10 frames of 0.02 s are inside it, 12 are past it.
  scene.RunFrames(10);
  EXPECT_FLOAT_EQ(scene.time().timeScale(), 0.1f);
  // The stop has to be measured in unscaled time: with time running at a tenth, 0.21 s of scaled
  // time would take 105 frames instead of 11.
  scene.RunFrames(2);
  EXPECT_FLOAT_EQ(scene.time().timeScale(), 1.0f);
  EXPECT_EQ(effects.Pool("HitEffect_A")->size(), 1u) << "one effect for one kill";
  EXPECT_EQ(haptics.requests().size(), 1u);

  haptics.clear();
  engine::Debug::SetDevelopment(true);
  MakeEnemy("Second", {3, 0, 0}).KillWithEffect(Enemy::KillType::Punch, hit, {0, 0, 1}, 10);
  EXPECT_TRUE(haptics.requests().empty()) << "no vibration in a development run";
}

// A punch gives 50 along the normalised direction, times 1 - distance / 2 and not below 0; the
// force argument has no effect, so a direction of length 3 with force 99 at the hit still gives
// 50. Power and explosion ignore the direction and apply the force along the line from the hit to
// the body, whatever the distance: a body 3 above the hit with force -4 gets (0, -4, 0).
TEST_F(EnemyTest, PushRulesOfTheThreeKillTypes) {
  // Body 1 unit above the hit in every case.
  struct Case {
    const char* name;
    Enemy::KillType type;
    Vector3 body, forceDir;
    float force;
    Vector3 impulse;
  } cases[] = {
      {"punch at the hit", Enemy::KillType::Punch, {0, 0, 0}, {0, 0, 3}, 99, {0, 0, 50}},
      {"punch 1 unit away: half", Enemy::KillType::Punch, {1, 0, 0}, {0, 0, 1}, 0, {0, 0, 25}},
      {"punch 2 units away: none", Enemy::KillType::Punch, {0, 2, 0}, {0, 0, 1}, 0, {0, 0, 0}},
      {"punch 5 units away: none", Enemy::KillType::Punch, {0, 5, 0}, {0, 0, 1}, 0, {0, 0, 0}},
      {"punch without direction", Enemy::KillType::Punch, {0, 0, 0}, {0, 0, 1e-6f}, 0, {0, 0, 0}},
      {"power pulls towards the hit", Enemy::KillType::Power, {0, 3, 0}, {0, 0, 0}, -4, {0, -4, 0}},
      {"explosion pushes away", Enemy::KillType::Explosion, {0, 0, 2}, {0, 0, 0}, 30, {0, 0, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 impulse = Enemy::PushImpulse(c.type, c.body, {0, 0, 0}, c.forceDir, c.force);
    EXPECT_NEAR(engine::Vec3::Distance(impulse, c.impulse), 0, 1e-4f);
  }
}

TEST_F(EnemyTest, APunchPushesThePartsNearTheHitAndReleasesAFrozenPose) {
  Enemy& e = MakeEnemy("Enemy");
  // Set before Init, which then freezes the parts. The kill has to lift these constraints, or the
  // impulse could not move anything.
  e.isFreePose = true;
  level.Init(main);
  for (auto& rb : e.ragdollRigidbodies) EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeAll);
  // Parts at heights 0.5, 1.0 and 1.5; the hit at 0.5: distances 0, 0.5 and 1.
  e.Kill(Enemy::KillType::Punch, {0, 0.5f, 0}, {0, 0, 2}, 0);
  FramesUntilKills(1);
  // The factor 1 - distance / 2 gives 50 * 0.75 = 37.5 for the middle part and 50 * 0.5 = 25 for
  // the head. The direction's length of 2 does not double them.
  const float expected[] = {50, 37.5f, 25};  // mass 1: speed = impulse
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(e.ragdollRigidbodies[i]->velocity().z, expected[i], 0.5f);
    EXPECT_EQ(e.ragdollRigidbodies[i]->constraints(), engine::RigidbodyConstraints::None);
  }
}

TEST_F(EnemyTest, ACollisionKillsByPowerOnlyAboveTheThresholdAndNeverFromLayerSeven) {
  // Mass varies to show that it plays no part: 500 at speed 3 does not kill, while 0.05 at speed
  // 12 does. The layer overrides even a fast hit.
  struct Case {
    const char* name;
    float speed;
    float mass;
    int layer;
    bool kills;
  } cases[] = {
      {"slow and heavy", 3, 500, 0, false},
      {"exactly the threshold", 4, 1, 0, false},
      {"just above", 4.01f, 1, 0, true},
      {"fast and light", 12, 0.05f, 0, true},
      {"the fist's layer, fast and heavy", 30, 500, 7, false},
  };
  // No enemy exists yet, so each one made in the loop needs its own Init.
  level.Init(main);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy& e = MakeEnemy("Enemy" + std::to_string(n), {5.0f * n, 0, 0});
    e.Init(level, parent);
    engine::GameObject& other = scene.CreateGameObject("Other" + std::to_string(n++));
    other.setLayer(c.layer);
    auto& rb = other.AddComponent<engine::Rigidbody>();
    rb.setMass(c.mass);
    // The collision is filled in by hand instead of simulated, because a simulated impact could
    // not be held to 4 against 4.01.
    const engine::ContactPoint contact{e.transform().position() + Vector3(0, 1, 0), {0, 0, 1}, 0, nullptr, nullptr};
    engine::Collision collision;
    collision.rigidbody = &rb;
    collision.gameObject = &other;
    collision.thisCollider = e.collider.get();
    collision.relativeVelocity = Vector3(0, 0, -1) * c.speed;
    // The span only refers to `contact`, which therefore has to live until the handler has
    // returned.
    collision.contacts = std::span<const engine::ContactPoint>(&contact, 1);
    // Earlier cases have already put effects into the pool, so its growth is compared and not its
    // size.
    const int effectsBefore = static_cast<int>(effects.Pool("HitEffect_A")->size());
    static_cast<engine::CollisionListener&>(e).OnCollisionEnter(collision);
    EXPECT_EQ(e.killed, c.kills);
    if (!c.kills) continue;
    EXPECT_EQ(static_cast<int>(effects.Pool("HitEffect_A")->size()), effectsBefore + 1);
    EXPECT_FLOAT_EQ(scene.time().timeScale(), 0.1f) << "a hit stop";
    FramesUntilKills(kills + 1);
    // Power: the parts are pulled towards the contact with 0.4 of the speed.
    const auto& head = e.ragdollRigidbodies.back();
    EXPECT_NEAR(engine::Vec3::Magnitude(head->velocity()), 0.4f * c.speed, 0.01f);
    // The contact is at height 1 and the head at 1.5. A pull points down, against the offset (0,
    // 0.5, 0), which makes the product negative.
    EXPECT_LT(engine::Vec3::Dot(head->velocity(), head->position() - contact.point), 0);
  }
}

TEST_F(EnemyTest, BodiesThrownAtTheBodyColliderKillWhenFastAndNotFromTheFistLayer) {
  struct Case {
    const char* name;
    float speed;
    float mass;
    int layer;
    bool kills;
  } cases[] = {
      {"a light ball, fast", 9, 0.5f, 0, true},
      {"a heavy crate, slow", 1.5f, 80, 0, false},
      {"a fast body on layer 7", 9, 5, 7, false},
  };
  level.Init(main);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 at{10.0f * n, 0, 0};
    Enemy& e = MakeEnemy("Enemy" + std::to_string(n), at);
    e.Init(level, parent);
    engine::GameObject& ball = scene.CreateGameObject("Ball" + std::to_string(n++));
    ball.setLayer(c.layer);
    // At this height the ball faces the straight part of the capsule. The gap is 1.5 - 0.3 - 0.2 =
    // 1 unit, which the slow crate covers in about 0.67 s; the 60 frames below last 1.2 s, so it
    // does arrive and survival is not due to a miss.
    ball.transform().setPosition(at + Vector3(-1.5f, 1.2f, 0));
    ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
    auto& rb = ball.AddComponent<engine::Rigidbody>();
    rb.setMass(c.mass);
    rb.setVelocity({c.speed, 0, 0});
    scene.RunFrames(60);
    EXPECT_EQ(e.killed, c.kills);
  }
}

TEST_F(EnemyTest, AnExplosionTriggerKillsFromItsCentre) {
  Enemy& e = MakeEnemy("Enemy");
  level.Init(main);
  engine::GameObject& blast = scene.CreateGameObject("Explosion");
  blast.transform().setPosition({0, 1, -1});
  auto& trigger = blast.AddComponent<engine::SphereCollider>();
  trigger.setIsTrigger(true);
  // This component is what makes a trigger deadly, and it supplies the force. The plain trigger
  // further down lacks it and leaves the enemy alive.
  blast.AddComponent<Explosion>().force = 20;
  static_cast<engine::TriggerListener&>(e).OnTriggerEnter(&trigger);
  EXPECT_TRUE(e.killed);
  // The hit point is the blast's centre, not a point on the enemy's surface.
  EXPECT_EQ((*effects.Pool("HitEffect_A"))[0]->transform().position(), Vector3(0, 1, -1));
  FramesUntilKills(1);
  const auto& head = e.ragdollRigidbodies.back();  // at (0, 1.5, 0): pushed away from the blast
  EXPECT_GT(engine::Vec3::Dot(head->velocity(), head->position() - Vector3(0, 1, -1)), 0);

  Enemy& other = MakeEnemy("Other", {4, 0, 0});
  other.Init(level, parent);
  engine::GameObject& plain = scene.CreateGameObject("Plain");
  auto& plainTrigger = plain.AddComponent<engine::SphereCollider>();
  plainTrigger.setIsTrigger(true);
  static_cast<engine::TriggerListener&>(other).OnTriggerEnter(&plainTrigger);
  EXPECT_FALSE(other.killed) << "only explosions kill by trigger";
}

struct ForcedLookTest : EnemyTest {
  // Angle in degrees between the head's forward and the way to a point.
  static float AngleTo(const Enemy& e, const Vector3& point) {
    const Vector3 to = engine::Vec3::Normalized(point - e.head->position());
    // Rounding can put the dot product of two unit vectors slightly above 1, where acos gives NaN,
    // so it is clamped first.
    return std::acos(std::clamp(engine::Vec3::Dot(e.head->forward(), to), -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
  }
};

TEST_F(ForcedLookTest, TheHeadTurnsToAboveTheTargetHoldsAndTurnsBack) {
  Enemy& e = MakeEnemy("Enemy");
  engine::GameObject& target = scene.CreateGameObject("Target");
  target.transform().setPosition({4, 0, 0});
  level.Init(main);
  // A forced look aims 2 units above the target's position, not at the position itself.
  const Vector3 above = target.transform().position() + Vector3(0, 2, 0);
  const Vector3 cameraPoint = camera.transform().position();
  scene.Frame();
  EXPECT_LT(AngleTo(e, cameraPoint), 0.1f);

  e.ForceLookAt(target.transform());
  scene.Frame();
  EXPECT_LT(AngleTo(e, above), 0.1f) << "at once";
  EXPECT_EQ(e.eyes[0]->transform().localScale(), Vector3(0.45f));
  scene.RunFrames(13);  // 0.28 s into the 0.3 s hold
  EXPECT_LT(AngleTo(e, above), 0.5f) << "still held (the turn back moves more than a degree a frame)";
  // One frame and then 13 have already run. The eyes' return to full size marks the end of the
  // hold, and the limit of 40 ends the loop should they stay small.
  int frames = 14;
  while (e.eyes[0]->transform().localScale() != Vector3(1) && frames < 40) {
    scene.Frame();
    ++frames;
  }
  // The hold covers 15 frames of 0.02 s (one more when the sum of steps falls short of 0.3).
  EXPECT_GE(frames, 16) << "eyes restored on the frame after the hold";
  EXPECT_LE(frames, 17);
  EXPECT_GT(AngleTo(e, above), 1.0f) << "the turn back has begun";
  // The routine's handle is cleared when the turn back is over. 0.1 s is 5 frames, and the range
  // of 4 to 6 leaves room for rounding in the summed time.
  int back = 0;
  while (e.coForceLookAt && back < 40) {
    scene.Frame();
    ++back;
  }
  EXPECT_GE(back, 4) << "the turn back takes 0.1 s";
  EXPECT_LE(back, 6);
  EXPECT_LT(AngleTo(e, cameraPoint), 0.1f) << "back to the camera";
}

TEST_F(ForcedLookTest, TwoKillsInOneFrameLeaveEveryLivingEnemyLookingAtTheSecond) {
  Enemy& first = MakeEnemy("First", {-3, 0, 0});
  Enemy& second = MakeEnemy("Second", {3, 0, 0});
  Enemy& watcher = MakeEnemy("Watcher", {0, 0, 5});
  level.Init(main);
  first.Kill(Enemy::KillType::Punch, {-3, 1, 0}, {0, 0, 1}, 0);
  EXPECT_TRUE(second.coForceLookAt) << "the living look at the first";
  // The second kill comes before any frame has run, so the looks started by the first have to be
  // replaced and not queued. The watcher then faces the second enemy in the very next frame.
  second.Kill(Enemy::KillType::Punch, {3, 1, 0}, {0, 0, 1}, 0);
  EXPECT_FALSE(second.coForceLookAt) << "cleared by its own death";
  ASSERT_TRUE(watcher.coForceLookAt);
  EXPECT_FALSE(first.coForceLookAt);
  scene.Frame();
  EXPECT_LT(AngleTo(watcher, second.transform().position() + Vector3(0, 2, 0)), 0.1f);
}

// Adds what Init needs to find animations by name: an asset folder with clips and the animation
// system. Enemies for these tests come from MakeAnimated, since those of MakeEnemy have no
// animator.
struct EnemyAnimationTest : EnemyTest {
  testing_support::AssetDir assets;
  engine::Resources* resources = nullptr;

  EnemyAnimationTest() {
    engine::RegisterAnimTypes();
    const char* clip = R"({"length": 1, "loop": true, "tracks": [{"path": "Part0", "rotation": [[0, 0, 0, 0]]}]})";
    // The same clip text is written under three names, so the tests can tell the clips apart only
    // by name.
    for (const char* name : {"Walk", "SittingIdle", "Idle"}) assets.Write(std::string("Animations/") + name + ".anim", clip);
    resources = &scene.AddSystem<engine::Resources>(assets.root());
    scene.AddSystem<engine::AnimationSystem>(scene);
  }

  Enemy& MakeAnimated(const std::string& name, const std::string& animation) {
    // The number of enemies already present gives the place, so they stand 4 units apart: the
    // third is at x = 8.
    Enemy& e = MakeEnemy(name, {4.0f * static_cast<float>(parent.transform().childCount()), 0, 0});
    auto& animator = e.gameObject().AddComponent<engine::Animator>();
    // The only state starts without a clip. An animation is put into it through an override
    // controller, which the tests look for by its type.
    animator.controller = engine::AnimatorController::Simple({{"Default", nullptr}});
    animator.setRuntimeAnimatorController(animator.controller);
    e.animator = engine::Ref<engine::Animator>(animator);
    e.animationName = animation;
    return e;
  }
};

TEST_F(EnemyAnimationTest, SittingAnimationsGiveAHalfHeightCapsuleAtTheSittingCentre) {
  // Sitting is decided by the requested name, with its case, and not by the clip that ends up
  // playing: "Sitting" halves the height from 1.8 to 0.9, while "sittingIdle" keeps it. An empty
  // name requests no change and leaves the controller as it was.
  struct Case {
    const char* animation;
    float height;
    Vector3 center;
    const char* clip;  // the clip the state "Default" plays
  } cases[] = {
      {"SittingIdle", 0.9f, {0, 0.8f, 0}, "SittingIdle"},
      {"Sitting", 0.9f, {0, 0.8f, 0}, "Walk"},  // no such clip: Walk plays, the capsule still sits
      {"Idle", 1.8f, {0, 0.9f, 0}, "Idle"},
      {"sittingIdle", 1.8f, {0, 0.9f, 0}, "Walk"},
      {"", 1.8f, {0, 0.9f, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    engine::testing::LogRecorder log;
    Enemy& e = MakeAnimated(std::string("E") + c.animation, c.animation);
    e.Init(level, parent);
    auto* capsule = e.GetComponent<engine::CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->height(), c.height);
    EXPECT_EQ(capsule->center(), c.center);
    auto* over = dynamic_cast<engine::AnimatorOverrideController*>(e.animator->runtimeAnimatorController().get());
    if (!c.clip) {
      EXPECT_EQ(over, nullptr) << "the animator keeps its own controller";
      continue;
    }
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(over->GetClip("Default"));
    EXPECT_EQ(over->GetClip("Default")->name, c.clip);
    EXPECT_EQ(e.animator->GetCurrentAnimatorStateInfo(0).name, "Default");
    // Cases without a clip have left the loop body by now, so the string can be built. An error is
    // expected exactly when the clip played is not the one asked for.
    const bool missing = std::string(c.clip) != c.animation;
    EXPECT_EQ(log.contains(engine::LogType::Error, std::string("[Enemy.Init] animationName:") + c.animation + " が設定できません"),
              missing);
  }
}

TEST_F(EnemyAnimationTest, ChangingTheAnimationAgainWrapsTheContentControllerAndFreePoseStopsTheAnimator) {
  Enemy& e = MakeAnimated("E", "Walk");
  // Taken before Init, because Init already puts an override in its place.
  const auto base = e.animator->runtimeAnimatorController();
  e.Init(level, parent);
  e.ChangeAnimation("Idle");
  auto* over = dynamic_cast<engine::AnimatorOverrideController*>(e.animator->runtimeAnimatorController().get());
  ASSERT_NE(over, nullptr);
  // The second change has to wrap the original controller again. Wrapping the first override
  // instead would add a layer with each change.
  EXPECT_EQ(over->baseController(), base);
  EXPECT_EQ(over->GetClip("Default")->name, "Idle");
  e.SwitchFreePoseMode(true);
  EXPECT_FALSE(e.animator->enabled());
  EXPECT_TRUE(e.IsFreePose());
  // Free pose has to be reversible: the animator switched off by the call above must run again.
  e.SwitchFreePoseMode(false);
  EXPECT_TRUE(e.animator->enabled());
}

}  // namespace
