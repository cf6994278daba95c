// The mole of the machines kit: each rise starts at a hiding spot, goes up by moveDistance over
// moveTime and back down over moveTime, one rise at a time, only ever at its spots.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "gimmicks/machines/mole.h"
#include "machine_scene.h"
#include "tests/support/log_recorder.h"

namespace {

using engine::Vector3;

struct MoleScene : machines_test::MachineScene {
  std::vector<engine::GameObject*> spots;
  // The mole starts at y 5, away from the hiding spots used here, so its position tells whether it
  // ever came out.
  engine::GameObject& object = Make("Mole", {0, 5, 0});
  mogura* mole = nullptr;

  // `withBody`: a kinematic body moved on the physics step, as an enemy's; else the bare object.
  MoleScene(const std::vector<Vector3>& at, bool withBody, float moveTime, float moveDistance,
            engine::Ease ease = engine::Ease::Linear) {
    if (withBody) {
      object.AddComponent<engine::BoxCollider>();
      object.AddComponent<engine::Rigidbody>().setIsKinematic(true);
    }
    mole = &object.AddComponent<mogura>();
    // The hiding objects go into the list in the order given, so entry i of the mole's list stands
    // at position i of the argument.
    for (const Vector3& p : at) {
      spots.push_back(&Make("Hide", p));
      mole->hideObjects.emplace_back(*spots.back());
    }
    // The settings are written before any frame runs, because the mole checks them when it starts.
    mole->moveTime = moveTime;
    mole->moveDistance = moveDistance;
    mole->easeType = ease;
  }
  Vector3 at() const { return object.transform().position(); }
};

}  // namespace

TEST(PoppingMoleTest, RisesByItsDistanceOverItsTimeAndSinksBackAtTheSpotBehindItsHidingObject) {
  struct Case {
    const char* name;
    bool withBody;
    float moveTime, moveDistance;
    engine::Ease ease;
  };
  const Case cases[] = {
      {"a body, linear", true, 1.0f, 2.0f, engine::Ease::Linear},
      {"a body, eased", true, 0.6f, 1.5f, engine::Ease::OutQuad},
      {"no body, linear", false, 0.5f, 3.0f, engine::Ease::Linear},
      {"no body, eased", false, 0.8f, 1.0f, engine::Ease::InOutSine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleScene s({{2, -1, 3}}, c.withBody, c.moveTime, c.moveDistance, c.ease);
    // The mole comes up 1.5 further along z than its hiding object: 3 + 1.5 = 4.5.
    const Vector3 spot{2, -1, 4.5f};
    // A frame of movement at the steepest ease (three times the mean) is what sampling can be off by.
    const float slack = 3 * c.moveDistance * 0.02f / c.moveTime;
    s.scene.Frame();  // starts and puts it at the spot
    EXPECT_EQ(s.mole->selectedPos, spot);
    // The slack differs by case: 3 × 2 × 0.02 / 1 = 0.12 for the first, and 3 × 3 × 0.02 / 0.5 =
    // 0.36 for the third.
    EXPECT_NEAR(s.at().y, spot.y, slack);
    const double start = s.Now();
    // The loop stops 0.03 s early, so its last sample, up to one frame later, still belongs to the
    // first rise. Beyond twice moveTime the expected curve no longer holds.
    while (s.Now() - start < 2 * c.moveTime - 0.03) {
      s.scene.Frame();
      const float t = static_cast<float>(s.Now() - start);
      // The way down runs the same ease from its beginning and subtracts it from 1. In the first
      // case t = 1.25 gives 1 − 0.25 = 0.75, so y is −1 + 2 × 0.75 = 0.5.
      const float up = t < c.moveTime ? engine::EvaluateEase(c.ease, t, c.moveTime)
                                      : 1 - engine::EvaluateEase(c.ease, t - c.moveTime, c.moveTime);
      EXPECT_NEAR(s.at().y, spot.y + c.moveDistance * up, slack) << "at " << t << " s";
      EXPECT_NEAR(s.at().x, spot.x, 1e-4f);
      EXPECT_NEAR(s.at().z, spot.z, 1e-4f);
      EXPECT_EQ(s.mole->rises(), 1);
      EXPECT_TRUE(s.mole->isMoving);
    }
    s.RunSeconds(0.1);
    EXPECT_EQ(s.mole->rises(), 2) << "rises again once back";
    // Less than 0.1 s into the second rise the mole must still be in the lower half, so it began
    // again from the spot and not from the top.
    EXPECT_LT(s.at().y, spot.y + c.moveDistance / 2);
  }
}

TEST(PoppingMoleTest, ComesUpOnlyAtItsSpotsOneRiseAtATimeUsingEveryOne) {
  const std::vector<Vector3> hides{{-2, -1, 0}, {0, -1, 2}, {2, -1, 0}};
  // A rise lasts 0.1 s up and 0.1 s down, so the 12 s below have room for 60 at most. The limit of
  // 45 leaves time for frames lost between rises.
  MoleScene s(hides, true, 0.1f, 1.0f);
  std::set<int> used;
  int rises = 0;
  double lastRise = -1;
  for (int frame = 0; frame < 600; ++frame) {
    s.scene.Frame();
    const int now = s.mole->rises();
    // The counter is read once a frame, so a jump of two would hide a rise from the checks below.
    ASSERT_LE(now - rises, 1) << "two rises in one frame";
    if (now == rises) continue;
    rises = now;
    if (lastRise >= 0) {
      EXPECT_GE(s.Now() - lastRise, 0.2 - 1e-6) << "a rise began before the last one ended";
    }
    lastRise = s.Now();
    // The chosen position is matched against each hiding object moved by 1.5 along z. If none
    // fits, the index stays −1 and the test stops.
    int which = -1;
    for (int i = 0; i < 3; ++i)
      if (s.mole->selectedPos == hides[static_cast<std::size_t>(i)] + Vector3{0, 0, 1.5f}) which = i;
    ASSERT_GE(which, 0) << "came up away from every spot";
    used.insert(which);
    // On the frame that begins a rise the mole stands exactly at the chosen spot, before any
    // upward movement.
    machines_test::ExpectVectorNear(s.at(), s.mole->selectedPos, 1e-4f);
  }
  EXPECT_GE(rises, 45);
  EXPECT_EQ(used.size(), 3u);
}

TEST(PoppingMoleTest, AStruckMoleStaysWhereItWasHit) {
  MoleScene s({{0, -1, 0}}, true, 1.0f, 2.0f);
  Enemy& enemy = s.object.AddComponent<Enemy>();
  s.scene.Frame();
  // Halfway through the 1 s climb of 2 units the mole is near y −1 + 1 = 0, clearly out of its
  // hole.
  s.RunSeconds(0.5);
  enemy.killed = true;
  // The mole gets one frame to notice the hit before its resting place is recorded.
  s.scene.Frame();
  const Vector3 hit = s.at();
  EXPECT_GT(hit.y, -0.5f);
  // A full rise takes 2 s, so a mole that was still active would have moved and started a second
  // one by now.
  s.RunSeconds(3);
  machines_test::ExpectVectorNear(s.at(), hit, 1e-4f);
  EXPECT_EQ(s.mole->rises(), 1);
  EXPECT_FALSE(s.mole->isMoving);
}

TEST(PoppingMoleTest, BadSettingsAreNamedAndTheMoleStaysPut) {
  struct Case {
    const char* name;
    std::vector<Vector3> spots;
    float moveTime;
    bool dropSpot;  // a listed spot that is gone by start
    const char* error;
  };
  const Case cases[] = {
      {"no spots", {}, 1, false, "Mole: mogura.hideObjects: is empty: the mole has nowhere to come out"},
      {"an empty entry", {{0, 0, 0}}, 1, true, "Mole: mogura.hideObjects: entry 0 is not set"},
      {"no time", {{0, 0, 0}}, 0, false, "Mole: mogura.moveTime: must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleScene s(c.spots, true, c.moveTime, 1);
    // The entry is emptied but stays in the list, which is a different error from an empty list.
    // It has to happen before the first frame, when the list is checked.
    if (c.dropSpot) s.mole->hideObjects[0] = nullptr;
    engine::testing::LogRecorder log;
    s.RunSeconds(1);
    EXPECT_TRUE(log.contains(engine::LogType::Error, c.error));
    EXPECT_EQ(s.mole->rises(), 0);
    // The mole must remain at its own starting place and not even be moved to a hiding spot.
    machines_test::ExpectVectorNear(s.at(), {0, 5, 0}, 1e-4f);
  }
}
