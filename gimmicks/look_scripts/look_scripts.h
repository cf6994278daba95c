// Look, animation and display scripts of single levels: heads and cameras that follow or face a
// target, an enemy that fades in while glancing at the camera, animator speeds, delayed and random
// animations, and a counter text that counts up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/fwd.h"
#include "engine/tween/tween.h"

class Enemy;

// ---- looks and followers ----

// Pins the head bone of `humanoidAnimator` to `headTarget`'s world position and rotation after every
// frame's animation, so the head goes wherever the target goes. Once the head's enemy is killed
// the head is let go with the rest of the ragdoll.
class HeadFollower : public engine::Component {
 public:
  static constexpr const char* kNoHeadBone =
      "ヒューマノイドモデルの頭部ボーンが見つかりません。Animatorが正しく設定されているか確認してください。";

  engine::Ref<engine::GameObject> headTarget;
  engine::Ref<engine::Object> humanoidAnimator;  // an Animator (or an object carrying one)
  engine::Ref<engine::Transform> headBone;       // taken at start

  static void Reflect(engine::TypeBuilder<HeadFollower>& t);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  Enemy* owner_ = nullptr;  // the enemy whose head it is, if any
};

// Turns `head` to face `lookPoint` every frame.
class bs_62_lookat : public engine::Component {
 public:
  engine::Ref<engine::GameObject> head;
  engine::Ref<engine::GameObject> lookPoint;

  static void Reflect(engine::TypeBuilder<bs_62_lookat>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// Keeps its object at the offset from `target` it had at start, after every frame's updates.
class CameraFollow : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  engine::Vector3 offset{0, 0, 0};  // taken at start

  static void Reflect(engine::TypeBuilder<CameraFollow>& t);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  bool ready_ = false;
};

// Turns its object to face `target` every frame.
class CameraLookAt : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;

  static void Reflect(engine::TypeBuilder<CameraLookAt>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool ready_ = false;
};

// Runs "_Ratio" of the enemy's first renderer's own material from 1.5 down to -2 over TIME1
// seconds (a dissolve whose material maps that range from gone to whole shows the enemy appearing),
// then leaves it; meanwhile the enemy looks at the camera for one second in every TIME2.
class Quen016Controller : public engine::Component {
 public:
  static constexpr float TIME1 = 10;
  static constexpr float TIME2 = 2;
  static constexpr const char* RATIO = "_Ratio";

  engine::Ref<engine::Object> _enemy;            // an Enemy
  std::shared_ptr<engine::Material> _material;  // the renderer's own copy, taken at start
  float _time1 = 0;
  float _time2 = 0;

  static void Reflect(engine::TypeBuilder<Quen016Controller>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  Enemy* enemy_ = nullptr;
};

// ---- animation and display ----

// At start its object's animator plays at a speed drawn from [`_minSpeed`, `_maxSpeed`]. On an
// enemy's animator the enemy keeps that speed through later animation changes.
class AnimatorSpeedSetter : public engine::Component {
 public:
  float _minSpeed = 0;
  float _maxSpeed = 0;

  static void Reflect(engine::TypeBuilder<AnimatorSpeedSetter>& t);

 protected:
  void Start() override;
};

// Play(): plays the state `_stateName` on `_animator` after `_delay` seconds.
class PlayAnimatorState : public engine::Component {
 public:
  engine::Ref<engine::Object> _animator;  // an Animator (or an object carrying one)
  std::string _stateName;
  float _delay = 0;

  void Play();
  static void Reflect(engine::TypeBuilder<PlayAnimatorState>& t);

 private:
  engine::Routine CoPlay();
};

// On an enemy: after `_delay`, ten rounds of changing its animation to random entries of
// `_animations`, first slowly (every 0.5 s, 5 to 7 times), then quickly (every 0.1 s, 10 to 14
// times), with pauses between; a pick never repeats the animation before it.
class RandomAnimation : public engine::Component {
 public:
  static constexpr const char* kNoEnemy = "Enemy component is not found.";
  static constexpr int kCycles = 10;

  std::vector<std::string> _animations;
  float _delay = 1;

  // The picks made so far, in order (what a test or the level's log reads).
  const std::vector<int>& picks() const { return picks_; }
  static void Reflect(engine::TypeBuilder<RandomAnimation>& t);

 protected:
  void Start() override;

 private:
  engine::Routine CoDance();
  void ChangeToRandom();
  Enemy* enemy_ = nullptr;
  int previous_ = -1;
  std::vector<int> picks_;
};

// A counter text and a growing object: AddNumber(n) counts `_number` up by n over `_duration`,
// showing the whole number in `_LvText` on every step; AddScale(s) scales `_scaleTarget` to s, or
// to 1.2 times its current x scale when s is smaller than that.
class TextAndScaleTweener : public engine::Component {
 public:
  engine::Ref<engine::Object> _LvText;  // a UI Text; may be empty
  engine::Ref<engine::GameObject> _scaleTarget;  // may be empty
  float _duration = 1;
  int _number = 20;

  void AddNumber(int n);
  void AddScale(float s);
  static void Reflect(engine::TypeBuilder<TextAndScaleTweener>& t);

 protected:
  void Start() override;

 private:
  int goal_ = 0;  // where the running count ends
  engine::Tween count_;
  engine::Tween scale_;
};

// A production tool that draws hand pictures in the editor; in the game it does nothing. It is
// registered so that level data naming it loads.
class SkinImageMaker : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<SkinImageMaker>& t);
};
