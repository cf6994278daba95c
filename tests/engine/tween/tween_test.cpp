/*
 * Covers the life of a single tween: easing, loops, delay, pause, completion, kill, and what its
 * handle does afterwards. Tests of exact timing use UpdateType::Manual and step the manager
 * themselves, while those on scene clocks, time scale and targets call Frames, where one frame is
 * 1/8 s unless the clock is replaced. Virtual tweens write into a local variable through a lambda,
 * and Record logs callbacks into the fixture's calls, so both values and callback order can be
 * compared. Linear easing is set wherever an expected value is worked out from elapsed time.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_testing::TweenTest;

namespace {

void ExpectNear3(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// Every named ease, driven through a manual tween: 0 at the start, the ease's own value halfway,
// exactly 1 at the end, and the tween is over.
TEST_F(TweenTest, EveryEaseAtStartMiddleAndEnd) {
  for (const auto& [name, ease] : EaseNames()) {
    SCOPED_TRACE(name);
    // The setter holds a reference to this variable, which lives for one pass of the loop. The
    // tween must therefore be over by the end of the pass, or the next pass's updates would write
    // to a dead variable.
    float value = -1;
    Tween t = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 2.0f, [&](float v) { value = v; })
                  .SetEase(ease)
                  .SetUpdate(UpdateType::Manual);
    // A zero-length update still starts the tween and writes its start value; -1 would remain if
    // it did not.
    tweens.ManualUpdate(0);
    EXPECT_NEAR(value, 0.0f, 1e-6f);
    tweens.ManualUpdate(1.0f);
    EXPECT_NEAR(value, EvaluateEase(ease, 1.0f, 2.0f), 1e-6f);
    EXPECT_TRUE(t.IsActive());
    tweens.ManualUpdate(1.0f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, CurveEaseMapsNormalisedTime) {
  float value = -1;
  Tween::Virtual<float>(tweens, 10.0f, 20.0f, 4.0f, [&](float v) { value = v; })
      .SetEase(AnimationCurve::Linear(0, 0, 1, 2))  // overshoots to twice the change at the end
      .SetUpdate(UpdateType::Manual);
  // A quarter of the time gives 0.25 * 2 = 0.5 on the curve, so 10 + 0.5 * 10 = 15. At the end the
  // curve gives 2, so the tween finishes on 30 and not on its nominal end value of 20.
  tweens.ManualUpdate(1.0f);
  EXPECT_NEAR(value, 15.0f, 1e-5f);
  tweens.ManualUpdate(3.0f);
  EXPECT_NEAR(value, 30.0f, 1e-5f);
}

// One linear play of 1 s from 0 to 1, looped twice, sampled inside each play and at the end.
TEST_F(TweenTest, LoopTypes) {
  struct Case {
    const char* name;
    LoopType type;
    float inFirst, inSecond, atEnd;
  };
  const Case cases[] = {
      {"restart", LoopType::Restart, 0.25f, 0.25f, 1.0f},
      {"yoyo", LoopType::Yoyo, 0.25f, 0.75f, 0.0f},
      {"incremental", LoopType::Incremental, 0.25f, 1.25f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = -1;
    int steps = 0, completes = 0;
    Tween t = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                  .SetEase(Ease::Linear)
                  .SetLoops(2, c.type)
                  .SetUpdate(UpdateType::Manual)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completes; });
    // The updates reach 0.25, 1.25 and 2.25 s, so the second sample is 0.25 s into the second play
    // and the last one overshoots the end at 2 s. In that second play yoyo gives 1 - 0.25, and
    // incremental starts from the first play's end, giving 1 + 0.25. The last play counts as a
    // step too, hence two steps but one completion.
    tweens.ManualUpdate(0.25f);
    EXPECT_NEAR(value, c.inFirst, 1e-6f);
    tweens.ManualUpdate(1.0f);
    EXPECT_NEAR(value, c.inSecond, 1e-6f);
    EXPECT_EQ(steps, 1);
    tweens.ManualUpdate(1.0f);
    EXPECT_NEAR(value, c.atEnd, 1e-6f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  float value = 0;
  int steps = 0;
  bool completed = false;
  Tween t = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo)
                .SetUpdate(UpdateType::Manual)
                .OnStepComplete([&] { ++steps; })
                .OnComplete([&] { completed = true; });
  // 41 updates of 0.125 s are 5.125 s: ten full plays of 0.5 s and 0.125 s of the eleventh. After
  // an even number of yoyo plays the next one runs forward, so the value is 0.125 / 0.5 = 0.25.
  for (int i = 0; i < 41; ++i) tweens.ManualUpdate(0.125f);  // 20.5 plays
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(t.CompletedLoops(), 10);
  EXPECT_NEAR(value, 0.25f, 1e-5f);  // a forward play, a quarter in
}

// Kill with and without completion, halfway through: where the value ends and which callbacks ran.
TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  struct Case {
    bool complete;
    float value;
    std::vector<std::string> calls;
  };
  // Record also logs "step", yet neither list has it: completing through Kill runs the completion
  // callback without a step callback.
  const Case cases[] = {
      {false, 0.5f, {"start", "kill"}},
      {true, 1.0f, {"start", "complete", "kill"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complete ? "with completion" : "without completion");
    calls.clear();
    float value = -1;
    Tween t = Record(Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                         .SetEase(Ease::Linear)
                         .SetUpdate(UpdateType::Manual));
    tweens.ManualUpdate(0.5f);
    t.Kill(c.complete);
    EXPECT_NEAR(value, c.value, 1e-6f);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // a dead handle does nothing
    tweens.ManualUpdate(1.0f);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(TweenTest, CompleteBeforeStartReadsStartAndJumpsToEnd) {
  Transform& t = Make().transform();
  t.setPosition({1, 0, 0});
  // No update has run and the delay is still pending, so Complete itself must read the start, (1,
  // 0, 0), and add the relative (2, 0, 0). The start callback comes first even though the tween
  // never played.
  Tween tween = Record(Tween::Move(t, {2, 0, 0}, 1.0f).SetRelative().SetDelay(5));
  tween.Complete();
  ExpectNear3(t.position(), {3, 0, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete", "kill"}));
}

TEST_F(TweenTest, CompletingAnEndlessLoopEndsTheCurrentPlay) {
  float value = -1;
  Tween t = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo)
                .SetUpdate(UpdateType::Manual);
  // An endless tween has no last play, so Complete goes to the end of the running one. The second
  // yoyo play heads back to the start value, hence 0.
  tweens.ManualUpdate(1.5f);  // second play, going back
  t.Complete();
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  float value = 0;
  Tween t = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetUpdate(UpdateType::Manual);
  tweens.ManualUpdate(0.25f);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  tweens.ManualUpdate(0.5f);
  EXPECT_NEAR(value, 0.25f, 1e-6f);
  t.Play();
  // The 0.5 s spent paused is not made up later: 0.25 + 0.5 = 0.75.
  tweens.ManualUpdate(0.5f);
  EXPECT_NEAR(value, 0.75f, 1e-6f);
}

// With 1/32 s frames and 1/16 s fixed steps, a fixed step comes every second frame.
TEST_F(TweenTest, FixedTweensAdvanceOnlyOnFixedSteps) {
  // Replaces the fixture's 1/8 s clock; the 1/16 s fixed step stays. Eight frames are then 0.25 s,
  // which gives four fixed steps and x = 10 * 4 * 0.0625 = 2.5. The late tween advances once a
  // frame over the same time and serves as the comparison.
  scene.time().setClock(std::make_unique<FixedStepClock>(1.0 / 32.0));
  Transform& t = Make().transform();
  int fixedUpdates = 0, frameUpdates = 0;
  Tween::MoveX(t, 10, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed).OnUpdate([&] {
    ++fixedUpdates;
    EXPECT_TRUE(scene.time().inFixedTimeStep());
  });
  float late = 0;
  Tween::Virtual<float>(scene, 0.0f, 1.0f, 1.0f, [&](float v) { late = v; })
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Late)
      .OnUpdate([&] { ++frameUpdates; });
  Frames(8);
  EXPECT_EQ(fixedUpdates, 4);
  EXPECT_EQ(frameUpdates, 8);
  EXPECT_NEAR(t.position().x, 10 * 4 * kFixed, 1e-4f);
  EXPECT_NEAR(late, 8.0f / 32.0f, 1e-5f);
}

TEST_F(TweenTest, TimeScaleIndependence) {
  scene.time().setTimeScale(0.5f);
  float scaled = 0, independent = 0, fixedIndependent = 0;
  Tween::Virtual<float>(scene, 0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  Tween::Virtual<float>(scene, 0.0f, 1.0f, 1.0f, [&](float v) { independent = v; })
      .SetEase(Ease::Linear)
      .SetUpdate(true);
  Tween::Virtual<float>(scene, 0.0f, 1.0f, 1.0f, [&](float v) { fixedIndependent = v; })
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Fixed, true);
  Frames(4);  // 0.5 s of real time, 0.25 s of game time
  EXPECT_NEAR(scaled, 0.25f, 1e-5f);
  EXPECT_NEAR(independent, 0.5f, 1e-5f);
  EXPECT_NEAR(fixedIndependent, 0.5f, 1e-5f);

  // With game time stopped, two more frames add 0.25 s of real time to the independent tween and
  // nothing to the scaled one.
  scene.time().setTimeScale(0);
  Frames(2);
  EXPECT_NEAR(scaled, 0.25f, 1e-5f);
  EXPECT_NEAR(independent, 0.75f, 1e-5f);
}

TEST_F(TweenTest, DelayWaitsAndStartValueIsReadWhenItEnds) {
  Transform& t = Make().transform();
  // The delay lasts two frames, so the position set after the first one becomes the start. Half
  // the duration later z is 2 + 0.5 * (4 - 2) = 3; a start read at creation would give 2.
  Tween::Move(t, {0, 0, 4}, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
  Frames(1);
  t.setPosition({0, 0, 2});  // moved during the delay: the tween starts from here
  Frames(1);
  ExpectNear3(t.position(), {0, 0, 2});
  Frames(4);
  ExpectNear3(t.position(), {0, 0, 3});
}

TEST_F(TweenTest, TransformTweens) {
  struct Case {
    const char* name;
    std::function<Tween(Transform&)> make;
    std::function<Vector3(const Transform&)> read;
    Vector3 half, end;
  };
  const Case cases[] = {
      {"move", [](Transform& t) { return Tween::Move(t, {2, 4, 0}, 1); }, [](const Transform& t) { return t.position(); },
       {1, 2, 0}, {2, 4, 0}},
      {"local move of a child", [](Transform& t) { return Tween::LocalMove(t, {0, 2, 0}, 1); },
       [](const Transform& t) { return t.localPosition(); }, {0, 1, 0}, {0, 2, 0}},
      {"move y keeps x and z", [](Transform& t) { return Tween::MoveY(t, 4, 1); },
       [](const Transform& t) { return t.position(); }, {0, 2, 0}, {0, 4, 0}},
      {"relative move", [](Transform& t) { return Tween::Move(t, {0, 0, -2}, 1).SetRelative(); },
       [](const Transform& t) { return t.position(); }, {0, 0, -1}, {0, 0, -2}},
      {"scale", [](Transform& t) { return Tween::Scale(t, 3.0f, 1); }, [](const Transform& t) { return t.localScale(); },
       {2, 2, 2}, {3, 3, 3}},
      {"scale x", [](Transform& t) { return Tween::ScaleX(t, 0.5f, 1); },
       [](const Transform& t) { return t.localScale(); }, {0.75f, 1, 1}, {0.5f, 1, 1}},
      {"full turns beyond 360", [](Transform& t) { return Tween::LocalRotate(t, {0, 720, 0}, 1, RotateMode::FastBeyond360); },
       [](const Transform& t) { return t.forward(); }, {0, 0, 1}, {0, 0, 1}},
      {"shortest way", [](Transform& t) { return Tween::LocalRotate(t, {0, 270, 0}, 1); },
       [](const Transform& t) { return t.forward(); }, {-std::sqrt(0.5f), 0, std::sqrt(0.5f)}, {-1, 0, 0}},
  };
  // "Shortest way" turns to 270 degrees by going back 90, so halfway it stands at -45 degrees and
  // faces (-0.707, 0, 0.707). The 720 degree case has made one whole turn by then and faces
  // forward again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Under a moved and turned parent, so world and local values differ.
    GameObject& parent = Make("Parent");
    parent.transform().SetPositionAndRotation({5, 0, 0}, Quat::Euler(0, 90, 0));
    GameObject& go = Make("Child");
    // Only the local move is parented, since its target is in the parent's space. The name is
    // wrapped in std::string because comparing two char pointers would compare addresses, not
    // text.
    if (c.name == std::string("local move of a child")) go.transform().SetParent(&parent.transform(), false);
    c.make(go.transform()).SetEase(Ease::Linear);
    Frames(4);
    ExpectNear3(c.read(go.transform()), c.half);
    Frames(4);
    ExpectNear3(c.read(go.transform()), c.end);
  }
}

TEST_F(TweenTest, BeyondThreeSixtyPassesThroughTheTurns) {
  Transform& t = Make().transform();
  Tween::LocalRotate(t, {0, 360, 0}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  // Sampling inside the turn matters because a full turn begins and ends facing the same way.
  Frames(2);  // a quarter: 90 degrees
  ExpectNear3(t.forward(), {1, 0, 0});
  Frames(2);
  ExpectNear3(t.forward(), {0, 0, -1});
}

TEST_F(TweenTest, ValueTweensThroughGetterAndSetter) {
  int count = 20;
  Color color = Color::black();
  Tween::To<int>(scene, [&] { return count; }, [&](int v) { count = v; }, 25, 1.0f).SetEase(Ease::Linear);
  Tween::To<Color>(scene, [&] { return color; }, [&](Color c) { color = c; }, Color(1, 0.5f, 0, 0), 1.0f)
      .SetEase(Ease::Linear);
  // The alpha goes from 1 to 0, so after 3/8 it is 0.625. For the integer, truncation would give
  // 21 instead of 22.
  Frames(3);  // 3/8 of the way: 21.875 rounds to 22
  EXPECT_EQ(count, 22);
  EXPECT_NEAR(color.g, 0.1875f, 1e-6f);
  EXPECT_NEAR(color.a, 0.625f, 1e-6f);
  Frames(5);
  EXPECT_EQ(count, 25);
  EXPECT_EQ(color, Color(1, 0.5f, 0, 0));
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutCallbacks) {
  GameObject& go = Make();
  Tween t = Record(Tween::Move(go.transform(), {1, 1, 1}, 1.0f));
  Frames(1);
  // Neither "kill" nor "complete" may be logged for a destroyed target. The two frames that follow
  // leave room for the destruction and for the manager to drop the tween.
  scene.Destroy(go);
  Frames(1);
  Frames(1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, KillByTargetObjectOrItsGameObject) {
  GameObject& a = Make("A");
  GameObject& b = Make("B");
  Tween::Move(a.transform(), {1, 0, 0}, 1);
  Tween::Scale(a.transform(), 2.0f, 1);
  Tween other = Tween::Move(b.transform(), {1, 0, 0}, 1);
  float v = 0;
  Tween virtualWithTarget = Tween::Virtual<float>(scene, 0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetTarget(a);
  EXPECT_TRUE(Tween::IsTweening(a.transform()));
  // Matches the two tweens made on the transform, but not the virtual one, whose target is the
  // GameObject itself. That one is left for the call with a, which therefore returns 1.
  EXPECT_EQ(Tween::KillTweensOf(a.transform()), 2);
  EXPECT_TRUE(virtualWithTarget.IsActive());
  EXPECT_EQ(Tween::KillTweensOf(a), 1);
  EXPECT_FALSE(Tween::IsTweening(a));
  EXPECT_TRUE(other.IsActive());
  Frames(4);
  ExpectNear3(a.transform().position(), {0, 0, 0});
}

TEST_F(TweenTest, OldHandlesStayDeadWhenTheirSlotIsReused) {
  float a = 0, b = 0;
  // A zero duration lets the tween finish in an update of 0 s, which frees its slot for the second
  // tween. Since both ids then share an index, the index alone cannot tell a live handle from a
  // dead one.
  Tween first = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 0.0f, [&](float v) { a = v; }).SetUpdate(UpdateType::Manual);
  tweens.ManualUpdate(0);
  ASSERT_FALSE(first.IsActive());
  Tween second = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [&](float v) { b = v; })
                     .SetEase(Ease::Linear)
                     .SetUpdate(UpdateType::Manual);
  EXPECT_EQ(first.id().index, second.id().index);  // the slot came back
  first.Kill();
  first.SetLoops(5);
  tweens.ManualUpdate(0.5f);
  EXPECT_TRUE(second.IsActive());
  EXPECT_NEAR(b, 0.5f, 1e-6f);
  EXPECT_FALSE(TweenHandle().IsActive());
}

// The chain a looping mover builds: each completion starts the next move on the same target,
// and a callback may kill its own tween.
TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  Transform& t = Make().transform();
  int legs = 0;
  std::function<void()> leg = [&] {
    ++legs;
    Tween::Move(t, legs % 2 ? Vector3(1, 0, 0) : Vector3(0, 0, 0), 0.25f).OnComplete(leg);
  };
  leg();
  // Each leg takes two frames, so eight frames finish four legs and the callback chain reaches
  // five; the bound of 4 leaves one to spare. Nothing stops the chain, so it keeps moving t during
  // the frames run below.
  Frames(8);
  EXPECT_GE(legs, 4);

  // Declared before the assignment so that the lambda can capture it by reference; by the first
  // update it holds the finished handle.
  Tween self;
  int updates = 0;
  self = Tween::Virtual<float>(scene, 0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] {
    ++updates;
    self.Kill();
  });
  Frames(3);
  EXPECT_EQ(updates, 1);
}

TEST_F(TweenTest, ExceptionsInCallbacksAreLoggedAndTheTweenGoesOn) {
  float value = 0;
  Tween t = Tween::Virtual<float>(tweens, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetUpdate(UpdateType::Manual)
                .OnStart([] { throw std::runtime_error("boom"); });
  // The exception from the start callback must not leave this call, and the same update must still
  // write the value.
  tweens.ManualUpdate(0.5f);
  EXPECT_NEAR(value, 0.5f, 1e-6f);
  EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, FactoriesWithoutAManagerReturnAnEmptyHandle) {
  // The target belongs to this scene, which has no TweenManager, and not to the fixture's scene,
  // which has one.
  Scene bare;
  Transform& t = bare.CreateGameObject("X").transform();
  Tween tween = Tween::Move(t, {1, 0, 0}, 1);
  EXPECT_FALSE(tween.IsActive());
  tween.SetEase(Ease::Linear).Kill();  // harmless
}
