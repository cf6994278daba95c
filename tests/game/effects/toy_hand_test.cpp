/*
 * Invokes the hand's punch event with chosen extensions and checks how the listening toy hand sets
 * the animation time and the arm's scale. The fixture fills in the references before its first
 * frame, because Start needs them. From then on the event is the only thing that moves the
 * animation, and destroying the toy has to end the subscription.
 */
#include "game/effects/toy_hand.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/scene.h"

namespace {

// A toy hand with reach 2 on a hand stand-in, its arm an animation of one second.
struct ToyHandTest : ::testing::Test {
  engine::Scene scene;
  HandPunchEvents& hand = scene.CreateGameObject("Hand").AddComponent<HandPunchEvents>();
  engine::GameObject& toy = scene.CreateGameObject("Toy");
  engine::GameObject& arm = scene.CreateGameObject("Arm", &toy.transform());
  engine::Animator& animator = toy.AddComponent<engine::Animator>();
  ToyHand& toyHand = toy.AddComponent<ToyHand>();

  ToyHandTest() {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->length = 1;
    animator.setRuntimeAnimatorController(engine::AnimatorController::Simple({{"Stretch", clip}}));
    arm.transform().setLocalScale({1, 2, 3});
    toyHand.hand = engine::Ref<HandPunchEvents>(hand);
    toyHand.animator = engine::Ref<engine::Animator>(animator);
    toyHand.scalingTransform = engine::Ref<engine::Transform>(arm.transform());
    toyHand.reach = 2;
    scene.Frame();  // Start: takes the scale, subscribes, stops the animator's own clock
  }
};

}  // namespace

TEST_F(ToyHandTest, TheExtensionScrubsTheAnimationAndStretchesBeyondTheReach) {
  EXPECT_EQ(toyHand.defaultScale, engine::Vector3(1, 2, 3));
  EXPECT_EQ(animator.speed(), 0.0f);
  // Up to the reach of 2 the time is extension / reach, not below 0, and the scale stays. Beyond
  // it the time stays at 1 and the default z of 3 grows by the same ratio: 3 / 2 gives 4.5.
  struct Case {
    float extension, time, scaleZ;
  } cases[] = {{1, 0.5f, 3}, {4, 1, 6}, {2, 1, 3}, {0, 0, 3}, {-1, 0, 3}, {3, 1, 4.5f}, {0.5f, 0.25f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    hand.onUpdatePunch.Invoke(c.extension);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo().normalizedTime, c.time);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Stretch");
    EXPECT_EQ(arm.transform().localScale(), engine::Vector3(1, 2, c.scaleZ));
  }
  scene.RunFrames(3);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo().normalizedTime, 0.25f) << "only the hand moves it";
}

TEST_F(ToyHandTest, AToyHandDestroyedBeforeItsHandStopsListening) {
  // The hand outlives the toy here, so a listener left behind would be called on a destroyed
  // component.
  scene.DestroyImmediate(toy);
  EXPECT_TRUE(hand.onUpdatePunch.empty());
  hand.onUpdatePunch.Invoke(1);
}
