// The enemy performance scripts: the cone walker's points and its cone, the clones' spiral, the
// random animations, the frog's jumps, the curtain, the balloon and the mandala ring.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/register.h"
#include "game/enemy/enemy.h"
#include "game/register.h"
#include "gimmicks/performances/performances.h"
#include "gimmicks/performances/register_performances.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using kit_test::ExpectVectorNear;

// Runs the performance components one at a time in small hand-built scenes without gravity. A test
// makes its objects, fills in the component's public fields, lets simulated time pass with Seconds
// or single frames, then reads transforms, velocities, counters or the log. The sample times are
// chosen from the configured durations, so changing a duration means working out the waits again.
// Where a component needs its fields before it wakes, its object is switched off while they are
// filled in.
struct ShowScene : kit_test::KitScene {
  ShowScene() {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    RegisterPerformancesTypes();
    world.setGravity({0, 0, 0});
  }
  // The position is set before the caller adds components, so a component that records its place
  // on waking sees the right one.
  engine::GameObject& Make(const char* name, Vector3 at = {0, 0, 0}) {
    engine::GameObject& o = scene.CreateGameObject(name);
    o.transform().setPosition(at);
    return o;
  }
  // Adding a half makes the cast round to the nearest frame. Plain truncation would lose a frame
  // whenever the float quotient lands just under a whole number; 0.7 s is meant to be 35 frames.
  void Seconds(float s) { scene.RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }
};

// A walker between the given points with a cone riding 2 units above it.
struct Walker {
  // Plain pointers into the scene, which owns the objects; they are good only as long as the
  // ShowScene they came from.
  engine::GameObject* enemy;
  engine::GameObject* cone;
  ConeWalkTween* walk;
};

// Starts the walker on the last point, with the cone above it. The list must not be empty, since
// back() is taken from it.
Walker MakeWalker(ShowScene& s, const std::vector<Vector3>& points, bool random) {
  engine::GameObject& e = s.Make("Walker", points.back());
  e.AddComponent<Enemy>();
  // Kinematic, so the walk alone decides where the body is and contacts do not push it.
  e.AddComponent<engine::Rigidbody>().setIsKinematic(true);
  engine::GameObject& cone = s.Make("Cone", points.back() + Vector3{0, 2, 0});
  cone.AddComponent<engine::SphereCollider>().setRadius(0.2f);
  auto& coneBody = cone.AddComponent<engine::Rigidbody>();
  coneBody.setUseGravity(false);
  // Holds the cone still against physics while it rides. The knock test expects it to fly from
  // this state, so KnockCone has to release it.
  coneBody.setConstraints(engine::RigidbodyConstraints::FreezeAll);
  auto& walk = e.AddComponent<ConeWalkTween>();
  walk.ConeTransform = engine::Ref<engine::GameObject>(cone);
  walk.isSetRandom = random;
  walk.moveDuration = 0.5f;
  // Keeps the order of `points`, so the walk's nowIndex can be used on the test's own list as
  // well.
  for (const Vector3& p : points) walk.movePositionList.emplace_back(s.Make("Point", p));
  return {&e, &cone, &walk};
}

}  // namespace

// Samples the walker at the end of the rest in four steps, when it and its cone should stand
// exactly at the point nowIndex names.
TEST(ConeWalkTweenTest, ARandomWalkerOfTwoPointsAlternatesAndAKilledOneNeverMovesAgain) {
  ShowScene s;
  const std::vector<Vector3> points = {{-2, 0, 4}, {2, 0, 4}};
  Walker w = MakeWalker(s, points, true);
  std::vector<int> visited;
  for (int step = 0; step < 4; ++step) {
    s.Seconds(2.5f);  // a step: 0.5 s lift, 0.5 s walk, 0.5 s lowering, 1 s rest
    visited.push_back(w.walk->nowIndex);
    ExpectVectorNear(w.enemy->transform().position(), points[static_cast<std::size_t>(w.walk->nowIndex)], 1e-3f);
    ExpectVectorNear(w.cone->transform().position(), points[static_cast<std::size_t>(w.walk->nowIndex)] + Vector3{0, 2, 0}, 1e-3f);
  }
  // With two points, never picking the current one again means strict alternation, whatever the
  // random draw.
  for (std::size_t i = 1; i < visited.size(); ++i) EXPECT_NE(visited[i], visited[i - 1]);
  // The fifth step has lifted for 0.5 s and walked for 0.3 s of its 0.5 s, so the walker is
  // between points and a walk that went on would show.
  s.Seconds(0.8f);  // mid-walk
  w.enemy->GetComponent<Enemy>()->killed = true;
  // One frame lets the walk notice the flag before the resting place is recorded.
  s.scene.Frame();
  const Vector3 stopped = w.enemy->transform().position();
  const int steps = w.walk->steps();
  // Longer than two whole steps of 2.5 s, so a walk that was merely delayed would be caught too.
  s.Seconds(6);
  ExpectVectorNear(w.enemy->transform().position(), stopped, 1e-5f);
  EXPECT_EQ(w.walk->steps(), steps);
}

// Knocks the cone off in the middle of the first walk and checks that the steps still follow one
// another.
TEST(ConeWalkTweenTest, AKnockedConeFliesOffAndTheWalkerGoesOnWithoutIt) {
  ShowScene s;
  const std::vector<Vector3> points = {{-2, 0, 4}, {0, 0, 6}, {2, 0, 4}};
  Walker w = MakeWalker(s, points, false);
  engine::testing::LogRecorder log;
  s.Seconds(0.7f);
  w.walk->KnockCone();
  // The knock shows in the body's velocity only after a physics step, hence the frame before
  // reading it.
  s.scene.Frame();
  auto* coneBody = w.cone->GetComponent<engine::Rigidbody>();
  ExpectVectorNear(coneBody->velocity(), {0, 100, 100}, 1.0f);  // a 1 kg cone
  EXPECT_TRUE(log.contains(engine::LogType::Log, "hit"));
  const int steps = w.walk->steps();
  // 5.5 s holds two whole steps of 2.5 s, which is why the count must rise by at least two.
  s.Seconds(5.5f);
  EXPECT_GE(w.walk->steps(), steps + 2) << "it keeps walking";
  // The cone rode 2 units above the walker; twice that distance shows that it no longer follows.
  EXPECT_GT(engine::Vec3::Distance(w.cone->transform().position(), w.enemy->transform().position()), 4.0f);
}

TEST(ShadowCloneJutsuTest, EightClonesOfRepeatTwoGoRoundTwiceOnAWideningSpiralOneByOne) {
  ShowScene s;
  engine::GameObject& origin = s.Make("Origin", {1, 0, 5});
  engine::GameObject& holder = s.Make("Jutsu");
  holder.SetActive(false);  // filled in before it wakes, as content is
  auto& jutsu = holder.AddComponent<ShadowCloneJutsu>();
  std::vector<engine::GameObject*> clones;
  for (int i = 0; i < 8; ++i) {
    clones.push_back(&s.Make("Clone"));
    jutsu.clones.emplace_back(*clones.back());
  }
  jutsu.cloneOrigin = engine::Ref<engine::GameObject>(origin);
  // Shifts the whole spiral: the origin at (1, 0, 5) gives clones at height 0.5.
  jutsu.fixAmount = {0, 0.5f, 0};
  jutsu.radius = 1;
  jutsu.tornadoAmount = 0.25f;
  jutsu.cloneIntervalTime = 0.2f;
  jutsu.repeat = 2;
  holder.SetActive(true);
  // The clones are made active, and the first frame is what hides them.
  s.scene.Frame();
  for (auto* c : clones) EXPECT_FALSE(c->activeSelf());
  float turned = 0;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    s.Seconds(0.2f);
    EXPECT_TRUE(clones[static_cast<std::size_t>(i)]->activeSelf());
    // The last clone has no successor to look at, so the index stays inside the list.
    if (i + 1 < 8) {
      EXPECT_FALSE(clones[static_cast<std::size_t>(i + 1)]->activeSelf());
    }
    const float r = 1 + 0.25f * static_cast<float>(i);
    // Clone 2 has r = 1.5 and theta = pi, so it stands at (-0.5, 0.5, 5). Clone 4 has come full
    // circle with r = 2 and stands at (3, 0.5, 5).
    const float theta = 3.14159265f * 4 * static_cast<float>(i) / 8;
    ExpectVectorNear(clones[static_cast<std::size_t>(i)]->transform().position(), {1 + r * std::cos(theta), 0.5f, 5 - r * std::sin(theta)}, 1e-4f);
    turned = theta;
  }
  // The last clone is at 7 quarter turns, 3.5 pi; the quarter that would follow it closes the
  // second circle.
  EXPECT_NEAR(turned + 3.14159265f / 2, 4 * 3.14159265f, 1e-4f) << "eight quarter turns: two full turns";
}

// Calls PickIndex directly and runs no frames, so the draws counted here are the test's own.
TEST(SetRandomEnemyAnimationTest, PlaysEveryClipButNakayubiOnceBeforeAnyRepeats) {
  ShowScene s;
  auto& randomizer = s.Make("Dancer").AddComponent<SetRandomEnemyAnimation>();
  for (const char* name : {"Walk", "Nakayubi", "Dance", "Wave", "Cheer"}) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    randomizer._animationClips.push_back(clip);
  }
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::set<std::string> played;
    // Four draws match the four clips that may play. The rounds line up only if a new one begins
    // exactly when the last is used up.
    for (int k = 0; k < 4; ++k) {
      const int pick = randomizer.PickIndex();
      // Stops the test before -1 could be used as an index.
      ASSERT_GE(pick, 0);
      const std::string name = randomizer._animationClips[static_cast<std::size_t>(pick)]->name;
      EXPECT_NE(name, "Nakayubi");
      EXPECT_TRUE(played.insert(name).second) << name << " repeated within a round";
    }
    EXPECT_EQ(played.size(), 4u);
  }
  SetRandomEnemyAnimation& none = s.Make("Still").AddComponent<SetRandomEnemyAnimation>();
  auto only = std::make_shared<engine::AnimationClip>();
  only->name = "Nakayubi";
  none._animationClips.push_back(only);
  EXPECT_EQ(none.PickIndex(), -1) << "no clip that may play";
}

// Samples shortly after 0.5, 1.5 and 2.0 s, just past the first, third and fourth jump, so a frame
// of rounding does not change the counts.
TEST(DogezaFrogTest, JumpsEveryIntervalAndItsCounterStartsAgainAfterTheJudgeTime) {
  ShowScene s;
  engine::GameObject& frog = s.Make("Frog");
  frog.AddComponent<engine::SphereCollider>();
  auto& body = frog.AddComponent<engine::Rigidbody>();
  auto& jumper = frog.AddComponent<DogezaFrog>();
  jumper.jumpPower = {0, 2, 1};
  jumper.rotatePower = {0.5f, 0, 0};
  jumper.jumpInterval = 0.5f;
  jumper.reverseJudgeTime = 1.5f;
  s.scene.Frame();
  s.Seconds(0.51f);
  EXPECT_EQ(jumper.jumps(), 1);
  // Without gravity the speed given by the jump is still whole when it is read.
  ExpectVectorNear(body.velocity(), {0, 2, 1}, 1e-3f);
  EXPECT_EQ(jumper.reverseCounter, 1);
  s.Seconds(1.0f);
  EXPECT_EQ(jumper.jumps(), 3);
  EXPECT_EQ(jumper.reverseCounter, 0) << "three jumps make 1.5 s: the count starts again";
  s.Seconds(0.5f);
  EXPECT_EQ(jumper.reverseCounter, 1);
}

// Panel i starts at i * 0.2 s and turns for 0.3 s, so the three end at 0.3, 0.5 and 0.7 s. The
// checks at 0.4 and 0.8 s fall on either side of the last panel's turn.
TEST(CartainBehaviorTest, FoldsFirstToLastWithAlternatingTurnsAndUnfoldsLastToFirst) {
  ShowScene s;
  auto& curtain = s.Make("Curtain").AddComponent<CartainBehavior>();
  std::vector<engine::GameObject*> panels;
  for (int i = 0; i < 3; ++i) {
    panels.push_back(&s.Make("Panel", {static_cast<float>(i), 0, 5}));
    curtain.parts.emplace_back(*panels.back());
  }
  curtain.rotateDuration = 0.3f;
  curtain.delayAddAmount = 0.2f;
  s.scene.Frame();
  curtain.SetCurtain();
  EXPECT_TRUE(curtain.isMoving);
  curtain.SetCurtain();  // ignored while moving
  s.Seconds(0.4f);
  auto forward = [&](int i) { return panels[static_cast<std::size_t>(i)]->transform().forward(); };
  ExpectVectorNear(forward(0), {0, 0, -1}, 1e-3f);  // turned −180
  EXPECT_TRUE(curtain.isMoving) << "the last panel starts 0.4 s in";
  s.Seconds(0.4f);
  EXPECT_FALSE(curtain.isMoving);
  ExpectVectorNear(forward(1), {0, 0, -1}, 1e-3f);  // +180
  ExpectVectorNear(forward(2), {-1, 0, 0}, 1e-3f);  // the last: −90
  // The flag is a request: the curtain picks it up in a later frame and clears it, as the check
  // below shows.
  curtain.set = true;  // the level raises it: the other way
  s.Seconds(1.0f);
  EXPECT_FALSE(curtain.set);
  for (int i = 0; i < 3; ++i) ExpectVectorNear(forward(i), {0, 0, 1}, 1e-3f);
}

TEST(BalloonBehaviorTest, ItsEnemiesHideUntilSomethingHitsItAndThenBurstOut) {
  ShowScene s;
  engine::GameObject& balloon = s.Make("Balloon", {0, 2, 5});
  balloon.AddComponent<engine::SphereCollider>();
  auto& pop = balloon.AddComponent<BalloonBehavior>();
  pop.power = {0, 4, 0};
  std::vector<engine::Rigidbody*> inside;
  for (int i = 0; i < 2; ++i) {
    // The two stand at x = -1.5 and 1.5, leaving the dart's path along x = 0 free.
    engine::GameObject& e = s.Make("Stowaway", {static_cast<float>(i) * 3 - 1.5f, 2, 5});
    e.AddComponent<engine::CapsuleCollider>();
    inside.push_back(&e.AddComponent<engine::Rigidbody>());
    pop._enemies.emplace_back(*inside.back());
  }
  engine::testing::LogRecorder log;
  s.Seconds(0.2f);
  for (auto* b : inside) EXPECT_FALSE(b->gameObject().activeSelf());
  // Made only after the hiding has been checked. At 10 units/s it covers 3 units in the 0.3 s
  // below, and the balloon's centre is 2 away.
  engine::GameObject& dart = s.Make("Dart", {0, 2, 3});
  dart.AddComponent<engine::SphereCollider>().setRadius(0.1f);
  dart.AddComponent<engine::Rigidbody>().setVelocity({0, 0, 10});
  s.Seconds(0.3f);
  EXPECT_TRUE(log.contains(engine::LogType::Log, "enemyAppear"));
  for (auto* b : inside) {
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_GT(b->velocity().y, 1.0f);
  }
}

// The members start at the centre, so a radius of 2 proves they moved out and a radius of 0 later
// proves they came back.
TEST(MandaraMoverTest, TheRingStepsOutFliesInAtItsIntervalAndGoesBackOut) {
  ShowScene s;
  engine::GameObject& centre = s.Make("Centre", {0, 2, 5});
  auto& ring = s.Make("Ring").AddComponent<MandaraMover>();
  ring.centerTransform = engine::Ref<engine::GameObject>(centre);
  ring.radius = 2;
  ring.addAngleAmount = 90;
  // No spin, so the members keep their angles while the spots are compared.
  ring.rotationSpeed = 0;
  ring.moveCenterInterval = 1;
  ring.moveToCenterDuration = 0.4f;
  ring.delayDuration = 0.2f;
  std::vector<engine::Rigidbody*> bodies;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& e = s.Make("Member", {0, 2, 5});
    bodies.push_back(&e.AddComponent<engine::Rigidbody>());
    bodies.back()->setIsKinematic(true);
    ring._targetRigidbodies.emplace_back(*bodies.back());
  }
  engine::testing::LogRecorder log;
  s.Seconds(1.1f);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ring.RadiusOf(i), 2, 1e-4f);
  std::set<std::pair<int, int>> spots;
  for (auto* b : bodies) {
    EXPECT_NEAR(engine::Vec3::Distance(b->position(), {0, 2, 5}), 2, 1e-3f);
    // Neighbours on the ring are 2 * sqrt(2), about 2.83, apart, so x or y differs by at least 2
    // and rounding cannot merge two spots.
    spots.insert({static_cast<int>(std::lround(b->position().x)), static_cast<int>(std::lround(b->position().y))});
  }
  EXPECT_EQ(spots.size(), 4u) << "a quarter turn apart";
  s.Seconds(1.45f);  // the flight in starts 1 s after the ring is out and takes 0.4 s
  EXPECT_TRUE(log.contains(engine::LogType::Log, "moved"));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ring.RadiusOf(i), 0, 1e-4f);
  // Leaves room for the 0.2 s delay and another 0.4 s flight.
  s.Seconds(0.8f);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ring.RadiusOf(i), 2, 1e-4f);
}
