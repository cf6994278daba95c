// The tween kit: plays of the template branch, their handlers' order and stops, the setter branch
// started and stopped from outside, and the path mover's releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "engine/register.h"
#include "engine/tween/tween_manager.h"
#include "game/enemy/enemy.h"
#include "game/hand/hand.h"
#include "game/level/level.h"
#include "game/register.h"
#include "gimmicks/tweens/enemy_tweener.h"
#include "gimmicks/tweens/path_mover.h"
#include "gimmicks/tweens/register_tweens.h"
#include "gimmicks/tweens/rotate_tween.h"
#include "gimmicks/tweens/tween_base.h"
#include "gimmicks/tweens/tween_setter.h"
#include "gimmicks/tweens/tweens_handler.h"
#include "tests/gimmicks/kit_scene.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;
using engine::testing::LogRecorder;

// The kit scene without gravity.
struct TweenScene : kit_test::KitScene {
  TweenScene() {
    engine::RegisterEngineTypes();  // the type names in the problems
    RegisterTweensTypes();
    world.setGravity({0, 0, 0});
  }
  // An object made inactive so that fields can be filled in before it wakes.
  engine::GameObject& Dormant(const std::string& name, Vector3 at = {0, 0, 0}) {
    // The object is switched off while it has no components, so those added later wake only at
    // SetActive(true), with their fields already set.
    engine::GameObject& o = scene.CreateGameObject(name);
    o.SetActive(false);
    o.transform().setPosition(at);
    return o;
  }
};

template <class T>
T& Play(engine::GameObject& on, Vector3 target, float duration, bool offset = false, int loops = 1) {
  // Nothing is started here. The offset flag makes the target relative to where the object stands,
  // and otherwise the target is absolute. A loop count of -1 repeats without end. Further fields
  // can be set through the returned reference before the object is activated.
  T& t = on.AddComponent<T>();
  t.targetVector = target;
  t.behaveDuration = duration;
  t.isUseDefaultValue = offset;
  t.loopAmount = loops;
  return t;
}

// The list holds base pointers so that tweens of different types, or an object that is no tween,
// can stand in one list.
std::vector<engine::Ref<engine::Object>> Refs(std::initializer_list<engine::Object*> objects) {
  std::vector<engine::Ref<engine::Object>> out;
  for (engine::Object* o : objects) out.emplace_back(o);
  return out;
}

// The plain log lines, in order.
std::vector<std::string> Lines(const LogRecorder& log) {
  // Errors are left out, so the index lines can be compared as a whole and errors counted
  // separately.
  std::vector<std::string> out;
  for (const engine::LogEntry& e : log.entries())
    if (e.type == engine::LogType::Log) out.push_back(e.message);
  return out;
}

void ExpectVecNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  kit_test::ExpectVectorNear(a, b, tolerance);
}

}  // namespace

TEST(SimpleTweensTest, MoveAndRotateGoForwardsAndBackInBothModes) {
  // In absolute mode the reverse play goes to the negated target, not to the start: (1, 2, 0)
  // becomes (-1, -2, 0). In offset mode it takes the offset off again, so (6, 7, 5) returns to (5,
  // 5, 5).
  struct Case {
    const char* name;
    bool offset;
    Vector3 start;
    Vector3 forward;
    Vector3 back;  // after the forward play
  };
  for (const Case& c : {Case{"absolute", false, {5, 5, 5}, {1, 2, 0}, {-1, -2, 0}},
                        Case{"offset", true, {5, 5, 5}, {6, 7, 5}, {5, 5, 5}}}) {
    SCOPED_TRACE(c.name);
    TweenScene s;
    engine::GameObject& o = s.Dormant("Block", c.start);
    SimpleMove& move = Play<SimpleMove>(o, {1, 2, 0}, 0.5f, c.offset);
    o.SetActive(true);
    move.StartTween();
    EXPECT_FALSE(move.isBehaviorFinished());
    // The play lasts 0.5 s, and the extra 0.05 s leaves room for the frame that ends it.
    s.RunSeconds(0.55);
    ExpectVecNear(o.transform().position(), c.forward);
    EXPECT_TRUE(move.isBehaviorFinished());
    move.ReverseTween();
    EXPECT_FALSE(move.isBehaviorFinished());
    s.RunSeconds(0.55);
    ExpectVecNear(o.transform().position(), c.back);
    EXPECT_TRUE(move.isBehaviorFinished());
  }
  TweenScene s;
  engine::GameObject& gate = s.Dormant("Gate");
  // From 350 to 20 is 30 degrees through 0 but 330 the other way, so a plain interpolation of the
  // angles would pass 185 at its middle.
  gate.transform().setLocalEulerAngles({0, 350, 0});
  SimpleRotate& turn = Play<SimpleRotate>(gate, {0, 20, 0}, 0.5f);
  gate.SetActive(true);
  turn.StartTween();
  s.RunSeconds(0.25);
  const float halfway = gate.transform().localEulerAngles().y;
  EXPECT_TRUE(halfway >= 349 || halfway <= 21) << halfway << ": turns the short way through 0, not back through 180";
  s.RunSeconds(0.3);
  // Adding a full turn before the remainder brings an angle such as -340 to 20 as well.
  EXPECT_NEAR(std::fmod(gate.transform().localEulerAngles().y + 360, 360), 20, 0.1f);
}

TEST(SimpleTweensTest, ShakeReturnsHomeAndNeverFinishesPathFollowsEveryWaypoint) {
  TweenScene s;
  engine::GameObject& target = s.Dormant("Target", {0, 1, 0});
  SimpleShake& shake = Play<SimpleShake>(target, {}, 0.5f);
  shake.strength = 0.3f;
  // With this flag the first frame starts the shake, without a call to StartTween.
  shake.isUseOnStart = true;
  target.SetActive(true);
  s.scene.Frame();
  s.RunSeconds(0.2);
  EXPECT_GT(engine::Vec3::Distance(target.transform().position(), {0, 1, 0}), 1e-3f) << "shaking";
  // By now more than the 0.5 s of the play has passed, so the target must be home again, yet the
  // shake still does not report itself finished.
  s.RunSeconds(0.5);
  ExpectVecNear(target.transform().position(), {0, 1, 0});
  EXPECT_FALSE(shake.isBehaviorFinished());

  engine::GameObject& path = s.scene.CreateGameObject("Path");
  // The points share one name, so their order as children is what gives the order of the path.
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{4, 0, 0}, Vector3{4, 0, 4}})
    s.scene.CreateGameObject("Point", &path.transform()).transform().setPosition(p);
  engine::GameObject& flyer = s.Dormant("Flyer", {9, 9, 9});
  SimplePathFollowTween& follow = Play<SimplePathFollowTween>(flyer, {}, 1);
  follow.pathParent = engine::Ref<engine::GameObject>(path);
  follow.lookAtTargetAxis = {0, 0, 1};
  flyer.SetActive(true);
  // No frame has run since the object was activated, so waking alone collects the waypoints. The
  // path's parent must be set before that.
  ASSERT_EQ(follow._pathes.size(), 3u) << "the parent itself is not a waypoint";
  follow.StartTween();
  // Starting places the flyer on the first waypoint at once, from (9, 9, 9) and before any frame.
  ExpectVecNear(flyer.transform().position(), {0, 0, 0});
  // A quarter of the way through the play the flyer is still on the first leg, which runs along
  // +x, so it faces that way.
  s.RunSeconds(0.25);
  ExpectVecNear(flyer.transform().forward(), {1, 0, 0}, 0.05f);
  s.RunSeconds(0.85);
  ExpectVecNear(flyer.transform().position(), {4, 0, 4});
  EXPECT_TRUE(follow.isBehaviorFinished());
}

TEST(TweensHandlerTest, PlaysTheListInOrderOnceOrPingPongingForEver) {
  // An index is logged as each play ends. In the loop A, B and C play forwards and log 1, 2 and 2,
  // the last index repeating at the turn. Then C, B and A play in reverse and log 1, 0 and 0,
  // ending at x = -1. Played once, the third log is 3, one past the end, and it stops.
  struct Case {
    const char* name;
    bool loop;
    std::vector<std::string> log;  // the indices it moved to, in order
    Vector3 end;                   // where the last of those plays left the object
  };
  // Entries A, B, C move the handler's object to x = 1, 2, 3 in 0.5 s each; a reverse play goes to -x.
  for (const Case& c : {Case{"once", false, {"1", "2", "3"}, {3, 0, 0}},
                        Case{"loop", true, {"1", "2", "2", "1", "0", "0"}, {-1, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    TweenScene s;
    LogRecorder log;
    engine::GameObject& o = s.Dormant("Carrier");
    TweensHandler& h = o.AddComponent<TweensHandler>();
    // A braced list is evaluated from left to right, so the three tweens are added to the object
    // in the order they are listed.
    h.Tweens = Refs({&Play<SimpleMove>(o, {1, 0, 0}, 0.5f), &Play<SimpleMove>(o, {2, 0, 0}, 0.5f),
                     &Play<SimpleMove>(o, {3, 0, 0}, 0.5f)});
    h.isLoop = c.loop;
    o.SetActive(true);
    while (Lines(log).size() < c.log.size() && s.Now() < 10) s.scene.Frame();
    // The loop above ends once the expected number of lines has come or 10 s have passed, so a
    // handler that stalls fails here without hanging the test.
    EXPECT_EQ(Lines(log), c.log);
    ExpectVecNear(o.transform().position(), c.end, 1e-3f);
    s.RunSeconds(0.3);
    if (c.loop) {
      // The next forward play of A leads from -1 towards 1, so after 0.3 s x must already have
      // risen.
      EXPECT_GT(o.transform().position().x, -0.9f) << "forwards again from the first entry";
    } else {
      EXPECT_EQ(Lines(log), c.log) << "stopped after the last entry";
      ExpectVecNear(o.transform().position(), c.end, 1e-3f);
    }
  }
}

TEST(TweensHandlerTest, AnEndlessEntryHoldsItAndAnEmptyListStartsNothing) {
  TweenScene s;
  LogRecorder log;
  engine::GameObject& o = s.Dormant("Carrier");
  TweensHandler& h = o.AddComponent<TweensHandler>();
  // The first entry repeats without end and so never finishes. The second would lift the object to
  // y = 5, which makes any advance of the list visible.
  h.Tweens = Refs({&Play<SimpleMove>(o, {1, 0, 0}, 0.2f, false, -1), &Play<SimpleMove>(o, {0, 5, 0}, 0.2f)});
  engine::GameObject& idle = s.Dormant("Idle", {7, 7, 7});
  idle.AddComponent<TweensHandler>();
  o.SetActive(true);
  idle.SetActive(true);
  // Three seconds are fifteen plays of the first entry, enough for a handler that counted single
  // plays to move on.
  s.RunSeconds(3);
  EXPECT_TRUE(Lines(log).empty());
  EXPECT_EQ(h.index, 0);
  EXPECT_LT(o.transform().position().y, 1e-3f);
  ExpectVecNear(idle.transform().position(), {7, 7, 7});
}

TEST(TweensHandlerTest, TheEnemysDeathFreezesItsObjectWhileOtherObjectsPlayOn) {
  TweenScene s;
  LogRecorder log;
  engine::GameObject& o = s.Dormant("Walker");
  Enemy& enemy = o.AddComponent<Enemy>();
  engine::GameObject& banner = s.Dormant("Banner");
  // The banner rises first (an entry on another object), then the walker turns, then it walks.
  TweensHandler& h = o.AddComponent<TweensHandler>();
  // The banner takes the first 0.2 s, the turn runs from there to about 2.2 s, and the walk would
  // follow it.
  h.Tweens = Refs({&Play<SimpleMove>(banner, {0, 4, 0}, 0.2f), &Play<SimpleRotate>(o, {0, 90, 0}, 2),
                   &Play<SimpleMove>(o, {4, 0, 0}, 2)});
  // This turn is not in the handler's list. It starts by itself and lasts 3 s, so it shows whether
  // the death stops plays on other objects.
  SimpleRotate& flag = Play<SimpleRotate>(banner, {0, 80, 0}, 3);
  flag.isUseOnStart = true;
  o.SetActive(true);
  banner.SetActive(true);
  s.RunSeconds(1.2);  // the walker is half way through its turn
  const float turned = o.transform().localEulerAngles().y;
  // Half of the turn to 90 is about 45. The wide band leaves room for the ease and for frames
  // spent between entries.
  ASSERT_GT(turned, 20);
  ASSERT_LT(turned, 70);
  enemy.killed = true;
  s.scene.Frame();
  EXPECT_TRUE(h.isKilledTween);
  const std::vector<std::string> lines = Lines(log);
  // The count includes the banner's finished entry and the walk that never began, so the kill
  // behaviour does not depend on an entry being in play.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DoKilledBehavior"), 3) << "every entry's kill behaviour";
  // This runs to about 3.7 s, past the end of both the turn and the banner's own 3 s play.
  s.RunSeconds(2.5);
  // The angle was read before the frame that noticed the death, and the turn may have moved on in
  // it by about 90 / 2 * 0.02 = 0.9 degrees.
  EXPECT_NEAR(o.transform().localEulerAngles().y, turned, 2) << "frozen where it was";
  ExpectVecNear(o.transform().position(), {0, 0, 0});
  EXPECT_NEAR(banner.transform().localEulerAngles().y, 80, 0.1f) << "another object's play ran on";
}

TEST(TweensHandlerTest, AfterTheDeathAnEntryOnAnotherObjectEndsButNothingFollowsIt) {
  TweenScene s;
  engine::GameObject& o = s.Dormant("Walker");
  Enemy& enemy = o.AddComponent<Enemy>();
  engine::GameObject& banner = s.Dormant("Banner");
  TweensHandler& h = o.AddComponent<TweensHandler>();
  h.Tweens = Refs({&Play<SimpleMove>(banner, {0, 4, 0}, 0.5f), &Play<SimpleMove>(o, {4, 0, 0}, 0.5f)});
  o.SetActive(true);
  banner.SetActive(true);
  s.RunSeconds(0.2);
  // The death comes 0.2 s into the banner's 0.5 s rise, while the entry in play belongs to another
  // object than the enemy.
  enemy.killed = true;  // while the banner rises
  s.RunSeconds(1.5);
  ExpectVecNear(banner.transform().position(), {0, 4, 0});
  ExpectVecNear(o.transform().position(), {0, 0, 0});
  // The banner's entry did finish, so an index still at 0 shows that the handler no longer
  // advances on a finished entry.
  EXPECT_EQ(h.index, 0) << "stopped for good";
}

TEST(CupTweensHandlerTest, OnlyTheHandsStrikeFreezesTheCupAndEndsItsSequence) {
  // The hand's strike logs the kill and no index. The crate changes nothing, so the first entry
  // ends at 1 s and logs 1, while the second is still playing at the last check.
  struct Case {
    const char* name;
    bool hand;
    std::vector<std::string> log;
  };
  for (const Case& c : {Case{"the hand", true, {"TweenKilled"}}, Case{"a crate", false, {"1"}}}) {
    SCOPED_TRACE(c.name);
    TweenScene s;
    LogRecorder log;
    engine::GameObject& cup = s.Dormant("Cup");
    CupTweensHandler& h = cup.AddComponent<CupTweensHandler>();
    h.Tweens = Refs({&Play<SimpleMove>(cup, {4, 0, 0}, 1), &Play<SimpleMove>(cup, {4, 4, 0}, 1)});
    cup.SetActive(true);
    s.RunSeconds(0.5);
    engine::GameObject& striker = s.scene.CreateGameObject("Striker");
    if (c.hand) striker.AddComponent<Hand>();
    // The collision names the fist, but the Hand sits on its parent, so the handler has to look up
    // the hierarchy from the object that touched it.
    engine::GameObject& fist = s.scene.CreateGameObject("Fist", &striker.transform());
    engine::Collision hit;
    hit.gameObject = &fist;
    // The callback is reached through the listener interface, so the strike happens exactly here
    // without a physics contact.
    static_cast<engine::CollisionListener&>(h).OnCollisionEnter(hit);
    const float x = cup.transform().position().x;
    s.RunSeconds(1);
    EXPECT_EQ(Lines(log), c.log);
    EXPECT_EQ(h.isKilledTween, c.hand);
    // A struck cup keeps the x it had at the strike. Otherwise the first entry brings it to 4, and
    // the second, whose target also has x = 4, only lifts it.
    EXPECT_NEAR(cup.transform().position().x, c.hand ? x : 4.0f, 1e-3f);
  }
}

TEST(TweensHandlerTest, AnEntryThatIsNoTweenIsOneErrorAndNothingPlays) {
  TweenScene s;
  LogRecorder log;
  engine::GameObject& o = s.Dormant("Carrier");
  engine::GameObject& crate = s.scene.CreateGameObject("Crate");
  TweensHandler& h = o.AddComponent<TweensHandler>();
  // The first entry is a valid tween and would move the carrier to x = 1. One bad entry is enough
  // to keep the whole list from playing.
  h.Tweens = Refs({&Play<SimpleMove>(o, {1, 0, 0}, 0.2f), &crate});
  o.SetActive(true);
  s.RunSeconds(1);
  // The handler lives on for a second of frames, so an error repeated in each of them would be
  // counted here.
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Carrier: TweensHandler.Tweens[1]: points at 'Crate' which has no TweenBase"));
  ExpectVecNear(o.transform().position(), {0, 0, 0});
}

TEST(EnemyTweenerTest, StartsTheSetterAndStopsItOnceOnTheDeath) {
  TweenScene s;
  LogRecorder log;
  engine::GameObject& bird = s.Dormant("Bird", {0, 2, 0});
  Enemy& enemy = bird.AddComponent<Enemy>();
  WingFlyingTween& wings = bird.AddComponent<WingFlyingTween>();
  wings.moveYAmount = 1;
  wings.moveDuration = 0.5f;
  wings.ease = engine::Ease::Linear;
  engine::ParticleSystem& feathers = s.scene.CreateGameObject("Feathers").AddComponent<engine::ParticleSystem>();
  feathers.playOnAwake = false;
  // The feathers are stopped beforehand, so finding them playing later can only come from the
  // tween being stopped by the death.
  feathers.Stop(true);
  wings.feathers = engine::Ref<engine::Object>(&feathers);
  EnemyTweener& tweener = bird.AddComponent<EnemyTweener>();
  tweener.tween = engine::Ref<engine::Object>(&wings);
  bird.SetActive(true);
  s.RunSeconds(0.5);
  // The linear rise goes from 2 to 3 in 0.5 s, or 0.04 a frame, so the tolerance covers about
  // three frames of lag.
  EXPECT_NEAR(bird.transform().position().y, 3, 0.15f);
  s.RunSeconds(0.5);
  EXPECT_NEAR(bird.transform().position().y, 2, 0.15f) << "a yoyo";
  s.RunSeconds(0.2);
  enemy.killed = true;
  s.scene.Frame();
  EXPECT_TRUE(tweener.isUnsetTween);
  EXPECT_TRUE(feathers.isPlaying());
  // The height is read after the frame that handled the death, so it can be held to a much tighter
  // tolerance than the moving positions above.
  const float y = bird.transform().position().y;
  s.RunSeconds(1);
  EXPECT_NEAR(bird.transform().position().y, y, 1e-4f);
  EXPECT_TRUE(Lines(log).empty());
}

TEST(EnemyTweenerTest, ASlowRiseHoldsItsBodyAndRisesOnceAndWithoutABodyNothingMoves) {
  struct Case {
    const char* name;
    bool body;
    float top;  // where it is after twice its rise time
    int errors;
  };
  for (const Case& c : {Case{"with its body", true, 3, 0}, Case{"no body named", false, 2, 1}}) {
    SCOPED_TRACE(c.name);
    TweenScene s;
    LogRecorder log;
    engine::GameObject& riser = s.Dormant("Riser", {0, 2, 0});
    riser.AddComponent<Enemy>();
    engine::Rigidbody& body = riser.AddComponent<engine::Rigidbody>();
    SlowDownTween& rise = riser.AddComponent<SlowDownTween>();
    rise.moveYAmount = 1;
    rise.moveDuration = 0.5f;
    rise.ease = engine::Ease::Linear;
    // The Rigidbody is on the object in both cases and only the reference differs. The tween does
    // not look for a body itself: without the reference it reports one error, leaves the body
    // non-kinematic and does not rise.
    if (c.body) rise._rigidbody = engine::Ref<engine::Object>(&body);
    riser.AddComponent<EnemyTweener>().tween = engine::Ref<engine::Object>(&rise);
    riser.SetActive(true);
    s.RunSeconds(1);
    // At 1 s, twice the rise time, a yoyo would be back at 2, so a height of 3 shows a single
    // rise.
    EXPECT_NEAR(riser.transform().position().y, c.top, 0.05f) << "once, no yoyo";
    EXPECT_EQ(body.isKinematic(), c.body);
    EXPECT_EQ(log.count(engine::LogType::Error), c.errors);
  }
}

TEST(PathMoverTest, FollowersLeaveDelayTimeApartOnThePathsInTurn) {
  TweenScene s;
  LogRecorder log;
  // The paths and followers are created under an inactive root, so nothing below it acts until the
  // mover is filled in and the root activated.
  engine::GameObject& root = s.Dormant("Mover");
  std::vector<engine::Ref<engine::GameObject>> paths;
  for (float z : {0.0f, 10.0f}) {
    engine::GameObject& path = s.scene.CreateGameObject("Path", &root.transform());
    for (Vector3 p : {Vector3{0, 0, z}, Vector3{4, 0, z}, Vector3{4, 4, z}, Vector3{0, 4, z}})
      s.scene.CreateGameObject("Point", &path.transform()).transform().setPosition(p);
    paths.emplace_back(path);
  }
  std::vector<PathFollowTween*> followers;
  for (int i = 0; i < 3; ++i)
    followers.push_back(&s.scene.CreateGameObject("Follower" + std::to_string(i), &root.transform())
                             .AddComponent<PathFollowTween>());
  PathMover& mover = root.AddComponent<PathMover>();
  mover.pathParents = paths;
  mover.targets = Refs({followers[0], followers[1], followers[2]});
  mover.delayTime = 1;
  mover.moveDuration = 4;
  root.SetActive(true);
  for (PathFollowTween* f : followers) {
    // activeSelf is the object's own flag, not its parent's, so false under the now active root
    // means that the mover switched the follower off.
    EXPECT_FALSE(f->gameObject().activeSelf());
    ExpectVecNear(f->transform().position(), {0, 0, 0});
  }
  // -1 marks a follower that has not left yet, so only the first frame in which it is seen active
  // is kept.
  std::vector<double> left(3, -1);
  while (s.Now() < 3) {
    s.scene.Frame();
    for (int i = 0; i < 3; ++i)
      if (left[i] < 0 && followers[i]->gameObject().activeSelf()) left[i] = s.Now();
  }
  // Follower i leaves at i times the delay of 1 s, so at 0, 1 and 2 s. The tolerance is three
  // frames.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(left[i], i, 0.06) << "follower " << i;
  // Three followers share two paths, so the third wraps round to the first path again.
  const float pathZ[] = {0, 10, 0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(followers[i]->pathes.size(), 4u);
    EXPECT_EQ(followers[i]->pathes[1].z, pathZ[i]) << "follower " << i;
    // The mover's moveDuration arrives in the follower's moveSpeed, so this 4 is a time in
    // seconds.
    EXPECT_EQ(followers[i]->moveSpeed, 4);
  }
  const std::vector<std::string> lines = Lines(log);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetPath"), 3);
  const Vector3 lapping = followers[0]->transform().position();
  EXPECT_NEAR(lapping.z, 0, 1e-3f);
  EXPECT_GT(engine::Vec3::Distance(lapping, {0, 0, 0}), 1) << "three quarters round its lap";
}

TEST(RotateTweenTest, TurnsOnceAfterItsDelayKeepingItsOwnAnglesWhenAsked) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    TweenScene s;
    engine::GameObject& gate = s.Dormant("Gate");
    gate.transform().setLocalEulerAngles({0, 30, 0});
    RotateTween& r = gate.AddComponent<RotateTween>();
    r.openDuration = 0.5f;
    r.rotateAmount = 60;
    r.targetAxisVector = {0, 1, 0};
    r.isKeepDefaultRotation = keep;
    r.delayTime = 0.5f;
    gate.SetActive(true);
    // This is still inside the delay of 0.5 s, so the gate must not have moved.
    s.RunSeconds(0.45);
    EXPECT_NEAR(gate.transform().localEulerAngles().y, 30, 0.01f);
    s.RunSeconds(1);
    // Keeping its own angles adds the turn to them, 30 + 60 = 90. Otherwise 60 is the absolute
    // angle it turns to.
    EXPECT_NEAR(gate.transform().localEulerAngles().y, keep ? 90 : 60, 0.1f);
  }
}

TEST(TweensHandlerTest, AFixtureLevelChainsItsPlaysAndItsFollowerReachesTheLastPoint) {
  // The types are registered before the prefab is read because it names its components by type.
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  RegisterTweensTypes();
  testing_support::AssetDir assets;
  // The ids tie fields to other entries of the same prefab. Both Cart and Lost point at 20, the
  // Route: that suits a path's parent, which is a plain object, but not a list of tweens.
  assets.Write("Levels/paths.prefab", R"({
    "name": "Yard",
    "children": [
      {"name": "Lift", "components": [
         {"type": "SimpleMove", "id": 10, "fields": {"isUseDefaultValue": true, "targetVector": [0, 2, 0], "behaveDuration": 0.5}},
         {"type": "SimpleRotate", "id": 11, "fields": {"isUseDefaultValue": true, "targetVector": [0, 90, 0], "behaveDuration": 0.5}},
         {"type": "TweensHandler", "fields": {"Tweens": [{"id": 10}, {"id": 11}]}}]},
      {"name": "Route", "id": 20, "children": [
         {"name": "A", "transform": {"position": [0, 0, 0]}}, {"name": "B", "transform": {"position": [2, 0, 0]}},
         {"name": "C", "transform": {"position": [2, 0, 2]}}]},
      {"name": "Cart", "components": [{"type": "SimplePathFollowTween", "fields": {
         "pathParent": {"id": 20}, "behaveDuration": 1, "isUseOnStart": true, "_updateType": "Fixed"}}]},
      {"name": "Lost", "components": [{"type": "TweensHandler", "fields": {"Tweens": [{"id": 20}]}}]}
    ]})");
  TweenScene s;
  engine::Resources& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  // Validation finds the bad reference and gives its full path before anything is instantiated, so
  // the level need not be played to see it.
  EXPECT_EQ(resources.ValidateAll(), std::vector<std::string>{
                                         "Levels/paths.prefab: Yard/Lost: TweensHandler.Tweens[0]: points at 'Yard/Route' which has no TweenBase"});
  // The recorder starts only after validation, so the count at the end covers instantiating and
  // playing alone.
  LogRecorder log;
  engine::GameObject* yard = resources.InstantiatePrefab("Levels/paths", s.scene);
  ASSERT_NE(yard, nullptr);
  // The lift needs 0.5 s for each of its two plays and the cart 1 s, so 1.3 s covers both,
  // including the hand-over between plays.
  s.RunSeconds(1.3);
  const engine::Transform& lift = *yard->transform().Find("Lift");
  ExpectVecNear(lift.position(), {0, 2, 0});
  EXPECT_NEAR(lift.localEulerAngles().y, 90, 0.1f) << "rose, then turned";
  ExpectVecNear(yard->transform().Find("Cart")->position(), {2, 0, 2});
  EXPECT_EQ(log.count(engine::LogType::Error), 1) << "the lost handler only";
}
