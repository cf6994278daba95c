// The two whack-a-mole games: moles that never share a hole, the shared manager handed on, and a
// rising mole that moves along x only while it is down.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "count_scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gimmicks/counts/moles.h"
#include "tests/support/log_recorder.h"

namespace {

using counts_test::CountScene;
using Orvane::Tobrin::Mogura2;
using Orvane::Tobrin::Mogura2Manager;

// The holes stand 2 units apart along x, so three of them are at x 0, 2 and 4. The children must
// exist before the manager is added: the tests read its holes straight after this call, with no
// frame in between. Decoration is there to be passed over.
Mogura2Manager& MakeManager(CountScene& s, int holes) {
  engine::GameObject& board = s.Make("Board");
  for (int i = 0; i < holes; ++i) s.Make("Hole_", {2.0f * static_cast<float>(i), 0, 3}, &board);
  s.Make("Decoration", {9, 0, 9}, &board);
  return board.AddComponent<Mogura2Manager>();
}

// The mole begins at y -1.5, 2 units below its pop-up height. Its body is kinematic, so the script
// moves it and no contact pushes it off its hole. The fields are set before the first frame, when
// the script starts to use them.
Mogura2& MakeMole(CountScene& s, float startDelay) {
  engine::GameObject& o = s.Make("Mole", {0, -1.5f, 0});
  o.AddComponent<engine::CapsuleCollider>();
  o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
  auto& mole = o.AddComponent<Mogura2>();
  mole.startDelay = startDelay;
  mole.popUpHeight = 0.5f;
  mole.moveSpeed = 4;
  mole.aoriDelay = 0.4f;
  mole.moveDelay = 0.1f;
  return mole;
}

}  // namespace

TEST(Mogura2Test, TwoMolesOnThreeHolesNeverShareOneAndEveryHoleIsUsed) {
  CountScene s;
  Mogura2Manager& manager = MakeManager(s, 3);
  ASSERT_EQ(manager.holeCoordinates.size(), 3u) << "only the children named Hole_";
  Mogura2& a = MakeMole(s, 0.1f);
  // A different start delay keeps the two moles out of step, so one often draws a hole while the
  // other is sitting in its own.
  Mogura2& b = MakeMole(s, 0.3f);
  std::set<std::pair<float, float>> used;
  bool rose = false;
  // 3000 frames are 60 s of game time, enough for many draws by both moles.
  for (int frame = 0; frame < 3000; ++frame) {
    s.scene.Frame();
    // A mole can be between holes, and then its hole() means nothing, so the two are compared only
    // while both have one.
    if (a.hasHole() && b.hasHole()) {
      ASSERT_FALSE(a.hole() == b.hole()) << "frame " << frame;
    }
    for (const Mogura2* m : {&a, &b})
      if (m->hasHole()) {
        used.insert({m->hole().x, m->hole().y});
        EXPECT_NEAR(m->transform().position().x, m->hole().x, 1e-4f);
        rose = rose || m->transform().position().y > 0.49f;
      }
  }
  EXPECT_EQ(used.size(), 3u);
  EXPECT_TRUE(rose) << "they glide up to the pop-up height";
}

TEST(Mogura2Test, TheFirstManagerIsSharedALaterOneGoesAndANewOneTakesOverOnceItIsGone) {
  CountScene s;
  engine::testing::LogRecorder log;
  Mogura2Manager& first = MakeManager(s, 2);
  // The first manager is shared as soon as it is added, before any frame has run.
  EXPECT_EQ(Mogura2Manager::Instance(), &first);
  MakeManager(s, 1);
  // The second board's removal takes effect during a frame, so the checks wait for one.
  s.scene.Frame();
  EXPECT_EQ(Mogura2Manager::Instance(), &first);
  EXPECT_EQ(s.scene.Find("Board")->GetComponent<Mogura2Manager>(), &first) << "the second board removed itself";
  s.scene.Destroy(first.gameObject());
  s.scene.Frame();
  EXPECT_EQ(Mogura2Manager::Instance(), nullptr);
  // With 0 holes the board has just its Decoration, so the hole list is empty. The manager still
  // takes over, logs the error and answers a draw with (0, 0) instead of failing.
  Mogura2Manager& third = MakeManager(s, 0);
  EXPECT_EQ(Mogura2Manager::Instance(), &third);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Hole座標リストが空です。"));
  EXPECT_EQ(third.GetRandomAvailableCoordinate(), engine::Vector2(0, 0));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "利用可能な座標がありません。"));
  s.scene.Destroy(third.gameObject());
  s.scene.Frame();
}

TEST(WhackAMoleTest, RisesAtTheXItDrewWhileDownAndDrawsANewOneEachTime) {
  CountScene s;
  engine::GameObject& o = s.Make("Mole", {1, 0, 4});
  o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
  auto& mole = o.AddComponent<Orvane::Tobrin::WhackAMole>();
  mole.popUpHeight = 2;
  mole.popUpDuration = 0.5f;
  mole.moveDelay = 0.3f;
  mole.moveRangeX = {-3, 3};
  // One frame is enough to stand at the full height of 2: this mole jumps up and does not glide.
  s.scene.Frame();
  EXPECT_NEAR(o.transform().position().y, 2, 1e-4f);
  EXPECT_NEAR(o.transform().position().x, 1, 1e-4f) << "the first rise is where it stands";
  std::set<float> xs;
  for (int cycle = 0; cycle < 6; ++cycle) {
    SCOPED_TRACE(cycle);
    // A cycle is 0.5 s up and 0.3 s down, 0.8 s in all, the same as the 0.6 s and 0.2 s waits of
    // this loop. Each pass therefore looks at the same two moments: 0.1 s into the time down, then
    // just after the next rise.
    s.Seconds(0.6f);  // down, at a new x
    const float downX = o.transform().position().x;
    EXPECT_NEAR(o.transform().position().y, 0, 1e-4f);
    EXPECT_GE(downX, -3);
    EXPECT_LE(downX, 3);
    s.Seconds(0.2f);  // up again at the same x
    EXPECT_NEAR(o.transform().position().y, 2, 1e-4f);
    EXPECT_NEAR(o.transform().position().x, downX, 1e-5f);
    EXPECT_NEAR(o.transform().position().z, 4, 1e-5f);
    xs.insert(downX);
  }
  // Six draws from -3 to 3 must give at least four different values, which a mole that kept its x
  // or swapped between two could not.
  EXPECT_GT(xs.size(), 3u);
}
