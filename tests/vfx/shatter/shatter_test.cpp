// The window wall and the ice block, struck by a real hand or passed through by other bodies, on
// the fixed clock: what breaks, when, how often, and what the player sees fly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/field_check.h"
#include "engine/fracture/fracture.h"
#include "engine/render/renderer.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"
#include "game/register.h"
#include "gimmicks/broadcast/collision_event_handlers_broadcast.h"
#include "gimmicks/broadcast/hand_event_handlers_broadcast.h"
#include "gimmicks/broadcast/register_broadcast.h"
#include "tests/game/hand/hand_scene.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/log_recorder.h"
#include "vfx/shatter/ice_controller.h"
#include "vfx/shatter/register_shatter.h"
#include "vfx/shatter/window_wall_controller.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kPaneZ = 2;

// A scene with a real hand plus an audio system on the null backend, whose mixer lets the tests
// count playing voices. The component types are registered before the tests build their walls and
// blocks.
struct ShatterScene : hand_testing::HandScene {
  engine::AudioSystem& audio =
      scene.AddSystem<engine::AudioSystem>(scene, std::make_unique<engine::NullAudioBackend>());

  ShatterScene() {
    RegisterGameTypes();
    RegisterBroadcastTypes();
    RegisterShatterTypes();
    physics.setGravity({0, -9.81f, 0});
  }

  // A kinematic ball on `layer` that flies along z from z = -2 through whatever stands at the origin
  // or at the pane.
  void FlyBall(int layer, float toZ = 4) {
    GameObject& ball = scene.CreateGameObject("Ball");
    ball.setLayer(layer);
    ball.transform().setPosition({0, 0, -2});
    // Kinematic, so gravity does not bend the path and the ball is where the loop puts it.
    ball.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
    // Steps of 0.25 per frame are shorter than the ball's width of 0.4, so one position overlaps
    // the next and the ball cannot skip over the pane's 0.2 deep trigger. From z = -2 to 4 that
    // takes 24 frames, to 2 it takes 16.
    while (ball.transform().position().z < toZ) {
      ball.transform().setPosition(ball.transform().position() + Vector3(0, 0, 0.25f));
      scene.Frame();
    }
    scene.DestroyImmediate(ball);
  }
};

// A 2 × 2 m pane at z = 2 with a trigger the hand broadcaster watches, and a fragment root holding
// a grid of shards (plus one switched off, which is never used).
struct Wall {
  // Borrowed pointers: the scene owns the objects, so a Wall is of use only while its scene lives.
  WindowWallController* controller = nullptr;
  GameObject* pane = nullptr;
  GameObject* trigger = nullptr;
  GameObject* fragments = nullptr;
  std::vector<engine::Rigidbody*> shards;
  engine::Rigidbody* spare = nullptr;
};

// Assembles everything under an inactive root and activates it last, so the controller wakes with
// its references set and collects the fragments as they then stand. Without the broadcaster the
// trigger still has its components; just the controller's link to them is missing.
Wall BuildWall(ShatterScene& s, bool withBroadcaster = true) {
  Wall w;
  GameObject& root = s.scene.CreateGameObject("Wall");
  root.SetActive(false);
  w.pane = &engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box, nullptr, &root.transform());
  w.pane->transform().setPosition({0, 0, kPaneZ});
  w.pane->transform().setLocalScale({2, 2, 0.05f});
  w.trigger = &s.scene.CreateGameObject("Trigger", &root.transform());
  w.trigger->transform().setPosition({0, 0, kPaneZ});
  auto& box = w.trigger->AddComponent<engine::BoxCollider>();
  box.setSize({2, 2, 0.2f});
  box.setIsTrigger(true);
  auto& broadcast = w.trigger->AddComponent<CollisionEventHandlersBroadcast>();
  auto& hand = w.trigger->AddComponent<HandEventHandlersBroadcast>();
  // A contact travels from the trigger's collision broadcaster to the hand broadcaster, and from
  // there to the controller, so this link must be set for a punch to count.
  hand._collisionEventHandlersBroadcast = engine::Ref<engine::Object>(&broadcast);
  w.fragments = &s.scene.CreateGameObject("Fragments", &root.transform());
  w.fragments->transform().setPosition({0, 0, kPaneZ});
  for (int i = 0; i < 5; ++i) {
    GameObject& shard = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box, nullptr, &w.fragments->transform());
    // i % 2 picks the column and i / 2 % 2 the row: i = 1 lands at (0.5, -0.5), i = 2 at (-0.5,
    // 0.5), i = 4 back on the place of i = 0. At 0.9 wide the neighbours, 1 apart, leave a gap of
    // 0.1.
    shard.transform().setLocalPosition({-0.5f + (i % 2) * 1.0f, -0.5f + (i / 2 % 2) * 1.0f, 0});
    shard.transform().setLocalScale({0.9f, 0.9f, 0.05f});
    shard.AddComponent<engine::BoxCollider>();
    auto& body = shard.AddComponent<engine::Rigidbody>();
    if (i == 4) {
      shard.SetActive(false);
      w.spare = &body;
    } else {
      w.shards.push_back(&body);
    }
  }
  w.controller = &root.AddComponent<WindowWallController>();
  w.controller->_defaultVisibleObjects = {engine::Ref<GameObject>(*w.pane)};
  w.controller->_fracturesRootObjects = {engine::Ref<GameObject>(*w.fragments)};
  if (withBroadcaster) w.controller->_handEventHandlersBroadcast = engine::Ref<engine::Object>(&hand);
  w.controller->_audioSource = engine::Ref<engine::AudioSource>(root.AddComponent<engine::AudioSource>());
  // Three seconds of sound, 3 * 44100 samples at 44100 per second, so the first crash is still
  // playing when the voices are counted after the second punch.
  w.controller->_breakSE = std::make_shared<engine::AudioClip>("crash", 1, 44100, std::vector<float>(3 * 44100, 0.1f));
  root.SetActive(true);
  return w;
}

// The flying state in full: active, moved by physics, falling, visible, and a trigger that passes
// through the world. The collider and the mesh renderer are used without a null check, so the body
// must have both, as the shards of BuildWall do.
bool ShardFlies(const engine::Rigidbody& b) {
  auto* c = b.GetComponent<engine::Collider>();
  auto* r = b.GetComponent<engine::MeshRenderer>();
  return b.gameObject().activeInHierarchy() && !b.isKinematic() && b.useGravity() && c->enabled() && c->isTrigger() &&
         r->enabled();
}

}  // namespace

TEST(WindowWallControllerTest, ThePreparedFragmentsWaitHiddenAndStillUntilTheWallBreaks) {
  ShatterScene s;
  Wall w = BuildWall(s);
  s.scene.Frame();
  EXPECT_TRUE(w.pane->activeInHierarchy());
  // BuildWall leaves this root switched on, so the controller itself must have put it away.
  // activeSelf is asked because it ignores the parents.
  EXPECT_FALSE(w.fragments->activeSelf());
  ASSERT_EQ(w.controller->_fracturesRigidbodies.size(), 4u) << "the switched-off shard is not collected";
  EXPECT_EQ(w.controller->_fracturesColliders.size(), 4u);
  EXPECT_EQ(w.controller->_fracturesMeshRenderers.size(), 4u);
  for (engine::Rigidbody* b : w.shards) {
    EXPECT_TRUE(b->isKinematic());
    EXPECT_FALSE(b->useGravity());
    EXPECT_FALSE(b->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(b->GetComponent<engine::MeshRenderer>()->enabled());
  }
}

TEST(WindowWallControllerTest, APunchBreaksThePaneOnceIntoFragmentsThatFlyAndArePutAway) {
  ShatterScene s;
  Wall w = BuildWall(s);
  Hand& hand = s.BuildHand();
  s.scene.Frame();
  // Each shard starts sqrt(0.5 * 0.5 + 0.5 * 0.5) = 0.707 from the pane's centre, so it must later
  // be more than 1.207 away. Falling alone would not do: about half a metre in 0.3 s brings the
  // lower shards to roughly 1.12 and the upper ones nearer.
  std::vector<float> before;
  for (engine::Rigidbody* b : w.shards) before.push_back(engine::Vec3::Distance(b->position(), {0, 0, kPaneZ}));

  hand.JustPointerUp({0, 0, kPaneZ});
  ASSERT_TRUE(s.RunUntil([&] { return w.controller->Broken(); }, 30)) << "the fist's flight reaches the pane";
  EXPECT_FALSE(w.pane->activeSelf()) << "the intact pane is hidden";
  EXPECT_FALSE(w.trigger->activeSelf()) << "the broadcaster is switched off with the break";
  for (engine::Rigidbody* b : w.shards) EXPECT_TRUE(ShardFlies(*b)) << b->name();
  EXPECT_FALSE(w.spare->gameObject().activeInHierarchy()) << "a shard switched off in the content stays out of it";
  s.scene.Frame();
  EXPECT_EQ(s.audio.mixer().voiceCount(), 1) << "the pane's breaking sound";

  s.scene.RunFrames(15);  // 0.3 s
  for (std::size_t i = 0; i < w.shards.size(); ++i) {
    EXPECT_GT(engine::Vec3::Distance(w.shards[i]->position(), {0, 0, kPaneZ}), before[i] + 0.5f)
        << "shard " << i << " flies away from the blast";
    EXPECT_GT(engine::Vec3::Magnitude(w.shards[i]->velocity()), 1);
  }

  // A second punch meets no trigger: nothing comes back and nothing breaks again.
  ASSERT_TRUE(s.RunUntilEvent("complete"));
  // The first punch has to report complete before the hand is used again, and the second is waited
  // out too, so its whole flight is over when the checks run.
  hand.JustPointerUp({0, 0, kPaneZ});
  ASSERT_TRUE(s.RunUntilEvent("complete"));
  EXPECT_FALSE(w.pane->activeSelf());
  EXPECT_FALSE(w.trigger->activeSelf());
  EXPECT_EQ(s.audio.mixer().voiceCount(), 1) << "no second breaking sound";

  // The fragments fall through the world as triggers, so they are put away after their lifetime.
  EXPECT_TRUE(w.fragments->activeSelf());
  // At 15 frames to 0.3 s these are 3 s, a full lifetime on top of the time the two punches took.
  s.scene.RunFrames(150);
  EXPECT_FALSE(w.fragments->activeSelf()) << "put away three seconds after the break";
}

TEST(WindowWallControllerTest, OnlyTheHandBreaksTheWall) {
  ShatterScene s;
  Wall w = BuildWall(s);
  // The three balls meet the same wall in turn, on the path that the ball on layer 7 takes
  // afterwards, so the layer is the one thing that decides.
  for (int layer : {0, 6, 9}) s.FlyBall(layer);
  EXPECT_FALSE(w.controller->Broken());
  EXPECT_TRUE(w.pane->activeSelf());
  EXPECT_TRUE(w.trigger->activeSelf());
  s.FlyBall(7);
  EXPECT_TRUE(w.controller->Broken()) << "a body on the \"Player\" layer is the hand";
}

// The offset from the centre is first brought to length 1, so a distance of 3 counts no more than
// a distance of 1: (1, 0, 0) plus (0, 0, 1) is (1, 0, 1), and dividing by its length 1.414 gives
// 0.7071 twice. Where the sum is zero the result must be zero as well; dividing by that length
// would give NaN.
TEST(WindowWallControllerTest, TheScatterLeansHalfwayTowardsTheRandomDepth) {
  struct Case {
    const char* name;
    Vector3 body;
    float r;
    Vector3 expected;
  } cases[] = {
      {"to the right, r 0", {3, 0, 0}, 0, {1, 0, 0}},
      {"to the right, r 1", {3, 0, 0}, 1, {0.70710678f, 0, 0.70710678f}},
      {"above, r -1", {0, 2, 0}, -1, {0, 0.70710678f, -0.70710678f}},
      {"at the centre: along (0, 0, r)", {0, 0, 0}, 0.6f, {0, 0, 1}},
      {"at the centre with r 0: none", {0, 0, 0}, 0, {0, 0, 0}},
      {"behind with r 1: they cancel", {0, 0, -5}, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit_test::ExpectVectorNear(WindowWallController::ScatterDirection({0, 0, 0}, c.body, c.r), c.expected, 1e-5f);
  }
}

TEST(WindowWallControllerTest, AWallWithoutItsBroadcasterIsNamedAndLeftAsBuilt) {
  ShatterScene s;
  engine::testing::LogRecorder log;
  Wall w = BuildWall(s, false);
  // This ball would break a wired wall, so the pane standing afterwards shows that the controller
  // does not react to the hand.
  s.FlyBall(7);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Wall: WindowWallController._handEventHandlersBroadcast: is not set"));
  EXPECT_FALSE(w.controller->Broken());
  EXPECT_TRUE(w.pane->activeSelf());
}

// ---- ice ----

namespace {

struct Ice {
  IceController* controller = nullptr;
  GameObject* block = nullptr;
  GameObject* particles = nullptr;
  std::vector<Enemy*> enemies;  // two related, one not
  engine::AudioSource* sound = nullptr;
};

// An ice block at the origin (a trigger watched by a broadcaster) around two related enemies, each
// with its living particles, and a third enemy outside.
Ice BuildIce(ShatterScene& s) {
  Ice ice;
  GameObject& root = s.scene.CreateGameObject("IceBlock");
  root.SetActive(false);
  for (const char* name : {"Inside", "Beside", "Outside"}) {
    Enemy& e = s.scene.CreateGameObject(name, &root.transform()).AddComponent<Enemy>();
    e.look = false;
    e.isFreePose = true;
    ice.enemies.push_back(&e);
  }
  // The particles hang under the first enemy alone. When the hand enters or the second enemy dies,
  // their own enemy still lives, so it is the ice controller that has to hide them.
  ice.particles = &s.scene.CreateGameObject("Breath", &ice.enemies[0]->transform());
  ice.particles->AddComponent<EnemyAlivingParticleController>();
  ice.block = &engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box, nullptr, &root.transform());
  ice.block->setName("Block");
  auto& box = ice.block->AddComponent<engine::BoxCollider>();
  box.setIsTrigger(true);
  auto& broadcast = ice.block->AddComponent<CollisionEventHandlersBroadcast>();
  // The sound sits on the root, not on the block, because the block is switched off when it
  // shatters and the root stays active.
  ice.sound = &root.AddComponent<engine::AudioSource>();
  ice.controller = &root.AddComponent<IceController>();
  IceController& c = *ice.controller;
  c.relationEnemies = {engine::Ref<engine::Object>(ice.enemies[0]), engine::Ref<engine::Object>(ice.enemies[1])};
  c.exploderTarget = engine::Ref<GameObject>(*ice.block);
  c.collisionEventHandlersBroadcast = engine::Ref<engine::Object>(&broadcast);
  c.enemyAlivingParticleController = engine::Ref<engine::Object>(ice.particles);
  c.audioSource = engine::Ref<engine::AudioSource>(*ice.sound);
  c.breakSE = std::make_shared<engine::AudioClip>("crack", 1, 44100, std::vector<float>(44100, 0.1f));
  // One shatter leaves six active fragments, so a second one would show up as a higher count.
  c.fracture.fragmentCount = 6;
  root.SetActive(true);
  return ice;
}

}  // namespace

TEST(IceControllerTest, TheIceShattersOnceForTheHandOrARelatedDeathAndTheParticlesGoWithTheEnemy) {
  struct Case {
    const char* name;
    std::function<void(ShatterScene&, Ice&)> act;
    bool shatters;
    bool particlesHidden;
  } cases[] = {
      {"nothing happens", [](ShatterScene& s, Ice&) { s.scene.RunFrames(5); }, false, false},
      {"the hand enters", [](ShatterScene& s, Ice&) { s.FlyBall(IceController::HAND_LAYER_ID, 2); }, true, true},
      {"a body on another layer enters", [](ShatterScene& s, Ice&) { s.FlyBall(0, 2); s.FlyBall(9, 2); }, false, false},
      {"the enemy inside dies (the ice and the particles both hide them)",
       [](ShatterScene& s, Ice& ice) {
         ice.enemies[0]->killed = true;
         s.scene.RunFrames(3);
       },
       true, true},
      {"the other related enemy dies", [](ShatterScene& s, Ice& ice) {
         ice.enemies[1]->killed = true;
         s.scene.RunFrames(3);
       }, true, true},
      {"both related enemies die in one frame, then the hand enters", [](ShatterScene& s, Ice& ice) {
         // Three reasons to break fall on one block: two deaths in the same frame and then the
         // hand. The expectations below still ask for six fragments and one voice.
         ice.enemies[0]->killed = ice.enemies[1]->killed = true;
         s.scene.RunFrames(3);
         s.FlyBall(IceController::HAND_LAYER_ID, 2);
       }, true, true},
      {"an unrelated enemy dies", [](ShatterScene& s, Ice& ice) {
         ice.enemies[2]->killed = true;
         s.scene.RunFrames(3);
       }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShatterScene s;
    Ice ice = BuildIce(s);
    s.scene.Frame();
    c.act(s, ice);
    s.scene.Frame();
    EXPECT_EQ(ice.controller->exploded, c.shatters);
    EXPECT_EQ(ice.block->activeSelf(), !c.shatters) << "the shattered block is replaced by its fragments";
    // No pool may exist while nothing has shattered, so a null result counts as zero fragments.
    const engine::FracturePool* pool = engine::FracturePool::Find(s.scene);
    EXPECT_EQ(pool ? pool->activeFragmentCount() : 0u, c.shatters ? 6u : 0u) << "shattered once";
    EXPECT_EQ(s.audio.mixer().voiceCount(), c.shatters ? 1 : 0) << "the breaking sound plays once";
    EXPECT_EQ(ice.particles->activeSelf(), !c.particlesHidden);
  }
}

TEST(IceControllerTest, TheParticlesHideThemselvesWhenTheirEnemyDiesOutsideAnyIce) {
  kit_test::KitScene s;
  RegisterShatterTypes();
  Enemy& enemy = s.scene.CreateGameObject("Enemy").AddComponent<Enemy>();
  enemy.isFreePose = true;
  GameObject& breath = s.scene.CreateGameObject("Breath", &enemy.transform());
  auto& particles = breath.AddComponent<EnemyAlivingParticleController>();
  GameObject& loose = s.scene.CreateGameObject("Loose");
  // It has no enemy above it and does not search for one, so it must stay as it is even while
  // another enemy dies in the same scene.
  loose.AddComponent<EnemyAlivingParticleController>()._autoFindEnemy = false;
  s.scene.RunFrames(2);
  EXPECT_EQ(particles.TargetEnemy(), &enemy);
  EXPECT_TRUE(breath.activeSelf());
  enemy.killed = true;
  s.scene.Frame();
  EXPECT_FALSE(breath.activeSelf());
  particles.Hide();  // again: harmless
  EXPECT_FALSE(breath.activeSelf());
  EXPECT_TRUE(loose.activeSelf()) << "without an enemy it stays";
}

TEST(IceControllerTest, MissingOrWrongReferencesAreNamed) {
  ShatterScene s;
  GameObject& stranger = s.scene.CreateGameObject("Stranger");
  GameObject& holder = s.scene.CreateGameObject("Ice");
  holder.SetActive(false);
  IceController& ice = holder.AddComponent<IceController>();
  ice.relationEnemies = {engine::Ref<engine::Object>(&stranger)};
  ice.enemyAlivingParticleController = engine::Ref<engine::Object>(&stranger);
  std::vector<std::string> got;
  for (const engine::FieldProblem& p : engine::CheckFields(ice)) got.push_back(p.field + ": " + p.problem);
  // Order counts in this comparison: the single references come first, the list entry last with
  // its index. The unset audioSource and breakSE are absent from it, so the ice may be built
  // without sound.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "exploderTarget: is not set", "collisionEventHandlersBroadcast: is not set",
                     "enemyAlivingParticleController: points at 'Stranger' which has no EnemyAlivingParticleController",
                     "relationEnemies[0]: points at 'Stranger' which has no Enemy"}));
  engine::testing::LogRecorder log;
  holder.SetActive(true);
  s.scene.RunFrames(2);
  // Four errors for the four problems, over two frames: a broken setup is reported once, not again
  // on the next frame.
  EXPECT_EQ(log.count(engine::LogType::Error), 4);
  EXPECT_FALSE(ice.exploded);
}
