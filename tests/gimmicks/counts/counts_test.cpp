// The enemy-count handlers and the hand-triggered pieces: reinforcements released in list order as
// the side falls, looks and freed constraints on a touch by the hand only, and a shield that takes
// one blow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count_scene.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gimmicks/counts/counts.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace {

using counts_test::CountScene;
using Orvane::Tobrin::EnemyWipeoutActiveHandler;
using Orvane::Tobrin::WaitingEnemy;

// Throws a small body named `name` at `target` from 2 units in front of it.
engine::Rigidbody& Throw(CountScene& s, const char* name, engine::GameObject& target) {
  // The ball covers the 2 units at 8 units a second in 0.25 s, about 13 steps of 0.02 s, so the
  // 0.3 s and 0.5 s that the callers run are enough for the hit. With gravity off it flies
  // straight along z, and anything set off to the side is missed. The scene owns the ball; a
  // caller that throws twice has to destroy the first one itself.
  engine::GameObject& ball = s.Make(name, target.transform().position() + engine::Vector3{0, 0, -2});
  ball.AddComponent<engine::SphereCollider>().setRadius(0.2f);
  auto& body = ball.AddComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  body.setVelocity({0, 0, 8});
  return body;
}

}  // namespace

TEST(EnemyWipeoutActiveHandlerTest, AReinforcementComesWhenTheStandingEnemiesFallToItsCount) {
  struct Case {
    int shown;      // enemies shown at start
    int fireCount;  // of the one reinforcement
    int kills;
    bool released;
  };
  // A reinforcement comes when the number standing is at or below fireCount. With 3 shown and
  // fireCount 2, no kill leaves 3 > 2 and one kill leaves 2, which is enough. With fireCount 0,
  // two kills of three still leave 1. One shown with fireCount 1 is reached without a kill, and -1
  // cannot be reached even with nobody left.
  const Case cases[] = {{3, 2, 0, false}, {3, 2, 1, true}, {3, 0, 2, false}, {3, 0, 3, true}, {1, 1, 0, true}, {2, -1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " shown, fireCount " << c.fireCount << ", " << c.kills << " kills");
    CountScene s;
    std::vector<Enemy*> shown;
    for (int i = 0; i < c.shown; ++i) shown.push_back(&s.AddEnemy("Enemy"));
    // The reinforcement is in the parent's list too, so it must not count while it is held back.
    // In the case of 3 shown, fireCount 2 and one kill, counting it would give 3 standing and it
    // would not come.
    Enemy& late = s.AddEnemy("Reinforcement");
    auto& handler = s.Make("Handler").AddComponent<EnemyWipeoutActiveHandler>();
    handler.enemy_parent = engine::Ref<engine::Object>(s.parent);
    handler.waitingEnemies.push_back({engine::Ref<engine::GameObject>(late.gameObject()), c.fireCount, 0});
    s.scene.Frame();
    // Skips the one case whose count is already reached at the start, because there the
    // reinforcement may be shown without any kill.
    if (c.kills > 0 || !c.released) {
      EXPECT_FALSE(late.gameObject().activeSelf()) << "held back from the start";
    }
    // Setting the flag is all the handler needs to count a death, so no blow or ragdoll has to be
    // played out.
    for (int k = 0; k < c.kills; ++k) shown[static_cast<std::size_t>(k)]->killed = true;
    s.Seconds(0.2f);
    EXPECT_EQ(late.gameObject().activeSelf(), c.released);
  }
}

TEST(EnemyWipeoutActiveHandlerTest, ReleasesInListOrderOneAFrameEachOnceAfterItsDelay) {
  CountScene s;
  Enemy& a = s.AddEnemy("A");
  Enemy& b = s.AddEnemy("B");
  std::vector<engine::GameObject*> waiting;
  auto& handler = s.Make("Handler").AddComponent<EnemyWipeoutActiveHandler>();
  handler.enemy_parent = engine::Ref<engine::Object>(s.parent);
  // Two enemies stand at first, and W0 and W1 make it four at most, so a count of 5 is reached
  // throughout. What holds W1 back is therefore its place in the list and its delay, not the
  // count.
  const int fireCounts[] = {5, 5, 0};
  for (int i = 0; i < 3; ++i) {
    Enemy& w = s.AddEnemy(("W" + std::to_string(i)).c_str());
    waiting.push_back(&w.gameObject());
    // Only W1, at index 1, gets a delay. The entries are pushed in the order in which they are
    // expected to appear.
    handler.waitingEnemies.push_back({engine::Ref<engine::GameObject>(w.gameObject()), fireCounts[i], i == 1 ? 0.5f : 0.0f});
  }
  s.scene.Frame();  // start: all held back; the first one's count (5) is already reached
  s.scene.Frame();
  EXPECT_TRUE(waiting[0]->activeSelf());
  EXPECT_FALSE(waiting[1]->activeSelf()) << "one a frame";
  s.scene.Frame();  // W1's turn: shown after its 0.5 s delay
  EXPECT_FALSE(waiting[1]->activeSelf());
  // 0.52 s is 26 frames, one more than the 25 of the 0.5 s delay, which leaves room for rounding
  // in the clock.
  s.Seconds(0.52f);
  EXPECT_TRUE(waiting[1]->activeSelf());
  EXPECT_FALSE(waiting[2]->activeSelf()) << "fireCount 0 waits until nobody stands";
  a.killed = true;
  b.killed = true;
  // With A, B and W0 dead, one enemy still stands, and 1 is above W2's count of 0. The released
  // reinforcements count as standing just like the first enemies.
  waiting[0]->GetComponent<Enemy>()->killed = true;
  s.scene.Frame();
  EXPECT_FALSE(waiting[2]->activeSelf()) << "W1 still stands";
  waiting[1]->GetComponent<Enemy>()->killed = true;
  s.scene.Frame();
  EXPECT_TRUE(waiting[2]->activeSelf());
  for (const auto& condition : handler.waitingEnemyConditions) EXPECT_TRUE(condition.is_triggered);
  // Nobody stands now, so every count is still reached. A handler that looked at the count alone
  // would show W0 again; is_triggered is what prevents it.
  waiting[0]->SetActive(false);  // each is released once: nothing shows it again
  s.Seconds(0.5f);
  EXPECT_FALSE(waiting[0]->activeSelf());
}

TEST(EnemyWipeoutActiveHandlerTest, AFixtureSideCallsItsReinforcementsWhenTheCountIsReached) {
  CountScene s;
  testing_support::AssetDir assets;
  // The ids tie the fields to objects of the same file: the handler sits on Enemies and points at
  // it as id 2, while Backup and Boss are ids 10 and 11. Broken has a null enemy_parent, to show
  // that its error does not stop the handler beside it.
  assets.Write("Levels/side.prefab", R"({"name": "Side", "children": [
    {"name": "Enemies", "id": 2, "components": [{"type": "EnemyParent"},
      {"type": "Orvane.Tobrin.EnemyWipeoutActiveHandler", "fields": {"enemy_parent": {"id": 2}, "waitingEnemies": [
        {"gameObject": {"id": 10}, "fireCount": 1, "delayActive": 0.3},
        {"gameObject": {"id": 11}, "fireCount": 0, "delayActive": 0}]}}],
     "children": [
      {"name": "Front0", "components": [{"type": "Enemy"}]},
      {"name": "Front1", "components": [{"type": "Enemy"}]},
      {"name": "Backup", "id": 10, "components": [{"type": "Enemy"}]},
      {"name": "Boss", "id": 11, "components": [{"type": "Enemy"}]}]},
    {"name": "Broken", "components": [{"type": "Orvane.Tobrin.EnemyWipeoutActiveHandler", "fields": {"enemy_parent": null}}]}]})");
  auto& resources = s.scene.AddSystem<engine::Resources>(assets.root());
  engine::GameObject* prefab = resources.LoadPrefab("Levels/side");
  ASSERT_NE(prefab, nullptr);
  engine::testing::LogRecorder log;
  engine::GameObject& level = s.scene.Instantiate(*prefab);
  engine::Transform& enemies = *level.transform().Find("Enemies");
  auto* parent = enemies.gameObject().GetComponent<EnemyParent>();
  // The prefab gives EnemyParent no list, so it is filled here, before the first frame starts the
  // handler. All four enemies go in, the two reinforcements included.
  for (Enemy* e : enemies.gameObject().GetComponentsInChildren<Enemy>(true)) parent->enemies.emplace_back(*e);
  auto enemy = [&](const char* name) { return enemies.Find(name)->gameObject().GetComponent<Enemy>(); };
  s.scene.Frame();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Side(Clone)/Broken: Orvane.Tobrin.EnemyWipeoutActiveHandler.enemy_parent: is not set"));
  EXPECT_FALSE(enemy("Backup")->gameObject().activeSelf());
  EXPECT_FALSE(enemy("Boss")->gameObject().activeSelf());
  // One of the two front enemies is left, which is Backup's fireCount of 1, so its 0.3 s delay
  // begins. The checks fall at 0.2 s and 0.4 s, on either side of it.
  enemy("Front0")->killed = true;
  s.Seconds(0.2f);
  EXPECT_FALSE(enemy("Backup")->gameObject().activeSelf()) << "shown 0.3 s after the count was reached";
  s.Seconds(0.2f);
  EXPECT_TRUE(enemy("Backup")->gameObject().activeSelf());
  // Backup counts as standing once it is shown, so it has to fall along with Front1 before Boss's
  // count of 0 is reached.
  enemy("Front1")->killed = true;
  enemy("Backup")->killed = true;
  s.Seconds(0.1f);
  EXPECT_TRUE(enemy("Boss")->gameObject().activeSelf()) << "the last one comes when the side is down";
}

TEST(ForceLookAtTest, OnlyTheHandsTouchTurnsTheNamedStandingEnemies) {
  struct Case {
    const char* toucher;
    const char* enemyName;
    bool killed;
    bool looks;
  };
  // Each later case changes one thing from the first: who touches, whether the enemy is alive, or
  // its name. A failure thus points at the rule that broke.
  const Case cases[] = {{"Hand", "look_left", false, true},
                        {"Rock", "look_left", false, false},
                        {"Hand", "look_left", true, false},
                        {"Hand", "bystander", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.toucher << " " << c.enemyName << (c.killed ? " killed" : ""));
    CountScene s;
    Enemy& e = s.AddEnemy(c.enemyName);
    e.killed = c.killed;
    engine::GameObject& sign = s.Make("Sign", {0, 0, 5});
    sign.AddComponent<engine::BoxCollider>();
    auto& look = sign.AddComponent<Orvane::Tobrin::ForceLookAt>();
    look.enemy_parent = engine::Ref<engine::Object>(s.parent);
    auto& freeing = sign.AddComponent<Orvane::Tobrin::ForceSetConstraintsNone>();
    freeing.enemy_parent = engine::Ref<engine::Object>(s.parent);
    // "look" is just the start of "look_left", so a part of the name is enough to match.
    // ForceLookAt gets no name here and works with its default.
    freeing.enemy_name = "look";
    auto& body = e.gameObject().AddComponent<engine::Rigidbody>();
    body.setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    Throw(s, c.toucher, sign);
    s.Seconds(0.5f);
    // Comparing two truth values checks both directions: the look and the freed constraints must
    // come in the first case and stay away in the others.
    EXPECT_EQ(e.forcedLookTarget.get() == &sign.transform(), c.looks);
    EXPECT_EQ(body.constraints() == engine::RigidbodyConstraints::None, c.looks);
  }
}

TEST(ShieldTest, TheFirstBlowFreesTheBearerForAMomentAndLaterOnesLeaveItAlone) {
  CountScene s;
  Enemy& bearer = s.AddEnemy("Bearer");
  auto& bodyCollider = bearer.gameObject().AddComponent<engine::CapsuleCollider>();
  // Five units to the side keeps the bearer out of the ball's path along z, so its collider can
  // change only through the shield.
  bearer.transform().setPosition({5, 0, 0});
  engine::GameObject& shieldObject = s.Make("Shield", {0, 0, 3});
  shieldObject.AddComponent<engine::BoxCollider>();
  auto& shield = shieldObject.AddComponent<Orvane::Tobrin::Shield>();
  shield.enemy = engine::Ref<engine::Object>(bearer);
  shield.disableDuration = 0.3f;
  engine::testing::LogRecorder log;
  for (int blow = 0; blow < 2; ++blow) {
    SCOPED_TRACE(blow);
    engine::Rigidbody& ball = Throw(s, blow == 0 ? "Fist" : "Rock", shieldObject);
    // Remembers whether the collider was off in any of the 15 frames, since the exact frame of the
    // hit is not fixed.
    bool wasOff = false;
    for (int f = 0; f < 15; ++f) {
      s.scene.Frame();
      wasOff = wasOff || !bodyCollider.enabled();
    }
    EXPECT_EQ(wasOff, blow == 0);
    // The ball hits at most about 0.25 s after the throw and the collider is off for 0.3 s, so it
    // is back by about 0.55 s. This check comes at 0.6 s.
    s.Seconds(0.3f);
    EXPECT_TRUE(bodyCollider.enabled()) << "back on after the blow";
    // The first ball has to be gone before the second throw, or it could touch the shield again
    // and be taken for the next blow.
    s.scene.Destroy(ball.gameObject());
    s.scene.Frame();
  }
  // Both blows are logged with the name of what struck, so the second one did reach the shield and
  // merely changed nothing.
  EXPECT_TRUE(log.contains(engine::LogType::Log, "盾がナグラれた： Fist"));
  EXPECT_TRUE(log.contains(engine::LogType::Log, "盾がナグラれた： Rock"));
}
