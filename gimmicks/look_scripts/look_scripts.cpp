/*
 * Small, separate components for how things look: followers and look-at turners, an enemy's timed
 * material effect, animator helpers, and a counting label. Most check their references in Start
 * and then test them again at each use, since a target can vanish during play. Their random
 * choices come from the scene's generator, and delays run as routines or tweens. They share no
 * state with one another, but several read or change the Enemy they belong to.
 */
#include "gimmicks/look_scripts/look_scripts.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"  // the enemy header reads its level

// ---- looks and followers ----

void HeadFollower::Reflect(engine::TypeBuilder<HeadFollower>& t) {
  t.Field("headTarget", &HeadFollower::headTarget)
      .Field("humanoidAnimator", &HeadFollower::humanoidAnimator)
      .Field("headBone", &HeadFollower::headBone)
      .Check([](const HeadFollower& h, std::vector<engine::FieldProblem>& out) {
        engine::RequireObject(h.headTarget, "headTarget", out);
        engine::RequireRef<engine::Animator>(h.humanoidAnimator, "humanoidAnimator", out);
      });
}

void HeadFollower::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  engine::Animator* a = engine::As<engine::Animator>(humanoidAnimator);
  engine::Transform* bone = a->GetBoneTransform(engine::HumanBodyBones::Head);
  if (!bone) {
    engine::Debug::LogError(std::string(kNoHeadBone) + " (" + transform().GetPath() + ")");
    return;
  }
  headBone = engine::Ref<engine::Transform>(*bone);
  // May be empty: an animator with no enemy above it is followed without the death test.
  owner_ = a->GetComponentInParent<Enemy>();
}

void HeadFollower::LateUpdate() {
  engine::Transform* bone = headBone.get();
  engine::GameObject* target = headTarget.get();
  if (!bone || !target) return;
  // After the death the bone is no longer written, so the head does not stay pinned to the target
  // while the body falls.
  if (owner_ && owner_->killed) return;
  bone->SetPositionAndRotation(target->transform().position(), target->transform().rotation());
}

void bs_62_lookat::Reflect(engine::TypeBuilder<bs_62_lookat>& t) {
  t.Field("head", &bs_62_lookat::head)
      .Field("lookPoint", &bs_62_lookat::lookPoint)
      .Check([](const bs_62_lookat& l, std::vector<engine::FieldProblem>& out) {
        engine::RequireObject(l.head, "head", out);
        engine::RequireObject(l.lookPoint, "lookPoint", out);
      });
}

void bs_62_lookat::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void bs_62_lookat::Update() {
  if (!ready_ || !head || !lookPoint) return;
  head->transform().LookAt(lookPoint->transform().position());
}

void CameraFollow::Reflect(engine::TypeBuilder<CameraFollow>& t) {
  t.Field("target", &CameraFollow::target)
      .Field("offset", &CameraFollow::offset)
      .Check([](const CameraFollow& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireObject(c.target, "target", out);
      });
}

void CameraFollow::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  ready_ = true;
  // Taken from where the two stand at start, so a saved `offset` is overwritten. With the camera
  // at (0, 5, -10) and the target at (0, 1, 0) it is (0, 4, -10); when the target reaches (3, 1,
  // 2) the camera is put at (3, 5, -8).
  offset = transform().position() - target->transform().position();
}

void CameraFollow::LateUpdate() {
  if (!ready_ || !target) return;
  // Only the position follows; the target's rotation does not swing the offset round.
  transform().setPosition(target->transform().position() + offset);
}

void CameraLookAt::Reflect(engine::TypeBuilder<CameraLookAt>& t) {
  t.Field("target", &CameraLookAt::target).Check([](const CameraLookAt& c, std::vector<engine::FieldProblem>& out) {
    engine::RequireObject(c.target, "target", out);
  });
}

void CameraLookAt::Start() { ready_ = !engine::ReportFieldProblems(*this); }

void CameraLookAt::Update() {
  if (!ready_ || !target) return;
  transform().LookAt(target->transform().position());
}

void Quen016Controller::Reflect(engine::TypeBuilder<Quen016Controller>& t) {
  t.Field("_enemy", &Quen016Controller::_enemy)
      .Field("_material", &Quen016Controller::_material)
      .Field("_time1", &Quen016Controller::_time1)
      .Field("_time2", &Quen016Controller::_time2)
      .Check([](const Quen016Controller& q, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(q._enemy, "_enemy", out);
      });
}

void Quen016Controller::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  Enemy* e = engine::As<Enemy>(_enemy);
  engine::Renderer* r = e->GetComponentInChildren<engine::Renderer>(true);
  if (!r || !r->sharedMaterial()) {
    engine::Debug::LogError(transform().GetPath() + ": Quen016Controller._enemy: '" + e->transform().GetPath() +
                            "' has no renderer with a material");
    return;
  }
  // Set only once a renderer with a material is found, so that Update, which tests it, does not
  // touch an empty `_material`.
  enemy_ = e;
  _material = r->material();
  _material->SetFloat(RATIO, 1);
  // Both timers restart from the constants, whatever values were saved in the fields.
  _time1 = TIME1;
  _time2 = TIME2;
}

void Quen016Controller::Update() {
  if (!enemy_ || !_enemy) return;
  const float dt = time().deltaTime();
  // The step that takes the timer below zero still gets in and writes the end value -2; after it
  // the material is left alone.
  if (_time1 >= 0) {
    _time1 -= dt;
    const float left = _time1 / TIME1;
    // The share of time left, capped at 1, is mapped onto 1.5 down to -2: 1 gives 1.5, 0.5 gives
    // -0.25 and 0 gives -2.
    _material->SetFloat(RATIO, left < 0 ? -2 : std::min(left, 1.0f) * 3.5f - 2);
  }
  _time2 -= dt;
  // A repeating countdown: the look flag is on while more than 1 s remains and off for the last
  // second. The frame that restarts the timer leaves the flag as it was.
  if (_time2 < 0)
    _time2 = TIME2;
  else
    enemy_->SetLookBool(_time2 > 1);
}

// ---- animation and display ----

void AnimatorSpeedSetter::Reflect(engine::TypeBuilder<AnimatorSpeedSetter>& t) {
  t.Field("_minSpeed", &AnimatorSpeedSetter::_minSpeed).Field("_maxSpeed", &AnimatorSpeedSetter::_maxSpeed);
}

void AnimatorSpeedSetter::Start() {
  auto* a = GetComponent<engine::Animator>();
  if (!a) {
    engine::Debug::LogError(transform().GetPath() + ": AnimatorSpeedSetter: no Animator on its object");
    return;
  }
  // Drawn once, so the object keeps its speed. It is also handed to the enemy when this is the
  // enemy's own animator, or the next animation change would undo it.
  const float speed = scene().random().Range(_minSpeed, _maxSpeed);
  a->setSpeed(speed);
  // An enemy sets its own speed on every animation change.
  if (Enemy* e = GetComponentInParent<Enemy>(); e && e->animator.get() == a) e->animatorSpeed = speed;
}

void PlayAnimatorState::Reflect(engine::TypeBuilder<PlayAnimatorState>& t) {
  t.Field("_animator", &PlayAnimatorState::_animator)
      .Field("_stateName", &PlayAnimatorState::_stateName)
      .Field("_delay", &PlayAnimatorState::_delay)
      .Method("Play", &PlayAnimatorState::Play)
      .Check([](const PlayAnimatorState& p, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Animator>(p._animator, "_animator", out);
        if (p._stateName.empty()) out.push_back({"_stateName", "is empty"});
      });
}

void PlayAnimatorState::Play() {
  // Checked on every call, so a bad reference is reported each time Play is asked for, and an
  // inactive object starts no routine.
  if (engine::ReportFieldProblems(*this) || !gameObject().activeInHierarchy()) return;
  StartCoroutine(CoPlay());
}

engine::Routine PlayAnimatorState::CoPlay() {
  if (_delay > 0) co_yield engine::WaitForSeconds{_delay};
  // Animator and state name are read after the wait, so a change made to either during the delay
  // counts.
  if (engine::Animator* a = engine::As<engine::Animator>(_animator)) a->Play(_stateName);
}

void RandomAnimation::Reflect(engine::TypeBuilder<RandomAnimation>& t) {
  t.Field("_animations", &RandomAnimation::_animations)
      .Field("_delay", &RandomAnimation::_delay)
      .Check([](const RandomAnimation& r, std::vector<engine::FieldProblem>& out) {
        if (r._animations.empty()) out.push_back({"_animations", "is empty"});
      });
}

void RandomAnimation::Start() {
  enemy_ = GetComponent<Enemy>();
  if (!enemy_) {
    engine::Debug::LogWarning(kNoEnemy);
    return;
  }
  // An empty list stops here, before the routine starts; ChangeToRandom divides by the list's size
  // and relies on this.
  if (engine::ReportFieldProblems(*this)) return;
  // The animation it starts with counts as the one before the first pick.
  const auto current = std::find(_animations.begin(), _animations.end(), enemy_->animationName);
  // A name that is not in the list leaves `previous_` untouched, and the first pick is then free.
  if (current != _animations.end()) previous_ = static_cast<int>(current - _animations.begin());
  StartCoroutine(CoDance());
}

void RandomAnimation::ChangeToRandom() {
  const int n = static_cast<int>(_animations.size());
  int pick = scene().random().Range(0, n);
  // A repeat moves on to the next entry, wrapping at the end: with four animations and 3 played
  // last, drawing 3 gives 0. The entry after the last one played is thus twice as likely as the
  // others. A list of one repeats its only animation.
  if (pick == previous_) pick = (pick + 1) % n;
  previous_ = pick;
  picks_.push_back(pick);
  enemy_->ChangeAnimation(_animations[static_cast<std::size_t>(pick)]);
}

engine::Routine RandomAnimation::CoDance() {
  engine::Random& random = scene().random();
  auto alive = [this] { return !enemy_->killed; };
  if (_delay > 0) co_yield engine::WaitForSeconds{_delay};
  // Life is tested before each pick and not during the waits, so after a kill no animation
  // changes, but the routine still runs out the remaining pauses of its cycle.
  for (int cycle = 0; cycle < kCycles && alive(); ++cycle) {
    // The bounds are drawn again at every step, as the rounds were first written.
    for (int i = 0; i < random.Range(5, 8) && alive(); ++i) {
      // Because the upper bound is not drawn, this round makes 5 to 7 picks: the sixth needs a
      // draw of 6 or 7, the seventh a draw of 7. The quick round below makes 10 to 14 in the same
      // way.
      ChangeToRandom();
      co_yield engine::WaitForSeconds{0.5f};
    }
    co_yield engine::WaitForSeconds{1};
    for (int i = 0; i < random.Range(10, 15) && alive(); ++i) {
      ChangeToRandom();
      co_yield engine::WaitForSeconds{0.1f};
    }
    co_yield engine::WaitForSeconds{2};
    // The start delay is repeated between cycles, so with `_delay` at 3 the pause after the quick
    // round is 5 s.
    if (_delay > 0) co_yield engine::WaitForSeconds{_delay};
  }
}

void TextAndScaleTweener::Reflect(engine::TypeBuilder<TextAndScaleTweener>& t) {
  t.Field("_LvText", &TextAndScaleTweener::_LvText)
      .Field("_scaleTarget", &TextAndScaleTweener::_scaleTarget)
      .Field("_duration", &TextAndScaleTweener::_duration)
      .Field("_number", &TextAndScaleTweener::_number)
      .Method("AddNumber", &TextAndScaleTweener::AddNumber)
      .Method("AddScale", &TextAndScaleTweener::AddScale)
      .Check([](const TextAndScaleTweener& c, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Text>(c._LvText, "_LvText", out, true);
      });
}

void TextAndScaleTweener::Start() { engine::ReportFieldProblems(*this); }

void TextAndScaleTweener::AddNumber(int n) {
  engine::Text* text = engine::As<engine::Text>(_LvText);
  // Without a label the call is dropped whole: `_number` does not change either.
  if (!text) return;
  // A count still running ends where it was going, plus n: quick additions add up.
  goal_ = (count_.IsActive() ? goal_ : _number) + n;
  // Killed only after the goal is worked out, because the sum asks whether the count is active.
  // Adding 5 to 10 aims at 15; adding 3 while 12 is shown then aims at 18, where a count killed
  // first would give 15.
  count_.Kill();
  // The label is held by reference, so if it is destroyed the number still counts on unseen.
  engine::Ref<engine::Text> shown(*text);
  count_ = engine::Tween::To<int>(
               scene(), [this] { return _number; },
               [this, shown](int v) {
                 _number = v;
                 if (engine::Text* t = shown.get()) t->setText(std::to_string(v));
               },
               goal_, _duration)
               .SetTarget(*this);
}

void TextAndScaleTweener::AddScale(float s) {
  engine::GameObject* target = _scaleTarget.get();
  if (!target) return;
  engine::Transform& t = target->transform();
  scale_.Kill();
  // Grows by at least a fifth of the present x scale: at 1, asking for 1.1 gives 1.2, and asking
  // for 2 gives 2. A call during a running tween measures from the scale reached so far.
  scale_ = engine::Tween::Scale(t, std::max(s, 1.2f * t.localScale().x), _duration);
}

// Registers no fields, so there is nothing to set or check on it.
void SkinImageMaker::Reflect(engine::TypeBuilder<SkinImageMaker>&) {}
