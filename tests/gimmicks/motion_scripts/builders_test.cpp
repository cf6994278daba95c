// Scenery built from templates: the ring stack's choice of template per ring and the factory's row
// at absolute x positions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gimmicks/motion_scripts/builders.h"
#include "motion_scene.h"
#include "tests/support/log_recorder.h"

namespace {

// Index of the template an instantiated copy came from ("T2(Clone)" -> 2).
int TemplateOf(const engine::GameObject& copy) { return copy.name()[1] - '0'; }

}  // namespace

// Six fixed seeds keep the draws repeatable. Rings 4, 9 and 11 have a set template, so each stack
// leaves nine free rings and the test sees 54 free draws in all, enough for templates 0, 1 and 2
// each to turn up.
TEST(RingsTest, TwelveRingsTakeTemplateTwoAtRingsFourNineAndElevenAndNeverTheLast) {
  std::set<int> drawn;
  for (int seed : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(seed);
    motion_test::MotionScene s;
    // The seed has to be set before the first Frame, because that frame builds the stack and uses
    // up the draws.
    s.scene.random().InitState(seed);
    auto& stack = s.Make("Stack", {0, 20, 0}).AddComponent<Rings>();
    // The digit at index 1 of each name is what TemplateOf reads back from the copy. The templates
    // stand at x 50, so a copy that kept its template's place would fail the position check below.
    for (const char* name : {"T0", "T1", "T2", "T3"}) stack.rings.emplace_back(s.Make(name, {50, 0, 0}));
    stack.ringNumber = 12;
    s.scene.Frame();
    engine::Transform& root = stack.transform();
    ASSERT_EQ(root.childCount(), 12);
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      engine::Transform& ring = *root.GetChild(i);
      const int from = TemplateOf(ring.gameObject());
      EXPECT_NE(from, 3) << "the last template is never drawn";
      // The set rings stay out of the set, so template 2 has to be drawn by a free ring before the
      // final check can pass.
      if (i == 4 || i == 9 || i == 11) EXPECT_EQ(from, 2);
      else drawn.insert(from);
      motion_test::ExpectVectorNear(ring.localPosition(), {0, static_cast<float>(-i), 0}, 1e-5f);
      const engine::Vector3 up = engine::Quat::Rotate(ring.localRotation(), engine::kVectorUp);
      motion_test::ExpectVectorNear(up, engine::kVectorUp, 1e-4f);  // turned about y only
    }
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "the draw covers every template but the last";
}

// The limits are tested on both sides. Four rings have indices 0 to 3 and two templates are
// enough; a fifth ring is index 4, which takes template 2 and so needs three. One template is too
// few even for one ring, since the last is never drawn. 1000 copies build and 1001 do not.
TEST(RingsTest, TooFewTemplatesOrTooManyRingsIsReportedAndBuildsNothing) {
  struct Case {
    int templates, ringNumber;
    const char* problem;  // null: it builds
  } cases[] = {{2, 4, nullptr},
               {2, 5, "Stack: Rings.rings: ringNumber 5 needs at least 3 templates; it has 2"},
               {1, 1, "Stack: Rings.rings: ringNumber 1 needs at least 2 templates; it has 1"},
               {3, 12, nullptr},
               {3, 1000, nullptr},
               {3, 1001, "Stack: Rings.ringNumber: is 1001; at most 1000 copies"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.templates) + " templates, " + std::to_string(c.ringNumber) + " rings");
    motion_test::MotionScene s;
    engine::testing::LogRecorder log;
    auto& stack = s.Make("Stack").AddComponent<Rings>();
    for (int i = 0; i < c.templates; ++i) stack.rings.emplace_back(s.Make("T", {50, 0, 0}));
    stack.ringNumber = c.ringNumber;
    s.scene.Frame();
    // A refused stack has no children at all, not a part of the row.
    EXPECT_EQ(stack.transform().childCount(), c.problem ? 0 : c.ringNumber);
    if (c.problem) EXPECT_TRUE(log.contains(engine::LogType::Error, c.problem));
    else EXPECT_EQ(log.count(engine::LogType::Error), 0);
  }
}

// The expected x is initPos.x + i * interval, so -1, 1 and 3 for every ownX. Y and z are added to
// the factory's own: 2 + 0.5 = 2.5 and 5 + 1 = 6.
TEST(TemplateFactoryTest, CopiesStandAtAbsoluteXWhateverTheFactorysOwnX) {
  for (float ownX : {0.0f, 7.0f, -3.5f}) {
    SCOPED_TRACE(ownX);
    motion_test::MotionScene s;
    engine::GameObject& crate = s.Make("Crate", {0, -30, 0});
    auto& factory = s.Make("Factory", {ownX, 2, 5}).AddComponent<TemplateFactory>();
    // If the copies were placed in the factory's turned space, their offsets would swing by 45
    // degrees and they would face 75 degrees instead of the 30 checked below.
    factory.transform().setRotation(engine::Quat::Euler(0, 45, 0));  // its own turn changes nothing
    factory.prefab = engine::Ref<engine::GameObject>(crate);
    factory.number = 3;
    factory.interval = 2;
    factory.initPos = {-1, 0.5f, 1};
    factory.initQuaternion = {0, 30, 0};
    factory.scale = {0.5f, 1, 2};
    s.scene.Frame();
    ASSERT_EQ(factory.transform().childCount(), 3);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const engine::Transform& copy = *factory.transform().GetChild(i);
      motion_test::ExpectVectorNear(copy.position(), {-1.0f + 2.0f * static_cast<float>(i), 2.5f, 6}, 1e-4f);
      EXPECT_LT(motion_test::AngleTo(copy, {0, 30, 0}), 0.01f);
      motion_test::ExpectVectorNear(copy.localScale(), {0.5f, 1, 2}, 1e-6f);
    }
  }
}
