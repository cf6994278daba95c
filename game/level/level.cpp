/*
 * Runs one level, with its enemy bookkeeping and completion rules. Level::Init wires up enemies,
 * player, demo and rule in that order. An enemy's death reaches EnemyParent::Kill, which raises
 * the kill count and works out whether all are dead; CoLevel polls the rule and sets the completed
 * flag. Update steps the demo and then the player.
 */
#include "game/level/level.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/render/light.h"
#include "engine/ui/text.h"
#include "game/enemy/enemy.h"
#include "game/level/demo_level.h"
#include "game/level/time_limit_ui.h"
#include "game/main/main.h"
#include "game/player/player.h"

void Level::Reflect(engine::TypeBuilder<Level>& t) {
  t.Field("player", &Level::player)
      .Field("enemyParent", &Level::enemyParent)
      .Field("volume", &Level::volume)
      .Field("completeRule", &Level::completeRule)
      .Method("Complete", &Level::Complete)
      .Method("Death", &Level::Death)
      .Method("SetRetry", &Level::SetRetry)
      .Method("HitStop", &Level::HitStop);
}

void TimeLimitRule::Reflect(engine::TypeBuilder<TimeLimitRule>& t) {
  t.Field("timeLimitUi", &TimeLimitRule::timeLimitUi).Field("timeLimit", &TimeLimitRule::timeLimit);
}

void Level::Init(Main& main) {
  effect_ = main.effect;
  if (EnemyParent* parent = enemyParent.get()) parent->Init(*this);
  if (Player* p = player.get()) {
    p->Init(main, *this);
    p->SetHand(Main::user.handName, *this);
  }
  // Has to follow EnemyParent::Init, which collects inactive children too and would list the
  // templates again after the demo had removed them.
  if (DemoLevel* demo = GetComponent<DemoLevel>()) {
    demoLevel_ = engine::Ref<DemoLevel>(demo);
    demo->Init(resourcePath);
  }
  // A rule assigned in the level wins, then one found on this object, and otherwise an
  // EliminateRule is added.
  if (!completeRule) {
    if (CompleteRule* rule = GetComponent<CompleteRule>()) {
      completeRule = engine::Ref<CompleteRule>(rule);
    } else {
      if (engine::Debug::isDevelopment()) engine::Debug::Log("通常ステージのルールを設定");
      completeRule = engine::Ref<CompleteRule>(&gameObject().AddComponent<EliminateRule>());
    }
  }
  completeRule->Init(*this);
}

engine::Routine Level::CoLevel() {
  while (true) {
    // Tested before the rule, so a death or retry already set ends the level without it also being
    // marked completed.
    if (dead_ || completed_ || retry_) co_return;
    if (CompleteRule* rule = completeRule.get(); rule && rule->IsCompleted() && !completed_) completed_ = true;
    co_yield nullptr;
  }
}

void Level::IncrementKillCount() {
  Main::user.killCount = OneMore(Main::user.killCount);
  // Raised after the total changes, so listeners read the new count.
  OnIncrementKillCount.Invoke();
}

DemoLevel* Level::demoLevel() const { return demoLevel_.get(); }

void Level::HitStop(float seconds) { StartCoroutine(CoHitStop(seconds)); }

engine::Routine Level::CoHitStop(float seconds) {
  engine::Time& t = time();
  t.setTimeScale(0.1f);
  // Waits in real time, because 0.2 s of game time at scale 0.1 would last 2 s.
  co_yield engine::WaitForSecondsRealtime{seconds};
  t.setTimeScale(1.0f);
}

void Level::SetVolume(bool active) {
  if (engine::PostProcessVolume* v = volume.get()) v->setEnabled(active);
}

void Level::Update() {
  // Runs before the player so that replayed input is read in the same frame.
  if (DemoLevel* demo = demoLevel_.get()) demo->ManualUpdate();
  // A disabled player (a cut scene holding it) takes no input.
  if (Player* p = player.get(); p && p->enabled()) p->ManualUpdate();
}

void Level::LateUpdate() {
  if (Player* p = player.get()) p->ManualLateUpdate();
}

// ---- enemies and rules ----

void EnemyParent::Init(Level& l) {
  level = engine::Ref<Level>(l);
  // Emptied first, so a repeated Init does not list enemies twice.
  enemies.clear();
  for (Enemy* e : gameObject().GetComponentsInChildren<Enemy>(true)) {
    e->Init(l, *this);
    enemies.emplace_back(e);
  }
}

void EnemyParent::Add(Enemy& enemy) {
  if (Level* l = level.get()) enemy.Init(*l, *this);
  enemies.emplace_back(enemy);
}

void EnemyParent::Forget(const Enemy& enemy) {
  std::erase_if(enemies, [&](const engine::Ref<Enemy>& e) { return e.get() == &enemy; });
}

void EnemyParent::Kill(Enemy& target) {
  lastKilled = engine::Ref<Enemy>(target);
  if (Level* l = level.get()) l->IncrementKillCount();
  bool all = true;
  // The target's own `killed` must already be set, or it counts as still alive here. Empty
  // references are skipped.
  for (auto& e : enemies)
    if (e && !e->killed) all = false;
  _isAllKilled = all;
}

void EnemyParent::EnemyHit(Enemy& target) {
  for (auto& e : enemies)
    if (e && !e->killed && e.get() != &target) e->ForceLookAt(target.transform());
}

void EliminateRule::Init(Level& level) { enemyParent = level.enemyParent; }

bool EliminateRule::IsCompleted() {
  // The all-killed result is kept while a reward is pending, so the level is won at the first
  // check that finds none.
  return enemyParent && enemyParent->IsAllKilled() && !Main::game.rewardData;
}

void TimeLimitUi::Reflect(engine::TypeBuilder<TimeLimitUi>& t) { t.Field("countdownText", &TimeLimitUi::countdownText); }

void TimeLimitUi::UpdateTime(int time) {
  shown_ = time < 0 ? "0" : std::to_string(time);
  if (engine::Text* text = countdownText.get()) text->setText(shown_);
}

void TimeLimitRule::Init(Level&) {
  leftTime = timeLimit;
  isTimeOver = false;
  initialised_ = true;
}

void TimeLimitRule::Update() {
  // Before Init leftTime is 0, and a step then would end the level at once.
  if (!initialised_ || isTimeOver) return;
  leftTime -= time().deltaTime();
  // The cast drops the fraction: a timeLimit of 11 shows 10 just after the start and 0 throughout
  // the last second, hence the extra second entered.
  if (TimeLimitUi* ui = timeLimitUi.get()) ui->UpdateTime(static_cast<int>(leftTime));
  if (leftTime <= 0) isTimeOver = true;
}
