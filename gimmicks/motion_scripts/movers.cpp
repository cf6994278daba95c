/*
 * Moves enemies and props by tweens, by positions worked out each physics step, by a hand-stepped
 * routine and by jump velocities. Movers that run by themselves begin only after their field
 * checks pass in Start, while one waits to be called with a target. An Enemy's `killed` flag
 * steers several of them: it halts the circling and the rocking, and it sets off the slide at the
 * end.
 */
#include "gimmicks/motion_scripts/movers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"

namespace {

// A reference that yields no Enemy counts as not alive, so callers need no null test of their own
// before using one that passed.
bool Alive(const engine::Ref<engine::Object>& enemy) {
  const Enemy* e = engine::As<Enemy>(enemy);
  return e && !e->killed;
}

}  // namespace

// ---- dodge ----

void Doge::Reflect(engine::TypeBuilder<Doge>& t) {
  t.Field("loop", &Doge::loop)
      .Field("_move", &Doge::_move)
      .Field("_duration", &Doge::_duration)
      .Field("startDelay", &Doge::startDelay)
      .Field("delay1", &Doge::delay1)
      .Field("delay2", &Doge::delay2)
      .Field("_ease", &Doge::_ease)
      .Field("rb", &Doge::rb)
      .Field("startPos", &Doge::startPos)
      .Field("pos", &Doge::pos)
      .Method("Kill", &Doge::Kill)
      .Check([](const Doge& d, std::vector<engine::FieldProblem>& out) {
        engine::RequireRefOrOwn<engine::Rigidbody>(d.rb, d.gameObject(), "rb", out);
      });
}

void Doge::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  // The dereference relies on the check above, which reports a problem when neither `rb` nor the
  // own object supplies a body.
  engine::Rigidbody& body = *engine::AsOrOwn<engine::Rigidbody>(rb, gameObject());
  // Both fields are overwritten here, so values set in content have no effect. A body at (1, 0, 0)
  // with _move (0, 2, 0) travels to (1, 2, 0).
  startPos = body.position();
  pos = startPos + _move;
  tween = engine::Sequence::Create(scene())
              .AppendInterval(delay1)
              .Append(engine::Tween::Move(body, pos, _duration).SetEase(_ease));
  // Without `loop` the body stays at `pos`. With it, one round is delay1, out, delay2 and back;
  // the way back ends at `startPos`, so restarting the sequence causes no jump.
  if (loop) {
    tween.AppendInterval(delay2)
        .Append(engine::Tween::Move(body, startPos, _duration).SetEase(_ease))
        .SetLoops(-1, engine::LoopType::Restart);
  }
  tween.SetDelay(startDelay).SetUpdate(engine::UpdateType::Fixed).SetTarget(body);
}

// The sequence belongs to the scene, so it is stopped first; otherwise it could go on moving the
// body after this component is gone. Only the component is destroyed, not its object.
void Doge::Kill() {
  tween.Kill();
  scene().Destroy(*this);
}

// ---- move on call ----

void Mover::Reflect(engine::TypeBuilder<Mover>& t) {
  t.Field("duration", &Mover::duration)
      .Field("_rb", &Mover::_rb)
      .Method("Move", &Mover::Move)
      .Check([](const Mover& m, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<engine::Rigidbody>(m._rb, "_rb", out, true);
      });
}

// Takes the point's position once, at the call, so a point that moves afterwards is not followed.
// A null point does nothing.
void Mover::Move(engine::GameObject* point) {
  if (!point) return;
  const engine::Vector3 to = point->transform().position();
  engine::Rigidbody* body = engine::AsOrOwn<engine::Rigidbody>(_rb, gameObject());
  // `_rb` may sit on another object, and then that object is both moved and scaled, not this one.
  engine::Transform& moved = body ? body->transform() : transform();
  if (body) {
    // The callback runs after `duration`, when the body may be gone, so it holds a reference it
    // can test instead of a raw pointer. Setting the position again makes the body end exactly on
    // the target.
    engine::Ref<engine::Rigidbody> held(*body);
    engine::Tween::Move(*body, to, duration).SetEase(engine::Ease::Linear).OnComplete([held, to] {
      if (engine::Rigidbody* b = held.get()) b->setPosition(to);
    });
  } else {
    engine::Tween::Move(moved, to, duration).SetEase(engine::Ease::Linear);
  }
  // Each axis goes to size 2 whatever it was, but keeps its sign, so a mirrored object stays
  // mirrored: (-1, 1, 1) becomes (-2, 2, 2).
  const engine::Vector3 s = moved.localScale();
  engine::Tween::Scale(moved, {std::copysign(2.0f, s.x), std::copysign(2.0f, s.y), std::copysign(2.0f, s.z)}, duration)
      .SetEase(engine::Ease::Linear);
}

// ---- circling enemy ----

void dv_1::Reflect(engine::TypeBuilder<dv_1>& t) {
  t.Field("enemy", &dv_1::enemy)
      .Field("timeOffset", &dv_1::timeOffset)
      .Field("ignoreA", &dv_1::ignoreA)
      .Field("ignoreB", &dv_1::ignoreB)
      .Field("time", &dv_1::cycleTime)
      .Check([](const dv_1& d, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(d.enemy, "enemy", out);
        engine::RequireRefs<engine::Collider>(d.ignoreA, "ignoreA", out);
        engine::RequireRefs<engine::Collider>(d.ignoreB, "ignoreB", out);
      });
}

void dv_1::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  ready_ = true;
  // Switches off collisions for every pairing of the two lists: two colliders in one and three in
  // the other make six calls. The checks above have already required each entry to give a
  // collider.
  if (engine::PhysicsWorld* world = engine::Physics::Find(scene()))
    for (const auto& a : ignoreA)
      for (const auto& b : ignoreB) world->IgnoreCollision(*engine::As<engine::Collider>(a), *engine::As<engine::Collider>(b));
  // The offset spreads enemies around one circle: an offset of half of kPeriod starts an enemy
  // opposite one with offset 0.
  cycleTime = timeOffset;
}

void dv_1::FixedUpdate() {
  if (!ready_) return;
  // The remainder wraps the clock after a full round, and the clamp lifts a negative value, as
  // from a negative offset, to 0. The clock runs on even when the enemy is not alive.
  cycleTime = std::clamp(std::fmod(cycleTime + time().deltaTime(), kPeriod), 0.0f, kPeriod);
  if (!Alive(enemy)) return;
  Enemy& e = *engine::As<Enemy>(enemy);
  const float a = cycleTime * (360.0f / kPeriod) * engine::Mathf::Deg2Rad;
  engine::Transform& t = e.transform();
  // The circle is centred on world x and z 0 and keeps the enemy's current height. The facing is
  // the direction of travel: at angle 0 the enemy is on +x looking along +z, and a quarter turn
  // later on +z looking along -x.
  const engine::Vector3 at{kRadius * std::cos(a), t.position().y, kRadius * std::sin(a)};
  const engine::Quaternion facing = engine::Quat::LookRotation({-kRadius * std::sin(a), 0, kRadius * std::cos(a)});
  if (engine::Rigidbody* body = e.GetComponent<engine::Rigidbody>()) {
    body->MovePosition(at);
    body->MoveRotation(facing);
  } else {
    t.SetPositionAndRotation(at, facing);
  }
}

// ---- rocking turn ----

void dv_10::Reflect(engine::TypeBuilder<dv_10>& t) {
  t.Field("enemy", &dv_10::enemy)
      .Field("animator", &dv_10::animator)
      .Field("from", &dv_10::from)
      .Field("to", &dv_10::to)
      .Check([](const dv_10& d, std::vector<engine::FieldProblem>& out) {
        engine::RequireRef<Enemy>(d.enemy, "enemy", out);
        engine::RequireRef<engine::Animator>(d.animator, "animator", out);
      });
}

void dv_10::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  coStart.emplace(CoStart());
}

// Advances the routine by one step each frame. After a failed start check `coStart` is empty and
// nothing turns.
void dv_10::Update() {
  if (coStart) coStart->MoveNext();
}

// A killed enemy only stops the turn from being applied; the routine keeps running underneath.
void dv_10::Turn(const engine::Quaternion& a, const engine::Quaternion& b, float t) {
  if (Alive(enemy)) transform().setRotation(engine::Quat::Slerp(a, b, t));
}

// Each yielded lerp has to finish before the next begins, and the second starts where the first
// ended, so the swing has no jump. A full rock takes twice kSwing.
engine::Routine dv_10::CoStart() {
  if (auto* a = engine::As<engine::Animator>(animator)) a->setSpeed(2);
  for (;;) {
    co_yield ManualCoroutine::CoLerp(time(), kSwing, [this](float t) { Turn(from, to, t); });
    co_yield ManualCoroutine::CoLerp(time(), kSwing, [this](float t) { Turn(to, from, t); });
  }
}

// ---- jumps out of a hole ----

void HoleGroundJumpingEnemy::Reflect(engine::TypeBuilder<HoleGroundJumpingEnemy>& t) {
  t.Field("jumpPower", &HoleGroundJumpingEnemy::jumpPower)
      .Field("jumpInterval", &HoleGroundJumpingEnemy::jumpInterval)
      .Field("isJumping", &HoleGroundJumpingEnemy::isJumping)
      .Check([](const HoleGroundJumpingEnemy& h, std::vector<engine::FieldProblem>& out) {
        if (!h.GetComponent<engine::Rigidbody>()) out.push_back({"", "its object has no Rigidbody to jump with"});
      });
}

void HoleGroundJumpingEnemy::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  StartCoroutine(CoJump());
}

// The interval is counted from take-off, and then the landing is awaited. With an interval of 1 s
// and 1.5 s in the air the next jump comes on landing; with an interval of 3 s the jumps are about
// 3 s apart.
engine::Routine HoleGroundJumpingEnemy::CoJump() {
  for (;;) {
    co_yield engine::WaitForSeconds{jumpInterval};
    co_yield engine::WaitWhile{[this] { return isJumping; }};
    // Replaces the whole velocity, so any sideways motion ends at take-off.
    if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) body->setVelocity(engine::kVectorUp * jumpPower);
    isJumping = true;
    ++jumps_;
  }
}

void HoleGroundJumpingEnemy::OnCollisionEnter(const engine::Collision& collision) {
  // Only a new contact with an object named exactly "Ground" counts as landing; touching anything
  // else leaves the next jump waiting.
  if (collision.gameObject && collision.gameObject->name() == "Ground") isJumping = false;
}

// ---- dead enemy sliding away ----

void GoodByeDeathPerson::Reflect(engine::TypeBuilder<GoodByeDeathPerson>& t) {
  t.Field("enemy", &GoodByeDeathPerson::enemy).Check([](const GoodByeDeathPerson& g, std::vector<engine::FieldProblem>& out) {
    engine::RequireRef<Enemy>(g.enemy, "enemy", out);
  });
}

void GoodByeDeathPerson::Start() { engine::ReportFieldProblems(*this); }

void GoodByeDeathPerson::Update() {
  Enemy* e = engine::As<Enemy>(enemy);
  if (!e || !e->killed) return;
  engine::Transform& t = e->transform();
  // Runs every frame once the enemy is killed, and aims from its current x each time, so the
  // target keeps moving ahead of it and the slide goes on. Only x is tweened, which leaves height
  // and depth to whatever else moves the enemy.
  engine::Tween::MoveX(t, t.position().x + kStep, kLead);
}
