/*
 * Exercises a level's completion rules, kill counting, enemy looks and table parsing without
 * running the game's own loop. The fixture builds a Main, a level and three enemies under an enemy
 * parent. A test that wants its own rule adds it to the level's object before Level::Init, because
 * Init is where the rule is picked up. After that the level routine is stepped by hand, the rule
 * is asked directly, or scene frames run on a fixed clock. The user record and game data are
 * static on Main, so the fixture resets both.
 */
#include "game/level/level.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/scene.h"
#include "engine/ui/text.h"
#include "game/enemy/enemy.h"
#include "game/level/time_limit_ui.h"
#include "game/main/main.h"
#include "game/player/player.h"
#include "game/routines/manual_coroutine.h"

namespace {

// Completes when told to.
class SwitchRule : public CompleteRule {
 public:
  // A test flips this between two steps, which fixes the exact step on which the level routine
  // first sees the rule as complete.
  bool on = false;
  void Init(Level&) override {}
  bool IsCompleted() override { return on; }
};

struct LevelTest : ::testing::Test {
  engine::Scene scene;
  Main& main = scene.CreateGameObject("Main").AddComponent<Main>();
  engine::GameObject& root = scene.CreateGameObject("Level", &main.transform());
  Level& level = root.AddComponent<Level>();
  EnemyParent& parent = scene.CreateGameObject("Enemies", &root.transform()).AddComponent<EnemyParent>();
  std::vector<Enemy*> enemies;

  LevelTest() {
    Main::user = UserData{};
    Main::game = GameData{};
    level.enemyParent = engine::Ref<EnemyParent>(parent);
    for (int i = 0; i < 3; ++i)
      enemies.push_back(&scene.CreateGameObject("Enemy" + std::to_string(i), &parent.transform()).AddComponent<Enemy>());
  }
  // The killed flag is set before the parent is told, so the enemy already counts as dead when the
  // parent handles it. The call reaches the level's counter and event once Init has connected
  // them.
  void KillEnemy(int i) {
    enemies[i]->killed = true;
    parent.Kill(*enemies[i]);
  }
};

}  // namespace

TEST_F(LevelTest, ARuleThatCompletesAtStepKEndsTheRoutineAtStepKPlusOne) {
  SwitchRule& rule = root.AddComponent<SwitchRule>();
  level.Init(main);
  EXPECT_EQ(level.completeRule.get(), &rule) << "the rule on the level's object is found";
  ManualCoroutine co(level.CoLevel());
  // Step 1 runs with the rule off. Step 2 sees it complete and sets Completed but still yields, so
  // only the third MoveNext returns false.
  for (int step = 1; step <= 2; ++step) {
    if (step == 2) rule.on = true;
    EXPECT_TRUE(co.MoveNext()) << "step " << step;
    EXPECT_EQ(level.Completed(), step == 2);
  }
  EXPECT_FALSE(co.MoveNext()) << "ended on the step after the one that saw the rule complete";
  EXPECT_TRUE(level.Completed());
}

TEST_F(LevelTest, FlagsSetFromOutsideEndTheNextStep) {
  for (auto set : {&Level::Death, &Level::Complete}) {
    // Each flag gets a new scene, because a level that was ended by the first one could not show
    // that the second works too.
    engine::Scene local;
    Main& m = local.CreateGameObject("Main").AddComponent<Main>();
    Level& l = local.CreateGameObject("Level").AddComponent<Level>();
    l.Init(m);
    ManualCoroutine co(l.CoLevel());
    EXPECT_TRUE(co.MoveNext());
    (l.*set)();
    EXPECT_FALSE(co.MoveNext());
  }
}

TEST_F(LevelTest, EliminationNeedsEveryEnemyAndNoRewardOnOffer) {
  level.Init(main);
  ASSERT_NE(dynamic_cast<EliminateRule*>(level.completeRule.get()), nullptr) << "the default rule";
  EXPECT_EQ(parent.enemies.size(), 3u);
  EXPECT_FALSE(level.completeRule->IsCompleted());
  KillEnemy(0);
  KillEnemy(1);
  EXPECT_FALSE(level.completeRule->IsCompleted());
  // The reward goes on offer before the last kill. All three enemies are then dead and the rule
  // must still say no, and clearing the reward is enough to change its answer without another
  // kill.
  Main::game.rewardData = std::make_shared<RewardHandData>();
  KillEnemy(2);
  EXPECT_FALSE(level.completeRule->IsCompleted()) << "a reward hand is on offer";
  Main::game.rewardData.reset();
  EXPECT_TRUE(level.completeRule->IsCompleted());
}

TEST_F(LevelTest, KillsCountIntoTheUserRecordAndRaiseTheEvent) {
  level.Init(main);
  int raised = 0;
  level.OnIncrementKillCount.Add([&] { ++raised; });
  Main::user.killCount = 10;
  KillEnemy(0);
  KillEnemy(1);  // two kills in one frame
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(Main::user.killCount, 12);

  // One below the top, the first kill reaches the maximum. The next call would overflow a signed
  // int, so the counter must hold while the event is still raised.
  Main::user.killCount = std::numeric_limits<int>::max() - 1;
  KillEnemy(2);
  level.IncrementKillCount();
  EXPECT_EQ(raised, 4) << "every kill is still raised";
  EXPECT_EQ(Main::user.killCount, std::numeric_limits<int>::max()) << "the count stops at its top";
}

TEST_F(LevelTest, AStruckEnemyDrawsTheLivingOnesLooks) {
  level.Init(main);
  // The kill comes before the hit, so one call covers the three kinds: enemy 0 is struck, enemy 1
  // is alive and enemy 2 is dead.
  KillEnemy(2);
  parent.EnemyHit(*enemies[0]);
  EXPECT_EQ(enemies[1]->forcedLookTarget.get(), &enemies[0]->transform());
  EXPECT_FALSE(enemies[0]->forcedLookTarget) << "not the struck one";
  EXPECT_FALSE(enemies[2]->forcedLookTarget) << "not the dead";
}

TEST_F(LevelTest, AnEmptyLevelNeverCompletesByElimination) {
  // The enemies go before Init, so the level starts with none. Having nobody left to kill must not
  // count as a win.
  for (Enemy* e : enemies) scene.DestroyImmediate(e->gameObject());
  level.Init(main);
  EXPECT_FALSE(level.completeRule->IsCompleted());
}

TEST_F(LevelTest, TimeLimitCountsDownAndAHitStopSlowsIt) {
  // At 8 frames a second (an exact step): 5.5 s shows 5 on the first frame, 0 in the last second,
  // and completes on the first frame with no time left, the 44th.
  scene.time().setClock(std::make_unique<engine::FixedStepClock>(0.125));
  engine::GameObject& countdown = scene.CreateGameObject("Countdown");
  TimeLimitUi& ui = countdown.AddComponent<TimeLimitUi>();
  ui.countdownText = engine::Ref<engine::Text>(&countdown.AddComponent<engine::Text>());
  TimeLimitRule& rule = root.AddComponent<TimeLimitRule>();
  rule.timeLimit = 5.5f;
  rule.timeLimitUi = engine::Ref<TimeLimitUi>(ui);
  level.Init(main);
  ASSERT_EQ(level.completeRule.get(), &rule);
  // After one step 5.375 s are left and the text reads "5", so the fraction is dropped and not
  // rounded up.
  scene.Frame();
  EXPECT_EQ(ui.shownText(), "5");
  EXPECT_EQ(ui.countdownText->text(), "5") << "the player sees the count";
  int frames = 1;
  // The limit of 100 frames ends the loop if the rule never completes, and the count of 44 below
  // then fails.
  while (!rule.IsCompleted() && frames < 100) {
    scene.Frame();
    ++frames;
    if (rule.leftTime > 0 && rule.leftTime < 1) {
      EXPECT_EQ(ui.shownText(), "0");
    }
  }
  EXPECT_EQ(frames, 44);
  EXPECT_EQ(ui.countdownText->text(), "0");
  EXPECT_LE(rule.leftTime, 0.0f);

  // A hit stop of 1 s real time: the countdown moves 0.1 s in that second.
  TimeLimitRule& slow = scene.CreateGameObject("Slow").AddComponent<TimeLimitRule>();
  slow.timeLimit = 100;
  // This rule sits on an object of its own and is started by hand, so the level keeps the finished
  // one. Its 100 s are far more than the frames below can use up.
  slow.Init(level);
  scene.Frame();
  const float before = slow.leftTime;
  level.HitStop(1.0f);
  // Eight frames of 0.125 s make the one real second of the stop. A loss of 0.1 s in that time
  // means that the clock ran at a tenth of its speed.
  scene.RunFrames(8);
  EXPECT_NEAR(before - slow.leftTime, 0.1f, 0.001f);
  scene.RunFrames(2);
  EXPECT_FLOAT_EQ(scene.time().timeScale(), 1.0f) << "restored after the stop";
}

TEST(LevelTableTest, ParsingTable) {
  struct Case {
    const char* text;
    std::vector<std::string> paths;
  };
  // Leading spaces, carriage returns and blank lines at the end are dropped. A blank line in the
  // middle is kept as "Levels/", so the entries after it keep their index.
  const Case cases[] = {
      {"level_001\nlevel_002\n", {"Levels/level_001", "Levels/level_002"}},
      {"  a\r\nb\r\n\n\n", {"Levels/a", "Levels/b"}},
      {"a\n\nb", {"Levels/a", "Levels/", "Levels/b"}},
      {"one", {"Levels/one"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLevelTable(c.text), c.paths);
  }
}
