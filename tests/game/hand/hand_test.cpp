/*
 * Drives a hand built by HandScene through grabs, punches and contacts, and checks the events it
 * raises, the fist's position, the arm's scale and what happens to a struck object. Whole punches
 * start with JustPointerUp and run frames until a named event arrives. The enemy and plain-body
 * tests instead pass a filled-in Collision straight to OnFistCollision, while the glass pane is
 * struck in real physics steps. HandScene writes the statics of Main, so a table row builds its
 * own scene and drops it before the next one starts.
 */
#include "game/hand/hand.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/resources.h"
#include "engine/fracture/fracture.h"
#include "engine/physics/collision.h"
#include "engine/render/renderer.h"
#include "engine/register.h"
#include "game/effects/markers.h"
#include "game/effects/object_hit_effect.h"
#include "game/enemy/enemy.h"
#include "game/player/player.h"
#include "game/register.h"
#include "tests/game/hand/hand_scene.h"

using hand_testing::HandScene;
using hand_testing::kArmLength;
using hand_testing::kArmScaleZ;
using engine::Vector3;

namespace {

using Events = std::vector<std::string>;

// Copies the events from index `from` on, which must not exceed the size. Taken as the list's size
// just before a release, it keeps the aiming grab out of the comparison.
Events Since(const Events& all, std::size_t from) { return Events(all.begin() + static_cast<long>(from), all.end()); }

// Counts the camera shakes of killing punches.
class CountingPlayer : public Player {
 public:
  int shakes = 0;
  void ShakeCamera(float, float) override { ++shakes; }
};

}  // namespace

TEST(HandPunch, AReleaseThatStrikesNothingStartsExtendsAndCompletesOnTime) {
  HandScene s;
  Hand& hand = s.BuildHand();
  hand.Grap();
  EXPECT_FALSE(hand.collider->enabled()) << "off while aiming";
  hand.JustPointerUp({0, 0, 5});
  EXPECT_TRUE(hand.Punching());
  EXPECT_TRUE(hand.collider->enabled()) << "on for the outbound flight";
  EXPECT_EQ(hand.punchId, 1);

  ASSERT_TRUE(s.RunUntilEvent("complete"));
  EXPECT_EQ(s.events, (Events{"grab", "start", "extended", "complete"}));
  // The start is raised by the release itself, between frames, while the fist moves in physics
  // steps, so the outbound time may be off by a frame and a step, about 0.037 s. The nominal 0.12
  // s is six steps of 0.02 s.
  const double frame = 1.0 / 60, step = 0.02;
  EXPECT_NEAR(s.eventTimes[2] - s.eventTimes[1], 0.12, frame + step) << "outbound";
  EXPECT_NEAR(s.eventTimes[3] - s.eventTimes[2], 0.33, step) << "hold and return";
  EXPECT_FALSE(hand.Punching());
  EXPECT_FALSE(hand.collider->enabled());
  EXPECT_LT(engine::Vec3::Distance(s.FistPosition(), hand.resetTransform->position()), 1e-3f) << "back at rest";
}

TEST(HandPunch, PressesAndReleasesAroundTheReturnMove) {
  struct Case {
    const char* name;
    std::function<void(HandScene&)> afterRelease;   // right after the release
    std::function<void(HandScene&)> duringReturn;   // in the hold after the fist arrived
    Events expected;                                 // from the release on
    bool punchingAfter;
    bool aimingAfter;
  };
  // A held pointer makes the completion grab by itself, before "complete" is raised. The first row
  // therefore has two grabs, that one and the one Grap makes; the second leaves the pointer up and
  // has none; the third makes no further call to Grap and still has one.
  const Case cases[] = {
      {"a press during the return completes the punch, grabs on completion, then grabs itself", nullptr,
       [](HandScene& s) {
         // Set before Grap, because the completion forced inside Grap depends on it; with the
         // pointer up the row would lose its first grab.
         s.input.pointerDown = true;
         s.hand->Grap();
       },
       {"start", "extended", "grab", "complete", "grab"}, false, true},
      {"a release during the return completes the punch without a grab, then starts the next", nullptr,
       [](HandScene& s) { s.hand->JustPointerUp({0, 0, 3}); },
       {"start", "extended", "complete", "start"}, true, false},
      {"a press held when the return ends grabs again before the completion",
       [](HandScene& s) { s.input.pointerDown = true; }, nullptr,
       {"start", "extended", "grab", "complete"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandScene s;
    Hand& hand = s.BuildHand();
    hand.Grap();
    const std::size_t from = s.events.size();
    hand.JustPointerUp({0, 0, 4});
    if (c.afterRelease) c.afterRelease(s);
    ASSERT_TRUE(s.RunUntilEvent("extended"));
    if (c.duringReturn) {
      // Three frames are about 0.05 s, well inside the 0.33 s of hold and return, so the call
      // below interrupts a punch that is still under way.
      s.scene.RunFrames(3);
      ASSERT_TRUE(hand.Punching()) << "still holding at the target";
      c.duringReturn(s);
    } else {
      ASSERT_TRUE(s.RunUntilEvent("complete"));
    }
    // For the rows with `duringReturn` no frame has run since that call, so the completion and the
    // grab or start after it must have been raised inside it.
    EXPECT_EQ(Since(s.events, from), c.expected);
    EXPECT_EQ(hand.Punching(), c.punchingAfter);
    EXPECT_EQ(hand.canMove, c.aimingAfter);
    EXPECT_EQ(hand.shakeTween.IsActive(), c.aimingAfter) << "trembling while aiming";
    if (c.aimingAfter) {
      EXPECT_FALSE(hand.collider->enabled());
      // Forty frames are about 0.67 s, longer than a whole punch of 0.12 + 0.33 = 0.45 s, so a
      // move left running would show up as an extra event.
      s.scene.RunFrames(40);
      EXPECT_EQ(Since(s.events, from), c.expected) << "nothing more follows";
    }
  }
}

TEST(HandArm, StretchesWithTheFistsDistanceFromItsRestPoint) {
  struct Case {
    float distance;
    // (rest length + distance) / rest length: with a rest length of 2, a distance of 3 gives (2 +
    // 3) / 2 = 2.5.
    float scaleFactor;  // of the rest scale
  };
  for (const Case c : {Case{3, 2.5f}, Case{1, 1.5f}, Case{2, 2}}) {
    SCOPED_TRACE(c.distance);
    HandScene s;
    Hand& hand = s.BuildHand();
    std::vector<float> extensions;
    hand.onUpdatePunch.Add([&](float d) { extensions.push_back(d); });
    EXPECT_FLOAT_EQ(hand.defaultArmLength, kArmLength);
    hand.Grap();
    ASSERT_EQ(extensions, std::vector<float>{0}) << "a grab reports no extension";
    EXPECT_FLOAT_EQ(hand.armTransform->localScale().z, kArmScaleZ);

    hand.JustPointerUp({0, 0, c.distance});
    ASSERT_TRUE(s.RunUntilEvent("extended"));
    // The outbound 0.12 s holds six moves of 0.02 s, and a frame is too short to take in two of
    // them. The grab's 0 is still in the list, so a minimum of six leaves one to spare.
    ASSERT_GE(extensions.size(), 6u) << "once in each frame with a move step";
    EXPECT_NEAR(extensions.back(), c.distance, 1e-3f);
    EXPECT_NEAR(hand.armTransform->localScale().z, c.scaleFactor * kArmScaleZ, 1e-3f);
    EXPECT_FLOAT_EQ(hand.armTransform->localScale().x, 1) << "x and y kept";
    const std::size_t reported = extensions.size();
    s.scene.RunFrames(5);
    EXPECT_EQ(extensions.size(), reported) << "no reports while the fist holds still";
  }
}

TEST(HandPunch, SurfaceEffectsPlayWhenTheFistHasTravelledTheirDistanceAlongTheRay) {
  HandScene s;
  Hand& hand = s.BuildHand();
  struct Surface {
    const char* effect;
    float frontZ;  // the ray starts at z = 0.15, so its recorded distance is frontZ - 0.15
  };
  // The recorded distances are 2.25 and 4, both short of the aim at 6, so the fist reaches both on
  // its way out.
  const Surface surfaces[] = {{"FxNear", 2.4f}, {"FxFar", 4.15f}};
  for (const Surface& surface : surfaces) {
    engine::GameObject& templ = s.MakeInactive(surface.effect);
    s.effects.effectTemplates.emplace_back(templ);
    engine::GameObject& wall = s.scene.CreateGameObject(std::string("Wall") + surface.effect);
    wall.transform().setPosition({0, 0, surface.frontZ + 0.1f});
    wall.AddComponent<engine::BoxCollider>().setSize({2, 2, 0.2f});
    wall.AddComponent<ObjectHitEffect>()._particleTemplate = engine::Ref<engine::GameObject>(templ);
  }
  s.effects.Init();
  auto played = [&](const char* name) {
    for (auto& instance : *s.effects.Pool(name))
      if (instance && instance->activeSelf()) return instance.get();
    return static_cast<engine::GameObject*>(nullptr);
  };

  hand.JustPointerUp({0, 0, 6});
  s.scene.Frame();  // the physics world takes in the walls' colliders before the first move step
  bool extended = false;
  hand.onExtendedPunch.Add([&] { extended = true; });
  for (int frame = 0; frame < 60 && !extended; ++frame) {
    const float before = s.FistPosition().z;
    s.scene.Frame();
    const float after = s.FistPosition().z;
    for (const Surface& surface : surfaces) {
      SCOPED_TRACE(surface.effect);
      const float distance = surface.frontZ - 0.15f;
      // A frame without a physics step leaves `before` equal to `after`, so only a frame that
      // crosses the distance reaches the second check. Frames after the crossing check nothing
      // here.
      if (after < distance) {
        EXPECT_EQ(played(surface.effect), nullptr) << "not before the fist is that far";
      } else if (before < distance) {
        EXPECT_NE(played(surface.effect), nullptr) << "on the first step that gets the fist that far";
      }
    }
  }
  ASSERT_TRUE(extended);
  for (const Surface& surface : surfaces) {
    SCOPED_TRACE(surface.effect);
    engine::GameObject* instance = played(surface.effect);
    ASSERT_NE(instance, nullptr) << "every collected effect has played by the last outbound step";
    EXPECT_NEAR(instance->transform().position().z, surface.frontZ, 1e-3f) << "at the hit point";
    EXPECT_EQ(s.effects.Pool(surface.effect)->size(), 1u) << "played once";
  }
}

TEST(HandContact, EachEnemyIsStruckOncePerPunch) {
  HandScene s;
  Hand& hand = s.BuildHand();
  CountingPlayer& player = s.scene.CreateGameObject("Player", &s.level.transform()).AddComponent<CountingPlayer>();
  s.level.player = engine::Ref<Player>(static_cast<Player&>(player));

  engine::GameObject& enemyObject = s.scene.CreateGameObject("Enemy");
  Enemy& enemy = enemyObject.AddComponent<Enemy>();
  enemy.level = engine::Ref<Level>(s.level);  // initialised as far as the hand can tell
  std::vector<engine::Rigidbody*> parts;
  for (const char* name : {"Spine", "Head"}) {
    engine::GameObject& part = s.scene.CreateGameObject(name, &enemyObject.transform());
    part.AddComponent<engine::BoxCollider>();
    parts.push_back(&part.AddComponent<engine::Rigidbody>());
  }
  // Reports a contact without a physics step. `contacts` only views the local `point`, so the
  // collision is good for the length of the call and must not be kept.
  auto touch = [&](engine::Rigidbody& part) {
    engine::ContactPoint point;
    point.point = part.transform().position();
    engine::Collision collision;
    collision.rigidbody = &part;
    collision.gameObject = &part.gameObject();
    collision.collider = part.GetComponent<engine::Collider>();
    collision.contacts = std::span<const engine::ContactPoint>(&point, 1);
    hand.OnFistCollision(collision);
  };

  // No release happens here, so the punch number is set directly. The first touch kills and
  // records 1 on the enemy; the second comes through another body of the same enemy with the same
  // number and brings no second shake.
  hand.punchId = 1;
  touch(*parts[0]);
  touch(*parts[1]);
  EXPECT_EQ(player.shakes, 1) << "one killing strike for the first punch";
  EXPECT_EQ(enemy.punchId, 1);
  EXPECT_TRUE(enemy.killed);

  hand.punchId = 2;
  touch(*parts[1]);
  EXPECT_EQ(player.shakes, 1) << "a dead enemy is struck without a kill";
  EXPECT_EQ(enemy.punchId, 2) << "the new punch is recorded";

  // Its `level` stays unset, unlike that of the enemy above, and this is what makes the hand
  // disregard its Enemy component.
  Enemy& stranger = s.scene.CreateGameObject("Uninitialised").AddComponent<Enemy>();
  engine::Rigidbody& strangerBody = stranger.gameObject().AddComponent<engine::Rigidbody>();
  stranger.gameObject().AddComponent<engine::BoxCollider>();
  touch(strangerBody);
  EXPECT_EQ(stranger.punchId, 0) << "an enemy before Init counts as a plain body";
  EXPECT_FALSE(stranger.killed);
}

TEST(HandContact, PlainBodiesArePushedBreakablesShatterFragmentsAreSkippedGimmicksFire) {
  struct Case {
    const char* name;
    bool body;
    const char* tag;
    bool breakable;
    bool gimic;
    bool pushed;
    bool shattered;
    float timeScale;  // right after the contact: a hit stop of the level
  };
  // Rows where something is struck slow the time to 0.1; the fragment and the gimmick without a
  // body leave it at 1. A gimmick fires either way, and a body only adds the push.
  const Case cases[] = {
      {"a plain body is pushed away from the hand", true, "Untagged", false, false, true, false, 0.1f},
      {"a fragment is left alone", true, "Fracture", false, false, false, false, 1},
      {"a breakable object shatters", true, "Untagged", true, false, false, true, 0.1f},
      {"a gimmick without a body only fires", false, "Untagged", false, true, false, false, 1},
      {"a gimmick with a body is struck and fires", true, "Untagged", false, true, true, false, 0.1f},
  };
  RegisterGameTypes();  // the gimmick's event calls the level's registered Complete
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandScene s;
    Hand& hand = s.BuildHand();
    hand.punchId = 1;
    engine::GameObject& other = engine::CreatePrimitive(s.scene, engine::PrimitiveType::Box);
    other.transform().setPosition({0, 0, 2});
    other.setTag(c.tag);
    engine::Rigidbody* body = c.body ? &other.AddComponent<engine::Rigidbody>() : nullptr;
    other.AddComponent<engine::BoxCollider>();
    if (c.breakable) other.AddComponent<Breakable>();
    int fired = 0;
    if (c.gimic) other.AddComponent<Gimic>().onGimic.AddCall(s.level, "Complete");
    // With gravity off the body is still at rest after this frame, so the velocity read below
    // comes from the contact alone.
    s.scene.Frame();

    engine::ContactPoint point;
    point.point = {0, 0, 1.5f};
    engine::Collision collision;
    collision.rigidbody = body;
    collision.gameObject = &other;
    collision.collider = other.GetComponent<engine::Collider>();
    collision.contacts = std::span<const engine::ContactPoint>(&point, 1);
    hand.OnFistCollision(collision);
    fired = s.level.Completed() ? 1 : 0;

    EXPECT_EQ(fired, c.gimic ? 1 : 0);
    EXPECT_FLOAT_EQ(s.scene.time().timeScale(), c.timeScale);
    EXPECT_EQ(!other.activeSelf(), c.shattered);
    if (body) {
      // Read with no frame in between, so it is the bare impulse divided by the mass. The body
      // lies straight ahead at z = 2, which puts the push along z.
      const Vector3 v = body->velocity();
      if (c.pushed) {
        EXPECT_NEAR(v.z, Hand::power / body->mass(), 1e-2f) << "an impulse of `power` along hand to body";
      } else {
        EXPECT_NEAR(engine::Vec3::Magnitude(v), 0, 1e-4f);
      }
    }
  }
}

// The shipped glass pane, struck by a real punch through the physics step. The fist is kinematic,
// so the pane needs a body of its own for a contact; and one outbound step moves the fist further
// than the pane is thick, so a punch aimed past it must strike it on the way.
TEST(HandContact, AFistFlyingIntoTheShippedGlassPaneShattersIt) {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  struct Case {
    const char* name;
    float aimZ;
  };
  // The first aim, z = 2.96, ends at the pane; the second ends 3 units behind it, so there the hit
  // has to come from the movement in between, not from where the fist stops.
  for (const Case c : {Case{"aimed at its face", 3 - 0.04f}, Case{"aimed at what stands behind it", 6}}) {
    SCOPED_TRACE(c.name);
    HandScene s;
    auto& resources = s.scene.AddSystem<engine::Resources>(std::string(STRETCHY_SOURCE_DIR) + "/assets");
    Hand& hand = s.BuildHand();
    engine::GameObject* pane = resources.InstantiatePrefab("Props/GlassPane", s.scene);
    ASSERT_NE(pane, nullptr);
    pane->transform().setPosition({0, -0.6f, 3});  // the pane's middle on the fist's path
    s.scene.Frame();
    const Vector3 before = pane->transform().position();

    hand.Grap();
    hand.JustPointerUp({0, 0, c.aimZ});
    ASSERT_TRUE(s.RunUntilEvent("extended"));
    EXPECT_FALSE(pane->activeSelf()) << "shattered into fragments";
    EXPECT_EQ(pane->transform().position(), before) << "it stood still until struck";
  }
}
