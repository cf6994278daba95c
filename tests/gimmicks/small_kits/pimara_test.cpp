// The Pimara kit: props fastened to the chosen bone, the carousel's layout and turn, and the shake
// that puts its target back when stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/debug.h"
#include "gimmicks/small_kits/pimara.h"
#include "small_kits_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using small_kits_test::SmallKitsScene;

// A figure whose animator maps the head and both hands, each bone a named child.
struct Figure {
  // The references and pointers are into the scene's own objects, so a Figure is usable only while
  // its scene lives. The model is declared first because the members after it are parented to its
  // transform as they are initialised.
  engine::GameObject& model;
  engine::Transform *head, *left, *right;
  Figure(SmallKitsScene& s, bool withHands)
      : model(s.Make("Model")),
        head(&s.Make("Head", {0, 1.7f, 0}, &s.Make("Pelvis", {0, 1, 0}, &model.transform()).transform()).transform()),
        left(&s.Make("Hand_L", {-0.5f, 1, 0}, &model.transform()).transform()),
        right(&s.Make("Hand_R", {0.5f, 1, 0}, &model.transform()).transform()) {
    auto& a = model.AddComponent<engine::Animator>();
    a.humanBones.push_back({engine::HumanBodyBones::Head, "Pelvis/Head"});
    // Without hands the two hand objects still stand in the hierarchy. Only their entries in the
    // bone map are absent, so a lookup of a hand bone fails on the mapping.
    if (withHands) {
      a.humanBones.push_back({engine::HumanBodyBones::LeftHand, "Hand_L"});
      a.humanBones.push_back({engine::HumanBodyBones::RightHand, "Hand_R"});
    }
    // The paths are relative to the model's transform, and the list is complete before Rebind
    // runs.
    a.Rebind();
  }
};

}  // namespace

TEST(AttachToBoneTest, ThePropBecomesAChildOfTheChosenBoneAtItsOffsets) {
  struct Case {
    const char* what;
    bool hand;
    bool left;
  };
  const Case cases[] = {{"head", false, false}, {"left hand", true, true}, {"right hand", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallKitsScene s;
    Figure f(s, true);
    // The prop starts far from each bone and without a parent, so the parent and pose checked
    // below can come only from the attaching.
    engine::GameObject& prop = s.Make("Hat", {9, 9, 9});
    engine::GameObject& holder = s.Make("Holder");
    // Both components are filled in through the head type, from which the hand type derives, so
    // the fields they share are set in one place.
    Pimara::AttachToHead* attach = nullptr;
    if (c.hand) {
      auto& h = holder.AddComponent<Pimara::AttachToHand>();
      h.attachToLeftHand = c.left;
      attach = &h;
    } else {
      attach = &holder.AddComponent<Pimara::AttachToHead>();
    }
    attach->humanoidModel = engine::Ref<engine::GameObject>(f.model);
    attach->objectToAttach = engine::Ref<engine::GameObject>(prop);
    attach->positionOffset = {0, 0.3f, 0};
    attach->rotationOffset = {0, 90, 0};
    // The fields are set after the component is added but before this first frame, which does the
    // attaching.
    s.scene.Frame();
    engine::Transform* bone = !c.hand ? f.head : c.left ? f.left : f.right;
    EXPECT_EQ(prop.transform().parent(), bone);
    kit_test::ExpectVectorNear(prop.transform().localPosition(), {0, 0.3f, 0}, 1e-5f);
    // The angle between the two rotations is compared, not their components, because a quaternion
    // and its negative stand for the same rotation.
    EXPECT_NEAR(engine::Quat::Angle(prop.transform().localRotation(), engine::Quat::Euler(0, 90, 0)), 0, 1e-2f);
  }
}

TEST(AttachToBoneTest, AMissingModelPropOrBoneIsReportedAndThePropStaysPut) {
  struct Case {
    bool model, prop, hands;
    const char* error;
  };
  const Case cases[] = {
      {false, true, true, "ヒューマノイドモデルまたはオブジェクトがアサインされていません。"},
      {true, false, true, "ヒューマノイドモデルまたはオブジェクトがアサインされていません。"},
      {true, true, false, "Handボーンが見つかりません。"},
  };
  // Each row breaks one thing: the model reference is left empty, then the prop reference, then
  // the hands are left out of the bone map. The first two share a message, while the third gets as
  // far as looking for the bone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    SmallKitsScene s;
    engine::testing::LogRecorder log;
    Figure f(s, c.hands);
    engine::GameObject& prop = s.Make("Ball");
    auto& h = s.Make("Holder").AddComponent<Pimara::AttachToHand>();
    if (c.model) h.humanoidModel = engine::Ref<engine::GameObject>(f.model);
    if (c.prop) h.objectToAttach = engine::Ref<engine::GameObject>(prop);
    s.scene.Frame();
    EXPECT_TRUE(log.contains(engine::LogType::Error, c.error));
    EXPECT_EQ(prop.transform().parent(), nullptr);
  }
}

TEST(CarouselMovementTest, ObjectsStartEvenlyRoundTheCentreAndTurnAtTheGivenSpeed) {
  SmallKitsScene s;
  engine::GameObject& centre = s.Make("Centre", {1, 0.5f, 2});
  auto& carousel = s.Make("Carousel").AddComponent<Pimara::CarouselMovement>();
  carousel.centerPoint = engine::Ref<engine::GameObject>(centre);
  carousel.radius = 2;
  carousel.speed = 45;
  // The riders all begin at one spot, so x and z must come from the layout. Their own height of 1
  // is kept and added to the centre's 0.5, which gives 1.5.
  for (int i = 0; i < 4; ++i) carousel.objects.emplace_back(s.Make("Rider", {0, 1, 0}));
  s.scene.Frame();  // start, then the first turn of one frame
  // Four riders share the circle, so the step between neighbours is 360 / 4 = 90 degrees.
  EXPECT_FLOAT_EQ(carousel.angleOffset, 90);
  // The single frame has already turned the ring by 45 * 0.02 = 0.9 degrees, so the riders are not
  // at their bare starting places.
  const float turned = 45 * 0.02f;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const engine::Vector3 p = carousel.objects[static_cast<std::size_t>(i)]->transform().position();
    EXPECT_NEAR(p.y, 1.5f, 1e-4f) << "its own height over the centre's";
    // The layout angle runs from x towards z: rider 0 starts at (3, 1.5, 2) and rider 1, at 90
    // degrees, at (1, 1.5, 4).
    const engine::Vector3 start{1 + 2 * std::cos(engine::Mathf::Deg2Rad * 90.0f * static_cast<float>(i)), 1.5f,
                                2 + 2 * std::sin(engine::Mathf::Deg2Rad * 90.0f * static_cast<float>(i))};
    kit_test::ExpectVectorNear(p, centre.transform().position() +
                                      engine::Quat::Rotate(engine::Quat::AngleAxis(turned, engine::kVectorUp),
                                                           start - centre.transform().position()),
                               1e-3f);
  }
  s.Seconds(2);
  const engine::Vector3 p = carousel.objects[0]->transform().position();
  // Two more seconds at 45 degrees a second make a quarter turn. The distance is taken in the xz
  // plane from the centre at (1, 2), so a radius that drifted from 2 over 100 small turns would
  // show.
  EXPECT_NEAR(std::hypot(p.x - 1, p.z - 2), 2, 1e-3f) << "stays on its circle";
}

TEST(ShakePositionTest, ShakesForEverAndStoppingWithCompletionPutsTheTargetBack) {
  SmallKitsScene s;
  engine::GameObject& sign = s.Make("Sign", {1, 2, 3});
  auto& shake = s.Make("Shaker").AddComponent<Pimara::ShakePosition>();
  shake.target = engine::Ref<engine::GameObject>(sign);
  shake.strength = {0.5f, 0.5f, 0};
  float furthest = 0;
  for (int i = 0; i < 100; ++i) {  // ten plays of the shake
    s.scene.Frame();
    // The largest excursion is kept because one sample might catch the sign just as it crosses its
    // resting place.
    furthest = std::max(furthest, std::abs(sign.transform().position().x - 1));
  }
  EXPECT_GT(furthest, 0.05f);
  EXPECT_TRUE(shake.shake.IsActive()) << "it restarts for ever";
  EXPECT_NEAR(sign.transform().position().z, 3, 1e-5f) << "no strength on z";
  shake.shake.Complete();
  // No frame runs between Complete and this check, so the position has to be restored within that
  // call.
  kit_test::ExpectVectorNear(sign.transform().position(), {1, 2, 3}, 1e-5f);
}
