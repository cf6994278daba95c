// The looping turns: the clock hand and a ring turn for ever until Kill, which stops them where
// they are; the saucer's lower body spins a turn per period; the big head's jaws go and come back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/debug.h"
#include "engine/physics/collider.h"
#include "gimmicks/motion_scripts/spinners.h"
#include "motion_scene.h"
#include "tests/support/log_recorder.h"

// -360 degrees in 2 s makes -90 after 0.5 s. Another 2 s add a whole turn, so the same angle is
// due again, and a turn that ended after one lap would be caught at 0.
TEST(LoopingTurnTest, ClockHandAndRingTurnForEverUntilKillStopsThemWhereTheyAre) {
  // A quarter of the turn is due 0.5 s after the turn starts; `delay` holds a ring back.
  struct Case {
    const char* what;
    bool clock;
    float delay;
  } cases[] = {{"clock hand", true, 0}, {"ring", false, 0}, {"ring after its delay", false, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    motion_test::MotionScene s;
    // Both kinds turn this body. The clock sits on an object of its own and reaches the hand
    // through longHand, while a ring is added to the hand and turns itself.
    engine::Rigidbody& hand = s.MakeBody("Hand");
    // The script is kept as its base type so that the checks can be shared. Kill is called on the
    // concrete type, hence the casts further down.
    engine::Component* script = nullptr;
    if (c.clock) {
      auto& clock = s.Make("Clock").AddComponent<bs_2_clock>();
      clock.longHand = engine::Ref<engine::Object>(hand);
      clock._rotation = {0, 0, -360};
      clock._duration = 2;
      script = &clock;
    } else {
      auto& ring = hand.gameObject().AddComponent<Ring>();
      ring._rotation = {0, 0, -360};
      ring._duration = 2;
      ring.delay = c.delay;
      script = &ring;
    }
    // The wait is checked 0.1 s before it ends. The next 0.1 s brings the time to the start of the
    // turn, from which the quarter turn is counted.
    if (c.delay > 0) {
      s.Seconds(c.delay - 0.1f);
      EXPECT_LT(motion_test::AngleTo(hand.transform(), {0, 0, 0}), 0.5f) << "still waiting";
      s.Seconds(0.1f);
    }
    s.Seconds(0.5f);
    EXPECT_LT(motion_test::AngleTo(hand.transform(), {0, 0, -90}), 2.5f);
    s.Seconds(2);
    EXPECT_LT(motion_test::AngleTo(hand.transform(), {0, 0, -90}), 2.5f) << "one turn later, the same place";

    const engine::Quaternion stopped = hand.transform().rotation();
    if (auto* clock = dynamic_cast<bs_2_clock*>(script)) clock->Kill();
    else dynamic_cast<Ring*>(script)->Kill();
    // A turn still running would add 90 degrees in this half second.
    s.Seconds(0.5f);
    EXPECT_LT(engine::Quat::Angle(hand.transform().rotation(), stopped), 1.5f) << "stopped where it was";
    EXPECT_EQ(s.scene.FindObjectOfType<bs_2_clock>(), nullptr) << "the component is gone";
    EXPECT_EQ(s.scene.FindObjectOfType<Ring>(), nullptr);
  }
}

// The blade's centre is 1.5 from the hand's axis and the crate stands at the same distance and
// height, a quarter turn away. The blade gets there at about 0.5 s, within the second that is run.
TEST(LoopingTurnTest, TheClockHandSweepsWhatStandsInItsWay) {
  motion_test::MotionScene s;
  engine::Rigidbody& hand = s.MakeBody("Hand", {0, 0.5f, 0});
  auto& blade = hand.gameObject().AddComponent<engine::BoxCollider>();
  blade.setSize({0.2f, 0.2f, 0.2f});
  blade.setCenter({1.5f, 0, 0});
  engine::GameObject& crate = s.Make("Crate", {0, 0.5f, 1.5f});
  crate.AddComponent<engine::BoxCollider>().setSize({0.4f, 0.4f, 0.4f});
  // The crate has a body that is not kinematic and feels no gravity, so the speed measured at the
  // end can come only from the blade.
  crate.AddComponent<engine::Rigidbody>().setUseGravity(false);
  auto& clock = s.Make("Clock").AddComponent<bs_2_clock>();
  clock.longHand = engine::Ref<engine::Object>(hand);
  clock._rotation = {0, -360, 0};  // from +x towards +z, the crate's side
  clock._duration = 2;
  s.Seconds(1);
  EXPECT_GT(engine::Vec3::Magnitude(crate.GetComponent<engine::Rigidbody>()->velocity()), 0.5f)
      << "the hand's blade knocked the crate";
}

// rotateSpeed is the seconds for one turn, not a speed: with 2, a quarter turn is due at 0.5 s and
// again at 2.5 and 4.5 s. The saucer is tipped on its side and the local rotation is compared, so
// a spin about the world's y would fail.
TEST(UFOTest, TheLowerBodySpinsOneTurnEveryPeriodAboutItsOwnY) {
  motion_test::MotionScene s;
  engine::GameObject& saucer = s.Make("Saucer");
  saucer.transform().setRotation(engine::Quat::Euler(0, 0, 90));  // its own y lies along world -x
  engine::GameObject& lower = s.Make("Lower", {0, 0, 0}, &saucer.transform());
  auto& ufo = saucer.AddComponent<UFO>();
  ufo.lowerBody = engine::Ref<engine::GameObject>(lower);
  ufo.rotateSpeed = 2;
  for (float at : {0.5f, 2.5f, 4.5f}) {
    s.Seconds(at - static_cast<float>(s.Now()));
    SCOPED_TRACE(at);
    EXPECT_LT(engine::Quat::Angle(lower.transform().localRotation(), engine::Quat::Euler(0, 90, 0)), 2.0f);
  }
}

// The two fields named LocalPosition hold Euler angles in degrees, as the comparison with AngleTo
// shows. The head is not turned, so a jaw's world rotation equals its local one.
TEST(BigHeadTest, BothJawsTurnToTheirTargetsAndBackForEver) {
  motion_test::MotionScene s;
  engine::GameObject& head = s.Make("Head");
  engine::GameObject& up = s.Make("JawUp", {0, 0, 0}, &head.transform());
  engine::GameObject& down = s.Make("JawDown", {0, 0, 0}, &head.transform());
  auto& big = head.AddComponent<BigHead>();
  big.mouthUpBone = engine::Ref<engine::GameObject>(up);
  big.mouthDownBone = engine::Ref<engine::GameObject>(down);
  big.mouthUpBoneAnimationLocalPosition = {-30, 0, 0};
  big.mouthDownBoneAnimationLocalPosition = {20, 0, 0};
  big.animationDuration = 0.5f;
  // One way takes 0.5 s, so the samples fall on the turning points: at the targets after 0.5 and
  // 1.5 s, at rest after 1 and 2 s. The second pair shows that the movement repeats.
  struct Sample {
    float at;
    float upX, downX;
  } samples[] = {{0.5f, -30, 20}, {1.0f, 0, 0}, {1.5f, -30, 20}, {2.0f, 0, 0}};
  for (const Sample& x : samples) {
    s.Seconds(x.at - static_cast<float>(s.Now()));
    SCOPED_TRACE(x.at);
    EXPECT_LT(motion_test::AngleTo(up.transform(), {x.upX, 0, 0}), 2.5f);
    EXPECT_LT(motion_test::AngleTo(down.transform(), {x.downX, 0, 0}), 2.5f);
  }
}

// The piece has only a trigger collider; the falling ball brings the body. At 10 m/s or more it
// covers at least 5 m in the half second, so from 3 m up it passes right through the piece at the
// origin.
TEST(RingChildTest, AnythingEnteringItsTriggerIsGreeted) {
  motion_test::MotionScene s;
  engine::testing::LogRecorder log;
  engine::GameObject& piece = s.Make("Piece");
  piece.AddComponent<engine::BoxCollider>().setIsTrigger(true);
  piece.AddComponent<RingChild>();
  engine::GameObject& ball = s.Make("Ball", {0, 3, 0});
  ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
  ball.AddComponent<engine::Rigidbody>().setVelocity({0, -10, 0});
  s.Seconds(0.5f);
  EXPECT_TRUE(log.contains(engine::LogType::Log, "わお"));
}
