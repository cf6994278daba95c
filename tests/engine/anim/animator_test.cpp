/*
 * Checks how an Animator plays clips, follows controller transitions and finds the objects its
 * tracks name. The fixture writes JSON clips and a controller into an asset directory, and
 * AnimationSystem advances the animator on a fixed clock, so poses can be worked out by hand.
 * Tests run scene frames, or call Update themselves when they need their own time step. Expected
 * positions follow from linear movement between two keys, scaled by state and animator speed.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/register.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

using namespace engine;

namespace {

// A figure: Root (animator) / Body / Head, on a 1/8 s frame clock.
class AnimatorTest : public ::testing::Test {
 protected:
  // Types are registered and files written before a test loads anything. Walk moves Body by 4
  // units of x per second and wraps after 1 s; Raise lifts Head by 1 unit of y per second and
  // stops after 2 s.
  AnimatorTest() {
    RegisterAnimTypes();
    scene.time().setClock(std::make_unique<FixedStepClock>(0.125));
    scene.AddSystem<AnimationSystem>(scene);
    root = &scene.CreateGameObject("Root");
    body = &scene.CreateGameObject("Body", &root->transform());
    head = &scene.CreateGameObject("Head", &body->transform());
    dir.Write("Animations/Walk.anim",
              R"({"length": 1, "loop": true, "tracks": [{"path": "Body", "position": [[0, 0, 0, 0], [1, 4, 0, 0]]}]})");
    dir.Write("Animations/Raise.anim",
              R"({"length": 2, "tracks": [{"path": "Body/Head", "position": [[0, 0, 0, 0], [2, 0, 2, 0]]}]})");
    dir.Write("Animations/Enemy.controller", R"({
      "parameters": [{"name": "Idle", "type": "Bool"}, {"name": "Hit", "type": "Trigger"}],
      "layers": [{"name": "Base", "defaultState": "Default",
        "states": [{"name": "Default", "clip": "Animations/Walk"}, {"name": "Idle", "clip": null},
                   {"name": "Hit", "clip": "Animations/Raise", "speed": 2}],
        "transitions": [{"from": "Default", "to": "Idle", "conditions": [{"parameter": "Idle", "mode": "If"}]},
                        {"from": "Idle", "to": "Default", "conditions": [{"parameter": "Idle", "mode": "IfNot"}]},
                        {"from": "Any", "to": "Hit", "conditions": [{"parameter": "Hit", "mode": "If"}]}]}]})");
  }

  // Sets the runtime controller at once, so a test can set parameters or call Update without
  // running a frame first.
  Animator& MakeAnimator() {
    Animator& a = root->AddComponent<Animator>();
    a.controller = resources.Load<AnimatorController>("Animations/Enemy");
    a.setRuntimeAnimatorController(a.controller);
    return a;
  }
  float BodyX() const { return body->transform().localPosition().x; }
  float HeadY() const { return head->transform().localPosition().y; }

  // resources takes its root from dir in its initializer, so dir has to be declared first.
  testing_support::AssetDir dir;
  Resources resources{dir.root()};
  Scene scene;
  GameObject* root = nullptr;
  GameObject* body = nullptr;
  GameObject* head = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, PlaysTheDefaultStateEveryFrame) {
  Animator& a = MakeAnimator();
  ASSERT_TRUE(a.runtimeAnimatorController());
  scene.RunFrames(2);  // 0.25 s
  EXPECT_NEAR(BodyX(), 1.0f, 1e-5f);
  a.setSpeed(2);
  scene.RunFrames(3);  // + 0.75 s: 1 s into a 1 s loop
  EXPECT_NEAR(BodyX(), 0.0f, 1e-5f);
  // The pose wraps to 0 but normalizedTime does not: 0.25 + 2 * 0.375 = 1.0.
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo().normalizedTime, 1.0f, 1e-5f);
  // A disabled animator must hold its pose; another frame at speed 2 would put x at 1.
  a.setEnabled(false);
  scene.RunFrames(1);
  EXPECT_NEAR(BodyX(), 0.0f, 1e-5f);
}

// The game's clip swap: an override puts another clip into "Default", played from the asked time.
TEST_F(AnimatorTest, OverrideClipPlaysInDefaultAtTheRequestedNormalisedTime) {
  Animator& a = MakeAnimator();
  scene.RunFrames(1);
  auto over = std::make_shared<AnimatorOverrideController>(a.runtimeAnimatorController());
  over->SetClip("Default", resources.Load<AnimationClip>("Animations/Raise"));
  a.setRuntimeAnimatorController(over);
  a.Rebind();
  a.Update(0);
  // The zero-length updates apply the pose without moving time, so 0.25 here means 0.25 * 2 s =
  // 0.5 s into Raise, where Head is at y = 0.5.
  a.Play("Default", 0, 0.25f);
  a.Update(0);
  EXPECT_NEAR(HeadY(), 0.5f, 1e-5f);
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.name, "Default");
  EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(info.length, 2);
  EXPECT_FALSE(info.loop);
  scene.RunFrames(4);  // + 0.5 s
  EXPECT_NEAR(HeadY(), 1.0f, 1e-5f);
  scene.RunFrames(20);  // a clip that does not loop holds its end
  EXPECT_NEAR(HeadY(), 2.0f, 1e-5f);
  EXPECT_EQ(over->GetClip("Default")->name, "Raise");
  EXPECT_EQ(over->GetClip("Hit")->name, "Raise");  // not overridden: the base's clip
}

TEST_F(AnimatorTest, ParametersDriveTransitionsAndTriggersAreConsumed) {
  Animator& a = MakeAnimator();
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* state;
  };
  // The rows share one animator and build on each other: a row starts in the state the previous
  // one left, so their order matters.
  const Step steps[] = {
      {"starts in the default state", [] {}, "Default"},
      {"bool set", [&] { a.SetBool("Idle", true); }, "Idle"},
      {"bool cleared", [&] { a.SetBool("Idle", false); }, "Default"},
      {"trigger", [&] { a.SetTrigger("Hit"); }, "Hit"},
      {"trigger consumed: stays", [] {}, "Hit"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    a.Update(0.01f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo().name, s.state);
  }
  EXPECT_FALSE(a.GetBool("Hit"));
  // The "Hit" state runs at twice the speed.
  a.Update(0.5f);
  // The update that takes the transition leaves "Hit" at time 0, so the later 0.01 s and 0.5 s are
  // what count: 0.51 * 2 = 1.02.
  EXPECT_NEAR(HeadY(), 1.02f, 1e-4f);
}

TEST_F(AnimatorTest, ParametersSurviveAnOverrideAndUnknownNamesAreReported) {
  engine::testing::LogRecorder log;
  Animator& a = MakeAnimator();
  a.SetBool("Idle", true);
  // The override wraps the controller in use, so the parameters are the same and their values have
  // to carry over the swap.
  a.setRuntimeAnimatorController(std::make_shared<AnimatorOverrideController>(a.runtimeAnimatorController()));
  EXPECT_TRUE(a.GetBool("Idle"));
  a.SetFloat("Nope", 1);
  a.Play("Nowhere");
  // One unknown parameter and one unknown state make two. The recorder was there before the
  // controller loaded, so a warning from loading would break the count too.
  EXPECT_EQ(log.count(LogType::Warning), 2);
}

TEST_F(AnimatorTest, HumanoidBoneMap) {
  Animator& a = MakeAnimator();
  // Paths start at the animator's object: an empty path means that object itself, and a path that
  // leads nowhere gives null, as does a bone with no entry.
  a.humanBones = {{HumanBodyBones::Head, "Body/Head"}, {HumanBodyBones::Hips, ""}, {HumanBodyBones::LeftHand, "Body/Missing"}};
  EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::Head), &head->transform());
  EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::Hips), &root->transform());
  EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::LeftHand), nullptr);
  EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::RightHand), nullptr);
  EXPECT_TRUE(a.isHuman());
}

TEST_F(AnimatorTest, BrokenFilesAreRefusedWithThePlace) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;
  };
  // The expected text includes the place where the check can tell it: in the first row the second
  // key is earlier (0.2 after 0.5), so index 1 is named, counting from zero.
  const Case cases[] = {
      {"Animations/A.anim", R"({"tracks": [{"path": "X", "rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]})",
       "tracks[0].rotation[1]: key times must not decrease"},
      {"Animations/B.anim", R"({"length": 1, "tracks": [{"path": "X", "position": [[0, 1, 2]]}]})",
       "expected [time, x, y, z]"},
      {"Animations/C.anim", R"({"lenght": 1})", "unknown key"},
      {"Animations/D.controller", R"({"layers": [{"states": [{"name": "S", "clip": "Animations/None"}]}]})",
       "asset 'Animations/None' not found"},
      {"Animations/E.controller",
       R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "T"}]}]})",
       "names a state the layer does not have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    engine::testing::LogRecorder log;
    dir.Write(c.file, c.text);
    // Load takes the path without its extension, so "Animations/A.anim" becomes "Animations/A";
    // the extension decides which asset type is asked for.
    const std::string path = std::string(c.file).substr(0, std::string(c.file).find('.'));
    if (std::string(c.file).ends_with(".anim"))
      EXPECT_FALSE(resources.Load<AnimationClip>(path));
    else
      EXPECT_FALSE(resources.Load<AnimatorController>(path));
    EXPECT_TRUE(log.contains(LogType::Error, c.expected));
  }
}

TEST(AnimationSamplesTest, ShippedSamplesLoad) {
  RegisterAnimTypes();
  engine::testing::LogRecorder log;
  Resources resources(std::filesystem::path(STRETCHY_SOURCE_DIR) / "assets");
  auto controller = resources.Load<AnimatorController>("Animations/Samples/Sample");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->layers()[0].states.size(), 2u);
  EXPECT_TRUE(resources.Load<AnimationClip>("Animations/Samples/Bob")->loop);
  EXPECT_EQ(log.problems(), 0);
}
