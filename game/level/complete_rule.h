// Completion rules: what wins a level.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

class Level;
class EnemyParent;
class TimeLimitUi;

enum class RuleType { Eliminate = 0, TimeLimit = 1 };

// At most one on an object.
class CompleteRule : public engine::Component {
 public:
  virtual void Init(Level& level) = 0;
  virtual bool IsCompleted() = 0;
};

// Won when every counted enemy is killed, but never while a reward hand is on offer.
class EliminateRule : public CompleteRule {
 public:
  engine::Ref<EnemyParent> enemyParent;

  void Init(Level& level) override;
  bool IsCompleted() override;

  static void Reflect(engine::TypeBuilder<EliminateRule>&) {}
};

// Won when the time runs out. Designers enter one second more than the limit they mean.
class TimeLimitRule : public CompleteRule {
 public:
  engine::Ref<TimeLimitUi> timeLimitUi;
  float timeLimit = 0;  // "1秒多い数値を入力してください"
  bool isTimeOver = false;
  float leftTime = 0;

  void Init(Level& level) override;
  bool IsCompleted() override { return isTimeOver; }

  static void Reflect(engine::TypeBuilder<TimeLimitRule>& t);

 protected:
  void Update() override;

 private:
  bool initialised_ = false;
};
